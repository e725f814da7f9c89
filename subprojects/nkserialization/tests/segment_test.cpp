/*
 * Checks the map form of a Segment by writing values into a QVariant and reading them back through
 * the plain archives. The written and read helpers take the archive type as a template argument,
 * so a test can pair the writing and reading side of one configuration. Maps for the legacy form
 * are built by hand with point, and failure turns a thrown message into a string to compare.
 */
#include <nkcore/nkexception.h>
#include <nkserialization/d2/segment.h>

#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <numbers>

namespace {

using nkgeo::Point2d;
using nkgeo::d2::Segment;
using Type = Segment::Type;
using namespace nkserialization;

template <class Out, class T> QVariant written(const T& value)
{
    QVariant tree;
    {
        // The inner block ends the archive's life before tree is returned.
        Out archive(tree);
        archive(value);
    }
    return tree;
}

template <class In, class T> T read(const QVariant& tree)
{
    In archive(tree);
    T value;
    archive(value);
    return value;
}

QVariantMap point(double x, double y)
{
    return QVariantMap { { "entries", QVariantList { x, y } } };
}

std::string failure(const QVariant& tree)
{
    // Only NKexception is turned into text; another exception type leaves the helper and fails the
    // test.
    try {
        (void)read<PlainIn, Segment>(tree);
    } catch (const NKexception& e) {
        return e.what();
    }
    return "no failure";
}

TEST(SegmentValueForm, WritesOneMapWithIntegerType)
{
    // A half circle of radius 1, so its length must be pi.
    const Segment arc({ 1, 0 }, { -1, 0 }, { 0, 0 }, Type::arcCw);
    const QVariantMap map = written<PlainTrueOut>(arc).toMap();
    EXPECT_EQ(map.value("serialization_version"), QVariant(1u));
    EXPECT_EQ(map.value("from").toMap().value("entries"), QVariant(QVariantList { 1.0, 0.0 }));
    EXPECT_EQ(map.value("center").toMap().value("entries"), QVariant(QVariantList { 0.0, 0.0 }));
    EXPECT_EQ(map.value("radius").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(map.value("length").toDouble(), std::numbers::pi);
    EXPECT_EQ(map.value("type").userType(), QMetaType::Int);
    EXPECT_EQ(map.value("type").toInt(), 3);
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((read<PlainTrueIn, Segment>(written<PlainTrueOut>(arc))), arc);
    EXPECT_EQ((read<PlainIn, Segment>(written<PlainOut>(arc))), arc);
}

TEST(SegmentValueForm, ReadsTheLegacyForm)
{
    // The map holds neither radius nor length, so the expected length of pi has to come from the
    // points.
    const QVariantMap legacy { { "serialization_version", 0u }, { "Type", 1 }, { "from", point(1, 0) },
        { "to", point(-1, 0) }, { "center", point(0, 0) } };
    const Segment arc = read<PlainTrueIn, Segment>(legacy);
    EXPECT_EQ(arc.type, Type::arcCcw);
    EXPECT_NEAR(arc.length, std::numbers::pi, 1e-12);
    const QVariantMap line { { "serialization_version", 0u }, { "Type", 0 }, { "from", point(0, 0) },
        { "to", point(3, 4) } };
    EXPECT_EQ((read<PlainTrueIn, Segment>(line)), Segment({ 0, 0 }, { 3, 4 }));
}

TEST(SegmentValueForm, MissingEntriesNameTheField)
{
    QVariantMap map = written<PlainOut>(Segment({ 0, 0 }, { 1, 0 })).toMap();
    map.remove("radius");
    EXPECT_EQ(failure(map), "stackPush: No name \"radius\" in map");
    EXPECT_EQ(failure(QVariant(5)), "Error loading NameValuePair with name \"cereal_class_version\": no map");
}

} // namespace
