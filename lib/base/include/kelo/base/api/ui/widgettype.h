/*
 * Numbers the dialogs and names them for scripts. The numbers also drive compile-time code:
 * WidgetConfig and WidgetResult are built by casting each index from 0 up to the enum's count back
 * to a WidgetType, so one enum fixes the layout of both variants.
 */
#pragma once
// The user input dialogs; a type's number is the alternative index of the dialog's result.

#include <nkcore/nkenum/nkenum.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace kelo::api::ui {

// Values must run from 0 without gaps, because an index is cast straight to a type: messageBox is
// 10, so alternative 10 holds its record. Inserting a dialog in the middle shifts the index of
// those after it.
enum class WidgetType : std::int32_t {
    assemblyView,
    attachmentEditor,
    bendingToolEditor,
    calcParamEditor,
    fileDialog,
    formEditor,
    geometrySelector,
    geometryColorSelector,
    joiningSequenceEditor,
    layeredImportDialog,
    messageBox,
    processSelector,
    sheetFilterEditor,
    sheetTappingEditor,
};

// These texts are what scripts give and get as "type", so changing one changes the script format.
inline constexpr nkenum::Entry<WidgetType> widgetTypeNames[] = {
    { WidgetType::assemblyView, "assemblyView" },
    { WidgetType::attachmentEditor, "attachmentEditor" },
    { WidgetType::bendingToolEditor, "bendingToolEditor" },
    { WidgetType::calcParamEditor, "calcParamEditor" },
    { WidgetType::fileDialog, "fileDialog" },
    { WidgetType::formEditor, "formEditor" },
    { WidgetType::geometrySelector, "geometrySelector" },
    { WidgetType::geometryColorSelector, "geometryColorSelector" },
    { WidgetType::joiningSequenceEditor, "joiningSequenceEditor" },
    { WidgetType::layeredImportDialog, "layeredImportDialog" },
    { WidgetType::messageBox, "messageBox" },
    { WidgetType::processSelector, "processSelector" },
    { WidgetType::sheetFilterEditor, "sheetFilterEditor" },
    { WidgetType::sheetTappingEditor, "sheetTappingEditor" },
};

constexpr std::span<const nkenum::Entry<WidgetType>> enumEntries(WidgetType)
{
    return widgetTypeNames;
}
constexpr std::string_view toString(WidgetType value)
{
    return nkenum::nameIn(enumEntries(value), value);
}

} // namespace kelo::api::ui
