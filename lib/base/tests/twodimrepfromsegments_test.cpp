// Flat parts from loose cutting and engraving segments.
#include <kelo/base/cam/twodimrepfromsegments.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using nkgeo::Point2d;
using nkgeo::d2::Segment;
using Segments = std::vector<Segment>;

// Starts at (x0, y0) and runs counter-clockwise unless asked otherwise. Each segment begins where
// the one before it ends, and the last returns to the start.
Segments rectangle(double x0, double y0, double x1, double y1, bool clockwise = false)
{
    Segments s = { Segment({ x0, y0 }, { x1, y0 }), Segment({ x1, y0 }, { x1, y1 }), Segment({ x1, y1 }, { x0, y1 }),
        Segment({ x0, y1 }, { x0, y0 }) };
    if (clockwise) {
        Segments r;
        // Turning the contour round takes both steps: walking the list backwards and swapping the
        // ends of each segment. With the order alone reversed, neighbouring segments would no
        // longer meet end to start.
        for (auto it = s.rbegin(); it != s.rend(); ++it) {
            r.emplace_back(it->to, it->from);
        }
        return r;
    }
    return s;
}

Segments plateWithTwoHoles()
{
    // Outer clockwise and holes counter-clockwise: the result must turn them round.
    Segments s = rectangle(0, 0, 100, 50, true);
    // All contours go into one flat list with no mark of where one ends, so the import has to find
    // the outer contour and the holes by itself.
    for (const auto& h : { rectangle(10, 10, 20, 20), rectangle(60, 10, 70, 20) }) {
        s.insert(s.end(), h.begin(), h.end());
    }
    return s;
}

// Holds the shared result, so that it outlives the variant it came in.
std::shared_ptr<const kelo::cam::TwoDimRepresentation> success(const kelo::cam::TwoDimImportResult& r)
{
    // The pointer refers into the variant, so what it holds must be copied out before the variant
    // goes away.
    const auto* ok = std::get_if<kelo::cam::TwoDimImportSuccess>(&r);
    EXPECT_NE(ok, nullptr) << "alternative " << r.index();
    // After a failure has been recorded, an empty representation is returned in place of a null
    // pointer, because the callers dereference the result at once.
    return ok ? ok->twoDimRep : std::make_shared<const kelo::cam::TwoDimRepresentation>();
}

TEST(TwoDimRepFromSegments, PartOutline)
{
    const auto empty = kelo::cam::twoDimRepFromSegments({}, {}, 0.1, 1.0);
    // The alternatives are told apart by index: 0 for an outline that cannot be built, 1 for an
    // engraving that does not fit the part, and 2 for success.
    ASSERT_EQ(empty.index(), 0u);
    EXPECT_FALSE(std::get<0>(empty).problematicPoint);

    // The representation is copied here, since the shared pointer returned by the helper is a
    // temporary.
    const auto rep = *success(kelo::cam::twoDimRepFromSegments(plateWithTwoHoles(), {}, 0.1, 1.0));
    ASSERT_EQ(rep.innerOuterPolygons.size(), 1u);
    const auto& iop = rep.innerOuterPolygons[0];
    EXPECT_EQ(iop.innerPolygons.size(), 2u);
    EXPECT_TRUE(iop.isNormalized());
    EXPECT_GT(iop.outerPolygon.signedArea(), 0.);
    // The plate covers 100 * 50 = 5000, less two holes of 10 * 10 each.
    EXPECT_NEAR(iop.area(), 5000. - 200., 1e-9);
    // Factor 1 keeps the input coordinates.
    EXPECT_EQ(iop.outerPolygon.boundingBox().lower, (Point2d { 0, 0 }));
    EXPECT_EQ(iop.outerPolygon.boundingBox().upper, (Point2d { 100, 50 }));
    EXPECT_TRUE(rep.engravings.empty());
    EXPECT_TRUE(rep.bendLines.empty());
    EXPECT_FALSE(rep.isNesting());

    // The last argument scales the coordinates, so a rectangle of 10 by 5 becomes 20 by 10 at
    // factor 2.
    const auto doubled = *success(kelo::cam::twoDimRepFromSegments(rectangle(0, 0, 10, 5), {}, 0.1, 2.0));
    ASSERT_EQ(doubled.innerOuterPolygons.size(), 1u);
    EXPECT_EQ(doubled.innerOuterPolygons[0].outerPolygon.boundingBox().upper, (Point2d { 20, 10 }));

    // An open chain whose gap is far beyond the tolerance.
    Segments open = rectangle(0, 0, 100, 50);
    // Removes the left edge from (0, 50) to (0, 0). The gap is 50 long against a tolerance of 0.1,
    // so the outline stays open and is refused.
    open.pop_back();
    EXPECT_EQ(kelo::cam::twoDimRepFromSegments(open, {}, 0.1, 1.0).index(), 0u);
}

TEST(TwoDimRepFromSegments, Engravings)
{
    struct Case {
        const char* what;
        Segments engravings;
        std::size_t expected;
        // The point is compared for alternative 1 alone, so the accepted cases leave it at its
        // default.
        Point2d point;
    } cases[] = {
        { "inside", { Segment({ 30, 30 }, { 50, 30 }) }, 2, {} },
        { "ends on the contour", { Segment({ 30, 30 }, { 30, 50 }) }, 2, {} },
        { "inside a hole (holes are not looked at)", { Segment({ 12, 12 }, { 18, 18 }) }, 2, {} },
        { "crosses a hole's edge", { Segment({ 15, 15 }, { 30, 15 }) }, 2, {} },
        { "outside", { Segment({ 200, 10 }, { 210, 10 }) }, 1, { 200, 10 } },
        { "inside to outside", { Segment({ 40, 40 }, { 40, 80 }) }, 1, { 40, 50 } },
        // The off-part test runs over all engravings before the crossing test.
        { "crossing before off-part", { Segment({ 40, 40 }, { 40, 80 }), Segment({ -5, -5 }, { -9, -9 }) }, 1,
            { -5, -5 } },
    };
    for (const auto& c : cases) {
        const auto result = kelo::cam::twoDimRepFromSegments(plateWithTwoHoles(), c.engravings, 0.1, 1.0);
        // The assertion has to stop the test on a mismatch, because std::get<1> below throws for
        // any other alternative.
        ASSERT_EQ(result.index(), c.expected) << c.what;
        if (c.expected == 1) {
            // For an engraving wholly off the part this is its start point, such as (200, 10). For
            // one that leaves the part it is where it crosses the contour: x = 40 meets the upper
            // edge at y = 50.
            const Point2d p = std::get<1>(result).problematicPoint;
            EXPECT_NEAR(p.x(), c.point.x(), 1e-9) << c.what;
            EXPECT_NEAR(p.y(), c.point.y(), 1e-9) << c.what;
        }
    }

    const Segments three
        = { Segment({ 30, 30 }, { 50, 30 }), Segment({ 30, 35 }, { 50, 35 }), Segment({ 30, 40 }, { 50, 40 }) };
    const auto rep = *success(kelo::cam::twoDimRepFromSegments(plateWithTwoHoles(), three, 0.1, 1.0));
    const auto& objects = rep.engravings.objects<Segment>();
    ASSERT_EQ(objects.size(), 3u);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The ids count from 0 in the order of the input, so an object can be traced back to the
        // segment it came from.
        EXPECT_EQ(objects[i].id, static_cast<int>(i));
        // Compared exactly, with no tolerance: at factor 1 the engravings keep their coordinates
        // and direction.
        EXPECT_EQ(objects[i].geometry, three[i]);
        EXPECT_EQ(objects[i].style.strokeColor, nkgeo::d2::scene::Color::engraving);
        EXPECT_EQ(objects[i].style.strokeWidth, 1.0);
        EXPECT_EQ(objects[i].style.fontFamily, "sans-serif");
        EXPECT_EQ(objects[i].objectData, nkgeo::d2::scene::ObjectData {});
    }
}

} // namespace
