#pragma once
// One nesting problem in the integer grid: the boundary, every part's fitting
// rotations as grown integer polygons, and the no-fit regions of every pair of
// rotations, computed once before the search and only read by it.

#include <nkgeo/nest/inttypes.h>

#include <nknest/records.h>

#include <cstdint>
#include <vector>

namespace nknest::detail {

struct Variant {
    double angle = 0.0;
    // The part turned by `angle`, in grid units, grown by half the distance,
    // in the coarse form of the problem's angle concept.
    nkgeo::d2::BoostPolygon<int> shape;
    nkgeo::d2::IntBox box;
    std::int64_t area2 = 0;
};

struct PartVariants {
    // Only the rotations whose polygon fits the boundary's box.
    std::vector<Variant> variants;
    double area = 0.0;
};

struct Problem {
    double scale = 1.0;
    nkgeo::d2::IntBox boundary;
    std::int64_t boundaryArea2 = 0;
    // In real units, as the parts' areas are.
    double boundaryArea = 0.0;
    // The regions between the boundary and its box: nothing may overlap them.
    std::vector<nkgeo::d2::BoostPolygon<int>> pockets;
    std::vector<PartVariants> parts;
    // Flat variant numbering: variantBase[p] + v.
    std::vector<std::size_t> variantBase;
    std::size_t variantCount = 0;
    // noFit[a * variantCount + b]: translations of variant b at which it
    // overlaps variant a placed at the origin, as pieces; where one fits into
    // a hole of the other, those translations are left out.
    std::vector<std::vector<nkgeo::d2::BoostPolygon<int>>> noFit;
    // pocketFit[b][k]: the same for pocket k.
    std::vector<std::vector<nkgeo::d2::BoostPolygon<int>>> pocketFit;

    const std::vector<nkgeo::d2::BoostPolygon<int>>& noFitOf(std::size_t fixed, std::size_t moving) const
    {
        return noFit[fixed * variantCount + moving];
    }
};

// Throws NestingInputError for input no run accepts.
void checkInput(const std::vector<api::InputIop>& parts, const api::GlobalSettings& settings);

// Checks the input (throws NestingInputError) and builds the problem in the
// coarse shapes of the angle concept (0 staircase, 1 arbitrary). The no-fit
// regions run on `threads` pooled workers.
Problem buildProblem(const std::vector<api::InputIop>& parts, const api::GlobalSettings& settings, unsigned threads,
    std::int32_t angleConcept = 1);

unsigned workerCount(std::int32_t threadCount);

} // namespace nknest::detail
