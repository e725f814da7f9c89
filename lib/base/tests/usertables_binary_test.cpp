// The binary forms of tables byte for byte: blobs and serialised table sets,
// the class version once per type, member order and member kinds, both byte
// orders, and the older layouts of every row type whose class version moved.
#include "data/usertables/blobchecksum.h"
#include "usertables_fixtures.h"

#include <kelo/base/data/usertables/defaults/defaulttable.h>
#include <kelo/base/data/usertables/serializedtables.h>
#include <kelo/base/data/usertables/tableblob.h>
#include <kelo/base/data/usertables/tablekeys.h>
#include <kelo/base/data/usertables/tabletype.h>
#include <kelo/testing/logcapture.h>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace kelo::rowapi;
using namespace kelo::rowapi::test;
using kelo::deserializeTables;
using kelo::serializeTables;
using kelo::testing::LogCapture;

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

    // A text's size counts the bytes of its UTF-8 form, not its characters;
    // texts that are not plain ASCII take another road through the writer.
    const struct {
        const char* utf8;
        const char* hex;
    } texts[] = {
        { "\xc3\xbc", "02 00 00 00 00 00 00 00 c3 bc" },
        { "a\xe2\x82\xac", "04 00 00 00 00 00 00 00 61 e2 82 ac" },
        { "\xf0\x9f\x94\xa9x", "05 00 00 00 00 00 00 00 f0 9f 94 a9 78" },
    };
    for (const auto& t : texts) {
        const auto blob = blobOf<Type::setting>({ { QString::fromUtf8(t.utf8), "b" } });
        EXPECT_EQ(
            hex(blob), std::string("01 01 00 00 00 00 00 00 00 00 00 00 00 ") + t.hex + " 01 00 00 00 00 00 00 00 62")
            << t.hex;
        const auto back = kelo::tableFromBlob<Type::setting>(blob);
        ASSERT_TRUE(back.has_value()) << t.hex;
        EXPECT_EQ(back->at(0).key, QString::fromUtf8(t.utf8)) << t.hex;
    }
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

    // Bytes after the last table make the bytes no tables: damage, or two
    // files run together.
    EXPECT_FALSE(deserializeTables(twice + QByteArray("\x07\x07\x07", 3)).has_value());
    EXPECT_FALSE(deserializeTables(twice + QByteArray(1, '\0')).has_value());
    EXPECT_FALSE(deserializeTables(twice + twice).has_value());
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

// The bytes with the 32-bit number at `at` replaced.
QByteArray withNumber(QByteArray bytes, int at, std::uint32_t value)
{
    const QByteArray number = Bytes().u32(value).bytes().mid(1);
    bytes.replace(at, number.size(), number);
    return bytes;
}

// The one message at `level`, or what was logged there instead.
std::string onlyMessage(const LogCapture& log, spdlog::level::level_enum level)
{
    const auto messages = log.messages(level);
    std::string all;
    for (const auto& m : messages) {
        all += (all.empty() ? "" : " | ") + m;
    }
    return messages.size() == 1 ? messages.front() : "[" + all + "]";
}

// Rows of a class version above this program's come from a newer program
// whose members this one does not know: every binary form refuses them, for
// every row type, and says which type and which versions; the whole read
// fails, the tables read before included. The current version still reads.
TEST(UserTableBinary, RowsOfANewerClassVersionAreRefused)
{
    std::string faults;
    forEachType([&]<Type N>() {
        const std::uint32_t current = tableVersion(N);
        const std::string type = "kelo::rowapi::Row<kelo::rowapi::Type::" + std::string(typeName(N)) + ">";
        const auto rows = sampleRows<N>(2);
        // Another type's table first, read before the refused one.
        constexpr Type other = N == Type::setting ? Type::sheetStock : Type::setting;
        const QByteArray blob = kelo::tableToBlob<N>(rows);
        const QByteArray set = serializeTables(tablesOf({ tableOf<other>(sampleRows<other>(1)), tableOf<N>(rows) }));
        const QByteArray legacy = kelo::userTablesToBlob(tablesOf({ tableOf<N>(rows) }));
        // Behind the byte-order flag, the count and (in sets) the type number
        // and the row count of the table before and of this one.
        const int inBlob = 9;
        const int inSet = serializeTables(tablesOf({ tableOf<other>(sampleRows<other>(1)) })).size() + 12;
        const int inLegacy = 21;
        const auto note = [&](const std::string& what) { faults += type + ": " + what + "\n"; };
        const std::pair<QByteArray, int> forms[] = { { blob, inBlob }, { set, inSet }, { legacy, inLegacy } };
        for (const auto& [bytes, at] : forms) {
            if (withNumber(bytes, at, current) != bytes) {
                note("the class version is not at byte " + std::to_string(at));
            }
        }
        const auto back = kelo::tableFromBlob<N>(blob);
        if (!back || !rowsDifferences<N>(*back, rows).empty()) {
            note("the current version does not read back");
        }
        const auto backFromSet = deserializeTables(set);
        if (!backFromSet || backFromSet->size() != 2) {
            note("the current version does not read back from a set");
        }
        for (const std::uint32_t stored : { current + 1, current + 2, std::numeric_limits<std::uint32_t>::max() }) {
            const std::string refusal = "unsupported version " + std::to_string(stored) + " of " + type
                + " (this program reads up to version " + std::to_string(current) + ")";
            const std::string at = " at version " + std::to_string(stored);
            if (kelo::tableFromBlob<N>(withNumber(blob, inBlob, stored))) {
                note("a blob was read" + at);
            }
            if (kelo::anyTableFromBlob(N, withNumber(blob, inBlob, stored))) {
                note("a blob of the run-time type was read" + at);
            }
            {
                const LogCapture log;
                if (deserializeTables(withNumber(set, inSet, stored))) {
                    note("a set was read" + at);
                }
                const std::string told = onlyMessage(log, spdlog::level::warn);
                if (told != "Serialized tables refused: " + refusal) {
                    note("a set was refused with \"" + told + "\"" + at);
                }
            }
            {
                const LogCapture log;
                if (kelo::blobToUserTables(withNumber(legacy, inLegacy, stored))) {
                    note("a table-set blob was read" + at);
                }
                const std::string told = onlyMessage(log, spdlog::level::err);
                if (told != "Table blob invalid:  " + refusal) {
                    note("a table-set blob was refused with \"" + told + "\"" + at);
                }
            }
        }
    });
    EXPECT_EQ(faults, "");
}

// The record around the tables refuses a newer version of itself too: a
// newer program may have stored more in it than the tables.
TEST(UserTableBinary, AContentOfANewerVersionIsRefused)
{
    const QByteArray tables = serializeTables(tablesOf({ tableOf<Type::setting>({ { "a", "b" } }) }));
    ASSERT_TRUE(deserializeTables(tables).has_value());
    for (const std::uint32_t stored : { 1u, std::numeric_limits<std::uint32_t>::max() }) {
        const LogCapture log;
        EXPECT_FALSE(deserializeTables(withNumber(tables, 1, stored)).has_value()) << stored;
        EXPECT_EQ(onlyMessage(log, spdlog::level::warn),
            "Serialized tables refused: unsupported version " + std::to_string(stored)
                + " of kelo::SerializationContent (this program reads up to version 0)");
    }
    // Damaged data are refused without a word, as before.
    const LogCapture log;
    EXPECT_FALSE(deserializeTables(tables.left(20)).has_value());
    EXPECT_EQ(log.text(), "");
}

// The store keeps a table as its blob and a checksum of it: the blob's bytes
// are unchanged before the checksum, every type reads back, and no single
// flipped byte of the stored form reads, the mark's own bytes included.
// Blobs stored without a checksum read as before.
TEST(UserTableBinary, TheStoredFormRefusesEveryDamagedByte)
{
    std::string faults;
    forEachType([&]<Type N>() {
        const std::string type(typeName(N));
        const auto rows = sampleRows<N>(2);
        const QByteArray plain = kelo::tableToBlob<N>(rows);
        const QByteArray stored = kelo::anyTableToStoredBlob(tableOf<N>(rows));
        const auto note = [&](const std::string& what) { faults += type + ": " + what + "\n"; };
        if (stored.left(plain.size()) != plain || stored.size() != plain.size() + 8) {
            note("the stored form is not the blob and eight bytes");
        }
        const std::pair<QByteArray, Rows<N>> forms[]
            = { { plain, rows }, { stored, rows }, { kelo::anyTableToStoredBlob(tableOf<N>({})), {} } };
        for (const auto& [form, expected] : forms) {
            const auto back = kelo::tableFromBlob<N>(form);
            if (!back || !rowsDifferences<N>(*back, expected).empty()) {
                note("a form of " + std::to_string(form.size()) + " bytes does not read back");
            }
        }
        for (int at = 0; at < stored.size(); ++at) {
            for (const char flip : { '\x01', '\x80', '\xff' }) {
                QByteArray damaged = stored;
                damaged[at] = static_cast<char>(damaged[at] ^ flip);
                const auto back = kelo::anyTableFromBlob(N, damaged);
                if (back.has_value()) {
                    note("byte " + std::to_string(at) + " of " + std::to_string(stored.size()) + " flipped by "
                        + std::to_string(static_cast<unsigned char>(flip)) + " reads");
                }
            }
        }
        // Cut short, it reads as nothing or, without its checksum, as the
        // rows before it.
        for (int size = 0; size < stored.size(); ++size) {
            const auto back = kelo::tableFromBlob<N>(stored.left(size));
            if (back && !rowsDifferences<N>(*back, rows).empty()) {
                note("the first " + std::to_string(size) + " bytes read as other rows");
            }
        }
        // Shifted, with bytes between the rows and the checksum, or a checksum
        // of other rows.
        const QByteArray other = kelo::tableToBlob<N>(sampleRows<N>(3));
        const QByteArray refused[]
            = { stored.mid(1), kelo::detail::withBlobChecksum(plain + QByteArray(1, '\0')), other + stored.right(8) };
        for (const QByteArray& bytes : refused) {
            if (kelo::tableFromBlob<N>(bytes)) {
                note("a damaged stored form of " + std::to_string(bytes.size()) + " bytes was read");
            }
        }
    });
    EXPECT_EQ(faults, "");
}

// Zeroed tails and pages and cut ends, the damage a crash leaves, on the
// stored form of every built-in table and of sample rows of every type: each
// is refused, never read as no rows or as other rows. Only the blob cut
// exactly before its checksum is whole, the form stored before the checksum,
// and reads as the stored rows; so do the intact forms with and without it.
TEST(UserTableBinary, ZeroedAndCutStoredFormsAreRefused)
{
    using Damage = std::function<QByteArray(const QByteArray&)>;
    // `length` zeros from the byte that `from` picks for the blob's size, as
    // far as the blob reaches.
    const auto zeroed = [](int (*from)(int size), int length) {
        return [from, length](const QByteArray& bytes) {
            QByteArray damaged = bytes;
            const int start = std::clamp(from(bytes.size()), 0, bytes.size());
            std::fill_n(damaged.begin() + start, std::min(length, bytes.size() - start), '\0');
            return damaged;
        };
    };
    std::vector<std::pair<std::string, Damage>> damages = {
        { "zeroed whole", zeroed([](int) { return 0; }, std::numeric_limits<int>::max()) },
        { "a 4 KiB page at the middle zeroed", zeroed([](int size) { return size / 2 / 4096 * 4096; }, 4096) },
        { "a 512-byte sector at the middle zeroed", zeroed([](int size) { return size / 2 / 512 * 512; }, 512) },
        { "the second half zeroed", zeroed([](int size) { return size / 2; }, std::numeric_limits<int>::max()) },
        { "cut to half", [](const QByteArray& bytes) { return bytes.left(bytes.size() / 2); } },
    };
    std::vector<int> tails;
    for (int k = 1; k <= 64; ++k) {
        tails.push_back(k);
    }
    for (const int k : { 65, 100, 128, 255, 512, 1000, 4096, 10000 }) {
        tails.push_back(k);
    }
    for (const int k : tails) {
        const std::string last = "the last " + std::to_string(k) + " bytes";
        damages.emplace_back(last + " zeroed", [k](const QByteArray& bytes) {
            QByteArray damaged = bytes;
            std::fill(damaged.begin() + std::max(0, bytes.size() - k), damaged.end(), '\0');
            return damaged;
        });
        damages.emplace_back(
            last + " cut", [k](const QByteArray& bytes) { return bytes.left(std::max(0, bytes.size() - k)); });
    }

    std::string faults;
    forEachType([&]<Type N>() {
        const std::pair<const char*, AnyTable> tables[]
            = { { "built-in", kelo::defaultTable(N) }, { "sample", tableOf<N>(sampleRows<N>(3)) } };
        for (const auto& [source, table] : tables) {
            const std::string what = std::string(typeName(N)) + " (" + source + "): ";
            const QByteArray plain = kelo::anyTableToBlob(table);
            const QByteArray stored = kelo::anyTableToStoredBlob(table);
            for (const QByteArray& intact : { plain, stored }) {
                const auto back = kelo::anyTableFromBlob(N, intact);
                if (!back || !tableDifferences(*back, table).empty()) {
                    faults += what + "the intact form of " + std::to_string(intact.size()) + " bytes does not read\n";
                }
            }
            std::string read;
            for (const auto& [name, damage] : damages) {
                const QByteArray damaged = damage(stored);
                // Zeros where zeros were leave the stored form as it was.
                const bool whole = damaged == stored || damaged == plain;
                const auto back = kelo::anyTableFromBlob(N, damaged);
                if (whole ? !back || !tableDifferences(*back, table).empty() : back.has_value()) {
                    read += (read.empty() ? "" : ", ") + name;
                }
            }
            if (!read.empty()) {
                faults += what + "read wrongly: " + read + "\n";
            }
        }
    });
    EXPECT_EQ(faults, "");
}

} // namespace
