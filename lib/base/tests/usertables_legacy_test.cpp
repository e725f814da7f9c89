// Tables in the older stored form: cereal JSON archives inside one JSON
// object, read into their current form and handed on as a table-set blob.
#include "data/usertables/legacytables.h"
#include "usertables_fixtures.h"

#include <kelo/base/data/usertables/getreplydata.h>
#include <kelo/base/data/usertables/tableblob.h>
#include <kelo/base/data/usertables/tabletypelist.h>
#include <kelo/testing/logcapture.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kelo::rowapi::AnyTables;
using kelo::rowapi::Type;

using kelo::testing::LogCapture;

// The legacy data object: each member holds the archive text of one table.
QJsonObject data(std::initializer_list<std::pair<const char*, const char*>> tables)
{
    QJsonObject object;
    // A QJsonObject holds one value per key, so a repeated name would overwrite the earlier
    // archive, and the order of the list given here does not reach the reader.
    for (const auto& [name, archive] : tables) {
        object.insert(QString::fromLatin1(name), QString::fromUtf8(archive));
    }
    return object;
}

// Calls the legacy reader once for each type of KELO_ROWAPI_TABLE_TYPES, all filling the same
// vector. The result therefore follows the order of that type list, not of the object, and a type
// whose member is missing or broken adds no entry.
AnyTables read(const QJsonObject& object)
{
    AnyTables tables;
#define KELO_READ(name) kelo::legacyTableFromJson<Type::name>(object, tables);
    KELO_ROWAPI_TABLE_TYPES(KELO_READ)
#undef KELO_READ
    return tables;
}

// Gives the rows of the first table of type N, or null when the set has none. The pointer leads
// into the given set, so the set must outlive it.
template <Type N> const kelo::rowapi::Rows<N>* rowsOf(const AnyTables& tables)
{
    for (const auto& table : tables) {
        // The enumerator's value doubles as the index of the variant alternative, which is also
        // what the index() checks in the tests rely on.
        if (const auto* rows = std::get_if<static_cast<std::size_t>(N)>(&table)) {
            return rows;
        }
    }
    return nullptr;
}

// The texts come in three shapes on purpose: an object with member "value0", an array with one
// entry, and an object with member "v". The two rows also state different versions, 7 and 0, under
// the same member names.
constexpr const char* packagingV2 = R"({"value0": [
    {"cereal_class_version": 7, "identifier": {"value0": "box"}, "name": ["Box"], "dimX": 1, "dimY": 2, "dimZ": 3,
     "maxWeight": 4, "price": 5, "tr": 6, "tep": 7, "tea": 8, "packagingWeight": 9},
    {"cereal_class_version": 0, "identifier": {"v": "b2"}, "name": {"v": ""}, "dimX": 10, "dimY": 20, "dimZ": 30,
     "maxWeight": 4, "price": 5, "tr": 6, "tep": 7, "tea": 8, "packagingWeight": 0.5}]})";

TEST(LegacyTables, ReadsEveryTableInTypeOrder)
{
    // Five tables go in and four come out. "Surcharge" with a capital S matches no type name and
    // is passed over, while the archive [[]] of sheetMaterial, a root whose first entry is an
    // empty list, is a valid table without rows and counts.
    const AnyTables tables = read(data({
        { "sheet", R"({"value0": [{"cereal_class_version": 0, "identifier": {"v": "s1"},
                     "globalMaterialId": {"v": "m"}, "length": 3000, "width": 1500, "thickness": 2}]})" },
        { "packaging", packagingV2 },
        { "sheetMaterial", R"([[]])" },
        { "transportationCosts", R"({"value0": [{"cereal_class_version": 0, "packagingId": {"v": "box"},
                                   "fixedCosts": 1, "minCosts": 2, "kmKgFactor": 3}]})" },
        { "Surcharge", R"({"value0": []})" },
    }));
    // Stops the test on a wrong size, since the lines below index up to tables[3].
    ASSERT_EQ(tables.size(), 4u);
    EXPECT_EQ(tables[0].index(), static_cast<std::size_t>(Type::sheetMaterial));
    EXPECT_EQ(tables[1].index(), static_cast<std::size_t>(Type::packaging));
    EXPECT_EQ(tables[2].index(), static_cast<std::size_t>(Type::transportationCosts));
    EXPECT_EQ(tables[3].index(), static_cast<std::size_t>(Type::sheet));
    EXPECT_TRUE(rowsOf<Type::sheetMaterial>(tables)->empty());

    const auto& packaging = *rowsOf<Type::packaging>(tables);
    ASSERT_EQ(packaging.size(), 2u);
    EXPECT_EQ(packaging[0].identifier, "box");
    EXPECT_EQ(packaging[0].name, "Box");
    EXPECT_EQ(packaging[0].packagingWeight, 9.0);
    // The second row's version is not read: it keeps the first row's names.
    EXPECT_EQ(packaging[1].dimZ, 30.0);
    EXPECT_EQ(packaging[1].packagingWeight, 0.5);

    const auto& transport = *rowsOf<Type::transportationCosts>(tables);
    ASSERT_EQ(transport.size(), 1u);
    EXPECT_EQ(transport[0].packagingId, "box");
    EXPECT_EQ(transport[0].kmKgFactor, 3.0);
    // The version 0 row carries only packagingId, fixedCosts, minCosts and kmKgFactor. The members
    // checked from here on are not in it and keep the values of a default row, which is why
    // maxDistance is 10000 and not 0.
    EXPECT_EQ(transport[0].minDistance, 0.0);
    EXPECT_EQ(transport[0].maxDistance, 10000.0);
    EXPECT_TRUE(transport[0].identifier.isEmpty());

    const auto& sheets = *rowsOf<Type::sheet>(tables);
    ASSERT_EQ(sheets.size(), 1u);
    // Version 0 of a sheet has other member names: the name is taken from the identifier "s1",
    // sheetMaterialId from globalMaterialId, dimX from length (3000) and dimY from width (1500).
    EXPECT_EQ(sheets[0].name, "s1");
    EXPECT_EQ(sheets[0].sheetMaterialId, "m");
    EXPECT_EQ(sheets[0].dimX, 3000.0);
    EXPECT_EQ(sheets[0].dimY, 1500.0);
    EXPECT_TRUE(sheets[0].description.isEmpty());
}

TEST(LegacyTables, ABrokenTableIsLeftOutAndLogged)
{
    // Each case holds one broken archive. They go from text that does not parse, over a wrong
    // outer structure, to single members of the wrong JSON kind and process types outside the
    // enumeration. Number kinds are strict here: 3.0 is refused for an integer and 1 for a
    // boolean.
    const struct {
        const char* what;
        const char* type;
        const char* archive;
        // The reason the line gives, where the test pins it.
        const char* reason = nullptr;
    } cases[] = {
        { "no JSON", "packaging", "not json" },
        { "empty text", "packaging", "" },
        { "root without entries", "packaging", "{}" },
        { "first entry no array", "packaging", R"({"value0": 5})" },
        { "row no object", "setting", R"({"value0": [5]})" },
        { "no version in the first row", "setting",
            R"({"value0": [{"key": ["a"], "value": ["b"]}, {"cereal_class_version": 0, "key": ["c"], "value": ["d"]}]})" },
        { "member missing", "setting", R"({"value0": [{"cereal_class_version": 0, "key": ["a"]}]})" },
        { "bare string", "setting", R"({"value0": [{"cereal_class_version": 0, "key": "a", "value": ["b"]}]})" },
        { "integer written with a fraction", "upperDieUnit",
            R"({"value0": [{"cereal_class_version": 0, "upperDieId": ["u"], "dimX": 1, "multiplicity": 3.0}]})" },
        { "boolean written as a number", "sheetModulus",
            R"({"value0": [{"cereal_class_version": 2, "sheetId": ["s"], "xModulus": 1, "yModulus": 1,
                         "applyToAll": 1}]})" },
        { "process type out of range", "process",
            R"({"value0": [{"cereal_class_version": 1, "identifier": ["p"], "parentIdentifier": [""], "type": 99,
                         "name": ["n"], "costCenter": [""], "active": true, "childrenActive": true,
                         "description": [""]}]})",
            "Process type out of range: 99" },
        { "negative process type", "process",
            R"({"value0": [{"cereal_class_version": 0, "identifier": ["p"], "parentIdentifier": [""], "type": -1,
                         "name": ["n"], "active": true, "childrenActive": true, "description": [""]}]})",
            "Process type out of range: -1" },
    };
    for (const auto& c : cases) {
        // A new capture for each case, set up before the read, keeps the messages of earlier cases
        // out of the checks below.
        LogCapture log;
        // The intact but empty sheetCuttingMaterial table goes along with the broken one. It has
        // to come back alone, which shows that one failure neither stops the remaining types nor
        // leaves a half-read table behind.
        const AnyTables tables = read(data({ { c.type, c.archive }, { "sheetCuttingMaterial", R"([[]])" } }));
        ASSERT_EQ(tables.size(), 1u) << c.what;
        EXPECT_EQ(tables[0].index(), static_cast<std::size_t>(Type::sheetCuttingMaterial)) << c.what;
        // rfind with position 0 can match only at the start, so a result of 0 means that the log
        // begins with this text; otherwise it is npos. The rest of the line is left open, because
        // most cases do not pin the reason.
        EXPECT_EQ(log.text().rfind(std::string("Legacy table ") + c.type + " invalid", 0), 0u)
            << c.what << ": " << log.text();
        // With a reason given, the error level must hold exactly one message with this full text.
        // The two spaces after "invalid:" belong to it.
        if (c.reason != nullptr) {
            EXPECT_EQ(log.messages(spdlog::level::err),
                std::vector<std::string> { std::string("Legacy table ") + c.type + " invalid:  " + c.reason })
                << c.what;
        }
    }

    // A table that is not a string at all reads as the empty text.
    QJsonObject object = data({ { "sheetCuttingMaterial", R"([[]])" } });
    object.insert("packaging", QJsonArray());
    // The one table left is sheetCuttingMaterial; packaging drops out just as in the "empty text"
    // case above.
    EXPECT_EQ(read(object).size(), 1u);
}

TEST(LegacyTables, TextsReadFromOneMemberObjectsOrArrays)
{
    const AnyTables tables = read(data({ { "setting", R"({"value0": [
        {"cereal_class_version": 0, "key": {"anything": "k\u00e4"}, "value": ["v"]}]})" } }));
    const auto* rows = rowsOf<Type::setting>(tables);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].key, QString::fromUtf8("k\xc3\xa4"));
    EXPECT_EQ((*rows)[0].value, "v");
}

// A reply that is no object and a reply without tables must stay distinguishable: the first gives
// no bytes at all and a log line, the second a valid blob of nine bytes, a 1 followed by eight
// zeros. That expected blob needs its explicit length, since the literal would otherwise end at
// its first zero byte.
TEST(LegacyTables, ReplyBecomesATableSetBlob)
{
    {
        // The inner scope ends the capture before the valid replies are converted.
        LogCapture log;
        EXPECT_TRUE(kelo::legacyTableToTableBlob(QJsonValue(QStringLiteral("x"))).isEmpty());
        EXPECT_EQ(log.text(), "GET reply for legacy user table data invalid\n");
    }
    // No table member: the blob of an empty set.
    EXPECT_EQ(kelo::legacyTableToTableBlob(QJsonObject { { "other", "x" } }), QByteArray("\x01\0\0\0\0\0\0\0\0", 9));

    QJsonObject reply;
    reply.insert("type", "legacyUserTable");
    reply.insert("data", data({ { "packaging", packagingV2 }, { "sheetMaterial", R"([[]])" } }));
    // Takes the whole way of a reply: the "type" member marks its data as legacy, the extraction
    // turns the data into a blob, and the blob is read back as a table set.
    const auto tables = kelo::blobToUserTables(kelo::extractTableBlobFromGetReplyData(reply));
    ASSERT_TRUE(tables.has_value());
    ASSERT_EQ(tables->size(), 2u);
    // sheetMaterial comes first although packaging was listed first, so the type order survives
    // the blob.
    EXPECT_EQ((*tables)[0].index(), static_cast<std::size_t>(Type::sheetMaterial));
    ASSERT_NE(rowsOf<Type::packaging>(*tables), nullptr);
    EXPECT_EQ(rowsOf<Type::packaging>(*tables)->size(), 2u);
}

} // namespace
