// Tables as script values, {"type", "content"}: what the writers put into the
// tree, and what reading a table argument accepts, with the failure texts that
// reach the script as the argument conversion error.
#include "usertables_fixtures.h"

#include <kelo/base/data/usertables/rowserialization.h>
#include <kelo/base/data/usertables/tablescriptvalue.h>
#include <nkqtbase/archiveconfigurations.h>
#include <nkqtbase/qvariantinputarchive.h>
#include <nkqtbase/qvariantoutputarchive.h>

#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cereal/types/vector.hpp>
// cereal's own save of variants is seen here as well; the script value form
// of a table must win over it.
#include <cereal/types/variant.hpp>
#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using namespace kelo::rowapi;
using namespace kelo::rowapi::test;

// Rows need no references: these configurations write and read tables as the
// script API's do.
using ScriptOut = nkqtbase::PlainTrue<nkqtbase::QVariantOutputArchive>;
using ScriptIn = nkqtbase::Plain<nkqtbase::QVariantInputArchive>;

template <class T> QVariant write(const T& value)
{
    QVariant tree;
    {
        ScriptOut archive(tree);
        archive(value);
    }
    return tree;
}

AnyTable read(const QVariant& value)
{
    ScriptIn archive(value);
    return kelo::tableFromScriptValue(archive);
}

std::string failure(const QVariant& value)
{
    try {
        read(value);
    } catch (const NKCerealException& error) {
        return error.what();
    }
    return "<no failure>";
}

QVariantMap table(const QVariant& type, const QVariant& content)
{
    return { { "type", type }, { "content", content } };
}

const QVariantMap surcharge { { "name", "n" }, { "type", "globalFactor" }, { "value", 0.5 }, { "description", "" } };

// Each table type has a writer of its own; a table written as a whole goes
// through the one of its type.
TEST(UserTableScriptValue, EachTableTypeHasItsWriter)
{
    const Rows<Type::surcharge> rows { { "n", "globalFactor", 0.5, "" }, { "m", "x", 1, "d" } };
    QVariant tree;
    {
        ScriptOut archive(tree);
        kelo::tableToScriptValue<Type::surcharge>(archive, rows);
    }
    QVariantMap firstRow = surcharge;
    firstRow.insert("serialization_version", 0u);
    const QVariantMap secondRow { { "name", "m" }, { "type", "x" }, { "value", 1.0 }, { "description", "d" } };
    EXPECT_EQ(tree.toMap(), table("surcharge", QVariantList { firstRow, secondRow }));
    EXPECT_EQ(write(tableOf<Type::surcharge>({ { "n", "globalFactor", 0.5, "" }, { "m", "x", 1, "d" } })), tree);

    QVariant empty;
    {
        ScriptOut archive(empty);
        kelo::tableToScriptValue<Type::sheetPrice>(archive, {});
    }
    EXPECT_EQ(empty.toMap(), table("sheetPrice", QVariantList()));
}

TEST(UserTableScriptValue, Writing)
{
    const auto empty = write(tableOf<Type::sheetPrice>({})).toMap();
    EXPECT_EQ(empty, table("sheetPrice", QVariantList()));

    // The version goes into the first row of a type only, also across the
    // tables of a set; the table's own "type" and the row's do not mix.
    const auto tables = tablesOf({ tableOf<Type::surcharge>({ { "n", "globalFactor", 0.5, "" }, { "m", "x", 1, "d" } }),
        tableOf<Type::surcharge>({ { "o", "y", 2, "" } }) });
    const auto list = write(tables).toList();
    ASSERT_EQ(list.size(), 2);
    const auto first = list[0].toMap();
    EXPECT_EQ(first.value("type"), "surcharge");
    const auto rows = first.value("content").toList();
    QVariantMap firstRow = surcharge;
    firstRow.insert("serialization_version", 0u);
    EXPECT_EQ(rows[0].toMap(), firstRow);
    EXPECT_FALSE(rows[1].toMap().contains("serialization_version"));
    EXPECT_FALSE(list[1].toMap().value("content").toList()[0].toMap().contains("serialization_version"));

    // Integers as integers, booleans as booleans, process types by name.
    const auto stock = write(tableOf<Type::sheetStock>({ { "s", 4 } })).toMap().value("content").toList()[0].toMap();
    EXPECT_EQ(stock.value("count").userType(), QMetaType::Int);
    const auto process
        = write(tableOf<Type::process>({ { "p", "", kelo::ProcessType::sheetBending, "n", "c", true, false, "" } }))
              .toMap()
              .value("content")
              .toList()[0]
              .toMap();
    EXPECT_EQ(process.value("type"), "sheetBending");
    EXPECT_EQ(process.value("active").userType(), QMetaType::Bool);
    EXPECT_EQ(process.value("serialization_version"), 1u);
}

TEST(UserTableScriptValue, ReadingFailures)
{
    const QVariantMap surchargeRow = surcharge;
    const std::pair<QVariant, std::string> cases[] = {
        { QVariantList {}, "Error loading NameValuePair with name \"type\": no map" },
        { QVariant(3), "Error loading NameValuePair with name \"type\": no map" },
        { QVariantMap { { "content", QVariantList {} } }, "stackPush: No name \"type\" in map" },
        { table("Surcharge", QVariantList {}), "Error loading NKenum: bad string" },
        { table("surcharge ", QVariantList {}), "Error loading NKenum: bad string" },
        { table(16, QVariantList {}), "Error loading NKenum: bad string" },
        { QVariantMap { { "type", "surcharge" } }, "stackPush: No name \"content\" in map" },
        { table("surcharge", QVariantList { 7 }),
            "Error loading NameValuePair with name \"cereal_class_version\": no map" },
        { table("surcharge", QVariantList { surchargeRow, "row" }),
            "Error loading NameValuePair with name \"name\": no map" },
        // The first member in serialisation order, not in the record's.
        { table("transportationCosts", QVariantList { QVariantMap {} }), "stackPush: No name \"packagingId\" in map" },
        { table("sheetMaterial", QVariantList { surchargeRow }), "stackPush: No name \"identifier\" in map" },
        { table("surcharge", QVariantList { QVariantMap { { "name", QVariantList {} } } }), "No conversion to string" },
        { table("process",
              QVariantList {
                  QVariantMap { { "identifier", "" }, { "parentIdentifier", "" }, { "type", "tube_cutting" } } }),
            "Error loading NKenum: bad string" },
        { table("sheetCuttingMaterialMapping",
              QVariantList { QVariantMap {
                  { "serialization_version", 0 }, { "sheetMaterialId", "a" }, { "sheetCuttingMaterialId", "b" } } }),
            "stackPush: No name \"globalMaterialId\" in map" },
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(failure(value), expected) << expected;
    }
}

TEST(UserTableScriptValue, Reading)
{
    // Rows are read under the names of the first row's version, or the
    // current names when it has none; extra entries are ignored.
    const auto oldNames = read(table("sheetCuttingMaterialMapping",
        QVariantList { QVariantMap { { "serialization_version", 0 }, { "globalMaterialId", "a" },
                           { "laserSheetCuttingMaterialId", "b" } },
            QVariantMap { { "serialization_version", 1 }, { "globalMaterialId", "c" },
                { "laserSheetCuttingMaterialId", "d" } } }));
    expectSameTable(oldNames, tableOf<Type::sheetCuttingMaterialMapping>({ { "a", "b" }, { "c", "d" } }), "version 0");

    const auto current = read(QVariantMap { { "type", "sheetCuttingMaterialMapping" }, { "extra", true },
        { "content",
            QVariantList { QVariantMap {
                { "sheetMaterialId", "a" }, { "sheetCuttingMaterialId", "b" }, { "cereal_class_version", 0 } } } } });
    expectSameTable(current, tableOf<Type::sheetCuttingMaterialMapping>({ { "a", "b" } }), "no version");

    // "content" that is no list is an empty table of the named type.
    expectSameTable(read(table("tubePrice", 5)), tableOf<Type::tubePrice>({}), "content a number");
    expectSameTable(read(table("tubePrice", QVariantList {})), tableOf<Type::tubePrice>({}), "content empty");

    // The row member "type" and the table's "type" do not interfere.
    expectSameTable(read(table("surcharge", QVariantList { surcharge })),
        tableOf<Type::surcharge>({ { "n", "globalFactor", 0.5, "" } }), "surcharge");
}

TEST(UserTableScriptValue, EveryTypeReadsBackWhatItWrote)
{
    std::string problems;
    forEachType([&]<Type N>() {
        const auto written = tableOf<N>(sampleRows<N>(3));
        const auto value = write(written);
        if (value.toMap().value("type").toString().toStdString() != typeName(N)) {
            problems += std::string(typeName(N)) + ": type name\n";
        }
        const auto differences = tableDifferences(read(value), written);
        if (!differences.empty()) {
            problems += std::string(typeName(N)) + ": " + differences + "\n";
        }
    });
    EXPECT_EQ(problems, "");
}

} // namespace
