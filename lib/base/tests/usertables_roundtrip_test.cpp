// Every table type through the forms it takes as text and bytes: the
// serialised table set, the table blob and the JSON document (the script value
// has its own test). The rows hold a distinct value in every member, so a
// member that one form drops, swaps or writes under another name shows up as a
// difference.
#include "usertables_fixtures.h"

#include <kelo/base/data/usertables/serializedtables.h>
#include <kelo/base/data/usertables/tableblob.h>
#include <kelo/base/data/usertables/tablejson.h>
#include <kelo/base/data/usertables/tablekeys.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using namespace kelo::rowapi;
using namespace kelo::rowapi::test;

// The blob length that the member kinds give: 8-byte length plus UTF-8 bytes
// per text, 8 per double, 4 per integer or process type, 1 per boolean.
template <Type N> qsizetype expectedBlobSize(const Rows<N>& rows)
{
    qsizetype size = 1 + 8 + (rows.empty() ? 0 : 4);
    for (const auto& row : rows) {
        std::apply(
            [&](const auto&... fields) {
                (
                    [&](const auto& value) {
                        using M = std::remove_cvref_t<decltype(value)>;
                        if constexpr (std::is_same_v<M, QString>) {
                            size += 8 + value.toUtf8().size();
                        } else if constexpr (std::is_same_v<M, bool>) {
                            size += 1;
                        } else {
                            size += sizeof(M);
                        }
                    }(row.*(fields.member)),
                    ...);
            },
            RowLayout<N>::fields);
    }
    return size;
}

// What goes wrong with the tables of type N on their way through the forms;
// empty when nothing does.
template <Type N> std::string roundTripProblems()
{
    std::string problems;
    const auto note = [&](const std::string& form, const std::string& problem) {
        if (!problem.empty()) {
            problems += std::string(typeName(N)) + " " + form + ": " + problem + "\n";
        }
    };
    const auto rows = sampleRows<N>(3);

    // A set with a second table of the type and an empty one in between.
    const auto tables = tablesOf({ tableOf<N>(rows), tableOf<N>({}), tableOf<N>(sampleRows<N>(1)) });
    const auto set = kelo::deserializeTables(kelo::serializeTables(tables));
    if (!set || set->size() != tables.size()) {
        note("table set", "not read back");
    } else {
        for (std::size_t i = 0; i < tables.size(); ++i) {
            note("table set", tableDifferences((*set)[i], tables[i]));
        }
    }

    const QByteArray blob = kelo::tableToBlob<N>(rows);
    if (blob.size() != expectedBlobSize<N>(rows)) {
        note("blob", std::to_string(blob.size()) + " bytes");
    }
    const auto fromBlob = kelo::tableFromBlob<N>(blob);
    note("blob", fromBlob ? rowsDifferences<N>(*fromBlob, rows) : "not read back");

    const QString json = kelo::tableToJson(tableOf<N>(rows));
    const auto document = QJsonDocument::fromJson(json.toUtf8()).array();
    if (document.size() != 3
        || document[0].toObject().value("serialization_version").toInt(-1) != static_cast<int>(tableVersion(N))
        || document[1].toObject().contains("serialization_version")) {
        note("JSON", "class version not in the first row alone");
    }
    const auto fromJson = kelo::tableFromJson(N, json);
    note("JSON", fromJson ? tableDifferences(*fromJson, tableOf<N>(rows)) : "not read back");
    return problems;
}

TEST(UserTableForms, EveryTypeRoundTripsThroughEveryForm)
{
    std::string problems;
    forEachType([&]<Type N>() { problems += roundTripProblems<N>(); });
    EXPECT_EQ(problems, "");
}

TEST(UserTableForms, NewRowsHoldTheStatedDefaults)
{
    EXPECT_EQ(Row<Type::transportationCosts> {}.maxDistance, 10000.0);
    EXPECT_EQ(Row<Type::screwThread> {}.symmetricTolerance, 0.01);
    EXPECT_EQ(Row<Type::process> {}.type, kelo::ProcessType::undefined);
    EXPECT_TRUE(Row<Type::process> {}.active);
    EXPECT_TRUE(Row<Type::process> {}.childrenActive);
    const Row<Type::bendTimeParameters> times;
    EXPECT_EQ(times.setupTimeFactor, 1.0);
    EXPECT_EQ(times.setupTimePerBendFactor, 1.0);
    EXPECT_EQ(times.unitTimeFactor, 1.0);
    EXPECT_EQ(times.unitTimePerBendFactor, 1.0);
    EXPECT_EQ(times.setupTimeDelta, 0.0);
    EXPECT_EQ(Row<Type::bendRateParameters> {}.hourlyRateFactor, 1.0);
    EXPECT_FALSE(Row<Type::sheetModulus> {}.applyToAll);
}

} // namespace
