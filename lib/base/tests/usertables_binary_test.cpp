// The binary forms of tables byte for byte: blobs and serialised table sets,
// the class version once per type, member order and member kinds, both byte
// orders, and the older layouts of every row type whose class version moved.
#include "usertables_fixtures.h"

#include <kelo/base/data/usertables/serializedtables.h>
#include <kelo/base/data/usertables/tableblob.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using namespace kelo::rowapi;
using namespace kelo::rowapi::test;
using kelo::deserializeTables;
using kelo::serializeTables;

template <Type N> QByteArray blobOf(const Rows<N>& rows)
{
    return kelo::tableToBlob<N>(rows);
}

// The start of a serialised set holding one table of `type` whose rows were
// written in class version `version`; the rows follow.
Bytes oneTable(Type type, std::uint32_t version, std::uint64_t rows = 1, bool bigEndian = false)
{
    Bytes bytes(bigEndian);
    bytes.u32(0).u64(1).i32(static_cast<std::int32_t>(type)).u64(rows).u32(version);
    return bytes;
}

TEST(UserTableBinary, BlobFixtures)
{
    EXPECT_EQ(hex(blobOf<Type::setting>({})), "01 00 00 00 00 00 00 00 00");

    const auto setting = blobOf<Type::setting>({ { "a", "bc" } });
    EXPECT_EQ(setting.size(), 32);
    EXPECT_EQ(hex(setting),
        "01 01 00 00 00 00 00 00 00 00 00 00 00 "
        "01 00 00 00 00 00 00 00 61 02 00 00 00 00 00 00 00 62 63");
    EXPECT_EQ(blobOf<Type::setting>({ { "a", "b" } }).size(), 31);

    const auto modulus = blobOf<Type::sheetModulus>({ { "s", 1.0, 0.5, true } });
    EXPECT_EQ(modulus.size(), 39);
    EXPECT_EQ(hex(modulus),
        "01 01 00 00 00 00 00 00 00 02 00 00 00 "
        "01 00 00 00 00 00 00 00 73 00 00 00 00 00 00 f0 3f 00 00 00 00 00 00 e0 3f 01");
}

TEST(UserTableBinary, MembersInSerialisationOrderWithTheirKinds)
{
    // Not the field order of the record: the stored order.
    Row<Type::transportationCosts> costs { .identifier = "i",
        .name = "n",
        .packagingId = "p",
        .fixedCosts = 1,
        .minCosts = 2,
        .kmKgFactor = 3,
        .kmFactor = 4,
        .minDistance = 5,
        .maxDistance = 6 };
    EXPECT_EQ(blobOf<Type::transportationCosts>({ costs }),
        Bytes().u64(1).u32(2).text("p").f64(1).f64(2).f64(3).text("i").text("n").f64(4).f64(5).f64(6).bytes());

    Row<Type::sheet> sheet {
        .identifier = "i", .name = "n", .sheetMaterialId = "m", .dimX = 1, .dimY = 2, .thickness = 3, .description = "d"
    };
    EXPECT_EQ(blobOf<Type::sheet>({ sheet }),
        Bytes().u64(1).u32(3).text("i").text("n").text("d").text("m").f64(1).f64(2).f64(3).bytes());

    Row<Type::upperDieGroup> group { .identifier = "i", .name = "n", .exportIdentifier = "e", .radius = 1 };
    EXPECT_EQ(
        blobOf<Type::upperDieGroup>({ group }), Bytes().u64(1).u32(2).text("i").f64(1).text("n").text("e").bytes());

    // A process type is its number in 4 bytes, a boolean one byte.
    Row<Type::process> process { .identifier = "i",
        .parentIdentifier = "p",
        .type = kelo::ProcessType::tubeCutting,
        .name = "n",
        .costCenter = "c",
        .active = false,
        .childrenActive = true,
        .description = "d" };
    EXPECT_EQ(blobOf<Type::process>({ process }),
        Bytes().u64(1).u32(1).text("i").text("p").i32(56).text("n").text("c").u8(0).u8(1).text("d").bytes());
    // A 32-bit integer member is 4 bytes.
    EXPECT_EQ(blobOf<Type::sheetStock>({ { "s", -2 } }), Bytes().u64(1).u32(0).text("s").i32(-2).bytes());
}

TEST(UserTableBinary, SerialisedSetFixtures)
{
    EXPECT_EQ(hex(serializeTables(AnyTables())), "01 00 00 00 00 00 00 00 00 00 00 00 00");
    const auto none = deserializeTables(serializeTables(AnyTables()));
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());

    const auto oneEmpty = serializeTables(tablesOf({ tableOf<Type::surcharge>({}) }));
    EXPECT_EQ(oneEmpty, Bytes().u32(0).u64(1).i32(16).u64(0).bytes());
    EXPECT_EQ(oneEmpty.size(), 25);

    // The class version of a type once in the whole stream: not for the empty
    // table, and not again for a later table of the type.
    const auto twice = serializeTables(tablesOf({ tableOf<Type::setting>({}), tableOf<Type::setting>({ { "a", "bc" } }),
        tableOf<Type::setting>({ { "x", "y" } }) }));
    EXPECT_EQ(twice,
        Bytes()
            .u32(0)
            .u64(3)
            .i32(27)
            .u64(0)
            .i32(27)
            .u64(1)
            .u32(0)
            .text("a")
            .text("bc")
            .i32(27)
            .u64(1)
            .text("x")
            .text("y")
            .bytes());
    const auto read = deserializeTables(twice);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 3u);
    EXPECT_EQ(std::get<27>((*read)[2])[0].value, "y");

    // Bytes after the last table change nothing.
    const auto trailing = deserializeTables(twice + QByteArray("\x07\x07\x07", 3));
    ASSERT_TRUE(trailing.has_value());
    EXPECT_EQ(trailing->size(), 3u);
}

struct OldLayout {
    const char* what;
    QByteArray bytes;
    AnyTable expected;
};

TEST(UserTableBinary, OlderClassVersionsReadWithTheirLayouts)
{
    using P = kelo::ProcessType;
    const OldLayout cases[] = {
        { "bendTime 0: no unit time", oneTable(Type::bendTime, 0).f64(1).f64(2).f64(3).f64(4),
            tableOf<Type::bendTime>(
                { { .mass = 1, .setupTime = 2, .setupTimePerBend = 3, .unitTime = 0, .unitTimePerBend = 4 } }) },
        { "laserSheetCuttingMaxThickness 0: no minimum",
            oneTable(Type::laserSheetCuttingMaxThickness, 0).text("m").text("g").f64(8),
            tableOf<Type::laserSheetCuttingMaxThickness>({ { "m", "g", 8, 0 } }) },
        { "laserSheetCuttingMaxThickness 1",
            oneTable(Type::laserSheetCuttingMaxThickness, 1).text("m").text("g").f64(8).f64(1),
            tableOf<Type::laserSheetCuttingMaxThickness>({ { "m", "g", 8, 1 } }) },
        { "packaging 0: no weight",
            oneTable(Type::packaging, 0).text("b").text("Box").f64(1).f64(2).f64(3).f64(4).f64(5).f64(6).f64(7).f64(8),
            tableOf<Type::packaging>({ { "b", "Box", 1, 2, 3, 4, 5, 6, 7, 8, 0 } }) },
        { "packaging 1: no weight",
            oneTable(Type::packaging, 1).text("b").text("Box").f64(1).f64(2).f64(3).f64(4).f64(5).f64(6).f64(7).f64(8),
            tableOf<Type::packaging>({ { "b", "Box", 1, 2, 3, 4, 5, 6, 7, 8, 0 } }) },
        { "transportationCosts 0: the four first members",
            oneTable(Type::transportationCosts, 0).text("p").f64(1).f64(2).f64(3),
            tableOf<Type::transportationCosts>(
                { { .packagingId = "p", .fixedCosts = 1, .minCosts = 2, .kmKgFactor = 3 } }) },
        { "transportationCosts 1: no distances",
            oneTable(Type::transportationCosts, 1).text("p").f64(1).f64(2).f64(3).text("i").text("n").f64(4),
            tableOf<Type::transportationCosts>({ { "i", "n", "p", 1, 2, 3, 4, 0, 10000 } }) },
        { "process 0: no cost centre",
            oneTable(Type::process, 0).text("i").text("p").i32(3).text("n").u8(1).u8(0).text("d"),
            tableOf<Type::process>({ { "i", "p", P::sheetCutting, "n", "", true, false, "d" } }) },
        { "sheet 0: old names, name from identifier", oneTable(Type::sheet, 0).text("s").text("m").f64(1).f64(2).f64(3),
            tableOf<Type::sheet>({ { "s", "s", "m", 1, 2, 3, "" } }) },
        { "sheet 1", oneTable(Type::sheet, 1).text("s").text("n").text("d").text("m").f64(1).f64(2).f64(3),
            tableOf<Type::sheet>({ { "s", "n", "m", 1, 2, 3, "d" } }) },
        { "sheetModulus 0: x only", oneTable(Type::sheetModulus, 0).text("s").f64(0.5),
            tableOf<Type::sheetModulus>({ { "s", 0.5, 0, false } }) },
        { "sheetModulus 1: no applyToAll", oneTable(Type::sheetModulus, 1).text("s").f64(0.5).f64(0.25),
            tableOf<Type::sheetModulus>({ { "s", 0.5, 0.25, false } }) },
        { "upperDieGroup 0: name from identifier", oneTable(Type::upperDieGroup, 0).text("u").f64(1),
            tableOf<Type::upperDieGroup>({ { "u", "u", "", 1 } }) },
        { "upperDieGroup 1: no export identifier", oneTable(Type::upperDieGroup, 1).text("u").f64(1).text("n"),
            tableOf<Type::upperDieGroup>({ { "u", "n", "", 1 } }) },
        { "lowerDieGroup 0: name from identifier", oneTable(Type::lowerDieGroup, 0).text("l").f64(8),
            tableOf<Type::lowerDieGroup>({ { "l", "l", "", 8 } }) },
        { "lowerDieGroup 1: no export identifier", oneTable(Type::lowerDieGroup, 1).text("l").f64(8).text("n"),
            tableOf<Type::lowerDieGroup>({ { "l", "n", "", 8 } }) },
        { "dimensionConstraints 0: maxima only", oneTable(Type::dimensionConstraints, 0).text("p").f64(4).f64(5).f64(6),
            tableOf<Type::dimensionConstraints>({ { "p", 0, 0, 0, 4, 5, 6 } }) },
        { "screwThread 0: the tolerance keeps its default",
            oneTable(Type::screwThread, 0).text("M4").text("M 4").f64(3.3).f64(2),
            tableOf<Type::screwThread>({ { "M4", "M 4", 3.3, 2, 0.01 } }) },
        { "a version above the current one reads the current layout",
            oneTable(Type::sheetModulus, 7).text("s").f64(0.5).f64(0.25).u8(1),
            tableOf<Type::sheetModulus>({ { "s", 0.5, 0.25, true } }) },
        { "big-endian data", oneTable(Type::sheetModulus, 2, 1, true).text("s").f64(0.5).f64(0.25).u8(1),
            tableOf<Type::sheetModulus>({ { "s", 0.5, 0.25, true } }) },
        { "big-endian process row",
            oneTable(Type::process, 1, 1, true).text("i").text("p").i32(56).text("n").text("c").u8(0).u8(1).text("d"),
            tableOf<Type::process>({ { "i", "p", P::tubeCutting, "n", "c", false, true, "d" } }) },
    };
    for (const auto& c : cases) {
        const auto read = deserializeTables(c.bytes);
        ASSERT_TRUE(read.has_value()) << c.what;
        ASSERT_EQ(read->size(), 1u) << c.what;
        expectSameTable(read->front(), c.expected, c.what);
    }
}

TEST(UserTableBinary, OneVersionForAllRowsOfAType)
{
    // Two rows of sheetModulus in version 0 layout, then a later table of the
    // same type: no version of its own, so it is read in version 0 as well.
    const auto bytes = Bytes()
                           .u32(0)
                           .u64(2)
                           .i32(22)
                           .u64(2)
                           .u32(0)
                           .text("a")
                           .f64(1)
                           .text("b")
                           .f64(2)
                           .i32(22)
                           .u64(1)
                           .text("c")
                           .f64(3)
                           .bytes();
    const auto read = deserializeTables(bytes);
    ASSERT_TRUE(read.has_value());
    expectSameTable((*read)[0], tableOf<Type::sheetModulus>({ { "a", 1, 0, false }, { "b", 2, 0, false } }), "first");
    expectSameTable((*read)[1], tableOf<Type::sheetModulus>({ { "c", 3, 0, false } }), "second");
}

} // namespace
