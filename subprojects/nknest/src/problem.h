#pragma once
// One nesting problem in the integer grid: the boundary, every part's fitting
// rotations as grown integer polygons, and the no-fit regions of every pair of
// rotations, computed once before the search and only read by it.

#include "deadline.h"

#include <nkgeo/nest/inttypes.h>

#include <nknest/records.h>
#include <nknest/varianttables.h>

#include <array>
#include <cstddef>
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
    double mass = 0.0;
};

struct Problem {
    double scale = 1.0;
    nkgeo::d2::IntBox boundary;
    std::int64_t boundaryArea2 = 0;
    // In real units, as the parts' areas are.
    double boundaryArea = 0.0;
    // The largest total mass of the parts one boundary takes; 0 where the
    // parts have no mass.
    double maxWeight = 0.0;
    // The boundary's outer ring as the concept sees it (a staircase inside it
    // for concept 0), counter-clockwise.
    nkgeo::d2::IntRing boundaryRing;
    std::vector<PartVariants> parts;
    // innerFitSets[(p, v)]: the translations at which variant v of part p lies
    // inside the boundary ring, one ring per connected region. A variant is
    // kept only where these have area.
    VariantTable<std::vector<nkgeo::d2::IntRing>> innerFitSets;
    // The box around the inner-fit regions of each variant.
    VariantTable<nkgeo::d2::IntBox> innerFitBoxes;
    // Where each corner rule puts a variant while nothing else is placed.
    VariantTable<std::array<nkgeo::d2::IntPoint, 2>> openCorners;
    // The pair of flat indices i <= j: the translations of variant j at which
    // it overlaps variant i placed at the origin, as pieces; where one fits
    // into a hole of the other, those translations are left out. The other
    // order of a pair is the reflection through the origin.
    VariantPairTable<std::vector<nkgeo::d2::BoostPolygon<int>>> noFitPolygons;
    // Concept 0 whose every region is a staircase: the same inner-fit and
    // no-fit regions in compact form, for the search's axis-parallel sets.
    bool staircases = false;
    VariantTable<std::vector<nkgeo::d2::RectilinearPolygon>> rectilinearInnerFitSets;
    VariantPairTable<std::vector<nkgeo::d2::RectilinearPolygonWithHoles>> rectilinearNoFitPolygons;

    std::uint64_t variantCount() const { return innerFitSets.entries.size(); }
    // The inputs without a fitting variant, in ascending order.
    std::vector<InputDescriptor> unplaceableInputs() const
    {
        std::vector<InputDescriptor> result;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            if (parts[p].variants.empty()) {
                result.emplace_back(static_cast<std::uint32_t>(p));
            }
        }
        return result;
    }
    std::uint64_t flatIndex(std::uint32_t part, std::uint32_t variant) const
    {
        return innerFitSets.flatIndex({ part, variant });
    }
    // The translations of variant `moving` at which it overlaps variant
    // `fixed` placed at the origin (flat indices); `reflected` says whether
    // the stored pieces must be reflected through the origin first.
    const std::vector<nkgeo::d2::BoostPolygon<int>>& noFitOf(
        std::uint64_t fixed, std::uint64_t moving, bool& reflected) const
    {
        reflected = fixed > moving;
        return reflected ? noFitPolygons.pair(moving, fixed) : noFitPolygons.pair(fixed, moving);
    }
    const std::vector<nkgeo::d2::RectilinearPolygonWithHoles>& rectilinearNoFitOf(
        std::uint64_t fixed, std::uint64_t moving, bool& reflected) const
    {
        reflected = fixed > moving;
        return reflected ? rectilinearNoFitPolygons.pair(moving, fixed) : rectilinearNoFitPolygons.pair(fixed, moving);
    }
    // The same, reflected where needed.
    std::vector<nkgeo::d2::BoostPolygon<int>> noFitOf(std::uint64_t fixed, std::uint64_t moving) const;
};

// Throws NestingInputError for input no run accepts.
void checkInput(const std::vector<api::InputIop>& parts, const api::GlobalSettings& settings);

// Checks the input (throws NestingInputError) and builds the problem in the
// coarse shapes of the angle concept (0 staircase, 1 arbitrary). The no-fit
// regions run on `threads` pooled workers. The fit tables stop being made
// once `deadline` has passed, and the build then throws TimeRanOut.
Problem buildProblem(const std::vector<api::InputIop>& parts, const api::GlobalSettings& settings, unsigned threads,
    std::int32_t angleConcept = 1, const Deadline& deadline = {});

unsigned workerCount(std::int32_t threadCount);

// True when every edge of the ring runs along an axis.
bool isAxisParallel(const nkgeo::d2::IntRing& ring);

} // namespace nknest::detail
