#pragma once
// The script form of a face or edge of an assembly written back to a script,
// as dialog answers carry it: {"assemblyPath": {"indices"}, "descriptor":
// {"type": "edge" | "face", "content": {"value"}}}, the form scripts give.

#include "assemblyarguments.h"

#include <kelo/base/geometryentity/geometryentity.h>

#include <cereal/cereal.hpp>

#include <cstdint>
#include <string>
#include <variant>

namespace kelo::backend::detail {

struct EntityDescriptorOutput {
    std::string type;
    std::uint32_t value = 0;

    struct Content {
        std::uint32_t value = 0;
        template <class Archive> void save(Archive& ar) const { ar(cereal::make_nvp("value", value)); }
    };

    template <class Archive> void save(Archive& ar) const
    {
        ar(cereal::make_nvp("type", type), cereal::make_nvp("content", Content { value }));
    }
};

} // namespace kelo::backend::detail

namespace kelo {

template <class Archive> void save(Archive& ar, const GeometryEntity& entity)
{
    const backend::ScriptAssemblyPath path { entity.assemblyPath.indices };
    const auto* edge = std::get_if<nkgeo::d3::EdgeDescriptor>(&entity.descriptor);
    const backend::detail::EntityDescriptorOutput descriptor { edge != nullptr ? "edge" : "face",
        edge != nullptr ? static_cast<std::uint32_t>(*edge)
                        : static_cast<std::uint32_t>(std::get<nkgeo::d3::FaceDescriptor>(entity.descriptor).value()) };
    ar(cereal::make_nvp("assemblyPath", path), cereal::make_nvp("descriptor", descriptor));
}

} // namespace kelo
