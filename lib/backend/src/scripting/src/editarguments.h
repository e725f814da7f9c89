#pragma once
// The script forms of the work-step data that graphManipulator sets on a
// node: a joining sequence and transform commands.

#include "apireadonlyvector.h"
#include "assemblyarguments.h"
#include "fromqvariant.h"
#include "geometryarguments.h"

#include <kelo/base/cam/command.h>
#include <kelo/base/cam/joining.h>
#include <kelo/base/documentgraph/workstepspecificdata.h>
#include <kelo/base/geometryentity/geometryentity.h>
#include <nkcore/nkexception.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/stored/values.h>

#include <QString>

#include <cereal/cereal.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace kelo::backend {

// {"assembly": handle}
struct ScriptJoiningEntry {
    std::shared_ptr<const nkgeo::d3::Assembly> assembly;
    template <class Archive> void load(Archive& ar, std::uint32_t /*version*/)
    {
        ar(cereal::make_nvp("assembly", assembly));
    }
};

// {"entries", "cameraOrientation" (optional {"center", "direction", "up"}),
// "comment"}. The first step map's "serialization_version" sets the form of
// every step of the joining; without one a step is in the newest form (2).
// Forms 0 and 1 carry an orientation that is read and dropped, form 0 no
// comment.
struct ScriptJoiningStep {
    nkstd::vector<ScriptJoiningEntry> entries;
    QString comment;
    std::optional<nkgeo::d3::CameraOrientation<double>> cameraOrientation;
    template <class Archive> void load(Archive& ar, std::uint32_t version)
    {
        ar(cereal::make_nvp("entries", entries));
        if (version >= 2) {
            ar(cereal::make_nvp("cameraOrientation", cameraOrientation), cereal::make_nvp("comment", comment));
        } else {
            nkgeo::d3::CameraOrientation<double> dropped;
            ar(cereal::make_nvp("cameraOrientation", dropped));
            if (version == 1) {
                ar(cereal::make_nvp("comment", comment));
            }
        }
    }
};

// {"joiningSteps"}
struct ScriptJoining {
    nkstd::vector<ScriptJoiningStep> joiningSteps;
    template <class Archive> void load(Archive& ar, std::uint32_t /*version*/)
    {
        ar(cereal::make_nvp("joiningSteps", joiningSteps));
    }

    kelo::cam::joining::Joining value() const
    {
        kelo::cam::joining::Joining joining;
        for (const auto& step : joiningSteps) {
            kelo::cam::joining::JoiningStep converted;
            for (const auto& entry : step.entries) {
                converted.entries.push_back(entry.assembly);
            }
            converted.comment = step.comment;
            converted.cameraOrientation = step.cameraOrientation;
            joining.joiningSteps.push_back(std::move(converted));
        }
        return joining;
    }
};

// {"type": "setColor", "content": {"entities", "color"}}
struct ScriptCommand {
    kelo::cam::Command value;

    struct SetColorContent {
        nkstd::vector<GeometryEntity> entities;
        nkgeo::Vector3d color;
        template <class Archive> void load(Archive& ar)
        {
            ar(cereal::make_nvp("entities", entities), cereal::make_nvp("color", color));
        }
    };

    template <class Archive> void load(Archive& ar)
    {
        std::string type;
        ar(cereal::make_nvp("type", type));
        if (type != "setColor") {
            throw NKCerealException("Error loading NKenum: bad string");
        }
        SetColorContent content;
        ar(cereal::make_nvp("content", content));
        kelo::cam::CommandContent<kelo::cam::CommandType::setColor> converted;
        for (const auto& entity : content.entities) {
            kelo::GeometryEntity target;
            target.assemblyPath = nkgeo::d3::AssemblyPath { entity.assemblyPath.indices };
            if (entity.descriptor.type == "face") {
                target.descriptor = nkgeo::d3::FaceDescriptor(entity.descriptor.value);
            } else if (entity.descriptor.type == "edge") {
                target.descriptor = nkgeo::d3::EdgeDescriptor(entity.descriptor.value);
            } else {
                throw NKexception("Unknown geometry entity type: " + entity.descriptor.type);
            }
            converted.entities.push_back(std::move(target));
        }
        converted.color = content.color;
        value = std::move(converted);
    }
};

// The sheet filter a script hands over: the sheet ids it allows.
struct ScriptSheetFilter {
    kelo::SheetFilter value;
    template <class Archive> void load(Archive& ar)
    {
        // The class version comes first; it selects nothing.
        std::uint32_t version = 0;
        ar(cereal::make_nvp("cereal_class_version", version));
        nkstd::vector<QString> ids;
        ar(cereal::make_nvp("ids", ids));
        value.ids.assign(ids.begin(), ids.end());
    }
};

} // namespace kelo::backend

namespace kelo::backend::detail {

// The joining and the command list are read through forms of their own; a
// value that does not load is reported under the native type the script API
// documents for the argument.
template <class Form, class Documented> Form loadDocumentedAs(ApiReferencer* referencer, const QVariant& value)
{
    return loadScriptValue<Form, Documented>(referencer, value);
}

template <> inline ScriptJoining fromQVariant<ScriptJoining>(ApiReferencer* referencer, const QVariant& value)
{
    return loadDocumentedAs<ScriptJoining, kelo::cam::joining::Joining>(referencer, value);
}

template <>
inline ApiReadonlyVector<ScriptCommand> fromQVariant<ApiReadonlyVector<ScriptCommand>>(
    ApiReferencer* referencer, const QVariant& value)
{
    return loadDocumentedAs<ApiReadonlyVector<ScriptCommand>, ApiReadonlyVector<kelo::cam::Command>>(referencer, value);
}

// The sheet filter a script hands over: the sheet ids it allows.
struct ScriptSheetFilter {
    kelo::SheetFilter value;
    template <class Archive> void load(Archive& ar)
    {
        // The class version comes first; it selects nothing.
        std::uint32_t version = 0;
        ar(cereal::make_nvp("cereal_class_version", version));
        nkstd::vector<QString> ids;
        ar(cereal::make_nvp("ids", ids));
        value.ids.assign(ids.begin(), ids.end());
    }
};

} // namespace kelo::backend::detail
