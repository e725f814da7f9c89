// Leaf values read by the value input archive: Qt's conversions decide what a
// node gives, and a list of leaves is read element by element.

#include "inputarchive_fixtures.h"

#include <QByteArray>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace nkqtbase::test {
namespace {

// As points and vectors carry their coordinates.
struct Point3 {
    std::array<double, 3> entries {};
    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("entries", entries)); }
};

TEST(QVariantInputArchiveLeaves, NumbersTakeQtsConversion)
{
    EXPECT_EQ(loadAs<int>(7), 7);
    EXPECT_EQ(loadAs<int>(QString("12")), 12);
    EXPECT_EQ(loadAs<int>(QString("abc")), 0); // converts in principle, so no failure
    EXPECT_EQ(loadAs<int>(2.0), 2);
    EXPECT_EQ(loadAs<int>(true), 1);
    EXPECT_EQ(loadAs<unsigned int>(42u), 42u);
    EXPECT_EQ(loadAs<unsigned int>(QString("4294967295")), 4294967295u);
    EXPECT_EQ(loadAs<double>(QString("1.5")), 1.5);
    EXPECT_EQ(loadAs<double>(3), 3.0);
    EXPECT_EQ(loadAs<double>(QString("x")), 0.0);
    EXPECT_TRUE(loadAs<bool>(QString("true")));
    EXPECT_FALSE(loadAs<bool>(QString("false")));
    EXPECT_FALSE(loadAs<bool>(0));
    EXPECT_TRUE(loadAs<bool>(2));
}

TEST(QVariantInputArchiveLeaves, TextBytesAndVariants)
{
    EXPECT_EQ(loadAs<std::string>(QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                                                    "e")),
        "Gr\xc3\xbc\xc3\x9f"
        "e");
    EXPECT_EQ(loadAs<std::string>(12), "12");
    EXPECT_EQ(loadAs<QString>(1.5), QString("1.5"));
    EXPECT_EQ(failureOf([] { loadAs<QString>(QVariant()); }), "No conversion to string");
    EXPECT_EQ(loadAs<QByteArray>(QByteArray("\0\1", 2)), QByteArray("\0\1", 2));
    EXPECT_EQ(loadAs<QByteArray>(QString("abc")), QByteArray("abc"));
    EXPECT_EQ(loadAs<QByteArray>(QVariantMap { { "a", 1 } }), QByteArray()); // any plain value loads

    const QVariant held = QVariantMap { { "a", QVariantList { 1, 2 } } };
    EXPECT_EQ(loadAs<QVariant>(held), held);
    EXPECT_FALSE(loadAs<QVariant>(QVariant()).isValid());

    EXPECT_EQ(loadAs<QVariantMap>(QVariantHash { { "a", 1 } }), (QVariantMap { { "a", 1 } }));
    EXPECT_EQ(loadAs<QVariantMap>(QVariantMap {}), QVariantMap());
}

TEST(QVariantInputArchiveLeaves, ListsOfLeavesAreReadInOrder)
{
    EXPECT_EQ(loadAs<std::vector<int>>(QVariantList { 3, 1, 2 }), (std::vector<int> { 3, 1, 2 }));
    EXPECT_EQ(
        loadAs<std::vector<std::string>>(QVariantList { "a", 2, "c" }), (std::vector<std::string> { "a", "2", "c" }));
    EXPECT_EQ(loadAs<std::vector<bool>>(QVariantList { true, false, true }), (std::vector<bool> { true, false, true }));
    EXPECT_EQ(loadAs<std::vector<QVariantMap>>(QVariantList { QVariantMap { { "a", 1 } }, QVariantMap {} }),
        (std::vector<QVariantMap> { { { "a", 1 } }, {} }));
    EXPECT_EQ(loadAs<std::vector<QVariant>>(QVariantList { 1, QVariant(), "x" }),
        (std::vector<QVariant> { 1, QVariant(), "x" }));

    EXPECT_EQ(loadAs<Point3>(QVariantMap { { "entries", QVariantList { 1.0, 2.5, -3.0 } } }).entries,
        (std::array<double, 3> { 1.0, 2.5, -3.0 }));
    // The array reads as many elements as it has; a longer list is not an error.
    EXPECT_EQ(loadAs<Point3>(QVariantMap { { "entries", QVariantList { 1, 2, 3, 4 } } }).entries,
        (std::array<double, 3> { 1.0, 2.0, 3.0 }));
    EXPECT_EQ(loadAs<std::vector<Point3>>(QVariantList { QVariantMap { { "entries", QVariantList { 1, 2, 3 } } },
                  QVariantMap { { "entries", QVariantList { 4, 5, 6 } } } })[1]
                  .entries,
        (std::array<double, 3> { 4.0, 5.0, 6.0 }));
}

} // namespace
} // namespace nkqtbase::test
