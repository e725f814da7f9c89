#pragma once
// The script forms of cam.nest3: the bin, the parts and the packed boxes.

#include "assemblyarguments.h"

#include <kelo/base/cam/nest3/nest3.h>
#include <nkgeo/d2/polygon.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/camera.h>
#include <nkgeo/stored/values.h>
#include <nkqtbase/future.h>

#include <cereal/cereal.hpp>

#include <cstdint>
#include <memory>
#include <optional>

namespace kelo::backend {

// {"box": {"lower": {"entries": [x, y, z]}, "upper": {...}}, "maxWeight"}
struct Nest3InputBin {
    cam::nest3::InputBin bin;

    template <class Archive> void load(Archive& ar)
    {
        ar(cereal::make_nvp("box", bin.box), cereal::make_nvp("maxWeight", bin.maxWeight));
    }
};

// {"assembly": handle, "multiplicity", "mass"}, for a prism also
// "prismBodyShadow" (the future of its outline seen along its axis) and
// "prismBodyCamera"; the null assembly handle is refused by the loader, so a
// part always has its assembly.
struct Nest3Part {
    std::shared_ptr<const nkgeo::d3::Assembly> assembly;
    std::int32_t multiplicity = 0;
    double mass = 0.;
    std::optional<std::shared_ptr<const nkqtbase::Future<nkgeo::d2::Polygon>>> prismBodyShadow;
    std::optional<nkgeo::d3::Camera3> prismBodyCamera;

    template <class Archive> void load(Archive& ar)
    {
        ar(cereal::make_nvp("assembly", assembly), cereal::make_nvp("multiplicity", multiplicity),
            cereal::make_nvp("mass", mass), cereal::make_nvp("prismBodyShadow", prismBodyShadow),
            cereal::make_nvp("prismBodyCamera", prismBodyCamera));
    }
};

// {"assembly": handle, "weight"}
struct Nest3ResultBox {
    std::shared_ptr<const nkgeo::d3::Assembly> assembly;
    double weight = 0.;

    template <class Archive> void save(Archive& ar) const
    {
        ar(cereal::make_nvp("assembly", assembly), cereal::make_nvp("weight", weight));
    }
};

} // namespace kelo::backend
