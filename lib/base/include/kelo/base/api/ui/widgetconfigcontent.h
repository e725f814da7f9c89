#pragma once
// The configuration records of the user input dialogs, one per widget type.

#include <kelo/base/api/ui/filedialogtype.h>
#include <kelo/base/api/ui/formrowconfigload.h>
#include <kelo/base/api/ui/formwidgetconfig.h>
#include <kelo/base/api/ui/messageboxtype.h>
#include <kelo/base/api/ui/widgetresultcontent.h>
#include <kelo/base/api/ui/widgettype.h>
#include <kelo/base/cam/worksteptype.h>
#include <kelo/base/data/usertables/processrows.h>
// Process rows are read here, so their registered class version must be seen.
#include <kelo/base/data/usertables/rowserialization.h>
#include <nkcore/nkstd/vector.h>
#include <nkqtbase/qvariantinputarchive_stack.h>

#include <QString>
#include <QVariantMap>

#include <cereal/cereal.hpp>
#include <cereal/types/vector.hpp>

#include <memory>

namespace nkgeo::d3 {
class Assembly;
} // namespace nkgeo::d3

namespace kelo::api::ui {

// The dialogs whose configuration holds members this program only passes on
// to the dialog (bend die choices, geometry entities, joinings, layered
// drawings) keep the script's content object as it came, once it has been
// read in full against its script form.
template <WidgetType T> struct WidgetConfigContent {
    QVariantMap content;
};

// The assembly is resolved through the referencer of the archive that reads
// it, so the dialog shows the very object the script holds.
template <> struct WidgetConfigContent<WidgetType::assemblyView> {
    std::shared_ptr<const nkgeo::d3::Assembly> assembly;

    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("assembly", assembly)); }
};

template <> struct WidgetConfigContent<WidgetType::attachmentEditor> {
    WidgetResultContent<WidgetType::attachmentEditor> initialValue;

    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("initialValue", initialValue)); }
};

template <> struct WidgetConfigContent<WidgetType::calcParamEditor> {
    WidgetResultContent<WidgetType::calcParamEditor> initialValue;

    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("initialValue", initialValue)); }
};

template <> struct WidgetConfigContent<WidgetType::fileDialog> {
    FileDialogType type = FileDialogType::openFile;
    QString title;
    QString defaultPath;
    QString filter;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("type", type), cereal::make_nvp("title", title),
            cereal::make_nvp("defaultPath", defaultPath), cereal::make_nvp("filter", filter));
    }
};

template <> struct WidgetConfigContent<WidgetType::formEditor> {
    nkstd::vector<FormRowConfig> rows;

    // Only read: a form row is never written back to a script.
    template <nkqtbase::ValueInputArchive Archive> void load(Archive& ar) { ar(cereal::make_nvp("rows", rows)); }
};

template <> struct WidgetConfigContent<WidgetType::messageBox> {
    MessageBoxType type = MessageBoxType::info;
    QString title;
    QString text;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("type", type), cereal::make_nvp("title", title), cereal::make_nvp("text", text));
    }
};

template <> struct WidgetConfigContent<WidgetType::processSelector> {
    nkstd::vector<kelo::rowapi::Row<kelo::rowapi::Type::process>> processTable;
    nkstd::vector<kelo::cam::WorkStepType> supportedWorkStepTypes;
    WidgetResultContent<WidgetType::processSelector> initialValue;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("processTable", processTable),
            cereal::make_nvp("supportedWorkStepTypes", supportedWorkStepTypes),
            cereal::make_nvp("initialValue", initialValue));
    }
};

template <> struct WidgetConfigContent<WidgetType::sheetFilterEditor> {
    nkstd::vector<QString> sheets;
    WidgetResultContent<WidgetType::sheetFilterEditor> initialValue;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("sheets", sheets), cereal::make_nvp("initialValue", initialValue));
    }
};

struct SheetTappingEditorCandidateValue {
    QString id;
    QString name;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("id", id), cereal::make_nvp("name", name));
    }
};

struct SheetTappingEditorCandidate {
    QString id;
    QString name;
    nkstd::vector<SheetTappingEditorCandidateValue> values;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("id", id), cereal::make_nvp("name", name), cereal::make_nvp("values", values));
    }
};

template <> struct WidgetConfigContent<WidgetType::sheetTappingEditor> {
    // A serialised 2D scene as Base64 text.
    QString base64Scene;
    nkstd::vector<SheetTappingEditorCandidate> candidates;
    WidgetResultContent<WidgetType::sheetTappingEditor> initialValue;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("base64Scene", base64Scene), cereal::make_nvp("candidates", candidates),
            cereal::make_nvp("initialValue", initialValue));
    }
};

} // namespace kelo::api::ui
