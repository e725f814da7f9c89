#pragma once
// Prism parts stood upright on their profiles, the profiles nested side by
// side in 2D, and every 2D layout turned into one stack of prisms that the 3D
// packing takes as a single part.

#include <kelo/base/cam/nest3/nest3.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/polygon.h>
#include <nkgeo/point.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kelo::cam::nest3 {

struct PrismPart {
    // In the list of all input parts.
    std::int32_t partIndex = 0;
    // Stands the part's assembly upright: axis along z, profile in xy.
    nkgeo::CoordinateSystem3d coordinateSystem;
    nkgeo::d2::Polygon profile;
    double height = 0.;
    std::int32_t multiplicity = 0;
    double mass = 0.;
};

struct PrismProfile {
    nkgeo::d2::Polygon profile;
    double height = 0.;
    std::int32_t multiplicity = 0;
    double mass = 0.;
};

struct NestedProfile {
    std::int32_t profileIndex = 0;
    nkgeo::CoordinateSystem2d placement;
};

struct ProfileNesting {
    std::vector<NestedProfile> placements;
    // Identical copies of this layout.
    std::int32_t count = 0;
};

struct StackPlacement {
    std::int32_t partIndex = 0;
    nkgeo::CoordinateSystem3d coordinateSystem;
};

struct PrismStack {
    std::shared_ptr<nkgeo::d3::Assembly> assembly;
    std::vector<StackPlacement> placements;
    std::int32_t count = 0;
    // Of one stack.
    double mass = 0.;
};

// Parts with a shadow and a camera, in input order. A part with a shadow but
// no camera, or a shadow that is no usable outline, is packed as it is.
std::vector<PrismPart> collectPrismParts(const std::vector<InputPart>& parts);

// Empty when no bin axis is longer than the tallest prism.
std::optional<std::vector<ProfileNesting>> nestPrismProfiles(
    const InputBin& bin, const std::vector<PrismProfile>& profiles, std::int64_t timeLimitInMilliseconds);

std::vector<ProfileNesting> nestProfiles(const nkgeo::Point2d& lower, const nkgeo::Point2d& upper,
    const std::vector<PrismProfile>& profiles, double weightLimit, std::int64_t timeLimitInMilliseconds);

// Empty when there is nothing to stack, or the profiles do not nest.
std::vector<PrismStack> preNestPrisms(
    const std::vector<InputPart>& parts, const InputBin& bin, std::int64_t timeLimitInMilliseconds);

} // namespace kelo::cam::nest3
