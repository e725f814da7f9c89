// Relations between the contours of laser parts: copies, marks, inner and
// outer kinds, segment ids and the transforms between parts.
#include <nkgeo/d2/pathtransform.h>

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/laser/parthandler.h>

#include <cmath>
#include <numbers>

namespace {

using nkcam::laser::PolygonDescriptor;
using nkcam::manufacturer::trumpf::laser::PartHandler;
using nkgeo::Point2d;
using nkgeo::Vector2d;
using nkgeo::d2::Path;
using nkgeo::d2::Polygon;
using nkgeo::d2::Segment;

PolygonDescriptor id(std::uint32_t i)
{
    return PolygonDescriptor { i };
}

// The corners run from (x0, y0) along x first, so with x0 < x1 and y0 < y1 the contour is
// counterclockwise and its first segment is the bottom edge. The comparisons between parts below
// depend on that starting segment.
Polygon square(double x0, double y0, double x1, double y1)
{
    return Polygon(Path { Segment(Point2d(x0, y0), Point2d(x1, y0)), Segment(Point2d(x1, y0), Point2d(x1, y1)),
        Segment(Point2d(x1, y1), Point2d(x0, y1)), Segment(Point2d(x0, y1), Point2d(x0, y0)) });
}

// A handler with the given contours; `inside[i]` lists the contours inside contour i.
PartHandler handler(std::vector<Polygon> contours, std::vector<std::vector<PolygonDescriptor>> inside)
{
    PartHandler h;
    const std::size_t n = contours.size();
    h.contours = std::move(contours);
    // The i-th list belongs to the i-th contour, so `inside` needs an entry for each contour, an
    // empty one where nothing lies within.
    h.insideLists = std::move(inside);
    // Children equal the inside lists only while nesting is one level deep. A test with deeper
    // nesting has to set `children` itself, because a grandchild would otherwise count as a direct
    // child.
    h.children = h.insideLists;
    h.parents.assign(n, std::nullopt);
    h.extraPaths.assign(n, {});
    h.declaredKinds.assign(n, 1);
    // When several lists name the same contour, the last one wins: with { 1, 2 } for contour 0 and
    // { 2 } for contour 1, contour 2 ends with parent 1.
    for (std::uint32_t i = 0; i < n; ++i) {
        for (const auto c : h.insideLists[i]) {
            h.parents[c.value()] = id(i);
        }
    }
    return h;
}

TEST(ContourRelations, ShiftedCopies)
{
    // Two 20 x 10 rectangles 50 apart, each with a 2 x 2 hole; a third without hole; a fourth with a larger hole.
    PartHandler h = handler({ square(0, 0, 20, 10), square(5, 4, 7, 6), square(50, 0, 70, 10), square(55, 4, 57, 6),
                                square(100, 0, 120, 10), square(150, 0, 170, 10), square(155, 4, 157.5, 6) },
        { { id(1) }, {}, { id(3) }, {}, {}, { id(6) }, {} });
    EXPECT_TRUE(h.isTranslatedContour(id(0), id(2)));
    // The outlines of 0 and 4 agree, but 4 has no hole, so equal outer contours are not enough.
    EXPECT_FALSE(h.isTranslatedContour(id(0), id(4)));
    // The hole in 5 is 2.5 wide instead of 2, so what lies inside is compared by shape and not
    // just by number.
    EXPECT_FALSE(h.isTranslatedContour(id(0), id(5)));
    EXPECT_TRUE(h.isShiftedCopy(id(0), id(2)));
    EXPECT_FALSE(h.isShiftedCopy(id(0), id(5)));

    // An engraving on one of them only: no copy any more; the same engraving on both: copies again.
    const Path text { Segment(Point2d(2, 2), Point2d(4, 2)) };
    // The engraving moves by the same 50 that separates contour 2 from contour 0, which puts it at
    // the same place within its part.
    h.extraPaths[2][0].push_back(nkgeo::d2::translate(Vector2d(50, 0), text));
    EXPECT_FALSE(h.isTranslatedContour(id(0), id(2)));
    // Asked both ways round, since a comparison that only walked the marks of its first argument
    // would miss an engraving that only the second one has.
    EXPECT_FALSE(h.isTranslatedContour(id(2), id(0)));
    h.extraPaths[0][0].push_back(text);
    EXPECT_TRUE(h.isTranslatedContour(id(0), id(2)));
    // Both contours still have one engraving each, but this one sits 1 too high relative to its
    // part, so the position counts too.
    h.extraPaths[2][0].back() = nkgeo::d2::translate(Vector2d(50, 1), text);
    EXPECT_FALSE(h.isTranslatedContour(id(0), id(2)));
}

TEST(ContourRelations, ExtraMarks)
{
    PartHandler h
        = handler({ square(0, 0, 20, 20), square(5, 5, 10, 10), square(30, 0, 40, 10), square(35, 0, 45, 10) },
            { { id(1) }, {}, {}, {} });
    // This mark lies within both contour 0 and contour 1; the inner of the two nested contours
    // owns it.
    EXPECT_EQ(h.markOwner({ Segment(Point2d(6, 7), Point2d(8, 7)) }), 1);
    EXPECT_EQ(h.markOwner({ Segment(Point2d(1, 1), Point2d(3, 1)) }), 0);
    EXPECT_EQ(h.markOwner({ Segment(Point2d(-5, -5), Point2d(-3, -5)) }), -1);
    EXPECT_EQ(h.associateExtraMark({ Segment(Point2d(6, 7), Point2d(8, 7)) }), 1);
    EXPECT_EQ(h.associateExtraMark({ Segment(Point2d(-5, -5), Point2d(-3, -5)) }), -1);
    // Neither nesting nor a mark outside all contours is worth a warning, so the log must still be
    // empty before the ambiguous case below.
    EXPECT_TRUE(h.log.str().empty());
    // Contours 2 and 3 overlap for x from 35 to 40 and neither is inside the other, so no
    // innermost owner exists. The first one is taken, with a warning.
    EXPECT_EQ(h.markOwner({ Segment(Point2d(36, 5), Point2d(38, 5)) }), 2);
    EXPECT_EQ(h.log.str(), "Warning, could not associate an extra mark to a unique polygonDescriptor.  Using 2.\n");
}

TEST(ContourRelations, InnerAndOuterKinds)
{
    // An outer contour with two declared-inner and one declared-outer child.
    PartHandler a = handler({ square(0, 0, 50, 50), square(1, 1, 2, 2), square(3, 3, 4, 4), square(5, 5, 6, 6) },
        { { id(1), id(2), id(3) }, {}, {}, {} });
    a.declaredKinds = { 1, 0, 0, 1 };
    a.classifyContours();
    // Kind 1 is outer and 0 is inner. Among the children two inner stand against one outer, so the
    // majority turns contour 3 into an inner one.
    EXPECT_EQ(a.assignedKinds, (std::vector<std::int32_t> { 1, 0, 0, 0 }));
    EXPECT_EQ(a.log.str(), "Warning: Found both inner and outer contours inside an outer contour.\n");
    // One declared inner, two declared outer: all outer.
    a.declaredKinds = { 1, 0, 1, 1 };
    // Messages accumulate in the log, so it is emptied before the second run to compare that run's
    // warning alone.
    a.log.str("");
    a.classifyContours();
    EXPECT_EQ(a.assignedKinds, (std::vector<std::int32_t> { 1, 1, 1, 1 }));
    EXPECT_EQ(a.log.str(), "Warning: Found both inner and outer contours inside an outer contour.\n");

    // A hole holding a contour declared inner: that one becomes an island.
    PartHandler b = handler(
        { square(0, 0, 50, 50), square(10, 10, 40, 40), square(20, 20, 30, 30) }, { { id(1), id(2) }, { id(2) }, {} });
    // `insideLists[0]` names contours 1 and 2, but only 1 is a direct child of 0; contour 2
    // belongs to 1.
    b.children = { { id(1) }, { id(2) }, {} };
    b.parents = { std::nullopt, id(0), id(1) };
    b.declaredKinds = { 1, 0, 0 };
    b.classifyContours();
    EXPECT_EQ(b.assignedKinds, (std::vector<std::int32_t> { 1, 0, 1 }));
    EXPECT_EQ(b.log.str(), "Warning: Found an inner contour in an inner contour.\n");
}

TEST(ContourRelations, SegmentIds)
{
    PartHandler h = handler({ square(0, 0, 1, 1) }, { {} });
    std::unordered_map<const Segment*, std::int32_t> seen;
    // Must be a reference: ids are looked up by the segment's address, and a local copy would
    // count as another segment.
    const Segment& s = h.contours[0].segments[0];
    EXPECT_EQ(h.segmentId(s, 0, seen), 0);
    EXPECT_EQ(h.segmentId(s, 0, seen), 0);
    EXPECT_EQ(h.segmentId(h.contours[0].segments[1], 0, seen), 1);
    EXPECT_EQ(h.nextSegmentId, 2);
    EXPECT_EQ(h.segmentIdsOfContour[0], (std::vector<std::int32_t> { 0, 1 }));
    EXPECT_EQ(h.segmentOfId[1], h.contours[0].segments[1]);
    // No contour: registered, but in no contour's list.
    std::unordered_map<const Segment*, std::int32_t> other;
    // The empty map does not know the segment, so it gets the next id, 2, although the same
    // segment already has id 0 in the first map.
    EXPECT_EQ(h.segmentId(s, 0xFFFFFFFFu, other), 2);
    EXPECT_EQ(h.segmentIdsOfContour[0].size(), 2u);
}

TEST(ContourRelations, TransformsBetweenParts)
{
    int asked = 0;
    const auto yes = [&](double, const Vector2d&) {
        ++asked;
        return true;
    };
    // Turning the direction +x into +y takes a quarter turn. The start (0, 0) stays where it is
    // under that turn, so the shift is the whole way to (5, 5).
    const auto t = PartHandler::findMatchingTransform(
        Segment(Point2d(0, 0), Point2d(10, 0)), Segment(Point2d(5, 5), Point2d(5, 15)), yes);
    EXPECT_TRUE(t.found);
    EXPECT_NEAR(t.angle, std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(t.shift.x(), 5, 1e-12);
    EXPECT_NEAR(t.shift.y(), 5, 1e-12);
    const auto same = PartHandler::matchingTransform(
        Segment(Point2d(0, 0), Point2d(10, 0)), Segment(Point2d(5, 5), Point2d(5, 15)), yes);
    EXPECT_TRUE(same.found);
    EXPECT_EQ(same.angle, t.angle);
    EXPECT_EQ(same.shift, t.shift);
    // The segments fit as before, but the callback has the last word on a candidate transform.
    EXPECT_FALSE(PartHandler::findMatchingTransform(
        Segment(Point2d(0, 0), Point2d(10, 0)), Segment(Point2d(5, 5), Point2d(5, 15)), [](double, const Vector2d&) {
            return false;
        }).found);
    asked = 0;
    // The lengths are 10 and 10.2, so the pair is dropped before the callback is asked.
    EXPECT_FALSE(PartHandler::findMatchingTransform(
        Segment(Point2d(0, 0), Point2d(10, 0)), Segment(Point2d(5, 5), Point2d(5, 15.2)), yes)
                     .found);
    EXPECT_EQ(asked, 0);

    // The second part is the first turned a quarter and moved by (5, 5).
    PartHandler second = handler({ square(-5, 5, 5, 25) }, { {} });
    const Polygon first = square(0, 0, 20, 10);
    // The outline covers the right area, but it starts at (-5, 5), whereas the turned first
    // segment runs from (5, 5) to (5, 25). Segments are compared in order, so the same shape with
    // another start does not match.
    EXPECT_FALSE(second.contourMatches(id(0), first, std::numbers::pi / 2, Vector2d(5, 5)));
    const Polygon turned(Path { Segment(Point2d(5, 5), Point2d(5, 25)), Segment(Point2d(5, 25), Point2d(-5, 25)),
        Segment(Point2d(-5, 25), Point2d(-5, 5)), Segment(Point2d(-5, 5), Point2d(5, 5)) });
    second.contours[0] = turned;
    EXPECT_TRUE(second.contourMatches(id(0), first, std::numbers::pi / 2, Vector2d(5, 5)));
    EXPECT_TRUE(PartHandler::childMatches(id(0), [](PolygonDescriptor k) { return k.value() == 0; }));

    const Path mark { Segment(Point2d(1, 1), Point2d(3, 1)) };
    // The mark after the quarter turn and the shift: (1, 1) goes to (-1, 1) and then (4, 6), (3,
    // 1) goes to (-1, 3) and then (4, 8).
    const Path moved { Segment(Point2d(4, 6), Point2d(4, 8)) };
    EXPECT_FALSE(PartHandler::pathListsMatch({ mark }, {}, 0, Vector2d()));
    EXPECT_TRUE(PartHandler::pathListsMatch({}, {}, 0, Vector2d()));
    EXPECT_TRUE(PartHandler::pathListsMatch({ mark }, { moved }, std::numbers::pi / 2, Vector2d(5, 5)));
    EXPECT_FALSE(PartHandler::pathListsMatch({ mark }, { mark }, std::numbers::pi / 2, Vector2d(5, 5)));
    // Each path of the first list takes a different one of the second.
    EXPECT_FALSE(PartHandler::pathListsMatch({ mark, mark }, { moved, mark }, std::numbers::pi / 2, Vector2d(5, 5)));
}

} // namespace
