#pragma once
// The flat, layered description of one sheet part or of one nesting. Shared
// read-only once built; a changed one is a new record.

#include <kelo/base/cam/nknestrecords.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/path.h>
#include <nkgeo/d2/scene.h>

#include <vector>

namespace kelo::cam {

struct NestingResult {
    // In the order the nesting engine handled them.
    kelo::cam::nestingdata::MultiPart parts;
    kelo::cam::nestingdata::MultiBoundary boundaries;
    std::vector<kelo::cam::nestingdata::api::Nesting> nestings;

    friend bool operator==(const NestingResult&, const NestingResult&) = default;
};

class TwoDimRepresentation {
public:
    // Cutting contours, one entry per separate piece; empty for a nesting.
    std::vector<nkgeo::d2::InnerOuterPolygon> innerOuterPolygons;
    // Where faces of the unfolded part lie on top of each other; never stored.
    std::vector<nkgeo::d2::InnerOuterPolygon> overlappingAreas;
    // Per bend in bend-graph order: the visible pieces of its line.
    std::vector<nkgeo::d2::Path> bendLines;
    // Per bend: the outline of its zone.
    std::vector<std::vector<nkgeo::d2::InnerOuterPolygon>> bendZones;
    NestingResult nestingResult;
    // Into the flat part's own plane coordinates.
    nkgeo::CoordinateSystem2d transformation;
    nkgeo::d2::Scene engravings;
    // Read from an older record whose bend lines or contours were dropped; the
    // work-step reader then rebuilds the geometry. Never stored.
    bool legacyGeometryDropped = false;

    bool isNesting() const { return !nestingResult.nestings.empty(); }

    friend bool operator==(const TwoDimRepresentation&, const TwoDimRepresentation&) = default;
};

} // namespace kelo::cam
