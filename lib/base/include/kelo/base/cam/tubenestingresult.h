#pragma once
// How parts of one length are laid out on stock bars: per layout the
// placements of the parts on one bar and how many bars are cut that way.

#include <nkgeo/coordinatesystem.h>

#include <cstdint>
#include <vector>

namespace kelo::cam {

struct TubeNestingResult {
    struct Nesting {
        std::vector<nkgeo::CoordinateSystem3d> transformations;
        std::int32_t multiplicity = 0;
        friend bool operator==(const Nesting&, const Nesting&) = default;
    };

    double inputLength = 0.;
    std::vector<Nesting> nestings;

    friend bool operator==(const TubeNestingResult&, const TubeNestingResult&) = default;
};

} // namespace kelo::cam
