// Enum values read by the value input archive: by the exact name of the
// enumerator, never by number, and a failed read changes nothing.

#include "inputarchive_fixtures.h"

#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <variant>

namespace nkqtbase::test {
namespace {

// The defaults differ from the values that the tests offer, so it shows whether a member was read
// or left alone.
struct Styled {
    Align align = Align::right;
    Shade shade = Shade::white;
    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("align", align), cereal::make_nvp("shade", shade));
    }
};

TEST(QVariantInputArchiveEnum, ReadsTheExactName)
{
    EXPECT_EQ(loadAs<Align>(QString("left")), Align::left);
    EXPECT_EQ(loadAs<Align>(QString("center")), Align::center);
    EXPECT_EQ(loadAs<Align>(QByteArray("right")), Align::right); // anything that converts to text
    EXPECT_EQ(loadAs<Shade>(QString("none")), Shade::none);

    const auto styled = loadAs<Styled>(QVariantMap { { "align", "center" }, { "shade", "black" } });
    EXPECT_EQ(styled.align, Align::center);
    EXPECT_EQ(styled.shade, Shade::black);

    // The match is exact in case and blanks. The number 1 is refused although it is the value of
    // Align::center: numbers and booleans are looked up by their text, such as "1" or "true",
    // which is no enumerator's name.
    for (const QVariant& bad : { QVariant("Center"), QVariant(" center"), QVariant("center "), QVariant(""),
             QVariant(1), QVariant(0), QVariant(true) }) {
        EXPECT_EQ(failureOf([&] { loadAs<Align>(bad); }), "Error loading NKenum: bad string")
            << bad.toString().toStdString();
    }
}

TEST(QVariantInputArchiveEnum, ListsAreReadElementByElement)
{
    PlainIn archive(QVariantList { "right", "left" });
    std::vector<Align> values;
    archive(values);
    EXPECT_EQ(values, (std::vector<Align> { Align::right, Align::left }));
    // Only the root node is left, now as a list cursor. Its index 2 is one past the last of the
    // two elements.
    ASSERT_EQ(archive.stackSize(), 1u);
    EXPECT_EQ(std::get<PlainIn::ListCursor>(archive.top()).index, 2); // the cursor stays, with nothing left

    // An empty list is a valid empty vector and no failure.
    EXPECT_EQ(loadAs<std::vector<Shade>>(QVariantList {}), std::vector<Shade>());
}

TEST(QVariantInputArchiveEnum, AFailedReadLeavesValueAndStackAsTheyWere)
{
    PlainIn archive(QVariantList { "center", "middle", "right" });
    // Turns the root list into a cursor, so that each following read takes the next element, as
    // the vector's loading does by itself in the test above.
    archive.enterSequence();
    Align value = Align::right;
    archive(value);
    EXPECT_EQ(value, Align::center);

    EXPECT_EQ(failureOf([&] { archive(value); }), "Error loading NKenum: bad string");
    // The value still holds what the first read gave it.
    EXPECT_EQ(value, Align::center);
    // The two nodes are the list's cursor and, on top, the element "middle" that could not be
    // read. The failure does not pop it.
    ASSERT_EQ(archive.stackSize(), 2u);
    EXPECT_EQ(std::get<QVariant>(archive.top()), QVariant("middle"));
    EXPECT_TRUE(archive.parentIsList());

    // A default set before a failing member read survives.
    Styled styled;
    // "centre" is not among the names. The align member is read first and throws, so shade keeps
    // its default although "black" would have been accepted.
    PlainIn memberArchive(QVariantMap { { "align", "centre" }, { "shade", "black" } });
    EXPECT_EQ(failureOf([&] { memberArchive(styled); }), "Error loading NKenum: bad string");
    EXPECT_EQ(styled.align, Align::right);
    EXPECT_EQ(styled.shade, Shade::white);
}

} // namespace
} // namespace nkqtbase::test
