// Cutting layers of unrolled tubes: seam edges, open ends, contours split along the seam.
#include <kelo/base/cam/tubecuttinglayered.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using nkgeo::Point2d;
using nkgeo::d2::Path;
using nkgeo::d2::Segment;

// Joins neighbouring points with straight segments, so n points give n - 1 segments. The path is
// closed when the caller repeats the first point at the end; fewer than two points give an empty
// path.
Path polyline(std::initializer_list<Point2d> points)
{
    Path path;
    const Point2d* previous = nullptr;
    for (const auto& p : points) {
        if (previous) {
            path.emplace_back(*previous, p);
        }
        // The pointer refers into the initializer list's own array, which lives until the call
        // returns. That is why the loop must take the points by reference and not by copy.
        previous = &p;
    }
    return path;
}

// Builds a representation with exactly one polygon, the form the layering accepts. The polygons'
// assignFutures runs after their segments are in place, so the order of these lines matters.
kelo::cam::TwoDimRepresentation unrolled(const Path& outer, std::vector<Path> holes = {})
{
    nkgeo::d2::InnerOuterPolygon iop;
    iop.outerPolygon.segments = outer;
    iop.outerPolygon.assignFutures();
    for (auto& h : holes) {
        nkgeo::d2::Polygon p;
        p.segments = std::move(h);
        p.assignFutures();
        iop.innerPolygons.push_back(std::move(p));
    }
    kelo::cam::TwoDimRepresentation rep;
    rep.innerOuterPolygons.push_back(std::move(iop));
    return rep;
}

nkgeo::Box2d pathBox(const Path& path)
{
    // Starts from a default box and grows it by one segment at a time. The default box must not
    // pull in the origin: a piece further down is expected to have its lower corner at (40, 45),
    // not (0, 0).
    nkgeo::Box2d box;
    for (const auto& s : path) {
        box = nkgeo::united(box, s.boundingBox());
    }
    return box;
}

TEST(TubeCuttingLayered, StraightTubeWithHole)
{
    // The hole runs clockwise, against the direction of the outer contour, and is expected back
    // unchanged further down, with the same start point and direction.
    const Path hole = polyline({ { 40, 20 }, { 40, 30 }, { 50, 30 }, { 50, 20 }, { 40, 20 } });
    auto rep = unrolled(polyline({ { 0, 0 }, { 100, 0 }, { 100, 50 }, { 0, 50 }, { 0, 0 } }), { hole });
    const auto layered = kelo::cam::createTubeCuttingLayered(rep);
    ASSERT_TRUE(layered);
    // Layer 0 holds open cuts, layer 1 closed cuts, layer 2 the seam edges and layer 3 the bend
    // lines. The tests address the layers by these indices.
    ASSERT_EQ(layered->layers.size(), 4u);
    EXPECT_EQ(layered->layers[1], (nkgeo::d2::Layer { "red", 8 }));
    EXPECT_EQ(layered->layers[3], (nkgeo::d2::Layer { "blue", 5 }));
    ASSERT_EQ(layered->layerToLayeredPathDescriptors.size(), 4u);
    const auto ends = layered->paths(0);
    ASSERT_EQ(ends.size(), 2u);
    // The order of the two end cuts is left open, so their boxes are united: one cut lies at x = 0
    // and the other at x = 100.
    EXPECT_EQ(nkgeo::united(pathBox(ends[0]), pathBox(ends[1])).lower.x(), 0.);
    EXPECT_EQ(nkgeo::united(pathBox(ends[0]), pathBox(ends[1])).upper.x(), 100.);
    EXPECT_EQ(layered->paths(2).size(), 2u);
    ASSERT_EQ(layered->paths(1).size(), 1u);
    EXPECT_EQ(layered->paths(1)[0], hole);
    // The first member of a layered path is its layer index, so the last path in the list has to
    // be the closed cut of the hole.
    EXPECT_EQ(layered->layeredPaths.back().first, 1u) << "holes come last";
    EXPECT_TRUE(layered->paths(3).empty());

    // Bend zones: one line per distinct height, overhanging by 20.
    nkgeo::d2::InnerOuterPolygon zone1, zone2;
    zone1.outerPolygon = nkgeo::d2::createRectangle({ 0, 10 }, { 100, 12 });
    zone2.outerPolygon = nkgeo::d2::createRectangle({ 0, 10 + 1e-7 }, { 100, 30 });
    // The zones have edges at y = 10, 12, 10.0000001 and 30. The two that differ by 1e-7 count as
    // one height, which leaves three lines.
    rep.bendZones = { { zone1 }, { zone2 } };
    const auto withZones = kelo::cam::createTubeCuttingLayered(rep);
    ASSERT_TRUE(withZones);
    const auto lines = withZones->paths(3);
    ASSERT_EQ(lines.size(), 3u);
    // The tube covers x = 0 to 100, so with the overhang the line runs from 0 - 20 = -20 to 100 +
    // 20 = 120.
    EXPECT_EQ(lines[0], Path({ Segment({ -20, 10 }, { 120, 10 }) }));
    // The lines come in rising order of y, so the last one belongs to the upper edge of the second
    // zone.
    EXPECT_EQ(lines[2][0].from.y(), 30.);
}

TEST(TubeCuttingLayered, HoleAcrossTheSeamIsSplitAlongIt)
{
    // The outline has a notch from x = 40 to 60, 5 deep, in both its lower and its upper edge. On
    // the tube y = 0 and y = 50 meet, so the two notches are halves of one hole.
    const auto rep = unrolled(polyline({ { 0, 0 }, { 40, 0 }, { 40, 5 }, { 60, 5 }, { 60, 0 }, { 100, 0 }, { 100, 50 },
        { 60, 50 }, { 60, 45 }, { 40, 45 }, { 40, 50 }, { 0, 50 }, { 0, 0 } }));
    const auto layered = kelo::cam::createTubeCuttingLayered(rep);
    ASSERT_TRUE(layered);
    EXPECT_EQ(layered->paths(0).size(), 2u);
    // Each notch splits its seam edge into the stretches 0 to 40 and 60 to 100, which makes 2 * 2
    // = 4 seam pieces.
    EXPECT_EQ(layered->paths(2).size(), 4u);
    // One closed piece on each seam edge, both within the band.
    const auto closed = layered->paths(1);
    ASSERT_EQ(closed.size(), 2u);
    std::vector<nkgeo::Box2d> boxes;
    for (const auto& piece : closed) {
        EXPECT_TRUE(nkgeo::d2::isClosed(piece, 1e-4));
        // Three segments come from the notch itself and the fourth is the added stretch along the
        // seam that closes the piece.
        EXPECT_EQ(piece.size(), 4u);
        boxes.push_back(pathBox(piece));
    }
    // The order of the two pieces is not part of the expectation, so they are sorted by height
    // before their corners are compared.
    std::sort(boxes.begin(), boxes.end(), [](const auto& a, const auto& b) { return a.lower.y() < b.lower.y(); });
    EXPECT_EQ(boxes[0].lower, (Point2d { 40, 0 }));
    EXPECT_EQ(boxes[0].upper, (Point2d { 60, 5 }));
    EXPECT_EQ(boxes[1].lower, (Point2d { 40, 45 }));
    EXPECT_EQ(boxes[1].upper, (Point2d { 60, 50 }));
}

TEST(TubeCuttingLayered, NotchAtOneSeamEdgeIsClosedAlongTheSeam)
{
    // Material reaches the seam from the upper edge only: the seam is the
    // notch's fourth edge, and the notch is a closed cut.
    const auto rep = unrolled(polyline(
        { { 100, 0 }, { 100, 50 }, { 0, 50 }, { 0, 0 }, { 40, 0 }, { 40, 5 }, { 60, 5 }, { 60, 0 }, { 100, 0 } }));
    const auto layered = kelo::cam::createTubeCuttingLayered(rep);
    ASSERT_TRUE(layered);
    EXPECT_EQ(layered->paths(0).size(), 2u);
    const auto closed = layered->paths(1);
    ASSERT_EQ(closed.size(), 1u);
    // The three notch edges are closed by a fourth one along y = 0, between x = 60 and x = 40.
    EXPECT_EQ(closed[0].size(), 4u);
    EXPECT_TRUE(nkgeo::d2::isClosed(closed[0], 1e-4));
    EXPECT_EQ(pathBox(closed[0]).upper, (Point2d { 60, 5 }));
}

TEST(TubeCuttingLayered, NotchAlongTheSeamGetsItsEdge)
{
    // The lower seam edge is complete, while the upper one stops at x = 10. The stretch from 0 to
    // 10 at y = 50 is therefore not covered by any seam segment.
    const Path seams[] = { polyline({ { 0, 0 }, { 100, 0 } }), polyline({ { 100, 50 }, { 10, 50 } }) };
    const nkgeo::Box2d box { { 0, 0 }, { 100, 50 } };
    const auto gaps = kelo::cam::seamGapLines({ seams[0], seams[1] }, box);
    ASSERT_EQ(gaps.size(), 1u);
    // The gap is given with rising x, although the seam segment next to it runs from x = 100 down
    // to 10.
    EXPECT_EQ(gaps[0], Segment({ 0, 50 }, { 10, 50 }));

    // The same gap as part of a whole outline: a 10 by 10 corner is missing at the upper left, so
    // the notch reaches both the seam and the tube's end.
    const auto rep
        = unrolled(polyline({ { 0, 0 }, { 100, 0 }, { 100, 50 }, { 10, 50 }, { 10, 40 }, { 0, 40 }, { 0, 0 } }));
    const auto layered = kelo::cam::createTubeCuttingLayered(rep);
    ASSERT_TRUE(layered);
    const auto open = layered->paths(0);
    ASSERT_EQ(open.size(), 2u);
    // The chains may come in either order, so the loop searches for the one that starts at (0,
    // 50). Without the flag the test would pass when no chain starts there.
    bool found = false;
    for (const auto& chain : open) {
        if (chain.front().from == Point2d { 0, 50 }) {
            found = true;
            EXPECT_EQ(chain.back().to, (Point2d { 0, 0 }));
            // The added seam stretch to (10, 50) comes first, followed by the cuts to (10, 40),
            // (0, 40) and (0, 0).
            EXPECT_EQ(chain.size(), 4u);
        }
    }
    EXPECT_TRUE(found);
}

TEST(TubeCuttingLayered, PieceWithNothingLeftToJoinIsKept)
{
    // One cut chain with both ends on the lower seam edge and no other chain:
    // it is kept as it is, an open cut.
    const Segment arc({ 100, 0 }, { 0, 0 }, { 50, 0 }, Segment::Type::arcCcw);
    // The outline is a half disc of radius 50 with its flat side on y = 0. It has a straight edge
    // at its lowest y but none at its highest, and that is enough for a result.
    const auto layered = kelo::cam::createTubeCuttingLayered(unrolled(Path({ Segment({ 0, 0 }, { 100, 0 }), arc })));
    ASSERT_TRUE(layered);
    const auto open = layered->paths(0);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0], Path({ arc }));
    EXPECT_TRUE(layered->paths(1).empty());
}

TEST(TubeCuttingLayered, NoResult)
{
    kelo::cam::TwoDimRepresentation none;
    EXPECT_FALSE(kelo::cam::createTubeCuttingLayered(none));
    auto two = unrolled(polyline({ { 0, 0 }, { 100, 0 }, { 100, 50 }, { 0, 50 }, { 0, 0 } }));
    // Appending an element of the vector to the vector itself is valid, even when the storage has
    // to grow.
    two.innerOuterPolygons.push_back(two.innerOuterPolygons[0]);
    EXPECT_FALSE(kelo::cam::createTubeCuttingLayered(two));
    // A diamond has no straight edge along its lowest or highest y.
    EXPECT_FALSE(kelo::cam::createTubeCuttingLayered(
        unrolled(polyline({ { 0, 25 }, { 50, 0 }, { 100, 25 }, { 50, 50 }, { 0, 25 } }))));
}

TEST(TubeCuttingLayered, ChainsAndPartners)
{
    // Chaining never closes the first chain with the last one; merging does.
    const auto chains = kelo::cam::chainSegments(polyline({ { 0, 0 }, { 1, 0 }, { 1, 1 } }));
    ASSERT_EQ(chains.size(), 1u);
    // The third segment ends where the first one starts. Chaining joins neighbours in the list, so
    // it leaves three chains here; merging then looks past the order and joins the third to the
    // first.
    const std::vector<Segment> loose
        = { Segment({ 1, 0 }, { 2, 0 }), Segment({ 5, 5 }, { 6, 5 }), Segment({ 0, 0 }, { 1, 0 }) };
    EXPECT_EQ(kelo::cam::chainSegments(loose).size(), 3u);
    const auto merged = kelo::cam::mergeChains(kelo::cam::chainSegments(loose));
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0], polyline({ { 0, 0 }, { 1, 0 }, { 2, 0 } }));

    const nkgeo::Box2d box { { 0, 0 }, { 100, 50 } };
    // This chain leaves the lower seam edge at x = 40 and returns to it at x = 60. A partner has
    // its ends at the same two x values on the upper edge.
    const Path lower = polyline({ { 40, 0 }, { 40, 5 }, { 60, 5 }, { 60, 0 } });
    EXPECT_TRUE(kelo::cam::isSeamPartner(lower, box, polyline({ { 60, 50 }, { 60, 45 }, { 40, 50 } })));
    // The direction of the partner does not matter, nor does its shape between the ends.
    EXPECT_TRUE(kelo::cam::isSeamPartner(lower, box, polyline({ { 40, 50 }, { 50, 45 }, { 60, 50 } })));
    // The x values match, but both ends lie on the lower edge, the same one as the first chain's.
    EXPECT_FALSE(kelo::cam::isSeamPartner(lower, box, polyline({ { 40, 0 }, { 50, 45 }, { 60, 0 } })));
}

} // namespace
