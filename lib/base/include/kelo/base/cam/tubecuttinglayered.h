#pragma once
// The cutting layers of an unrolled tube: x along the axis, y around the
// profile, the seam showing as the straight edges at the lowest and highest y.
// Layers: 0 open cuts, 1 closed cuts and holes, 2 seam edges, 3 bend zone lines.

#include <kelo/base/cam/twodimrepresentation.h>
#include <nkgeo/box.h>
#include <nkgeo/d2/layered.h>

#include <optional>
#include <vector>

namespace kelo::cam {

// None unless the representation holds exactly one outline whose outer
// contour has both seam and cut segments.
std::optional<nkgeo::d2::Layered> createTubeCuttingLayered(const TwoDimRepresentation& rep);

std::vector<nkgeo::d2::Path> chainSegments(const std::vector<nkgeo::d2::Segment>& segments);
// Lines along stretches of the seam where material reaches it on one side only.
std::vector<nkgeo::d2::Segment> seamGapLines(const std::vector<nkgeo::d2::Path>& seamChains, const nkgeo::Box2d& box);
std::vector<nkgeo::d2::Path> attachGapLines(
    std::vector<nkgeo::d2::Path> chains, const std::vector<nkgeo::d2::Segment>& gapLines);
std::vector<nkgeo::d2::Path> mergeChains(std::vector<nkgeo::d2::Path> chains);
std::vector<nkgeo::d2::Segment> bendZoneLines(
    const std::vector<std::vector<nkgeo::d2::InnerOuterPolygon>>& bendZones, const nkgeo::Box2d& box);

bool touchesChainEnd(const nkgeo::d2::Segment& segment, const nkgeo::d2::Path& chain);
bool sharesEndPoint(const nkgeo::d2::Path& a, const nkgeo::d2::Path& b);
bool isSeamPartner(const nkgeo::d2::Path& current, const nkgeo::Box2d& box, const nkgeo::d2::Path& candidate);

} // namespace kelo::cam
