// Net areas and centroids of part contours over their containment tree.
#include <nkgeo/d2/polygon.h>

#include <gtest/gtest.h>
#include <nkcam/laser/parthandler.h>

#include <cmath>

namespace {

using nkcam::laser::PartHandler;
using nkcam::laser::PolygonDescriptor;
using nkgeo::Point2d;
using nkgeo::d2::createRectangle;

PolygonDescriptor id(std::uint32_t i)
{
    return PolygonDescriptor { i };
}

TEST(PartHandler, NetAreaAndCentroid)
{
    PartHandler h;
    h.contours = { createRectangle(Point2d { 0.0, 0.0 }, Point2d { 10.0, 10.0 }),
        createRectangle(Point2d { 0.0, 0.0 }, Point2d { 4.0, 5.0 }) };
    h.children = { { id(1) }, {} };
    h.contourIntervals = { {}, {} };
    EXPECT_FALSE(h.isAreaCentroidComputed(id(0)));
    h.computeAreaCentroid(id(0));
    h.computeAreaCentroid(id(1));
    EXPECT_TRUE(h.isAreaCentroidComputed(id(0)));
    EXPECT_NEAR(h.netAreas[0], 80, 1e-9);
    EXPECT_NEAR(h.netCentroids[0].x(), 5.75, 1e-9);
    EXPECT_NEAR(h.netCentroids[0].y(), 5.625, 1e-9);
    EXPECT_NEAR(h.netAreas[1], 20, 1e-9);
    EXPECT_NEAR(h.netCentroids[1].x(), 2, 1e-9);
}

TEST(PartHandler, ContoursWithIntervalsAreNotCutOutButTheirChildrenAre)
{
    PartHandler h;
    h.contours = { createRectangle(Point2d { 0.0, 0.0 }, Point2d { 10.0, 10.0 }),
        createRectangle(Point2d { 1.0, 1.0 }, Point2d { 9.0, 9.0 }),
        createRectangle(Point2d { 2.0, 2.0 }, Point2d { 3.0, 3.0 }) };
    h.children = { { id(1) }, { id(2) }, {} };
    h.contourIntervals = { {}, { { nkgeo::d1::IntervalIndex { 0 }, nkgeo::d1::IntervalIndex { 3 } } }, {} };
    h.computeAreaCentroid(id(0));
    EXPECT_NEAR(h.netAreas[0], 99, 1e-9);
}

TEST(PartHandler, DegenerateContoursGiveNoNotANumber)
{
    // A hole without area (all points on one line) has no centroid; it adds nothing.
    const nkgeo::d2::Path flat { nkgeo::d2::Segment(Point2d { 1.0, 1.0 }, Point2d { 5.0, 1.0 }),
        nkgeo::d2::Segment(Point2d { 5.0, 1.0 }, Point2d { 1.0, 1.0 }) };
    PartHandler h;
    h.contours = { createRectangle(Point2d { 0.0, 0.0 }, Point2d { 10.0, 10.0 }), nkgeo::d2::Polygon(flat) };
    h.children = { { id(1) }, {} };
    h.contourIntervals = { {}, {} };
    h.computeAreaCentroid(id(0));
    h.computeAreaCentroid(id(1));
    EXPECT_NEAR(h.netAreas[0], 100, 1e-9);
    EXPECT_TRUE(std::isfinite(h.netCentroids[0].x()) && std::isfinite(h.netCentroids[0].y()));
    EXPECT_NEAR(h.netCentroids[0].x(), 5, 1e-9);
    EXPECT_EQ(h.netAreas[1], 0);
    EXPECT_EQ(h.netCentroids[1].x(), 0);
    EXPECT_EQ(h.netCentroids[1].y(), 0);
}

} // namespace
