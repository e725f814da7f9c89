// Serialised tables come from files that scripts read: truncated, corrupted
// or made-up bytes must give no tables, never a huge allocation or undefined
// behaviour (this test also runs in the sanitizer build).
#include "usertables_fixtures.h"

#include <kelo/base/data/usertables/serializedtables.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

using namespace kelo::rowapi;
using namespace kelo::rowapi::test;
using kelo::deserializeTables;

// Three tables of different types with several rows each, so that cuts and changes below can hit
// counts, type numbers, texts and numbers alike.
QByteArray sampleStream()
{
    return kelo::serializeTables(tablesOf({ tableOf<Type::process>(sampleRows<Type::process>(3)),
        tableOf<Type::sheetModulus>(sampleRows<Type::sheetModulus>(2)),
        tableOf<Type::bendDeduction>(sampleRows<Type::bendDeduction>(2)) }));
}

TEST(UserTableBadInput, EveryTruncationGivesNoTables)
{
    const QByteArray bytes = sampleStream();
    // The uncut bytes must read, otherwise the refusals in the loop would prove nothing.
    ASSERT_TRUE(deserializeTables(bytes).has_value());
    for (int length = 0; length < bytes.size(); ++length) {
        EXPECT_FALSE(deserializeTables(bytes.left(length)).has_value()) << length;
    }
}

struct Bad {
    const char* what;
    QByteArray bytes;
};

TEST(UserTableBadInput, CountsBeyondTheBytesAreRefused)
{
    constexpr auto maxCount = std::numeric_limits<std::uint64_t>::max();
    // Each stream holds the version of the set, the table count, then per table its type number,
    // row count, class version and rows. One number at a time is wrong, so the reader has to check
    // a count against the bytes left before it reserves memory for it.
    const Bad cases[] = {
        { "row count 2^64-1", Bytes().u32(0).u64(1).i32(27).u64(maxCount).u32(0).text("k").text("v") },
        { "row count 2^40", Bytes().u32(0).u64(1).i32(26).u64(1ull << 40).u32(1).text("m") },
        // 31 bytes follow the count: one setting row, but two need at least 32.
        { "row count one above the bytes", Bytes().u32(0).u64(1).i32(27).u64(2).u32(0).text("k").text("0123456789") },
        { "table count 2^64-1", Bytes().u32(0).u64(maxCount).i32(27).u64(0) },
        { "table count 2^31", Bytes().u32(0).u64(1ull << 31).i32(27).u64(0) },
        { "text length 2^62", Bytes().u32(0).u64(1).i32(27).u64(1).u32(0).u64(1ull << 62).text("v") },
        { "text length beyond the bytes", Bytes().u32(0).u64(1).i32(27).u64(1).u32(0).u64(9).text("v") },
        { "type number 57", Bytes().u32(0).u64(1).i32(57).u64(0) },
        { "type number -1", Bytes().u32(0).u64(1).i32(-1).u64(0) },
        { "type number 2^31-1", Bytes().u32(0).u64(1).i32(std::numeric_limits<std::int32_t>::max()).u64(0) },
        { "nothing at all", QByteArray() },
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(deserializeTables(c.bytes).has_value()) << c.what;
    }
    // The same bytes with the count they hold.
    EXPECT_TRUE(deserializeTables(Bytes().u32(0).u64(1).i32(27).u64(1).u32(0).text("k").text("0123456789")));
}

// One table of type 17 with a single row in which just the process type and the first boolean
// vary, so a refusal can be put down to those.
Bytes processStream(std::int32_t type, std::uint8_t active)
{
    Bytes bytes;
    bytes.u32(0).u64(1).i32(17).u64(1).u32(1).text("i").text("").i32(type).text("n").text("").u8(active).u8(1).text("");
    return bytes;
}

TEST(UserTableBadInput, ProcessTypeOutsideItsRangeFailsTheRead)
{
    // 57 is one past the last process type, 56, which is read further down to pin the upper end
    // from both sides.
    for (const std::int32_t type : { 57, 99, -1, std::numeric_limits<std::int32_t>::min() }) {
        EXPECT_FALSE(deserializeTables(processStream(type, 1)).has_value()) << type;
    }
    const auto last = deserializeTables(processStream(56, 1));
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(std::get<17>(last->front())[0].type, kelo::ProcessType::tubeCutting);
}

TEST(UserTableBadInput, ABooleanIsAnyByte)
{
    for (const auto& [byte, expected] :
        { std::pair<std::uint8_t, bool> { 0, false }, { 1, true }, { 2, true }, { 255, true } }) {
        // The type 4 is valid, so only the boolean byte is tested. It has to be compared with
        // zero: copying a 2 straight into a bool would be undefined behaviour.
        const auto read = deserializeTables(processStream(4, byte));
        ASSERT_TRUE(read.has_value()) << int(byte);
        EXPECT_EQ(std::get<17>(read->front())[0].active, expected) << int(byte);
    }
}

TEST(UserTableBadInput, CorruptedBytesNeverCrash)
{
    const QByteArray original = sampleStream();
    // A fixed seed makes each run damage the same bytes, so a sanitizer report can be reproduced.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> position(0, original.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    int read = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = original;
        // One to four bytes change per round, in turn. A drawn value may equal the old one, so
        // some rounds can leave the stream as it was.
        const int changes = 1 + round % 4;
        for (int i = 0; i < changes; ++i) {
            bytes[position(random)] = static_cast<char>(value(random));
        }
        // Either tables or none; the sanitizers judge the way there.
        read += deserializeTables(bytes).has_value() ? 1 : 0;
    }
    // Some damaged streams must still read, for instance with one letter of a text changed. If all
    // were refused, the code behind the first checks would go untested.
    EXPECT_GT(read, 0);
}

} // namespace
