// The distance between parts is kept to the last bit: measured exactly on the
// parts' own contours, arcs as arcs, on sheets whose grid units are coarse.

#include "esicup.h"
#include "exactdistance.h"
#include "layoutchecker.h"

#include <kelo/testing/fixtures.h>
#include <nkgeo/d2/polygon.h>
#include <nkgeo/nest/polygonfrompoints.h>

#include <gtest/gtest.h>
#include <nknest/nest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using nkgeo::Point2d;
using nkgeo::d2::InnerOuterPolygon;
using nkgeo::d2::Path;
using nkgeo::d2::Polygon;
using nkgeo::d2::polygonFromPoints;
using nkgeo::d2::Segment;
using nknest::testing::Curve;

constexpr double pi = M_PI;

Polygon rectangle(double x0, double y0, double x1, double y1)
{
    return polygonFromPoints({ { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } }, 1.0);
}

// A full circle of two half arcs, counter-clockwise, or clockwise for a hole.
Polygon disc(double cx, double cy, double r, bool clockwise = false)
{
    const auto type = clockwise ? Segment::Type::arcCw : Segment::Type::arcCcw;
    const Point2d c(cx, cy), a(cx + r, cy), b(cx - r, cy);
    return Polygon(Path { Segment(a, b, c, type), Segment(b, a, c, type) });
}

// A U of width w and height h whose slot of width s ends in a half circle and
// whose outer bottom corners are rounded with radius q.
Polygon uPart(double w, double h, double s, double q)
{
    const double r = 0.5 * s;
    const double x0 = 0.5 * (w - s), x1 = 0.5 * (w + s);
    const double bottom = h - 0.6 * h;
    const auto ccw = Segment::Type::arcCcw;
    const auto cw = Segment::Type::arcCw;
    return Polygon(Path {
        Segment(Point2d(q, 0), Point2d(w - q, 0)),
        Segment(Point2d(w - q, 0), Point2d(w, q), Point2d(w - q, q), ccw),
        Segment(Point2d(w, q), Point2d(w, h)),
        Segment(Point2d(w, h), Point2d(x1, h)),
        Segment(Point2d(x1, h), Point2d(x1, bottom + r)),
        Segment(Point2d(x1, bottom + r), Point2d(x0, bottom + r), Point2d(0.5 * w, bottom + r), cw),
        Segment(Point2d(x0, bottom + r), Point2d(x0, h)),
        Segment(Point2d(x0, h), Point2d(0, h)),
        Segment(Point2d(0, h), Point2d(0, q)),
        Segment(Point2d(0, q), Point2d(q, 0), Point2d(q, q), ccw),
    });
}

nknest::api::InputIop part(Polygon outer, int count, std::vector<double> rotations, std::vector<Polygon> holes = {})
{
    InnerOuterPolygon iop;
    iop.outerPolygon = std::move(outer);
    iop.innerPolygons = std::move(holes);
    return nknest::preparePart(iop, count, count, std::move(rotations), 0);
}

void numbered(std::vector<nknest::api::InputIop>& parts)
{
    for (std::size_t i = 0; i < parts.size(); ++i) {
        parts[i].inputIndex = static_cast<std::int32_t>(i);
    }
}

nknest::api::GlobalSettings quickSettings(Polygon boundary, double distance)
{
    nknest::api::GlobalSettings s(std::move(boundary));
    s.nestingDistance = distance;
    s.populationSize = 6;
    s.eliteCount = 2;
    s.generationLimit = 3;
    s.stagnationLimit = 0;
    s.timeLimit = 0;
    s.threadCount = 2;
    return s;
}

std::size_t placedInstances(const nknest::api::Result& r)
{
    std::size_t n = 0;
    for (const auto& nesting : r.nestings) {
        n += nesting.nestedParts.size() * static_cast<std::size_t>(nesting.multiplicity);
    }
    return n;
}

} // namespace

// The measure itself, on pairs whose distance is known.
TEST(ExactDistance, MeasuresLinesAndArcsAsTheyAre)
{
    const auto line = [](double x0, double y0, double x1, double y1) {
        return nknest::testing::placedCurve(Segment(Point2d(x0, y0), Point2d(x1, y1)), {});
    };
    const auto arc = [](double x0, double y0, double x1, double y1, double cx, double cy, bool ccw) {
        return nknest::testing::placedCurve(Segment(Point2d(x0, y0), Point2d(x1, y1), Point2d(cx, cy),
                                                ccw ? Segment::Type::arcCcw : Segment::Type::arcCw),
            {});
    };
    struct Case {
        const char* name;
        Curve a;
        Curve b;
        double expected;
    };
    const Case cases[] = {
        { "parallel lines", line(0, 0, 10, 0), line(2, 3, 8, 3), 3.0 },
        { "crossing lines", line(0, 0, 10, 10), line(0, 10, 10, 0), 0.0 },
        { "line end to line", line(0, 0, 10, 0), line(5, 2, 5, 9), 2.0 },
        // The top of the circle of radius 5 about (5, 0) is 2 below the line.
        { "line over an arc's top", line(0, 7, 10, 7), arc(10, 0, 0, 0, 5, 0, true), 2.0 },
        { "line over the arc's missing half", line(0, 7, 10, 7), arc(0, 0, 10, 0, 5, 0, true), 7.0 },
        { "line through an arc", line(5, -10, 5, 10), arc(10, 0, 0, 0, 5, 0, true), 0.0 },
        { "arcs facing", arc(0, 5, 0, -5, 0, 0, false), arc(20, -5, 20, 5, 20, 0, false), 10.0 },
        { "arcs back to back", arc(0, -5, 0, 5, 0, 0, false), arc(20, 5, 20, -5, 20, 0, false), 20.0 },
        { "concentric arcs", arc(3, 0, -3, 0, 0, 0, false), arc(-8, 0, 8, 0, 0, 0, true), 5.0 },
        { "clockwise arc", arc(0, 5, 5, 0, 0, 0, false), line(6, 6, 9, 9), 6 * std::sqrt(2.0) - 5 },
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(nknest::testing::curveDistance(c.a, c.b), c.expected, 1e-12) << c.name;
        EXPECT_NEAR(nknest::testing::curveDistance(c.b, c.a), c.expected, 1e-12) << c.name;
    }
}

// Parts of every form keep the distance asked for between them and half of
// it to the sheet's edge, to the rounding of doubles. The sheets are large,
// so that a grid unit is a good part of a millimetre.
TEST(Spacing, PartsKeepTheFullDistanceAndHalfOfItToTheEdge)
{
    const std::vector<double> quarterTurns { 0, pi / 2, pi, 3 * pi / 2 };
    struct Case {
        const char* name;
        Polygon sheet;
        double distance;
        std::vector<nknest::api::InputIop> parts;
    };
    const Case cases[] = {
        // One of each, as a job of five different parts comes.
        { "five different parts", rectangle(0, 0, 3000, 1500), 10.0,
            { part(rectangle(0, 0, 400, 250), 1, quarterTurns), part(disc(0, 0, 120), 1, { 0 }),
                part(uPart(300, 200, 80, 20), 1, quarterTurns),
                part(polygonFromPoints({ { 0, 0 }, { 350, 0 }, { 0, 210 } }, 1.0), 1, { 0, pi }),
                part(rectangle(0, 0, 500, 300), 1, quarterTurns, { disc(250, 150, 60, true) }) } },
        { "rectangles", rectangle(0, 0, 2500, 1250), 10.0, { part(rectangle(0, 0, 330, 170), 12, { 0, pi / 2 }) } },
        { "discs among squares", rectangle(0, 0, 2000, 1000), 8.0,
            { part(disc(0, 0, 90), 6, { 0 }), part(rectangle(0, 0, 150, 150), 6, { 0 }) } },
        { "discs alone", rectangle(0, 0, 2000, 1000), 12.0, { part(disc(0, 0, 110), 9, { 0 }) } },
        { "concave parts with arcs", rectangle(0, 0, 3000, 1500), 10.0,
            { part(uPart(300, 220, 100, 30), 8, quarterTurns) } },
        { "turned by odd angles", rectangle(0, 0, 3000, 1500), 10.0,
            { part(polygonFromPoints(
                       { { 0, 0 }, { 400, 0 }, { 400, 100 }, { 100, 100 }, { 100, 300 }, { 0, 300 } }, 1.0),
                  6, { pi / 6, pi / 4 + pi }),
                part(rectangle(0, 0, 260, 90), 6, { 0.3, 1.9 }) } },
        { "parts in a frame's window", rectangle(0, 0, 1800, 900), 6.0,
            { part(rectangle(0, 0, 800, 800), 1, { 0 }, { disc(400, 400, 330, true) }),
                part(rectangle(0, 0, 180, 120), 10, { 0, pi / 2 }) } },
    };
    for (auto c : cases) {
        numbered(c.parts);
        const auto settings = quickSettings(c.sheet, c.distance);
        std::size_t wanted = 0;
        for (const auto& p : c.parts) {
            wanted += static_cast<std::size_t>(p.maxCount);
        }
        const auto result = nknest::nest(c.parts, settings, -1);
        ASSERT_EQ(placedInstances(result), wanted) << c.name;
        EXPECT_EQ(nknest::testing::checkLayout(c.parts, settings, result, true).errors, "") << c.name;
        EXPECT_EQ(nknest::testing::spacingErrors(c.parts, settings, result), "") << c.name;
    }
}

// The ESICUP strips with a distance between their items.
TEST(Spacing, EsicupStripsKeepTheDistance)
{
    for (const char* name : nknest::testing::esicupInstanceNames) {
        auto instance = nknest::testing::loadEsicup(name);
        if (!instance) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent("nesting/" + std::string(name) + ".json");
        }
        auto& settings = instance->settings;
        settings.nestingDistance = 0.02 * instance->height;
        settings.populationSize = 4;
        settings.eliteCount = 1;
        settings.generationLimit = 1;
        settings.stagnationLimit = 0;
        settings.timeLimit = 3000000;
        settings.threadCount = 0;
        const auto result = nknest::nest(instance->parts, settings, 1);
        ASSERT_EQ(result.nestings.size(), 1u) << name;
        EXPECT_EQ(nknest::testing::spacingErrors(instance->parts, settings, result), "") << name;
    }
}

namespace {

namespace bg = boost::geometry;
using nknest::testing::BgPoint;
using nknest::testing::BgPolygon;

// How deep the corners of one placed part reach into the other: the largest
// distance from the other's boundary of a corner strictly inside it.
double cornerDepth(const BgPolygon& a, const BgPolygon& b)
{
    double depth = 0.0;
    for (const BgPoint& p : a.outer()) {
        if (bg::within(p, b)) {
            depth
                = std::max(depth, bg::distance(p, bg::model::linestring<BgPoint>(b.outer().begin(), b.outer().end())));
        }
    }
    return depth;
}

// A triangle of the kind drawn, with its longest side about `size` long.
Polygon randomTriangle(std::mt19937& random, int kind, double size)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double a = size * (0.4 + 0.6 * unit(random));
    Point2d c;
    switch (kind) {
    case 0: // acute: the apex above the middle third, high enough
        c = Point2d(a * (0.35 + 0.3 * unit(random)), a * (0.6 + 0.5 * unit(random)));
        break;
    case 1: // obtuse: the apex low and beyond one end
        c = Point2d(a * (1.05 + 0.5 * unit(random)), a * (0.05 + 0.2 * unit(random)));
        break;
    case 2: // right-angled
        c = Point2d(0.0, a * (0.2 + 0.8 * unit(random)));
        break;
    default: // needle: a very sharp corner
        c = Point2d(a * unit(random), a * (0.02 + 0.05 * unit(random)));
        break;
    }
    return polygonFromPoints({ { 0, 0 }, { a, 0 }, c }, 1.0);
}

} // namespace

// Parts nested with no distance touch and never overlap: no corner of a
// triangle, acute, obtuse, right-angled or needle-sharp and at any turn, sits
// inside its neighbour. Checked in doubles on the input triangles; the sheets
// are small, so that a grid unit is a few micrometres.
TEST(Spacing, TrianglesAtNoDistanceTouchAndNeverOverlap)
{
    std::mt19937 random(20270102);
    std::uniform_real_distribution<double> turn(0.0, 2 * pi);
    std::string errors;
    for (int layout = 0; layout < 24; ++layout) {
        const double side = layout % 2 == 0 ? 100.0 : 60.0;
        std::vector<nknest::api::InputIop> parts;
        for (int kind = 0; kind < 4; ++kind) {
            const double r = turn(random);
            parts.push_back(part(randomTriangle(random, (kind + layout) % 4, side / 4), 3, { r, r + pi / 2, r + pi }));
        }
        numbered(parts);
        const auto settings = quickSettings(rectangle(0, 0, side, side), 0.0);
        const auto result = nknest::nest(parts, settings, -1);
        const auto checked = nknest::testing::checkLayout(parts, settings, result, true);
        if (!checked.errors.empty()) {
            errors += "layout " + std::to_string(layout) + ": " + checked.errors;
        }
        for (const auto& nesting : result.nestings) {
            std::vector<BgPolygon> placed;
            for (const auto& np : nesting.nestedParts) {
                const auto input = static_cast<std::size_t>(result.parts.parts[np.partIndex].inputIndex);
                placed.push_back(nknest::testing::toBg(parts[input].iop, np.placement));
            }
            for (std::size_t i = 0; i < placed.size(); ++i) {
                for (std::size_t j = 0; j < placed.size(); ++j) {
                    const double depth = i == j ? 0.0 : cornerDepth(placed[i], placed[j]);
                    if (depth > 1e-9) {
                        errors += "layout " + std::to_string(layout) + ": a corner of " + std::to_string(i) + " lies "
                            + std::to_string(depth * 1000) + " um inside " + std::to_string(j) + "\n";
                    }
                }
            }
        }
    }
    EXPECT_EQ(errors, "");
}
