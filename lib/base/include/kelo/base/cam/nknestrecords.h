#pragma once
// The records a nesting run is kept as in a work step: the parts and target
// boundaries it worked on, and per nesting the sheet it fills and the placed
// parts. They have a namespace of their own: the engine's records (nknest)
// carry other members under the same names, and both meet in one program.

#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/polygon.h>

#include <cstdint>
#include <vector>

namespace kelo::cam::nestingdata {

struct Part {
    // Outer contour counter-clockwise, holes clockwise.
    nkgeo::d2::InnerOuterPolygon iop;
    // Net area of iop.
    double area = 0.;
    // Whatever the caller attached; 0 for the nestings of work steps.
    std::uint64_t tag = 0;
    // Position in the nestor input.
    std::int32_t inputIndex = 0;

    friend bool operator==(const Part&, const Part&) = default;
};

struct Boundary {
    nkgeo::d2::Polygon polygon;
    double area = 0.;
    std::uint64_t tag = 0;

    friend bool operator==(const Boundary&, const Boundary&) = default;
};

using MultiPart = std::vector<Part>;
using MultiBoundary = std::vector<Boundary>;

namespace api {

struct NestedPart {
    std::uint32_t partIndex = 0;
    // Places the part's outline on the sheet.
    nkgeo::CoordinateSystem2d transformation;

    friend bool operator==(const NestedPart&, const NestedPart&) = default;
};

struct Nesting {
    std::uint32_t targetBoundaryIndex = 0;
    std::vector<NestedPart> nestedParts;
    // Sheets produced with this nesting.
    std::int32_t multiplicity = 0;

    friend bool operator==(const Nesting&, const Nesting&) = default;
};

} // namespace api

} // namespace kelo::cam::nestingdata
