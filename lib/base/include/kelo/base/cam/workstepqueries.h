#pragma once
// Queries over work steps and flat representations that the creations, the
// graph handler and the script API share.

#include <kelo/base/cam/createworkstepoptions.h>
#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/cam/workstep.h>
#include <nkgeo/vector.h>

#include <memory>
#include <optional>

namespace kelo::cam {

// Above this many segments a contour or a nesting counts as large.
inline constexpr std::size_t segmentLimit = 1024;

// A sheet step's stored thickness (none below 1e-4); otherwise that of its
// sheet or tube part, or of its flat input.
std::optional<double> sheetThickness(const WorkStep& workStep);
// flipSide when fewer single-sided features lie on side 1 than on side 0.
CreateWorkStepOptions defaultFlipSide(const nkcad::Part& part);

bool hasBendGraph(const WorkStep& workStep);
bool hasDeductionBendGraph(const WorkStep& workStep);
std::shared_ptr<const nkcad::bendgraph::BendGraph> bendGraph(const WorkStep& workStep);
// The deduction bend graph's derived graph, derived on first request; its
// error is rethrown. The step must have a deduction bend graph.
std::shared_ptr<const nkcad::bendgraph::BendGraph> derivedBendGraph(const WorkStep& workStep);

bool exceedsSegmentLimit(const nkgeo::d2::InnerOuterPolygon& iop);
// Counts every placed copy, not the sheets it is cut on.
bool nestingExceedsSegmentLimit(const NestingResult& nestingResult);

// A copy of the assembly whose first body has its faces along the direction
// green and all others grey, judged by the normal pointing out of the body.
// An assembly without a body comes back as its copy.
std::shared_ptr<nkgeo::d3::Assembly> colorFacesByNormal(
    const nkgeo::d3::Assembly& assembly, const nkgeo::Vector3d& direction);

} // namespace kelo::cam
