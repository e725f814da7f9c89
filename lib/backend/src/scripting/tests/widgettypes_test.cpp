// The names and numbers of the dialog kinds, and dialog results in script
// form: scripts and front ends key on these texts.
#include "widgetconfigloader.h"

#include <kelo/base/api/ui/filedialogtype.h>
#include <kelo/base/api/ui/formwidgetconfig.h>
#include <kelo/base/api/ui/messageboxtype.h>
#include <kelo/base/api/ui/widgetconfig.h>
#include <kelo/base/api/ui/widgetresult.h>
#include <kelo/base/api/ui/widgettype.h>
#include <kelo/scripting/apireferencer.h>
#include <nkcore/nkenum/nkenum.h>

#include <QJsonDocument>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <variant>
#include <vector>

using namespace kelo::api::ui;

namespace {

// Every enumerator in value order, its name, and the name read back.
template <class E> void expectNames(const std::vector<std::string>& names)
{
    ASSERT_EQ(nkenum::count<E>(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto value = static_cast<E>(i);
        EXPECT_EQ(std::string(toString(value)), names[i]) << i;
        EXPECT_EQ(nkenum::tryFromString<E>(names[i]), std::optional<E>(value)) << names[i];
    }
}

TEST(WidgetTypes, NamesInEnumOrder)
{
    expectNames<WidgetType>({ "assemblyView", "attachmentEditor", "bendingToolEditor", "calcParamEditor", "fileDialog",
        "formEditor", "geometrySelector", "geometryColorSelector", "joiningSequenceEditor", "layeredImportDialog",
        "messageBox", "processSelector", "sheetFilterEditor", "sheetTappingEditor" });
    expectNames<FileDialogType>({ "openFile", "openFiles", "saveFile", "directory" });
    expectNames<MessageBoxType>({ "info", "warning", "error", "question" });
    expectNames<FormWidgetType>({ "checkBox", "spinBox", "dropDown", "lineEdit", "textEdit", "label" });
}

// The alternative of each variant is the record of the type with the same value.
TEST(WidgetTypes, AlternativeIndexIsTheTypeValue)
{
    static_assert(std::variant_size_v<WidgetConfigVariant> == 14);
    static_assert(std::variant_size_v<WidgetResult> == 14);
    static_assert(std::is_same_v<std::variant_alternative_t<10, WidgetConfigVariant>,
        WidgetConfigContent<WidgetType::messageBox>>);
    static_assert(std::is_same_v<std::variant_alternative_t<9, WidgetResult>,
        WidgetResultContent<WidgetType::layeredImportDialog>>);
    static_assert(std::is_same_v<std::variant_alternative_t<2, FormWidgetConfig>,
        FormWidgetConfigContent<FormWidgetType::dropDown>>);
    EXPECT_STREQ(typeid(std::shared_ptr<const kelo::cam::TwoDimRepresentation>).name(),
        "St10shared_ptrIKN4kelo3cam20TwoDimRepresentationEE");
}

QString jsonOf(const QVariant& value)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
}

TEST(WidgetResults, CalculationParametersLeaveOutEmptyOptionals)
{
    struct Case {
        std::optional<double> material;
        std::optional<double> setup;
        std::optional<double> unit;
        const char* expected;
    };
    const Case cases[] = {
        { {}, {}, {}, R"({"content":{"userDefinedScalePrices":[]},"type":"calcParamEditor"})" },
        { 0.0, {}, {},
            R"({"content":{"materialCostsPerPiece":0,"userDefinedScalePrices":[]},"type":"calcParamEditor"})" },
        { {}, 2.5, {}, R"({"content":{"setupTime":2.5,"userDefinedScalePrices":[]},"type":"calcParamEditor"})" },
        { 1.0, 2.0, 3.0,
            R"({"content":{"materialCostsPerPiece":1,"setupTime":2,"unitTimePerPiece":3,"userDefinedScalePrices":[]},"type":"calcParamEditor"})" },
    };
    for (const auto& c : cases) {
        WidgetResultContent<WidgetType::calcParamEditor> calc;
        calc.materialCostsPerPiece = c.material;
        calc.setupTime = c.setup;
        calc.unitTimePerPiece = c.unit;
        kelo::backend::ApiReferencer referencer;
        EXPECT_EQ(jsonOf(kelo::backend::detail::widgetResultToQVariant(WidgetResult(calc), &referencer)),
            QString(c.expected));
    }
}

TEST(WidgetResults, NoResultIsUndefined)
{
    kelo::backend::ApiReferencer referencer;
    EXPECT_FALSE(kelo::backend::detail::widgetResultToQVariant(std::nullopt, &referencer).isValid());
}

// The flat part is listed with the referencer, and the script gets its handle.
TEST(WidgetResults, TheFlatPartTravelsAsAReference)
{
    const auto owner = std::make_shared<int>(0);
    const std::shared_ptr<const kelo::cam::TwoDimRepresentation> part(
        owner, reinterpret_cast<const kelo::cam::TwoDimRepresentation*>(owner.get()));
    kelo::backend::ApiReferencer referencer;
    const QVariant written = kelo::backend::detail::widgetResultToQVariant(
        WidgetResult(WidgetResultContent<WidgetType::layeredImportDialog> { part, 2.0 }), &referencer);
    const auto id = referencer.findId(part);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(jsonOf(written),
        QString(
            R"({"content":{"thickness":2,"twoDimRep":{"_referenceId":%1,"_type":"St10shared_ptrIKN4kelo3cam20TwoDimRepresentationEE"}},"type":"layeredImportDialog"})")
            .arg(*id));
}

} // namespace
