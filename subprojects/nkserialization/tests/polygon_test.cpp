// Polygons in the value form: read back to the bit as they were written,
// rebuilt where the measures a caller gave are not the true ones, refused with
// the point that is not finite.
#include <nkcore/nkexception.h>
#include <nkqtbase/refusedvalue.h>
#include <nkserialization/d2/polygon.h>
#include <nkserialization/d2/segment.h>

#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using nkgeo::Point2d;
using nkgeo::d2::Polygon;
using nkgeo::d2::Segment;
using Type = Segment::Type;
using namespace nkserialization;

template <class T> QVariant written(const T& value)
{
    QVariant tree;
    {
        PlainOut archive(tree);
        archive(value);
    }
    return tree;
}

Polygon read(const QVariant& tree)
{
    PlainIn archive(tree);
    Polygon value;
    archive(value);
    return value;
}

// Closed outlines of arcs about centres far from the origin, with radii and
// centres whose arcs land off the grid of short decimals.
std::vector<Polygon> farOutlines()
{
    std::vector<Polygon> outlines;
    for (int attempt = 0; attempt < 50; ++attempt) {
        const Point2d c { 1234.5678 + attempt * 0.1234567, -987.654321 };
        const double r = 17.3 + attempt * 0.0137;
        nkgeo::d2::Path path;
        const int n = 7;
        for (int k = 0; k < n; ++k) {
            const double a = 2 * M_PI * k / n;
            const double b = 2 * M_PI * (k + 1) / n;
            path.emplace_back(Point2d { c.x() + r * std::cos(a), c.y() + r * std::sin(a) },
                Point2d { c.x() + r * std::cos(b), c.y() + r * std::sin(b) }, c, Type::arcCcw);
        }
        path.back().to = path.front().from;
        outlines.emplace_back(path);
    }
    return outlines;
}

// Each outline reads back to the bit, and so does an outline built again from
// its own segments (building keeps arcs whose ends do not move).
TEST(PolygonValueForm, ReadsBackToTheBitWhatWasWritten)
{
    for (const Polygon& outline : farOutlines()) {
        EXPECT_EQ(read(written(outline)).segments, outline.segments);
        EXPECT_EQ(Polygon(outline.segments).segments, outline.segments);
    }
}

TEST(PolygonValueForm, MeasuresThatAreNotTheTrueOnesAreRebuilt)
{
    // A square given with unit lengths and a radius of -1 on an arc.
    QVariantList path;
    const double corners[4][2] = { { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } };
    for (int k = 0; k < 4; ++k) {
        const auto& p = corners[k];
        const auto& q = corners[(k + 1) % 4];
        QVariantMap segment = written(Segment({ p[0], p[1] }, { q[0], q[1] })).toMap();
        segment["length"] = 1.0;
        path.push_back(segment);
    }
    const Polygon polygon = read(QVariantMap { { "path", path } });
    ASSERT_EQ(polygon.segments.size(), 4u);
    for (const auto& s : polygon.segments) {
        EXPECT_EQ(s.length, 2.0);
    }
}

TEST(PolygonValueForm, APointThatIsNotFiniteIsRefusedByName)
{
    struct Case {
        double x;
        double y;
        const char* says;
    };
    const Case cases[] = {
        { NAN, 2, "a path with a point that is not finite (path[0].to is (NaN, 2))" },
        { 2, INFINITY, "a path with a point that is not finite (path[0].to is (2, Infinity))" },
        { -INFINITY, 2, "a path with a point that is not finite (path[0].to is (-Infinity, 2))" },
    };
    for (const auto& c : cases) {
        const QVariantList path { written(Segment({ 0, 0 }, { c.x, c.y })), written(Segment({ c.x, c.y }, { 0, 2 })),
            written(Segment({ 0, 2 }, { 0, 0 })) };
        std::string message = "no failure";
        try {
            (void)read(QVariantMap { { "path", path } });
        } catch (const nkqtbase::RefusedValue& e) {
            message = e.what();
        }
        EXPECT_EQ(message, c.says);
    }
}

TEST(PolygonValueForm, LoadPolygonReadsAClosedPathAndRefusesAnOpenOne)
{
    const Polygon square(nkgeo::d2::Path { Segment(Point2d { 0, 0 }, Point2d { 1, 0 }),
        Segment(Point2d { 1, 0 }, Point2d { 1, 1 }), Segment(Point2d { 1, 1 }, Point2d { 0, 0 }) });
    PlainIn closed(written(square));
    Polygon read;
    nkgeo::d2::loadPolygon(closed, read);
    EXPECT_EQ(read.segments.size(), 3u);
    auto open = written(square).toMap();
    auto segments = open.value("path").toList();
    segments.removeLast();
    open.insert("path", segments);
    PlainIn refused { QVariant(open) };
    try {
        nkgeo::d2::loadPolygon(refused, read);
        ADD_FAILURE() << "an open path was read";
    } catch (const NKCerealException& e) {
        EXPECT_EQ(e.what(), "Non-closed Path");
    }
}

} // namespace
