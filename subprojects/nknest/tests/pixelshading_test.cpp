#include <gtest/gtest.h>
#include <nknest/pixelshading.h>

using nknest::raster::RenderTarget;
using nknest::raster::ShadedTriangle;

namespace {

// A triangle covering pixel (1, 1) of a 4 x 4 image, facing the viewer at depth z.
ShadedTriangle facing(double z, nknest::raster::Vec3 material)
{
    ShadedTriangle t;
    t.projected = { { { 0, 0 }, { 4, 0 }, { 0, 4 } } };
    t.vertices = { { { 0, 0, z }, { 4, 0, z }, { 0, 4, z } } };
    t.normals = { { { 0, 0, 1 }, { 0, 0, 1 }, { 0, 0, 1 } } };
    t.material = material;
    t.viewDirection = { 0, 0, -1 };
    return t;
}

RenderTarget image(int mode)
{
    RenderTarget target;
    target.renderMode = mode;
    target.eye = { 0, 0, 100 };
    target.colourWidth = 4;
    target.colour.assign(4 * 4 * 4, 7);
    target.depthWidth = 4;
    target.depth.assign(16, 1e300);
    target.ambient = { 0.5, 1.0, 0.0 };
    return target;
}

} // namespace

TEST(PixelShading, DepthTestAmbientAndLights)
{
    // No lights: ambient times material; 0.5 gives 128, 1.0 gives 255, 0 gives 0.
    RenderTarget target = image(2);
    nknest::raster::shadePixel(target, facing(0, { 1, 1, 1 }), 1, 1);
    const std::size_t at = (1 + 1 * 4) * 4;
    EXPECT_EQ(target.colour[at + 0], 128);
    EXPECT_EQ(target.colour[at + 1], 255);
    EXPECT_EQ(target.colour[at + 2], 0);
    EXPECT_EQ(target.colour[at + 3], 255);
    EXPECT_DOUBLE_EQ(target.depth[5], 100.0);

    // The same depth again keeps the first colour; a nearer one replaces it.
    nknest::raster::shadePixel(target, facing(0, { 0, 0, 0 }), 1, 1);
    EXPECT_EQ(target.colour[at + 0], 128);
    nknest::raster::shadePixel(target, facing(10, { 0, 0, 0 }), 1, 1);
    EXPECT_EQ(target.colour[at + 0], 0);

    // A light against the normal brightens; one along the surface adds nothing.
    RenderTarget lit = image(5);
    lit.ambient = { 0, 0, 0 };
    lit.lights = { { { 0, 0, -1 }, { 0.5, 1, 1 } }, { { 1, 0, 0 }, { 1, 1, 1 } } };
    nknest::raster::shadePixel(lit, facing(0, { 1, 1, 0.5 }), 1, 1);
    EXPECT_EQ(lit.colour[at + 0], 128);
    EXPECT_EQ(lit.colour[at + 1], 255);
    EXPECT_EQ(lit.colour[at + 2], 128);

    // Other modes write depth only.
    RenderTarget depthOnly = image(1);
    nknest::raster::shadePixel(depthOnly, facing(0, { 1, 1, 1 }), 1, 1);
    EXPECT_EQ(depthOnly.colour[at], 7);
    EXPECT_DOUBLE_EQ(depthOnly.depth[5], 100.0);
}

TEST(PixelShading, PixelsOutsideTheImagesChangeNothing)
{
    struct Case {
        int x;
        int y;
    };
    for (const Case& c : { Case { -1, 1 }, Case { 1, -1 }, Case { 4, 1 }, Case { 1, 4 }, Case { 7, 7 } }) {
        RenderTarget target = image(2);
        const RenderTarget before = target;
        nknest::raster::shadePixel(target, facing(0, { 1, 1, 1 }), c.x, c.y);
        EXPECT_EQ(target.colour, before.colour) << c.x << ", " << c.y;
        EXPECT_EQ(target.depth, before.depth) << c.x << ", " << c.y;
    }
    // A depth image wider than the colour image: the depth is kept, no colour is written past the row.
    RenderTarget wide = image(2);
    wide.depthWidth = 5;
    wide.depth.assign(20, 1e300);
    const auto colour = wide.colour;
    nknest::raster::shadePixel(wide, facing(0, { 1, 1, 1 }), 4, 0);
    EXPECT_EQ(wide.colour, colour);
    EXPECT_DOUBLE_EQ(wide.depth[4], 100.0);
}
