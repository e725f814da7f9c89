#pragma once
// The script forms of the 3D values geo.assembly takes and gives back:
// cameras, assembly paths and geometry entities.

#include <nkcore/nkexception.h>
#include <nkgeo/d3/assemblypath.h>
#include <nkgeo/d3/camera.h>
#include <nkgeo/stored/values.h>
#include <nkserialization/list.h>

#include <cereal/cereal.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace nkgeo::d3 {

template <class Archive> void serialize(Archive& ar, Camera3& camera)
{
    ar(cereal::make_nvp("eye", camera.eye), cereal::make_nvp("center", camera.center),
        cereal::make_nvp("up", camera.up));
}

} // namespace nkgeo::d3

namespace kelo::backend {

// An assembly path as scripts write it: {"indices": [...]}.
struct ScriptAssemblyPath {
    std::vector<std::uint32_t> indices;

    template <class Archive> void save(Archive& ar) const
    {
        auto copy = indices;
        ar(cereal::make_nvp("indices", nkserialization::listOf(copy)));
    }
    template <class Archive> void load(Archive& ar)
    {
        ar(cereal::make_nvp("indices", nkserialization::listOf(indices)));
    }
};

// {"type": "edge" | "face", "content": {"value": n}}
struct EntityDescriptor {
    std::string type;
    std::uint32_t value = 0;

    struct Content {
        std::uint32_t& value;
        template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("value", value)); }
    };

    // The type is an enumerator name, compared exactly; it chooses the
    // content, so nothing else is read when it names neither kind.
    template <class Archive> void load(Archive& ar)
    {
        ar(cereal::make_nvp("type", type));
        if (type != "edge" && type != "face") {
            throw NKCerealException("Bad string for enum conversion: " + type);
        }
        Content content { value };
        ar(cereal::make_nvp("content", content));
    }
};

// {"assemblyPath", "descriptor"}
struct GeometryEntity {
    ScriptAssemblyPath assemblyPath;
    EntityDescriptor descriptor;

    template <class Archive> void load(Archive& ar)
    {
        ar(cereal::make_nvp("assemblyPath", assemblyPath), cereal::make_nvp("descriptor", descriptor));
    }
};

} // namespace kelo::backend
