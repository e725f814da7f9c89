/*
 * The tests list the pixels a triangle covers and compare them with spans written by hand, or
 * count hits per pixel over whole meshes. The later tests draw lines with interpolated depth
 * through triangles that reach past the target, and check which pixels the depth comparison lets
 * through. Targets are stored row by row, so pixel (x, y) is at x + width * y.
 */
#include <nkgeo/d2/scantriangle.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <utility>
#include <vector>

using namespace nkgeo;

namespace {

using Pixels = std::vector<std::pair<int, int>>;

// Collects pixels in the order they are reported, unpacking each 64-bit value into x and y, so
// comparing two results also compares their order.
Pixels scan(const std::array<IntPoint2, 3>& corners)
{
    Pixels pixels;
    d2::scanTriangle(corners, [&](std::uint64_t p) { pixels.emplace_back(d2::pixelX(p), d2::pixelY(p)); });
    return pixels;
}

// Spans are { y, from, to } with `to` left out: { 1, 0, 3 } gives (0,1), (1,1), (2,1).
Pixels rows(std::initializer_list<std::tuple<int, int, int>> spans)
{
    Pixels pixels;
    for (const auto& [y, from, to] : spans) {
        for (int x = from; x < to; ++x) {
            pixels.emplace_back(x, y);
        }
    }
    return pixels;
}

} // namespace

TEST(ScanTriangle, CoversTheRowsDownToTheBottomCornerInOrderWhateverTheCornerOrder)
{
    struct Case {
        std::array<IntPoint2, 3> corners;
        Pixels expected;
    };
    // The bottom row is left out as well as the right end of each span: corners at y = 0 and y = 4
    // fill rows 0 to 3. Corners on one line, or two equal corners, cover nothing.
    const Case cases[] = {
        { { IntPoint2(0, 0), IntPoint2(4, 0), IntPoint2(0, 4) },
            rows({ { 0, 0, 4 }, { 1, 0, 3 }, { 2, 0, 2 }, { 3, 0, 1 } }) },
        { { IntPoint2(0, 0), IntPoint2(4, 0), IntPoint2(4, 4) },
            rows({ { 0, 0, 4 }, { 1, 1, 4 }, { 2, 2, 4 }, { 3, 3, 4 } }) },
        { { IntPoint2(0, 0), IntPoint2(2, 2), IntPoint2(5, 5) }, {} },
        { { IntPoint2(-3, -2), IntPoint2(-3, -2), IntPoint2(1, 5) }, {} },
    };
    for (const Case& c : cases) {
        auto corners = c.corners;
        // next_permutation reaches every order only when it starts from the sorted one. With two
        // equal corners there are three distinct orders instead of six.
        std::sort(corners.begin(), corners.end(), [](auto a, auto b) { return a.entries < b.entries; });
        do {
            EXPECT_EQ(scan(corners), c.expected);
            Pixels viaRaster;
            rasterizeTriangle(corners, [&](int x, int y) { viaRaster.emplace_back(x, y); });
            EXPECT_EQ(viaRaster, c.expected);
        } while (std::next_permutation(
            corners.begin(), corners.end(), [](auto a, auto b) { return a.entries < b.entries; }));
    }
}

TEST(ScanTriangle, TrianglesSharingAnEdgeCoverEveryPixelOnce)
{
    // The square's two halves, and a fan of slanted triangles around an inner point.
    const std::vector<std::array<IntPoint2, 3>> meshes[] = {
        { { IntPoint2(0, 0), IntPoint2(4, 0), IntPoint2(4, 4) },
            { IntPoint2(0, 0), IntPoint2(4, 4), IntPoint2(0, 4) } },
        { { IntPoint2(0, 0), IntPoint2(13, 0), IntPoint2(5, 7) },
            { IntPoint2(13, 0), IntPoint2(13, 11), IntPoint2(5, 7) },
            { IntPoint2(13, 11), IntPoint2(0, 11), IntPoint2(5, 7) },
            { IntPoint2(0, 11), IntPoint2(0, 0), IntPoint2(5, 7) } },
    };
    // Width and height of the rectangle each mesh fills, in the order of `meshes`.
    const int sizes[][2] = { { 4, 4 }, { 13, 11 } };
    for (std::size_t m = 0; m < 2; ++m) {
        std::map<std::pair<int, int>, int> hits;
        for (const auto& t : meshes[m]) {
            for (const auto& p : scan(t)) {
                ++hits[p];
            }
        }
        // The number of distinct pixels, 16 and 143, proves full cover only together with the
        // bounds check below; a pixel outside could otherwise stand in for a gap.
        EXPECT_EQ(hits.size(), static_cast<std::size_t>(sizes[m][0] * sizes[m][1]));
        for (const auto& [pixel, count] : hits) {
            EXPECT_EQ(count, 1) << pixel.first << "," << pixel.second;
            EXPECT_TRUE(
                pixel.first >= 0 && pixel.first < sizes[m][0] && pixel.second >= 0 && pixel.second < sizes[m][1]);
        }
    }
}

TEST(ScanTriangle, PixelsArePackedWithNegativeCoordinatesIntact)
{
    // Legs of length 1 leave a single pixel, the corner with the smallest x and y.
    const Pixels pixels = scan({ IntPoint2(-5, -7), IntPoint2(-4, -7), IntPoint2(-5, -6) });
    EXPECT_EQ(pixels, (Pixels { { -5, -7 } }));
}

TEST(RasterizeLineTriangle, InterpolatesClampsAndKeepsTheRasterBounds)
{
    // The largest double as starting depth lets any ordinary depth win the first comparison.
    RenderRaster raster = RenderRaster::create(4, 3, std::numeric_limits<double>::max(), -1);
    // Reaches beyond every side of the raster: only the inside is written.
    rasterizeLineTriangle(raster, { IntPoint2(-10, -10), IntPoint2(20, -10), IntPoint2(-10, 20) }, Point2d(0.0, 0.0),
        Vector2d(2.0, 1.0), 1.0, 3.0, 7);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Depth follows x alone here, though the vector also has a y part. At x = 1 it is 2;
            // at x = 3 it would be 4 and is held at 3.
            const double w = x / 2.0;
            EXPECT_DOUBLE_EQ(raster.depth[x + 4 * y], std::clamp(1.0 + 2.0 * w, 1.0, 3.0)) << x << "," << y;
            EXPECT_EQ(raster.ids[x + 4 * y], 7);
        }
    }
    // Equal depth keeps the first id; a nearer line takes over; a stored NaN is always replaced.
    raster.depth[1] = std::numeric_limits<double>::quiet_NaN();
    rasterizeLineTriangle(raster, { IntPoint2(0, 0), IntPoint2(4, 0), IntPoint2(0, 3) }, Point2d(0.0, 0.0),
        Vector2d(0.0, 1.0), 1.0, 1.0, 8);
    EXPECT_EQ(raster.ids[0], 7) << "equal depth";
    EXPECT_EQ(raster.ids[1], 8) << "NaN replaced";
    EXPECT_EQ(raster.ids[2], 8) << "nearer";
    EXPECT_EQ(RenderRaster::create(0, 5, 0.0, 0).depth.size(), 0u);
    // Nothing is expected of this call but that it returns: a default raster has no pixels to
    // write.
    RenderRaster empty;
    rasterizeLineTriangle(empty, { IntPoint2(0, 0), IntPoint2(4, 0), IntPoint2(0, 3) }, Point2d(0.0, 0.0),
        Vector2d(1.0, 0.0), 0.0, 1.0, 1);
}

TEST(FillLineTriangle, WritesColourWhereTheDepthIsBelowAndSkipsPixelsOutside)
{
    const int width = 5, height = 4;
    std::vector<std::uint32_t> colors(width * height, 0);
    std::vector<double> depths(width * height, 10.0);
    // Pixel (2, 0) is given a depth nearer than the line's own 1 + 2 / 4 = 1.5 there, so neither
    // its colour nor its depth may change.
    depths[2] = 0.5;
    // The fill gets raw pointers into both vectors, which must therefore outlive it and not be
    // resized before the draw.
    d2::LineFill line { width, height, colors.data(), width, depths.data(), width, Point2d(0.0, 0.0), 0xff000000u,
        Vector2d(4.0, 0.0), 1.0, 2.0 };
    d2::fillLineTriangle({ IntPoint2(-3, -3), IntPoint2(30, -3), IntPoint2(-3, 30) }, line);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (x == 2 && y == 0) {
                EXPECT_EQ(colors[2], 0u) << "nearer stored depth wins";
                continue;
            }
            EXPECT_EQ(colors[x + width * y], 0xff000000u);
            // The last column, x = 4, reaches the end depth of 2 exactly.
            EXPECT_DOUBLE_EQ(depths[x + width * y], std::min(2.0, 1.0 + x / 4.0));
        }
    }
}
