#include <nkgeo/d2/chordframe.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ChordFrame, AxesAlongAndAcrossTheChord)
{
    const auto frame = nkgeo::d2::chordCoordinateSystem(nkgeo::Point2d(1.0, 1.0), nkgeo::Point2d(1.0, 3.0));
    EXPECT_DOUBLE_EQ(frame.origin.x(), 1.0);
    EXPECT_DOUBLE_EQ(frame.origin.y(), 1.0);
    EXPECT_DOUBLE_EQ(frame.rotationMatrix(0, 0), 0.0); // X axis (0, 1)
    EXPECT_DOUBLE_EQ(frame.rotationMatrix(1, 0), 1.0);
    EXPECT_DOUBLE_EQ(frame.rotationMatrix(0, 1), -1.0); // Y axis (-1, 0)
    EXPECT_DOUBLE_EQ(frame.rotationMatrix(1, 1), 0.0);

    const auto slanted = nkgeo::d2::chordCoordinateSystem(nkgeo::Point2d(0.0, 0.0), nkgeo::Point2d(3.0, 4.0));
    const auto end = nkgeo::apply(slanted, nkgeo::Point2d(5.0, 0.0));
    EXPECT_NEAR(end.x(), 3.0, 1e-12);
    EXPECT_NEAR(end.y(), 4.0, 1e-12);

    const auto point = nkgeo::d2::chordCoordinateSystem(nkgeo::Point2d(2.0, 2.0), nkgeo::Point2d(2.0, 2.0));
    EXPECT_FALSE(std::isfinite(point.rotationMatrix(0, 0)));
}

} // namespace
