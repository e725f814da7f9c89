#pragma once
// A detected circular tube: its body and three index lists filled and read by
// the tube work steps.

#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/brep.h>

#include <cereal/cereal.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/vector.hpp>

#include <cstdint>
#include <memory>

namespace nkcad {

struct CircularTube {
    std::shared_ptr<const nkgeo::d3::Brep> brep;
    nkstd::vector<std::int32_t> first;
    nkstd::vector<std::int32_t> second;
    nkstd::vector<std::int32_t> third;

    template <class Archive> void serialize(Archive& archive, const std::uint32_t /*version*/)
    {
        archive(CEREAL_NVP(brep), CEREAL_NVP(first), CEREAL_NVP(second), CEREAL_NVP(third));
    }
};

} // namespace nkcad

CEREAL_CLASS_VERSION(nkcad::CircularTube, 0)
