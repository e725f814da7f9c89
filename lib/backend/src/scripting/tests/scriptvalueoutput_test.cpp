// Script values written in the configurations of the script API: tables,
// dialog results, enum names and the type texts of references.
#include "archiveconfigurations.h"
#include "toqvariant.h"
#include "widgetresultforms.h"

#include <kelo/base/api/ui/widgetresult.h>
#include <kelo/base/cam/worksteptype.h>
#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/data/usertables/rowserialization.h>
#include <kelo/base/documentgraph/graphnodeprocessingstate.h>
#include <kelo/base/documentgraph/inputtype.h>
#include <kelo/base/documentgraph/processtype.h>
#include <nkqtbase/qvariantoutputarchive.h>

#include <QVariant>

#include <cereal/types/vector.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

using ConstRefOut = kelo::backend::ConstRef<nkqtbase::QVariantOutputArchive>;
using ApiOut = kelo::backend::Api<nkqtbase::QVariantOutputArchive>;
using FwdOut = kelo::backend::Fwd<nkqtbase::QVariantOutputArchive>;

// A tree as text that tells the kinds apart: 1 is Int, 1u UInt, 1d Double.
std::string describe(const QVariant& value)
{
    // type() returns QVariant's own enum while the labels are QMetaType ids, so the switch runs on
    // plain ints.
    switch (static_cast<int>(value.type())) {
    case QMetaType::UnknownType:
        // A QVariant without a value gets a word of its own, so that an absent result cannot be
        // mistaken for an empty string, which prints as two quotes.
        return "invalid";
    case QMetaType::Bool:
        return value.toBool() ? "true" : "false";
    case QMetaType::Int:
        return std::to_string(value.toInt());
    case QMetaType::UInt:
        return std::to_string(value.toUInt()) + "u";
    case QMetaType::Double:
        // QString::number keeps six significant digits and drops trailing zeros: 2.5 gives 2.5d,
        // where std::to_string would give 2.500000. Doubles that differ only beyond the sixth
        // digit print alike.
        return QString::number(value.toDouble()).toStdString() + "d";
    case QMetaType::QString:
        return "\"" + value.toString().toStdString() + "\"";
    case QMetaType::QVariantList: {
        std::string text = "[";
        for (const auto& element : value.toList()) {
            // The text starts as the bare bracket, so a size above 1 means an element is already
            // there and a separator is due. The list 1, "x" grows from [ to [1 and then to [1,
            // "x"]. The map branch below uses the same test.
            text += (text.size() > 1 ? ", " : "") + describe(element);
        }
        return text + "]";
    }
    case QMetaType::QVariantMap: {
        std::string text = "{";
        const auto map = value.toMap();
        // QVariantMap iterates in key order, not in the order of writing. Expected texts must
        // therefore list their members sorted, for instance content before type and
        // serialization_version before sheetMaterialId.
        for (auto it = map.begin(); it != map.end(); ++it) {
            text += (text.size() > 1 ? ", " : "") + it.key().toStdString() + ": " + describe(it.value());
        }
        return text + "}";
    }
    default:
        // Other types show only their type name. Two byte arrays with different contents look the
        // same here, so a test that cares about the bytes has to read them itself.
        return value.typeName();
    }
}

// Archive comes first in the parameter list so that callers name it and leave T to deduction. The
// referencer stays the caller's and has to live until the call returns; without one the archive is
// handed a null pointer.
template <class Archive, class T> QVariant write(const T& value, typename Archive::ReferencerType* referencer = nullptr)
{
    QVariant result;
    {
        // The archive writes through a reference to result. The inner scope ends its life before
        // result is returned, so the tree is complete by then, including what the archive may do
        // on destruction.
        Archive archive(result, referencer);
        archive(value);
    }
    return result;
}

// Writes with a new ConstReferencer for each call, so nothing recorded for one value carries over
// to the next. It fits archives whose ReferencerType pointer can take a ConstReferencer.
template <class Archive, class T> QVariant writeConst(const T& value)
{
    kelo::backend::detail::ConstReferencer referencer;
    return write<Archive>(value, &referencer);
}

using namespace kelo::rowapi;
using MappingRow = Row<Type::sheetCuttingMaterialMapping>;
using MaterialRow = Row<Type::sheetMaterial>;

// The version belongs to a row type within one archive, not to a table: all four tables are
// written by one call, and a type that has already shown its version does not show it again.
TEST(ScriptValueOutput, TablesCarryTheVersionInTheFirstRowOfEachType)
{
    // The two types alternate on purpose of the check: the first mapping row "st" carries 1u, "al"
    // none, the material row 0u, and "cu" none although it opens a new table. The last table has
    // no row that could hold a version, so its content stays []. The in_place_index must match the
    // row type, 2 for MappingRow and 0 for MaterialRow.
    const AnyTables tables {
        AnyTable(std::in_place_index<2>, nkstd::vector<MappingRow> { { "st", "laser-st" }, { "al", "laser-al" } }),
        AnyTable(std::in_place_index<0>, nkstd::vector<MaterialRow> { { "st", "Steel", "" } }),
        AnyTable(std::in_place_index<2>, nkstd::vector<MappingRow> { { "cu", "laser-cu" } }),
        AnyTable(std::in_place_index<0>),
    };
    EXPECT_EQ(describe(writeConst<ConstRefOut>(tables)),
        "[{content: [{serialization_version: 1u, sheetCuttingMaterialId: \"laser-st\", sheetMaterialId: \"st\"}, "
        "{sheetCuttingMaterialId: \"laser-al\", sheetMaterialId: \"al\"}], "
        "type: \"sheetCuttingMaterialMapping\"}, "
        "{content: [{description: \"\", identifier: \"st\", name: \"Steel\", serialization_version: 0u}], "
        "type: \"sheetMaterial\"}, "
        "{content: [{sheetCuttingMaterialId: \"laser-cu\", sheetMaterialId: \"cu\"}], "
        "type: \"sheetCuttingMaterialMapping\"}, "
        "{content: [], type: \"sheetMaterial\"}]");
}

// Walks the variant itself instead of a list of names, so a table type added to AnyTable is
// checked without a change here.
TEST(ScriptValueOutput, EveryTableTypeIsWrittenUnderItsName)
{
    for (std::size_t index = 0; index < std::variant_size_v<AnyTable>; ++index) {
        const auto table = [index] {
            // emplace needs its index at compile time, while the loop has it at run time. The fold
            // tries each N and stops at the match: for index 2, N = 0 and N = 1 give false, N = 2
            // emplaces and gives true. The comma with true is needed because emplace returns the
            // new alternative, not a bool.
            AnyTable result;
            // Default-construct the alternative at `index`.
            [&]<std::size_t... N>(std::index_sequence<N...>)
            {
                ((N == index ? (result.emplace<N>(), true) : false) || ...);
            }
            (std::make_index_sequence<std::variant_size_v<AnyTable>>());
            return result;
        }();
        const auto tree = writeConst<ConstRefOut>(table).toMap();
        // The cast requires the alternatives of AnyTable to stand in the same order as the
        // enumerators of Type. Reordering one without the other makes a table appear under a wrong
        // name.
        EXPECT_EQ(tree.value("type").toString().toStdString(), typeName(static_cast<Type>(index)));
        // An empty table still has its content key. If the key were missing, value() would return
        // a QVariant without a value and the text would be "invalid".
        EXPECT_EQ(describe(tree.value("content")), "[]");
    }
}

using kelo::api::ui::WidgetResult;
using kelo::api::ui::WidgetResultContent;
using kelo::api::ui::WidgetType;

struct DialogCase {
    const char* what;
    WidgetResult result;
    std::string expected;
};

TEST(ScriptValueOutput, DialogResults)
{
    WidgetResultContent<WidgetType::calcParamEditor> calc;
    calc.setupTime = 2.5;
    // The pair comes out as an object with named members: 10 as the Int scaleValue and 1.5 as the
    // Double price, with price first because of the key order.
    calc.userDefinedScalePrices = { { 10, 1.5 } };
    // In the layered import the null pointer is not left out: twoDimRep is still an object, with
    // _referenceId -1 and its type text. That text is a platform type name, so this row holds only
    // where the compiler spells names this way.
    const DialogCase cases[] = {
        { "assembly view", WidgetResult(std::in_place_index<0>), "{content: [], type: \"assemblyView\"}" },
        { "message box", WidgetResult(WidgetResultContent<WidgetType::messageBox> { true }),
            "{content: {accepted: true}, type: \"messageBox\"}" },
        { "process selector", WidgetResult(WidgetResultContent<WidgetType::processSelector> { "p1", false }),
            "{content: {forced: false, processId: \"p1\"}, type: \"processSelector\"}" },
        { "calculation parameters", WidgetResult(calc),
            "{content: {setupTime: 2.5d, userDefinedScalePrices: [{price: 1.5d, scaleValue: 10}]}, "
            "type: \"calcParamEditor\"}" },
        { "file dialog", WidgetResult(WidgetResultContent<WidgetType::fileDialog> { { "/a", "/b" } }),
            "{content: {paths: [\"/a\", \"/b\"]}, type: \"fileDialog\"}" },
        { "layered import", WidgetResult(WidgetResultContent<WidgetType::layeredImportDialog> { nullptr, 1.5 }),
            "{content: {thickness: 1.5d, twoDimRep: {_referenceId: -1, "
            "_type: \"St10shared_ptrIKN4kelo3cam20TwoDimRepresentationEE\"}}, type: \"layeredImportDialog\"}" },
    };
    for (const auto& c : cases) {
        // A referencer for each case keeps the size check below about that case alone; a shared
        // one would add up entries from earlier rows.
        kelo::backend::ApiReferencer referencer;
        EXPECT_EQ(describe(write<ApiOut>(c.result, &referencer)), c.expected) << c.what;
        EXPECT_EQ(referencer.size(), 0u) << c.what;
    }
}

TEST(ScriptValueOutput, EnumsByName)
{
    // The rows hold functions because they write through different archives, ConstRefOut and
    // FwdOut, and std::function gives them one type. The casts of 57 and similar values show the
    // rule for a number without a name: it is written as an empty string, neither as a number nor
    // as an error.
    const std::pair<std::function<QVariant()>, std::string> cases[] = {
        { [] { return writeConst<ConstRefOut>(kelo::ProcessType::tubeCutting); }, "\"tubeCutting\"" },
        { [] { return writeConst<ConstRefOut>(static_cast<kelo::ProcessType>(57)); }, "\"\"" },
        { [] { return writeConst<ConstRefOut>(kelo::cam::WorkStepType::sheetCutting); }, "\"sheetCutting\"" },
        { [] { return writeConst<ConstRefOut>(kelo::InputType::twoDimRep); }, "\"twoDimRep\"" },
        { [] { return write<FwdOut>(kelo::GraphNodeProcessingState::Finished); }, "\"Finished\"" },
    };
    for (const auto& [writeValue, expected] : cases) {
        EXPECT_EQ(describe(writeValue()), expected);
    }
}

TEST(ScriptValueOutput, ReferenceTypeTextsArePlatformTypeNames)
{
    EXPECT_STREQ(nkqtbase::referenceTypeName<nkgeo::d3::Assembly>(), "St10shared_ptrIKN5nkgeo2d38AssemblyEE");
    // Comparing characters, not pointers, shows that the text depends on the type; a single
    // constant text for all references would pass the check above but fail here.
    EXPECT_STRNE(nkqtbase::referenceTypeName<nkgeo::d3::Assembly>(), nkqtbase::referenceTypeName<nkgeo::d3::Brep>());
}

using kelo::backend::detail::toQVariant;

TEST(ScriptValueOutput, PlainAndServiceResults)
{
    using Rows = nkstd::vector<QVariantMap>;
    using CsvRows = nkstd::vector<nkstd::vector<QString>>;
    // The member name has a QVariant without a value. It must survive as a key that prints
    // "invalid", so a script can still see the column.
    const QVariantMap row { { "id", 7 }, { "name", QVariant() }, { "nested", QVariantList { 1, "x" } } };
    // The conversions run while this table is built, before the first comparison. The literal with
    // the umlaut is split before its final e because a hex escape takes in every hex digit that
    // follows, and e is one: unsplit, the last escape would read as 9fe.
    const std::pair<QVariant, std::string> cases[] = {
        // A single scalar is the whole result.
        { toQVariant(true), "true" },
        { toQVariant(-3), "-3" },
        { toQVariant(2.5), "2.5d" },
        // Empty values are values; only the absent alternative is undefined.
        { toQVariant(QString()), "\"\"" },
        { toQVariant(std::optional<QString>(QString())), "\"\"" },
        { toQVariant(std::optional<QString>()), "invalid" },
        { toQVariant(std::optional<QByteArray>(QByteArray())), "QByteArray" },
        { toQVariant(std::optional<QByteArray>()), "invalid" },
        { toQVariant(std::string("Gr\xc3\xbc\xc3\x9f"
                                 "e")),
            "\"Gr\xc3\xbc\xc3\x9f"
            "e\"" },
        { toQVariant(kelo::backend::HttpReply { 404, QByteArray() }), "{data: QByteArray, errorCode: 404}" },
        { toQVariant(kelo::ProgramVersion { 3, 1, 0 }), "{major: 3u, minor: 1u, patch: 0u}" },
        // SQL rows are handed over as the query produced them.
        { toQVariant(std::optional<Rows>(Rows {})), "[]" },
        { toQVariant(std::optional<Rows>(Rows { QVariantMap(), row })),
            "[{}, {id: 7, name: invalid, nested: [1, \"x\"]}]" },
        { toQVariant(std::optional<Rows>()), "invalid" },
        { toQVariant(std::optional<CsvRows>(CsvRows { { "a", "b" }, {} })), "[[\"a\", \"b\"], []]" },
        { toQVariant(std::optional<CsvRows>()), "invalid" },
        { toQVariant(nkstd::vector<QString> { "QODBC", "QSQLITE" }), "[\"QODBC\", \"QSQLITE\"]" },
        { toQVariant(nkstd::vector<unsigned int> { 2, 0 }), "[2u, 0u]" },
        { toQVariant(nkstd::vector<kelo::cam::WorkStepType> {
              kelo::cam::WorkStepType::sheetBending, static_cast<kelo::cam::WorkStepType>(11) }),
            "[\"sheetBending\", \"\"]" },
        { toQVariant(std::optional<AnyTables>(AnyTables {})), "[]" },
        { toQVariant(std::optional<AnyTables>()), "invalid" },
        { toQVariant(std::optional<AnyTable>(AnyTable(std::in_place_index<21>))), "{content: [], type: \"sheet\"}" },
    };
    for (const auto& [result, expected] : cases) {
        EXPECT_EQ(describe(result), expected);
    }
    // Bytes stay bytes, also when empty.
    EXPECT_EQ(toQVariant(std::optional<QByteArray>(QByteArray())).toByteArray().size(), 0);
    // The length is passed because the data starts with a zero byte; built from the literal alone,
    // the array would end there and be empty. The same applies to the expected value.
    EXPECT_EQ(toQVariant(QByteArray("\0\x01", 2)).toByteArray(), QByteArray("\0\x01", 2));
    // describe() shows only the type name of data, so the reply's bytes are taken from the map and
    // compared directly.
    EXPECT_EQ(toQVariant(kelo::backend::HttpReply { 0, "body" }).toMap().value("data").toByteArray(), "body");
}

} // namespace
