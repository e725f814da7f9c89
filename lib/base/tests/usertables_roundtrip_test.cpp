// Every table type through the forms it takes as text and bytes: the
// serialised table set, the table blob and the JSON document (the script value
// has its own test). The rows hold a distinct value in every member, so a
// member that one form drops, swaps or writes under another name shows up as a
// difference.
#include "usertables_fixtures.h"

#include "data/usertables/serializedtables.h"
#include "data/usertables/tableblob.h"
#include "data/usertables/tablejson.h"
#include "data/usertables/tablekeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using namespace kelo::rowapi;
using namespace kelo::rowapi::test;

template <Type N>
AnyTable tableOf(Rows<N> rows)
{
    return AnyTable(std::in_place_index<static_cast<std::size_t>(N)>, std::move(rows));
}

// The blob length that the member kinds give: 8-byte length plus UTF-8 bytes
// per text, 8 per double, 4 per integer or process type, 1 per boolean.
template <Type N>
qsizetype expectedBlobSize(const Rows<N>& rows)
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

TEST(UserTableForms, EveryTypeRoundTripsThroughEveryForm)
{
    forEachType([]<Type N>() {
        const std::string name(typeName(N));
        const auto rows = sampleRows<N>(3);

        // A set with a second table of the type and an empty one in between.
        const AnyTables tables{tableOf<N>(rows), tableOf<N>({}), tableOf<N>(sampleRows<N>(1))};
        const auto read = kelo::deserializeTables(kelo::serializeTables(tables));
        ASSERT_TRUE(read.has_value()) << name;
        ASSERT_EQ(read->size(), tables.size()) << name;
        for (std::size_t i = 0; i < tables.size(); ++i) {
            expectSameTable((*read)[i], tables[i], name + " in a table set");
        }

        const QByteArray blob = kelo::tableToBlob<N>(rows);
        EXPECT_EQ(blob.size(), expectedBlobSize<N>(rows)) << name;
        const auto fromBlob = kelo::tableFromBlob<N>(blob);
        ASSERT_TRUE(fromBlob.has_value()) << name;
        expectSameRows<N>(*fromBlob, rows, name + " as a blob");

        const QString json = kelo::tableToJson(tableOf<N>(rows));
        const auto document = QJsonDocument::fromJson(json.toUtf8()).array();
        ASSERT_EQ(document.size(), 3) << name;
        EXPECT_EQ(document[0].toObject().value("serialization_version").toInt(-1), static_cast<int>(tableVersion(N)))
            << name;
        EXPECT_FALSE(document[1].toObject().contains("serialization_version")) << name;
        const auto fromJson = kelo::tableFromJson(N, json);
        ASSERT_TRUE(fromJson.has_value()) << name;
        expectSameTable(*fromJson, tableOf<N>(rows), name + " as JSON");
    });
}

TEST(UserTableForms, NewRowsHoldTheStatedDefaults)
{
    EXPECT_EQ(Row<Type::transportationCosts>{}.maxDistance, 10000.0);
    EXPECT_EQ(Row<Type::screwThread>{}.symmetricTolerance, 0.01);
    EXPECT_EQ(Row<Type::process>{}.type, kelo::ProcessType::undefined);
    EXPECT_TRUE(Row<Type::process>{}.active);
    EXPECT_TRUE(Row<Type::process>{}.childrenActive);
    const Row<Type::bendTimeParameters> times;
    EXPECT_EQ(times.setupTimeFactor, 1.0);
    EXPECT_EQ(times.setupTimePerBendFactor, 1.0);
    EXPECT_EQ(times.unitTimeFactor, 1.0);
    EXPECT_EQ(times.unitTimePerBendFactor, 1.0);
    EXPECT_EQ(times.setupTimeDelta, 0.0);
    EXPECT_EQ(Row<Type::bendRateParameters>{}.hourlyRateFactor, 1.0);
    EXPECT_FALSE(Row<Type::sheetModulus>{}.applyToAll);
}

} // namespace
