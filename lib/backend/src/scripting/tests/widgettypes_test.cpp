// The names and numbers of the dialog kinds, and dialog results in script
// form: scripts and front ends key on these texts.
#include "widgetconfigloader.h"

#include <kelo/base/api/ui/filedialogtype.h>
#include <kelo/base/api/ui/formwidgetconfig.h>
#include <kelo/base/api/ui/messageboxtype.h>
#include <kelo/base/api/ui/widgetconfig.h>
#include <kelo/base/api/ui/widgetresult.h>
#include <kelo/base/api/ui/widgettype.h>
#include <kelo/base/documentgraph/workstepspecificdata.h>
#include <kelo/base/geometryentity/geometryentity.h>
#include <kelo/scripting/apireferencer.h>
#include <nkcore/nkenum/nkenum.h>

#include <QJsonDocument>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

using namespace kelo::api::ui;

namespace {

// Every enumerator in value order, its name, and the name read back.
template <class E> void expectNames(const std::vector<std::string>& names)
{
    // The count is compared first because ASSERT_EQ returns from this helper on a mismatch, so the
    // loop never casts an index beyond the enumerators. It leaves only the helper: the calling
    // test goes on with its next enum.
    ASSERT_EQ(nkenum::count<E>(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The list position serves as the numeric value, so the enum has to run from 0 without
        // gaps.
        const auto value = static_cast<E>(i);
        EXPECT_EQ(std::string(toString(value)), names[i]) << i;
        // Comparing with a filled optional fails both when the name is not recognised and when it
        // yields another enumerator.
        EXPECT_EQ(nkenum::tryFromString<E>(names[i]), std::optional<E>(value)) << names[i];
    }
}

TEST(WidgetTypes, NamesInEnumOrder)
{
    // Order matters as much as spelling: "messageBox" is the eleventh entry and therefore pins
    // value 10. An enumerator inserted in the middle shifts the later ones and breaks the variant
    // indices checked in the next test.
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
    // These checks run at compile time, so a variant out of step with its enum stops the build.
    // The 14 equals the number of WidgetType names listed above.
    static_assert(std::variant_size_v<WidgetConfigVariant> == 14);
    static_assert(std::variant_size_v<WidgetResult> == 14);
    static_assert(std::is_same_v<std::variant_alternative_t<10, WidgetConfigVariant>,
        WidgetConfigContent<WidgetType::messageBox>>);
    static_assert(std::is_same_v<std::variant_alternative_t<9, WidgetResult>,
        WidgetResultContent<WidgetType::layeredImportDialog>>);
    static_assert(std::is_same_v<std::variant_alternative_t<2, FormWidgetConfig>,
        FormWidgetConfigContent<FormWidgetType::dropDown>>);
    // This is the Itanium ABI spelling of the type, in which each name follows its length: 10 for
    // shared_ptr, 20 for TwoDimRepresentation. The same text appears as "_type" in the reference
    // handed to scripts, so renaming the class or its namespace changes what scripts see.
    EXPECT_STREQ(typeid(std::shared_ptr<const kelo::cam::TwoDimRepresentation>).name(),
        "St10shared_ptrIKN4kelo3cam20TwoDimRepresentationEE");
}

QString jsonOf(const QVariant& value)
{
    // QJsonObject keeps its keys sorted and the compact format adds no whitespace, so whole texts
    // can be compared. The expected strings must therefore list keys alphabetically, "content"
    // before "type", whatever order the fields were set in.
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
    // An absent optional drops its key, while 0.0 counts as a set value and is written as 0. The
    // price list is no optional: empty, it still appears as []. Whole doubles print without a
    // fraction, so 1.0 reads 1.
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
    // Validity is tested directly, since an invalid QVariant would reach jsonOf as an empty
    // document and show up only as empty text.
    EXPECT_FALSE(kelo::backend::detail::widgetResultToQVariant(std::nullopt, &referencer).isValid());
}

// The flat part is listed with the referencer, and the script gets its handle.
TEST(WidgetResults, TheFlatPartTravelsAsAReference)
{
    const auto owner = std::make_shared<int>(0);
    // The aliasing constructor shares ownership of the int but points to it under the part's type,
    // which gives a non-null pointer with a live owner without building a real part. Only its
    // identity is used here, so the test must not read through it.
    const std::shared_ptr<const kelo::cam::TwoDimRepresentation> part(
        owner, reinterpret_cast<const kelo::cam::TwoDimRepresentation*>(owner.get()));
    kelo::backend::ApiReferencer referencer;
    const QVariant written = kelo::backend::detail::widgetResultToQVariant(
        WidgetResult(WidgetResultContent<WidgetType::layeredImportDialog> { part, 2.0 }), &referencer);
    // The lookup has to follow the conversion, because converting the result is what lists the
    // part with the referencer.
    const auto id = referencer.findId(part);
    // Stops the test before the id is dereferenced below.
    ASSERT_TRUE(id.has_value());
    // The id is filled in from the referencer, so the test does not depend on how ids are
    // numbered.
    EXPECT_EQ(jsonOf(written),
        QString(
            R"({"content":{"thickness":2,"twoDimRep":{"_referenceId":%1,"_type":"St10shared_ptrIKN4kelo3cam20TwoDimRepresentationEE"}},"type":"layeredImportDialog"})")
            .arg(*id));
}

// The three editors that answer with graph data give it in the form the
// scripts take it back in: a die choice per bend, the picked faces and edges
// with their data, and the joining steps naming parts by their keys.
TEST(WidgetResults, EditorAnswersInTheFormsTheScriptsReadBack)
{
    kelo::DieChoiceMapEntry die;
    // roundDeduction and innerRadius are set like the other members but come out nested under
    // "baseClass" in the expected text.
    die.bendDescriptor = 3;
    die.bendDieChoice.roundDeduction = 1.5;
    die.bendDieChoice.innerRadius = 2;
    die.bendDieChoice.upperDieGroupId = "U1";
    die.bendDieChoice.lowerDieGroupId = "L1";
    die.bendDieChoice.thickness = 1.25;
    die.bendDieChoice.type = kelo::BendDieChoiceType::neutralAxis;
    die.bendDieChoice.sharpDeduction = 0.5;
    WidgetResultContent<WidgetType::bendingToolEditor> dies;
    dies.dieChoiceMap.push_back(die);

    // The face carries a path and the edge keeps the default one, which is written as an empty
    // "indices" list. The descriptor's "type" tells the two kinds apart.
    kelo::GeometryEntity face;
    face.assemblyPath.indices = { 0, 2 };
    face.descriptor = nkgeo::d3::FaceDescriptor(7);
    kelo::GeometryEntity edge;
    edge.descriptor = nkgeo::d3::EdgeDescriptor(4);
    WidgetResultContent<WidgetType::geometryColorSelector> colours;
    colours.selection.push_back({ { face, edge }, QVariantMap { { "color", "#ff0000" } } });
    WidgetResultContent<WidgetType::geometrySelector> picked;
    // A pick without data still writes "data" as {}, so the key is present in both selector
    // results.
    picked.selection.push_back({ { edge }, {} });

    WidgetResultContent<WidgetType::joiningSequenceEditor> sequence;
    // The two steps complement each other: the first has no camera, and its "cameraOrientation"
    // key is left out; the second has neither comment nor entries, yet these are written as "" and
    // [].
    kelo::JoiningStep first;
    first.entries.push_back({ "0_0", "plate" });
    first.entries.push_back({ "0_1", "tube" });
    first.comment = QStringLiteral("weld");
    kelo::JoiningStep second;
    second.cameraOrientation = nkgeo::d3::CameraOrientation<double>::make({ 1, 2, 3 }, { 0, 0, -1 }, { 0, 1, 0 });
    sequence.joining.joiningSteps = { first, second };

    // Each index is the WidgetType value of the answer, for example 2 for bendingToolEditor, and
    // has to agree with the "type" text at the end of its row.
    const std::pair<WidgetResult, const char*> cases[] = {
        { WidgetResult(std::in_place_index<2>, dies),
            R"({"content":{"dieChoiceMap":[{"bendDescriptor":3,"bendDieChoice":{"baseClass":{"innerRadius":2,"roundDeduction":1.5},"lowerDieGroupId":"L1","sharpDeduction":0.5,"thickness":1.25,"type":"neutralAxis","upperDieGroupId":"U1"}}]},"type":"bendingToolEditor"})" },
        { WidgetResult(std::in_place_index<7>, colours),
            R"({"content":{"selection":[{"data":{"color":"#ff0000"},"entities":[{"assemblyPath":{"indices":[0,2]},"descriptor":{"content":{"value":7},"type":"face"}},{"assemblyPath":{"indices":[]},"descriptor":{"content":{"value":4},"type":"edge"}}]}]},"type":"geometryColorSelector"})" },
        { WidgetResult(std::in_place_index<6>, picked),
            R"({"content":{"selection":[{"data":{},"entities":[{"assemblyPath":{"indices":[]},"descriptor":{"content":{"value":4},"type":"edge"}}]}]},"type":"geometrySelector"})" },
        { WidgetResult(std::in_place_index<8>, sequence),
            R"({"content":{"joining":{"joiningSteps":[{"comment":"weld","entries":[{"assembly":"0_0","identifier":"plate"},{"assembly":"0_1","identifier":"tube"}]},{"cameraOrientation":{"center":{"entries":[1,2,3]},"direction":{"entries":[0,0,-1]},"up":{"entries":[0,1,0]}},"comment":"","entries":[]}]}},"type":"joiningSequenceEditor"})" },
    };
    for (const auto& [answer, expected] : cases) {
        // A new referencer for each row keeps references from one answer out of the next.
        kelo::backend::ApiReferencer referencer;
        EXPECT_EQ(jsonOf(kelo::backend::detail::widgetResultToQVariant(answer, &referencer)), QString(expected))
            << answer.index();
    }
}

} // namespace
