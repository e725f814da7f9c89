/*
 * Describes form rows as plain records: a row carries a variant, and the active alternative tells
 * which widget it asks for. A template on the kind supplies the content; the text kinds share the
 * primary template, the others have specialisations. The contents serialise themselves, but the
 * row has no such function here: formrowconfigload.h reads the kind first and then the matching
 * content.
 */
#pragma once
// The rows of a form editor: a key, a label and one simple input widget each.

#include <nkcore/nkenum/nkenum.h>
#include <nkcore/nkstd/vector.h>

#include <QString>

#include <cereal/cereal.hpp>
#include <cereal/types/vector.hpp>

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

namespace kelo::api::ui {

// The order is tied to the alternatives of FormWidgetConfig: the loader uses the number as the
// variant index, so dropDown, number 2, is read into the third alternative. Add or move a kind in
// both places alike.
enum class FormWidgetType : std::int32_t {
    checkBox,
    spinBox,
    dropDown,
    lineEdit,
    textEdit,
    label,
};

inline constexpr nkenum::Entry<FormWidgetType> formWidgetTypeNames[] = {
    { FormWidgetType::checkBox, "checkBox" },
    { FormWidgetType::spinBox, "spinBox" },
    { FormWidgetType::dropDown, "dropDown" },
    { FormWidgetType::lineEdit, "lineEdit" },
    { FormWidgetType::textEdit, "textEdit" },
    { FormWidgetType::label, "label" },
};

// The argument's value is ignored; its type alone picks the overload.
constexpr std::span<const nkenum::Entry<FormWidgetType>> enumEntries(FormWidgetType)
{
    return formWidgetTypeNames;
}
constexpr std::string_view toString(FormWidgetType value)
{
    return nkenum::nameIn(enumEntries(value), value);
}

// lineEdit, textEdit and label: a text.
template <FormWidgetType T> struct FormWidgetConfigContent {
    QString initialValue;

    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("initialValue", initialValue)); }
};

template <> struct FormWidgetConfigContent<FormWidgetType::checkBox> {
    bool initialValue = false;

    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("initialValue", initialValue)); }
};

// The member initialisers leave a fresh record at 0 with the range 0 to 0, so a usable range has
// to come from the archive.
template <> struct FormWidgetConfigContent<FormWidgetType::spinBox> {
    double initialValue = 0;
    double min = 0;
    double max = 0;
    std::int32_t decimals = 0;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("initialValue", initialValue), cereal::make_nvp("min", min), cereal::make_nvp("max", max),
            cereal::make_nvp("decimals", decimals));
    }
};

struct DropDownEntry {
    QString id;
    QString text;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("id", id), cereal::make_nvp("text", text));
    }
};

template <> struct FormWidgetConfigContent<FormWidgetType::dropDown> {
    // The id of the chosen entry.
    QString initialValue;
    nkstd::vector<DropDownEntry> entries;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("initialValue", initialValue), cereal::make_nvp("entries", entries));
    }
};

// The alternative index is the form widget type.
using FormWidgetConfig
    = std::variant<FormWidgetConfigContent<FormWidgetType::checkBox>, FormWidgetConfigContent<FormWidgetType::spinBox>,
        FormWidgetConfigContent<FormWidgetType::dropDown>, FormWidgetConfigContent<FormWidgetType::lineEdit>,
        FormWidgetConfigContent<FormWidgetType::textEdit>, FormWidgetConfigContent<FormWidgetType::label>>;

// A default-made row holds the first alternative, an unticked checkBox, until a config is
// assigned.
struct FormRowConfig {
    QString key;
    QString name;
    FormWidgetConfig config;
};

} // namespace kelo::api::ui
