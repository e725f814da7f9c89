#pragma once
// Packing of assemblies into copies of one container: every copy of every
// part as the axis-parallel box around it, turned so that its longest extent
// lies along the container's longest one, with a weight limit per container.
// Prisms may first be nested side by side on their profiles into stacks.

#include <nkgeo/box.h>
#include <nkgeo/d2/polygon.h>
#include <nkgeo/d3/camera.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace nkgeo::d3 {
class Assembly;
}

namespace kelo::cam::nest3 {

struct InputPart {
    std::shared_ptr<const nkgeo::d3::Assembly> assembly;
    std::int32_t multiplicity = 0;
    // Of one copy.
    double mass = 0.;
    // A prism's outline seen along its axis, and that view.
    std::optional<nkgeo::d2::Polygon> prismBodyShadow;
    std::optional<nkgeo::d3::Camera3> prismBodyCamera;
    // 1 for a stack of prisms: its children, not the stack, go into the
    // container.
    std::int32_t flattenDepth = 0;
};

struct InputBin {
    nkgeo::Box3d box;
    // The largest total mass of one container.
    double maxWeight = 0.;
};

struct ResultBox {
    // The placed copies as children, in the container's coordinates.
    std::shared_ptr<nkgeo::d3::Assembly> assembly;
    double weight = 0.;
};

// One result per filled container. A copy that fits no empty container (too
// large or too heavy) throws NKexception; so do a time limit below 0, a
// negative multiplicity, a NaN or negative mass, a NaN maximum weight or
// container side, and more than 16384 copies. A maximum weight of 0 or less
// takes only massless parts. The time limit bounds the 2D nesting of the
// prism profiles; 0 means none. With stacks of prisms the packing is done with
// and without them, and the one with fewer containers is kept (the stacks on a
// tie); when only one succeeds, that one.
std::vector<ResultBox> nest(const std::vector<InputPart>& parts, const InputBin& bin, std::int64_t timeLimitMs);

// The packing of the parts as they are: what `nest` does without stacks.
std::vector<ResultBox> packParts(const std::vector<InputPart>& parts, const InputBin& bin, std::int64_t timeLimitMs);

} // namespace kelo::cam::nest3
