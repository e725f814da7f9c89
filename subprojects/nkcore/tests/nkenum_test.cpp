/*
 * Checks the conversion between enumerators and their names, and arrays with one slot per
 * enumerator. Two sample enums each supply a name table, an enumEntries overload that returns it
 * and a toString built on that. One is numbered densely from 0 and the other has a gap, so a
 * lookup that took values for table positions would fail.
 */
#include <nkcore/nkenum/nkenum.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace sample {

enum class Align : std::int32_t { left, center, right };
inline constexpr nkenum::Entry<Align> alignNames[]
    = { { Align::left, "left" }, { Align::center, "center" }, { Align::right, "right" } };
// The argument's value is ignored; its type alone selects the table. The span stays valid because
// the table has static storage.
constexpr std::span<const nkenum::Entry<Align>> enumEntries(Align)
{
    return alignNames;
}
constexpr std::string_view toString(Align v)
{
    return nkenum::nameIn(enumEntries(v), v);
}

// Not numbered densely from 0.
enum class Code : std::int32_t { none = 0, one = 1, four = 4 };
// Code::four has the value 4 but stands at position 2, so its name can be found only by comparing
// values.
inline constexpr nkenum::Entry<Code> codeNames[]
    = { { Code::none, "none" }, { Code::one, "one" }, { Code::four, "four" } };
constexpr std::span<const nkenum::Entry<Code>> enumEntries(Code)
{
    return codeNames;
}
constexpr std::string_view toString(Code v)
{
    return nkenum::nameIn(enumEntries(v), v);
}

} // namespace sample

namespace {

using sample::Align;
using sample::Code;

TEST(NkEnum, NamesRoundTrip)
{
    for (const auto& entry : nkenum::entries<Align>()) {
        EXPECT_EQ(toString(entry.value), entry.name);
        EXPECT_EQ(nkenum::fromString<Align>(entry.name), entry.value);
    }
    for (const auto& entry : nkenum::entries<Code>()) {
        EXPECT_EQ(toString(entry.value), entry.name);
        EXPECT_EQ(nkenum::fromString<Code>(entry.name), entry.value);
    }
    // Holds the name lookup to being usable in constant expressions; otherwise this does not
    // compile.
    static_assert(toString(Align::center) == "center");
}

TEST(NkEnum, ValueOutsideTheEnumeratorsHasNoName)
{
    // One past the last enumerator, then one below the first. The fixed underlying type makes both
    // casts well defined.
    EXPECT_EQ(toString(static_cast<Align>(3)), "");
    EXPECT_EQ(toString(static_cast<Align>(-1)), "");
    // 2 is a valid position in codeNames but no enumerator's value; a lookup by position would
    // answer "four".
    EXPECT_EQ(toString(static_cast<Code>(2)), "");
}

TEST(NkEnum, BadTextsThrowWithTheTextVerbatim)
{
    // Empty, wrong case, trailing blank, a prefix of a name and a name with a letter added: only
    // an exact match counts.
    for (const std::string text : { "", "Left", "left ", "lef", "centerx" }) {
        try {
            nkenum::fromString<Align>(text);
            FAIL() << "no exception for '" << text << "'";
        } catch (const nkenum::BadString& e) {
            EXPECT_EQ(e.what(), "Bad string for enum conversion: " + text);
        }
        EXPECT_FALSE(nkenum::tryFromString<Align>(text).has_value());
    }
    EXPECT_EQ(nkenum::tryFromString<Align>("right"), Align::right);
}

TEST(NkEnum, MakeArrayFillsSlotsByEnumerator)
{
    auto a = nkenum::makeArray<Align, std::string>(
        { { Align::right, "r" }, { Align::left, "l" }, { Align::center, "c" } });
    auto b = nkenum::makeArray<Align, std::string>(
        { { Align::left, "l" }, { Align::center, "c" }, { Align::right, "r" } });
    // The order of the pairs does not matter: each value goes to the slot of its enumerator, so
    // "l" is at 0 in both.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[0], "l");

    auto gap = nkenum::makeArray<Align, std::string>({ { Align::left, "l" }, { Align::right, "r" } });
    // An enumerator that is not listed leaves a value-initialized slot, here an empty string.
    EXPECT_EQ(gap[1], "");
    auto later = nkenum::makeArray<Align, std::string>({ { Align::left, "first" }, { Align::left, "second" } });
    // Of two entries for one enumerator, the later one stays.
    EXPECT_EQ(later[0], "second");

    // Move-only values are moved into their slots.
    auto owned = nkenum::makeArray<Align, std::unique_ptr<int>>({ { Align::center, std::make_unique<int>(7) } });
    ASSERT_TRUE(owned[1]);
    EXPECT_EQ(*owned[1], 7);
    EXPECT_FALSE(owned[0]);
}

} // namespace
