// The sheet pass of the part handler: containment, parents, roles, mark owners,
// translation classes, the segment list and part types, on hand-made sheets and
// on sheets of the drawn flat patterns.
#include "flatpatterns.h"

#include <kelo/testing/fixtures.h>
#include <nkgeo/d2/pathtransform.h>
#include <nkgeo/d2/polygon.h>

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/laser/parthandler.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace {

using nkcam::laser::PolygonDescriptor;
using nkcam::manufacturer::trumpf::laser::PartHandler;
using nkgeo::Point2d;
using nkgeo::Vector2d;
using nkgeo::d2::Path;
using nkgeo::d2::Polygon;
using nkgeo::d2::Segment;

Polygon square(double x0, double y0, double x1, double y1)
{
    return Polygon(Path { Segment(Point2d(x0, y0), Point2d(x1, y0)), Segment(Point2d(x1, y0), Point2d(x1, y1)),
        Segment(Point2d(x1, y1), Point2d(x0, y1)), Segment(Point2d(x0, y1), Point2d(x0, y0)) });
}

Polygon circle(double cx, double cy, double r, double startAngle = 0)
{
    const Point2d p(cx + r * std::cos(startAngle), cy + r * std::sin(startAngle));
    return Polygon(Path { Segment(p, p, Point2d(cx, cy), Segment::Type::arcCcw) });
}

// Hints: 1 outer, 0 inner, 2 none.
PartHandler sheet(std::vector<Polygon> contours, std::vector<std::uint32_t> hints = {})
{
    PartHandler h;
    hints.resize(contours.size(), 2);
    h.contours = std::move(contours);
    h.declaredKinds = std::move(hints);
    return h;
}

std::int64_t parentOf(const PartHandler& h, std::uint32_t i)
{
    return h.parents[i] ? std::int64_t { h.parents[i]->value() } : -1;
}

TEST(PartProcessing, HierarchiesRolesAndTheirMessages)
{
    struct Case {
        const char* name;
        std::vector<Polygon> contours;
        std::vector<std::uint32_t> hints;
        bool ok;
        std::vector<std::int64_t> parents;
        std::vector<std::int32_t> roles;
        std::string log;
    };
    const std::vector<Case> cases {
        { "three nested squares", { square(0, 0, 100, 100), square(10, 10, 90, 90), square(20, 20, 80, 80) }, {}, true,
            { -1, 0, 1 }, { 1, 0, 1 }, "" },
        { "hole with a hint in a hole", { square(0, 0, 100, 100), square(10, 10, 90, 90), square(20, 20, 80, 80) },
            { 1, 0, 0 }, true, { -1, 0, 1 }, { 1, 0, 1 }, "Warning: Found an inner contour in an inner contour.\n" },
        { "three outer hints beat one inner",
            { square(0, 0, 100, 100), square(10, 10, 20, 20), square(30, 10, 40, 20), square(50, 10, 60, 20),
                square(70, 10, 80, 20) },
            { 1, 1, 1, 1, 0 }, true, { -1, 0, 0, 0, 0 }, { 1, 1, 1, 1, 1 },
            "Warning: Found both inner and outer contours inside an outer contour.\n" },
        { "a tie counts as holes", { square(0, 0, 100, 100), square(10, 10, 20, 20), square(30, 10, 40, 20) },
            { 1, 1, 0 }, true, { -1, 0, 0 }, { 1, 0, 0 },
            "Warning: Found both inner and outer contours inside an outer contour.\n" },
        { "the same contour twice", { square(0, 0, 10, 10), square(50, 0, 60, 10), square(0, 0, 10, 10) }, {}, false,
            {}, {}, "Error: a polygon is cut twice.\n" },
        { "two overlapping parents", { square(0, 0, 20, 20), square(10, 0, 30, 20), square(12, 5, 18, 10) }, {}, false,
            {}, {}, "Error: a polygon has more than one parent-polygon.\n" },
        { "no contours", {}, {}, true, {}, {}, "" },
        { "a coordinate that is not a number",
            { square(0, 0, 10, 10), square(20, 0, 30, std::numeric_limits<double>::quiet_NaN()) }, {}, false, {}, {},
            "Error: a polygon has a coordinate that is not finite.\n" },
        { "an infinite coordinate", { square(0, 0, std::numeric_limits<double>::infinity(), 10) }, {}, false, {}, {},
            "Error: a polygon has a coordinate that is not finite.\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartHandler h = sheet(c.contours, c.hints);
        EXPECT_EQ(h.process(), c.ok);
        EXPECT_EQ(h.log.str(), c.log);
        if (!c.ok) {
            continue;
        }
        for (std::uint32_t i = 0; i < c.parents.size(); ++i) {
            EXPECT_EQ(parentOf(h, i), c.parents[i]) << "contour " << i;
        }
        EXPECT_EQ(h.assignedKinds, c.roles);
        EXPECT_EQ(h.polygonCount, c.contours.size());
        EXPECT_EQ(h.contourFlags.size(), c.contours.size());
    }

    // The same square with another start point is a different chain, not a double cut.
    const Polygon s = square(0, 0, 10, 10);
    Path turned(s.segments.begin() + 1, s.segments.end());
    turned.push_back(s.segments.front());
    PartHandler h = sheet({ s, Polygon(turned) });
    h.process();
    EXPECT_EQ(h.log.str().find("cut twice"), std::string::npos);
}

TEST(PartProcessing, PartTypesPlacementsAndClasses)
{
    // Part 0: a 40 x 20 plate with a hole; part 3: the same plate 100 to the
    // right; part 6: the same plate turned by 90 degrees; part 9: a plate with
    // the hole elsewhere; two circles of radius 10 and 10.05; one of 10.2.
    const Polygon plate = square(0, 0, 40, 20);
    const Polygon hole = square(5, 5, 10, 10);
    const double quarter = std::numbers::pi / 2;
    const Vector2d far(100, 0);
    const Vector2d up(250, 0);
    std::vector<Polygon> contours { plate, hole, square(30, 5, 36, 12), nkgeo::d2::translate(far, plate),
        nkgeo::d2::translate(far, hole), nkgeo::d2::translate(far, square(30, 5, 36, 12)),
        nkgeo::d2::translate(up, nkgeo::d2::rotate(quarter, plate)),
        nkgeo::d2::translate(up, nkgeo::d2::rotate(quarter, hole)),
        nkgeo::d2::translate(up, nkgeo::d2::rotate(quarter, square(30, 5, 36, 12))), square(0, 100, 40, 120),
        square(20, 105, 25, 110), square(30, 105, 35, 110), circle(100, 200, 10), circle(150, 200, 10.05),
        circle(200, 200, 10.2) };
    PartHandler h = sheet(contours);
    ASSERT_TRUE(h.process());
    EXPECT_EQ(h.log.str(), "");

    const std::vector<std::int32_t> types { 0, -1, -1, 0, -1, -1, 0, -1, -1, 1, -1, -1, 2, 2, 3 };
    EXPECT_EQ(h.partTypeIndex, types);
    EXPECT_EQ(h.partTypeCount, 4u);
    EXPECT_EQ(h.partTypeCounts, (std::vector<std::uint64_t> { 3, 1, 2, 1 }));
    ASSERT_EQ(h.parts.size(), 7u);

    // The placement moves the first plate's corner (0, 0) and (40, 0) onto the copies.
    const auto place = [&](std::uint32_t part, const Point2d& p) {
        const auto& pl = h.placements[part];
        return Point2d(std::cos(pl.angle) * p.x() - std::sin(pl.angle) * p.y() + pl.dx,
            std::sin(pl.angle) * p.x() + std::cos(pl.angle) * p.y() + pl.dy);
    };
    for (const std::uint32_t part : { 3u, 6u }) {
        SCOPED_TRACE(part);
        const Polygon expected = contours[part];
        for (const Point2d& corner : { Point2d(0, 0), Point2d(40, 0), Point2d(40, 20) }) {
            const Point2d moved = place(part, corner);
            bool onCorner = false;
            for (const Segment& seg : expected.segments) {
                onCorner = onCorner || nkgeo::norm(seg.from - moved) < 1e-9;
            }
            EXPECT_TRUE(onCorner) << moved.x() << " " << moved.y();
        }
    }

    // Translated copies share a class with what lies inside; the turned plate,
    // the plate with the other hole layout and the larger circle do not.
    const auto& tc = h.translationClass;
    EXPECT_EQ(tc[0], tc[3]);
    EXPECT_EQ(tc[1], tc[4]);
    EXPECT_EQ(tc[2], tc[5]);
    EXPECT_NE(tc[1], tc[2]);
    EXPECT_NE(tc[0], tc[6]);
    EXPECT_NE(tc[0], tc[9]);
    EXPECT_NE(tc[12], tc[13]);
    EXPECT_EQ(tc[0], 0);

    // One flat segment list, contour by contour.
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < contours.size(); ++i) {
        ASSERT_EQ(h.segmentIdsOfContour[i].size(), contours[i].segments.size());
        for (std::size_t k = 0; k < contours[i].segments.size(); ++k) {
            const auto id = static_cast<std::uint32_t>(h.segmentIdsOfContour[i][k]);
            EXPECT_EQ(id, total + k);
            EXPECT_EQ(h.contourOfSegment[id], i);
            EXPECT_EQ(h.segmentOfId[id], contours[i].segments[k]);
        }
        total += static_cast<std::uint32_t>(contours[i].segments.size());
    }
    EXPECT_EQ(h.segmentCount, total);
    EXPECT_EQ(h.workingSegments, h.segmentOfId);
}

TEST(PartProcessing, RoundPartsAreTurnedByTheirHoles)
{
    // A disc of radius 20 with a hole 10 right of its centre, a copy turned a
    // quarter (hole 10 above, start point turned too), and a disc whose hole
    // lies 12 from the centre.
    const double quarter = std::numbers::pi / 2;
    PartHandler h = sheet({ circle(0, 0, 20), square(8, -2, 12, 2), circle(100, 0, 20, quarter),
        nkgeo::d2::translate(Vector2d(100, 0), nkgeo::d2::rotate(quarter, square(8, -2, 12, 2))), circle(200, 0, 20),
        square(210, -2, 214, 2) });
    ASSERT_TRUE(h.process());
    EXPECT_EQ(h.partTypeIndex[2], h.partTypeIndex[0]);
    EXPECT_NEAR(h.placements[2].angle, quarter, 1e-9);
    EXPECT_NEAR(h.placements[2].dx, 100, 1e-9);
    EXPECT_NEAR(h.placements[2].dy, 0, 1e-9);
    EXPECT_NE(h.partTypeIndex[4], h.partTypeIndex[0]);
    EXPECT_EQ(h.partTypeCount, 2u);
}

TEST(PartProcessing, MarksFindTheirOwnersAndDecideCopies)
{
    // Two equal plates with an engraving in each hole, and two circles whose
    // marks and start points are a quarter turn apart.
    PartHandler h = sheet({ square(0, 0, 40, 20), square(5, 5, 15, 15), square(100, 0, 140, 20),
        square(105, 5, 115, 15), circle(300, 0, 10), circle(400, 0, 10, std::numbers::pi / 2) });
    h.extraMarks[0] = { { Segment(Point2d(7, 10), Point2d(12, 10)) }, { Segment(Point2d(107, 10), Point2d(112, 10)) },
        { Segment(Point2d(-50, -50), Point2d(-40, -50)) } };
    h.extraMarks[2] = { { Segment(Point2d(305, 0), Point2d(305, 5)) }, { Segment(Point2d(400, 5), Point2d(395, 5)) } };
    ASSERT_TRUE(h.process());
    EXPECT_EQ(h.extraPaths[1][0].size(), 1u);
    EXPECT_EQ(h.extraPaths[3][0].size(), 1u);
    ASSERT_EQ(h.freeMarks[0].size(), 1u);
    EXPECT_EQ(h.freeMarks[0][0].front().from, Point2d(-50, -50));
    EXPECT_EQ(h.translationClass[0], h.translationClass[2]);
    EXPECT_EQ(h.translationClass[1], h.translationClass[3]);
    EXPECT_EQ(h.partTypeIndex[2], h.partTypeIndex[0]);
    // Circles are turned onto each other by their first mark: the mark 5 right
    // of the centre onto the mark 5 above it.
    EXPECT_EQ(h.partTypeIndex[5], h.partTypeIndex[4]);
    EXPECT_NEAR(h.placements[5].angle, std::numbers::pi / 2, 1e-9);
    EXPECT_NE(h.translationClass[4], h.translationClass[5]);

    PartHandler other
        = sheet({ square(0, 0, 40, 20), square(5, 5, 15, 15), square(100, 0, 140, 20), square(105, 5, 115, 15) });
    // An engraving on the first plate only: neither a copy nor the same part type.
    other.extraMarks[0] = { { Segment(Point2d(20, 15), Point2d(30, 15)) } };
    ASSERT_TRUE(other.process());
    EXPECT_NE(other.translationClass[0], other.translationClass[2]);
    EXPECT_NE(other.partTypeIndex[2], other.partTypeIndex[0]);
}

TEST(PartProcessing, SheetsOfTheDrawnFlatPatterns)
{
    std::vector<Polygon> contours;
    std::vector<std::uint32_t> hints;
    // Per contour: its flat pattern, its placement and the index of its outer contour.
    std::vector<std::size_t> pattern;
    std::vector<int> copy;
    std::vector<std::uint32_t> outer;
    double x = 0;
    const auto& files = nkcam::testing::flatPatternFiles();
    for (std::size_t f = 0; f < files.size(); ++f) {
        const auto flat = nkcam::testing::flatPattern(files[f]);
        if (!flat) {
            ADD_FAILURE() << kelo::testing::fixtureAbsent("dxf/" + files[f]);
            continue;
        }
        // Each pattern three times: two translated copies and one turned by 90 degrees.
        for (int c = 0; c < 3; ++c) {
            const auto box = flat->outerPolygon.boundingBox();
            const auto place = [&](const Polygon& p) {
                const Polygon turned = c == 2 ? nkgeo::d2::rotate(std::numbers::pi / 2, p) : p;
                const auto tb
                    = c == 2 ? nkgeo::d2::rotate(std::numbers::pi / 2, flat->outerPolygon).boundingBox() : box;
                return nkgeo::d2::translate(
                    Vector2d(x - tb.lower.x(), 1000.0 * static_cast<double>(f) - tb.lower.y()), turned);
            };
            const auto first = static_cast<std::uint32_t>(contours.size());
            contours.push_back(place(flat->outerPolygon));
            hints.push_back(1);
            pattern.push_back(f);
            copy.push_back(c);
            outer.push_back(first);
            for (const Polygon& hole : flat->innerPolygons) {
                contours.push_back(place(hole));
                hints.push_back(0);
                pattern.push_back(f);
                copy.push_back(c);
                outer.push_back(first);
            }
            x += std::max(box.upper.x() - box.lower.x(), box.upper.y() - box.lower.y()) + 20;
        }
    }
    PartHandler h = sheet(contours, hints);
    ASSERT_TRUE(h.process()) << h.log.str();
    EXPECT_EQ(h.log.str(), "");
    for (std::uint32_t i = 0; i < contours.size(); ++i) {
        SCOPED_TRACE(testing::Message() << files[pattern[i]] << " copy " << copy[i] << " contour " << i);
        const bool isOuter = outer[i] == i;
        EXPECT_EQ(h.assignedKinds[i], isOuter ? 1 : 0);
        EXPECT_EQ(parentOf(h, i), isOuter ? -1 : std::int64_t { outer[i] });
        if (isOuter) {
            EXPECT_EQ(h.children[i].size(), h.insideLists[i].size());
        }
        // A contour and its first copy are translated copies, with the same class.
        if (copy[i] == 1) {
            const std::uint32_t original = i - (outer[i] - outer[outer[i] - 1]);
            EXPECT_EQ(h.translationClass[i], h.translationClass[original]);
        }
        for (std::uint32_t j = 0; j < contours.size(); ++j) {
            if (outer[i] == i && outer[j] == j) {
                EXPECT_EQ(h.partTypeIndex[i] == h.partTypeIndex[j], pattern[i] == pattern[j]) << "part " << j;
            }
            if (outer[i] == i && outer[j] == j && pattern[i] == pattern[j] && copy[i] == 0 && copy[j] == 2) {
                EXPECT_NE(h.translationClass[i], h.translationClass[j]);
            }
        }
        EXPECT_EQ(h.partTypeIndex[i] < 0, !isOuter);
    }
    EXPECT_EQ(h.partTypeCount, h.partTypeCounts.size());
    for (const auto count : h.partTypeCounts) {
        EXPECT_EQ(count, 3u);
    }
}

} // namespace
