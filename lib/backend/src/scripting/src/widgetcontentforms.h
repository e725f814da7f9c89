#pragma once
// The script forms of the dialog contents whose configuration record keeps
// the script's content map: the content is read in full against these forms,
// so a malformed one is refused, and then kept as it came.

#include "assemblyarguments.h"
#include "benddiechoiceforms.h"
#include "geometryarguments.h"

#include <kelo/base/api/ui/requiremapmember.h>
#include <kelo/base/api/ui/uijoining.h>
#include <kelo/base/api/ui/widgetconfigcontent.h>
#include <kelo/base/api/ui/widgettype.h>
#include <nkcore/nkstd/vector.h>

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cereal/cereal.hpp>
#include <cereal/types/vector.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace nkgeo::d3 {
class Assembly;
} // namespace nkgeo::d3

namespace kelo::backend::detail {

using AssemblyPointer = std::shared_ptr<const nkgeo::d3::Assembly>;

enum class GeometrySelectorConfigFlag : std::uint32_t {
    edge = 1,
    face = 2,
};

// The entity kinds a geometry selector offers. Both keys are required, also
// when false.
struct GeometrySelectorConfigFlags {
    std::uint32_t bits = 0;

    bool test(GeometrySelectorConfigFlag flag) const { return (bits & static_cast<std::uint32_t>(flag)) != 0; }

    template <class Archive> void load(Archive& ar)
    {
        bool edge = false;
        bool face = false;
        ar(cereal::make_nvp("edge", edge));
        ar(cereal::make_nvp("face", face));
        bits = (edge ? static_cast<std::uint32_t>(GeometrySelectorConfigFlag::edge) : 0U)
            | (face ? static_cast<std::uint32_t>(GeometrySelectorConfigFlag::face) : 0U);
    }
};

// One selection of a geometry selector: the entities selected together.
struct GeometrySelectionEntryForm {
    nkstd::vector<GeometryEntity> entities;
    QVariantMap data;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("entities", entities), cereal::make_nvp("data", data));
    }
};

struct GeometrySelectionForm {
    nkstd::vector<GeometrySelectionEntryForm> selection;

    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("selection", selection)); }
};

// One assembly of the joining sequence editor, under an id.
struct AssemblyMapEntry {
    QString id;
    AssemblyPointer assembly;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("id", id), cereal::make_nvp("assembly", assembly));
    }
};

// One bend offered to the bending tool editor, with its candidate die choices.
struct BendingToolEditorInputEntryForm {
    unsigned int bendDescriptor = 0;
    double angle = 0;
    double constructedInnerRadius = 0;
    nkstd::vector<kelo::BendDieChoice> bendDieChoices;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("bendDescriptor", bendDescriptor), cereal::make_nvp("angle", angle),
            cereal::make_nvp("constructedInnerRadius", constructedInnerRadius),
            cereal::make_nvp("bendDieChoices", bendDieChoices));
    }
};

struct DieChoiceMapForm {
    nkstd::vector<kelo::DieChoiceMapEntry> dieChoiceMap;

    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("dieChoiceMap", dieChoiceMap)); }
};

// Only the contents listed below have a form here.
template <kelo::api::ui::WidgetType T> struct WidgetContentForm;

template <> struct WidgetContentForm<kelo::api::ui::WidgetType::bendingToolEditor> {
    nkstd::vector<BendingToolEditorInputEntryForm> input;
    DieChoiceMapForm initialValue;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("input", input), cereal::make_nvp("initialValue", initialValue));
    }
};

template <> struct WidgetContentForm<kelo::api::ui::WidgetType::geometrySelector> {
    GeometrySelectorConfigFlags flags;
    AssemblyPointer assembly;
    kelo::api::ui::WidgetConfigContent<kelo::api::ui::WidgetType::formEditor> formEditorConfig;
    GeometrySelectionForm initialValue;

    template <class Archive> void load(Archive& ar)
    {
        kelo::api::ui::detail::requireMapMember(ar, "flags", "flags", "edge");
        ar(cereal::make_nvp("flags", flags), cereal::make_nvp("assembly", assembly),
            cereal::make_nvp("formEditorConfig", formEditorConfig), cereal::make_nvp("initialValue", initialValue));
    }
};

template <> struct WidgetContentForm<kelo::api::ui::WidgetType::geometryColorSelector> {
    GeometrySelectorConfigFlags flags;
    AssemblyPointer assembly;
    kelo::api::ui::WidgetConfigContent<kelo::api::ui::WidgetType::formEditor> formEditorConfig;
    QString colorDataKey;
    GeometrySelectionForm initialValue;

    template <class Archive> void load(Archive& ar)
    {
        kelo::api::ui::detail::requireMapMember(ar, "flags", "flags", "edge");
        ar(cereal::make_nvp("flags", flags), cereal::make_nvp("assembly", assembly),
            cereal::make_nvp("formEditorConfig", formEditorConfig), cereal::make_nvp("colorDataKey", colorDataKey),
            cereal::make_nvp("initialValue", initialValue));
    }
};

template <> struct WidgetContentForm<kelo::api::ui::WidgetType::joiningSequenceEditor> {
    // The joining in the editor's own form: its parts named by the keys of
    // the assembly map.
    struct InitialValue {
        kelo::Joining joining;

        template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("joining", joining)); }
    };

    QString articleName;
    nkstd::vector<AssemblyMapEntry> assemblyMap;
    InitialValue initialValue;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("articleName", articleName), cereal::make_nvp("assemblyMap", assemblyMap),
            cereal::make_nvp("initialValue", initialValue));
    }
};

template <> struct WidgetContentForm<kelo::api::ui::WidgetType::layeredImportDialog> {
    QString title;
    nkgeo::d2::Layered layered;
    double thickness = 0;
    std::string name;
    std::string material;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("title", title), cereal::make_nvp("layered", layered),
            cereal::make_nvp("thickness", thickness), cereal::make_nvp("name", name),
            cereal::make_nvp("material", material));
    }
};

} // namespace kelo::backend::detail
