/*
 * Gives each dialog type a record of the values it hands back, chosen at compile time by the
 * WidgetType argument of one template. The names in the name-value pairs are the keys scripts see,
 * and one serialize function both reads and writes, except in SheetFilter, which splits the two.
 * The records become the alternatives of the WidgetResult variant in enum order. Several also
 * serve as initialValue in the dialog's configuration, so a member added to one of those appears
 * in the question as well as in the answer.
 */
#pragma once
// The result records of the user input dialogs, one per widget type.

#include <kelo/base/api/ui/geometryselectionentry.h>
#include <kelo/base/api/ui/uijoining.h>
#include <kelo/base/api/ui/widgettype.h>
#include <kelo/base/documentgraph/workstepspecificdata.h>
#include <nkcore/nkstd/vector.h>
#include <nkqtbase/qvariantinputarchive_stack.h>

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cereal/cereal.hpp>
#include <cereal/types/vector.hpp>

#include <cstdint>
#include <memory>
#include <optional>

namespace kelo::cam {
// A declaration is enough for the shared_ptr member below, which may point to an incomplete type.
class TwoDimRepresentation;
} // namespace kelo::cam

namespace kelo::api::ui {

// A dialog whose result members are not spelled out here has none yet.
template <WidgetType T> struct WidgetResultContent {
    // Of the current types only assemblyView ends up here. A new type without a specialisation
    // still compiles and gives a record with no members, so nothing warns that its result is
    // empty.
    template <class Archive> void serialize(Archive&) { }
};

// A file of the attachment editor. Scripts hand the content over as text (the
// Base64 form of the file) and decode it themselves when they write it out.
struct Attachment {
    QString name;
    QString data;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("name", name), cereal::make_nvp("data", data));
    }
};

template <> struct WidgetResultContent<WidgetType::attachmentEditor> {
    nkstd::vector<Attachment> attachments;

    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("attachments", attachments)); }
};

// The dies chosen per bend.
template <> struct WidgetResultContent<WidgetType::bendingToolEditor> {
    nkstd::vector<kelo::DieChoiceMapEntry> dieChoiceMap;

    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("dieChoiceMap", dieChoiceMap)); }
};

struct UserDefinedScalePrice {
    std::int32_t scaleValue = 0;
    double price = 0;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("scaleValue", scaleValue), cereal::make_nvp("price", price));
    }
};

// The optionals keep "no value given" apart from a real 0: an empty setupTime is not a setup time
// of 0. This record is also the editor's initialValue, so the difference matters in both
// directions.
template <> struct WidgetResultContent<WidgetType::calcParamEditor> {
    std::optional<double> materialCostsPerPiece;
    std::optional<double> setupTime;
    std::optional<double> unitTimePerPiece;
    nkstd::vector<UserDefinedScalePrice> userDefinedScalePrices;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("materialCostsPerPiece", materialCostsPerPiece), cereal::make_nvp("setupTime", setupTime),
            cereal::make_nvp("unitTimePerPiece", unitTimePerPiece),
            cereal::make_nvp("userDefinedScalePrices", userDefinedScalePrices));
    }
};

// A list for every FileDialogType, as the one record answers both openFile and openFiles.
template <> struct WidgetResultContent<WidgetType::fileDialog> {
    nkstd::vector<QString> paths;

    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("paths", paths)); }
};

template <> struct WidgetResultContent<WidgetType::formEditor> {
    QVariantMap values;

    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("values", values)); }
};

// The two geometry selectors answer alike.
template <> struct WidgetResultContent<WidgetType::geometrySelector> {
    nkstd::vector<GeometrySelectionEntry> selection;

    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("selection", selection)); }
};

// Repeats the geometrySelector record because a full specialisation covers a single enum value. A
// member added to one must be added to the other if the two are to stay alike.
template <> struct WidgetResultContent<WidgetType::geometryColorSelector> {
    nkstd::vector<GeometrySelectionEntry> selection;

    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("selection", selection)); }
};

// The sequence in the editor's own form (parts named by key).
template <> struct WidgetResultContent<WidgetType::joiningSequenceEditor> {
    kelo::Joining joining;

    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("joining", joining)); }
};

template <> struct WidgetResultContent<WidgetType::layeredImportDialog> {
    // Null until it is set. The pointer shares ownership and gives read access only, so the
    // drawing lives at least as long as this result and cannot be changed through it.
    std::shared_ptr<const kelo::cam::TwoDimRepresentation> twoDimRep;
    double thickness = 0;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("twoDimRep", twoDimRep), cereal::make_nvp("thickness", thickness));
    }
};

template <> struct WidgetResultContent<WidgetType::messageBox> {
    // Starts as false, so a result that was never filled in counts as not accepted.
    bool accepted = false;

    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("accepted", accepted)); }
};

template <> struct WidgetResultContent<WidgetType::processSelector> {
    QString processId;
    bool forced = false;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("processId", processId), cereal::make_nvp("forced", forced));
    }
};

// A script may give the filter's class version before "ids": it selects
// nothing, but must be a version. It is not written back.
struct SheetFilter {
    nkstd::vector<QString> ids;

    // Separate save and load, because a single serialize would also write the version that only
    // the reading side takes.
    template <class Archive> void save(Archive& ar) const { ar(cereal::make_nvp("ids", ids)); }
    // The constraint limits reading to value archives; other input archives find no load function
    // here.
    template <nkqtbase::ValueInputArchive Archive> void load(Archive& ar)
    {
        std::uint32_t version = 0;
        // Reading into an unsigned integer is the whole check, and the number is then dropped:
        // versions 0 and 3 lead to the same ids.
        ar(cereal::make_nvp("cereal_class_version", version));
        ar(cereal::make_nvp("ids", ids));
    }
};

template <> struct WidgetResultContent<WidgetType::sheetFilterEditor> {
    SheetFilter filter;

    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("filter", filter)); }
};

// Carries ids only; the names that go with candidates and their values are in the candidates list
// of the dialog's configuration.
struct SheetTappingEditorSelectionEntry {
    QString candidateId;
    QString valueId;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("candidateId", candidateId), cereal::make_nvp("valueId", valueId));
    }
};

template <> struct WidgetResultContent<WidgetType::sheetTappingEditor> {
    nkstd::vector<SheetTappingEditorSelectionEntry> selection;

    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("selection", selection)); }
};

} // namespace kelo::api::ui
