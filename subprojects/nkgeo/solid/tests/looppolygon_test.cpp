/*
 * Checks how the loops and edges of a solid's faces are turned into plane polygons within a given
 * frame. The solids are a plate read from a STEP fixture and slabs extruded from plane areas. Each
 * test picks a face or an edge by its geometry and not by a fixed index, sets up a frame, and then
 * checks the sense of turning, the segment types and the heights over the frame's plane. Two tests
 * also capture the log, since an empty polygon is reported by a warning and not by an exception.
 */
#include "fixtures.h"

#include <kelo/testing/fixtures.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/prebrep.h>
#include <nkgeo/d3/stepimport.h>
#include <nkgeo/d3tod2/looppolygon.h>
#include <nkgeo/elementary.h>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <numbers>
#include <set>

using namespace nkgeo;
using namespace nkgeo::d3;
using namespace nkgeo::d3tod2;

namespace {

// Redirects the default spdlog logger into a string for as long as the object lives. It has to be
// created before the calls whose messages are to be read, and `text` can be read at any time while
// it exists.
struct CapturedLog {
    std::ostringstream text;
    // Initialised before the constructor body runs, so it holds the logger that was in place
    // before the swap.
    std::shared_ptr<spdlog::logger> previous = spdlog::default_logger();
    CapturedLog()
    {
        // The sink keeps a reference to `text` and no copy, so the stream must outlive its use by
        // the logger.
        spdlog::set_default_logger(
            std::make_shared<spdlog::logger>("captured", std::make_shared<spdlog::sinks::ostream_sink_mt>(text)));
    }
    // The destructor body runs before the members are destroyed, so the old logger is back in
    // place before the stream that the sink writes to goes away. This also holds when an ASSERT
    // leaves the test early.
    ~CapturedLog() { spdlog::set_default_logger(previous); }
};

// The frame on the face's plane whose z is the surface normal.
CoordinateSystem3d faceFrame(const Brep& brep, FaceDescriptor f, const Point3d& origin, Vector3d xAxis)
{
    const Vector3d z = faceNormal(brep, f, 0.5, 0.5);
    // Takes away the part of the wanted x axis along the normal, then scales the rest to unit
    // length. The given axis must not be parallel to the normal, or nothing is left and the
    // scaling divides by zero.
    xAxis = xAxis - dot(xAxis, z) * z;
    xAxis = (1.0 / std::sqrt(dot(xAxis, xAxis))) * xAxis;
    // z cross x makes the frame right-handed. For a normal of (0, 0, -1) and x = (1, 0, 0) it
    // gives y = (0, -1, 0), so a face seen from its outer side keeps its sense of turning
    // whichever way it points.
    const Vector3d y = cross(z, xAxis);
    CoordinateSystem3d frame;
    frame.origin = origin.toVector();
    for (int r = 0; r < 3; ++r) {
        // The axes go into the columns of the matrix, one world component per row.
        frame.rotationMatrix(r, 0) = xAxis[r];
        frame.rotationMatrix(r, 1) = y[r];
        frame.rotationMatrix(r, 2) = z[r];
    }
    return frame;
}

// Runs counter-clockwise from the origin, each segment starting where the last one ended, so the
// signed area is +w * h.
d2::Polygon rectangle(double w, double h)
{
    d2::Path p;
    p.push_back(d2::Segment(Point2d(0, 0), Point2d(w, 0)));
    p.push_back(d2::Segment(Point2d(w, 0), Point2d(w, h)));
    p.push_back(d2::Segment(Point2d(w, h), Point2d(0, h)));
    p.push_back(d2::Segment(Point2d(0, h), Point2d(0, 0)));
    return d2::Polygon(p);
}

} // namespace

TEST(LoopPolygon, PlateFacesGiveCounterClockwiseOutlinesAndClockwiseHolesOnBothSides)
{
    const std::string text = fixtures::read("generated/plate_200x100.step", fixtures::sourceRoot());
    if (text.empty()) {
        // GTEST_FAIL returns from the test, so a missing fixture shows up as a failure that names
        // the file and nothing below runs on empty text.
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/plate_200x100.step");
    }
    CapturedLog log;
    const auto root = readStep(text);
    ASSERT_TRUE(root);
    std::shared_ptr<const Brep> brep;
    // There is no break, so if several nodes carry a solid the last one visited is used.
    for (const auto& node : root->recursiveSubAssemblies()) {
        if (node->preBrep()) {
            brep = node->preBrep()->brep();
        }
    }
    ASSERT_TRUE(brep);
    int bigFaces = 0;
    for (std::uint32_t f = 0; f < brep->faceCount(); ++f) {
        const FaceDescriptor face(f);
        // Only plane faces with holes count. This leaves out the narrow sides of the plate and the
        // walls of the holes.
        if (!isPlanar(*brep, face) || brep->innerLoops(face).empty()) {
            continue;
        }
        ++bigFaces;
        const CoordinateSystem3d frame
            = faceFrame(*brep, face, facePoint(*brep, face, 0.5, 0.5), Vector3d(1.0, 0.0, 0.0));
        const auto region = createInnerOuterPolygon(nullptr, *brep, FaceUseDescriptor(2 * f), 1e-4, 1e-4, frame, -1);
        // Positive on the top and on the bottom alike, because the frame is built from each face's
        // own normal.
        EXPECT_NEAR(region.outerPolygon.signedArea(), 200.0 * 100.0, 1e-6);
        EXPECT_EQ(region.outerPolygon.segments.size(), 4u);
        ASSERT_EQ(region.innerPolygons.size(), 10u);
        double holes = 0.0;
        for (const auto& hole : region.innerPolygons) {
            EXPECT_LT(hole.signedArea(), 0.0) << "holes turn clockwise";
            ASSERT_EQ(hole.segments.size(), 1u) << "a full circle is one arc";
            EXPECT_EQ(hole.segments[0].type, d2::Segment::Type::arcCw);
            holes += hole.signedArea();
        }
        // Each of the diameters 5, 6, 8, 10 and 12 occurs twice: pi / 4 * 2 * 369, about 579.6.
        // The holes' signed areas are negative, hence the minus sign in the comparison.
        const double expectedHoles = std::numbers::pi / 4.0 * 2.0 * (25 + 36 + 64 + 100 + 144);
        EXPECT_NEAR(-holes, expectedHoles, 1e-3 * expectedHoles);
        std::multiset<double> diameters;
        for (const auto& hole : region.innerPolygons) {
            // Rounding to six decimals removes noise in the radii, so the sets can be compared for
            // equality. A multiset is needed because each diameter has to be found twice.
            diameters.insert(std::round(2.0 * hole.segments[0].radius * 1e6) / 1e6);
        }
        EXPECT_EQ(diameters, (std::multiset<double> { 5, 5, 6, 6, 8, 8, 10, 10, 12, 12 }));
        // Heights: every point of the face lies in its frame's plane.
        for (const auto use : brep->edgeUses(brep->outerLoopUse(FaceUseDescriptor(2 * f)))) {
            for (const auto& [h0, h1] :
                edgeImage(nullptr, *brep, brep->edgeOf(use), 0.0, 1.0, 1e-4, 1e-4, frame).heights) {
                EXPECT_NEAR(h0, 0.0, 1e-9);
                EXPECT_NEAR(h1, 0.0, 1e-9);
            }
        }
    }
    EXPECT_EQ(bigFaces, 2) << "the top and bottom faces carry the holes";
    // The warning for an empty loop contains this word, so its absence shows that no loop of the
    // plate was lost.
    EXPECT_EQ(log.text.str().find("Polygon"), std::string::npos);
}

TEST(LoopPolygon, RectangleInItsFrameStartEdgeAndReversedEdgeUses)
{
    const auto brep
        = Brep::fromArea(d2::createArea(d2::InnerOuterPolygon { rectangle(30.0, 20.0), {} }), Vector3d(0.0, 0.0, 5.0));
    ASSERT_TRUE(brep);
    // The bottom face of the slab: its surface normal points down or up; take the one at z = 0.
    std::uint32_t bottom = brep->faceCount();
    for (std::uint32_t f = 0; f < brep->faceCount(); ++f) {
        const Point3d p = facePoint(*brep, FaceDescriptor(f), 0.5, 0.5);
        const Vector3d n = faceNormal(*brep, FaceDescriptor(f), 0.5, 0.5);
        // The midpoint of a side face lies at z = 2.5 and that of the top at z = 5, so z = 0
        // singles out the bottom. The normal is tested by its size only, since its sign is left
        // open.
        if (std::abs(p.z()) < 1e-9 && std::abs(n.z()) > 0.5) {
            bottom = f;
        }
    }
    ASSERT_LT(bottom, brep->faceCount());
    const FaceDescriptor face(bottom);
    const CoordinateSystem3d frame = faceFrame(*brep, face, Point3d(0.0, 0.0, 0.0), Vector3d(1.0, 0.0, 0.0));
    const FaceUseDescriptor front(2 * bottom);
    const auto loop = brep->outerLoopUse(front);
    // The last argument names the edge to start at, and -1 asks for no particular one.
    const d2::Polygon polygon = createPolygon(nullptr, *brep, loop, 1e-4, 1e-4, frame, -1);
    ASSERT_EQ(polygon.segments.size(), 4u);
    EXPECT_NEAR(polygon.signedArea(), 600.0, 1e-9);
    double maxX = -1e300, maxY = -1e300, minX = 1e300, minY = 1e300;
    // The `from` points are enough for the extent, since in a closed polygon each `to` is the
    // `from` of another segment.
    for (const auto& s : polygon.segments) {
        maxX = std::max(maxX, s.from.x());
        maxY = std::max(maxY, s.from.y());
        minX = std::min(minX, s.from.x());
        minY = std::min(minY, s.from.y());
    }
    // The frame's y is z x x, so with a downward normal the rectangle lies at negative y.
    EXPECT_NEAR(maxX - minX, 30.0, 1e-9);
    EXPECT_NEAR(maxY - minY, 20.0, 1e-9);
    EXPECT_NEAR(minX, 0.0, 1e-9);

    const auto uses = brep->edgeUses(loop);
    const EdgeDescriptor third = brep->edgeOf(uses[2]);
    const d2::Polygon started = createPolygon(nullptr, *brep, loop, 1e-4, 1e-4, frame, third);
    ASSERT_EQ(started.segments.size(), 4u);
    EXPECT_NEAR(started.signedArea(), 600.0, 1e-9);
    // The polygon runs against the edge uses, so the chosen edge's use closes it.
    const EdgeImage image = edgeImage(nullptr, *brep, third, brep->isReversed(uses[2]) ? 1.0 : 0.0,
        brep->isReversed(uses[2]) ? 0.0 : 1.0, 1e-4, 1e-4, frame);
    ASSERT_EQ(image.segments.size(), 1u);
    // The image follows the direction of the edge use while the polygon runs against it, so the
    // start of the closing segment is matched with the end of the image, and the reverse on the
    // next line.
    EXPECT_NEAR((started.segments.back().from - image.segments[0].to).x(), 0.0, 1e-9);
    EXPECT_NEAR((started.segments.back().to - image.segments[0].from).y(), 0.0, 1e-9);
    // An unknown edge falls back to the default start: the segments equal those made with -1,
    // order included.
    const d2::Polygon absent = createPolygon(nullptr, *brep, loop, 1e-4, 1e-4, frame, 999999);
    EXPECT_EQ(absent.segments, polygon.segments) << "an edge outside the loop is no start";

    // The opposite use of the face runs the other way round.
    EXPECT_NEAR(
        createPolygon(nullptr, *brep, Brep::oppositeLoopUse(loop), 1e-4, 1e-4, frame, -1).signedArea(), -600.0, 1e-9);
    // An edge used backwards gives the forward segment traversed the other way.
    const EdgeImage forward = edgeImage(nullptr, *brep, third, 0.0, 1.0, 1e-4, 1e-4, frame);
    // Swapping the two parameters is what asks for the edge backwards. The ends must then match
    // exactly, not just within a tolerance.
    const EdgeImage backward = edgeImage(nullptr, *brep, third, 1.0, 0.0, 1e-4, 1e-4, frame);
    ASSERT_EQ(forward.segments.size(), 1u);
    ASSERT_EQ(backward.segments.size(), 1u);
    EXPECT_EQ(forward.segments[0].from, backward.segments[0].to);
    EXPECT_EQ(forward.segments[0].to, backward.segments[0].from);
}

TEST(LoopPolygon, CircleTiltedAgainstTheFrameBecomesAPolyline)
{
    const auto disc = Brep::fromArea(d2::createArea(10.0, Point2d(0.0, 0.0)), Vector3d(0.0, 0.0, 1.0));
    ASSERT_TRUE(disc);
    // The edge count serves as "not found", which the assertion after the loop checks. Either rim
    // of the disc would do, so the search stops at the first.
    EdgeDescriptor circle = disc->edgeCount();
    for (EdgeDescriptor e = 0; e < disc->edgeCount(); ++e) {
        if (isCircular(*disc, e)) {
            circle = e;
            break;
        }
    }
    ASSERT_LT(circle, disc->edgeCount());
    CoordinateSystem3d flatFrame;
    const EdgeImage arc = edgeImage(nullptr, *disc, circle, 0.0, 1.0, 1e-4, 1e-4, flatFrame);
    // The frame is parallel to the circle's plane, so the full circle stays a single arc.
    ASSERT_EQ(arc.segments.size(), 1u);
    EXPECT_TRUE(arc.segments[0].isArc());
    EXPECT_NEAR(arc.segments[0].radius, 10.0, 1e-9);

    // Tilted by 10 degrees about y: the start lies above the centre.
    const double a = 10.0 * std::numbers::pi / 180.0;
    CoordinateSystem3d tilted;
    // Seen in this frame the circle is an ellipse with half axes 10 and 10 cos 10°, about 9.85. No
    // single arc matches it, so it has to be followed by lines within the tolerance.
    tilted.rotationMatrix.entries = { std::cos(a), 0, std::sin(a), 0, 1, 0, -std::sin(a), 0, std::cos(a) };
    const EdgeImage polyline = edgeImage(nullptr, *disc, circle, 0.0, 1.0, 1e-3, 1e-3, tilted);
    EXPECT_GT(polyline.segments.size(), 10u);
    for (const auto& s : polyline.segments) {
        EXPECT_TRUE(s.isLine());
    }
    const Vector2d gap = polyline.segments.front().from - polyline.segments.back().to;
    EXPECT_LT(std::hypot(gap.x(), gap.y()), 1e-9) << "the image ends at the edge's end";
    // One pair of heights belongs to each segment, so code that walks both lists in step relies on
    // equal lengths.
    EXPECT_EQ(polyline.heights.size(), polyline.segments.size());
}

TEST(LoopPolygon, EmptyLoopGivesTheEmptyPolygonAndAWarning)
{
    CapturedLog log;
    // A frame that maps every point of the face onto one point leaves no piece of positive length.
    const auto slab
        = Brep::fromArea(d2::createArea(d2::InnerOuterPolygon { rectangle(3.0, 2.0), {} }), Vector3d(0.0, 0.0, 5.0));
    std::uint32_t side = slab->faceCount();
    for (std::uint32_t f = 0; f < slab->faceCount(); ++f) {
        const Vector3d n = faceNormal(*slab, FaceDescriptor(f), 0.5, 0.5);
        // Accepts a normal along +x or -x. Either of the two end faces serves, and the last one
        // found is kept.
        if (std::abs(n.x()) > 0.5) {
            side = f;
        }
    }
    ASSERT_LT(side, slab->faceCount());
    CoordinateSystem3d collapse;
    // The first two columns, the frame's x and y axes, are zero, so every plane coordinate comes
    // out as 0 while the z axis is kept.
    collapse.rotationMatrix.entries = { 0, 0, 0, 0, 0, 0, 0, 0, 1 };
    const d2::Polygon none
        = createPolygon(nullptr, *slab, slab->outerLoopUse(FaceUseDescriptor(2 * side)), 1e-4, 1e-4, collapse, -1);
    // A loop with nothing left gives a polygon without segments and does not throw, so a caller
    // has to test for emptiness. The log line checked next is the only other sign of it here.
    EXPECT_TRUE(none.segments.empty());
    EXPECT_NE(log.text.str().find("Empty Polygon created for loop descriptor"), std::string::npos);
}
