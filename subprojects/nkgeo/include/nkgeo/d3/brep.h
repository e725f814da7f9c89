#pragma once
// A boundary-representation body. Held by shared pointer to const wherever it
// is used, so copies of parts, sheets and graphs share one body.

#include <cereal/cereal.hpp>

#include <cstdint>

namespace nkgeo::d3 {

class Brep {
public:
    Brep() = default;

    template <class Archive> void serialize(Archive&, const std::uint32_t /*version*/) { }
};

} // namespace nkgeo::d3

CEREAL_CLASS_VERSION(nkgeo::d3::Brep, 0)
