/*
 * Renders small scenes with RasterRenderer and checks the pixels, from a single slab to an
 * imported STEP assembly. A scene goes in through insertAssembly or straight into triangles and
 * edgeSegments, then render fills colorBuffer, which the tests read as x + y * width with row 0 at
 * the bottom. The helpers set up the camera and the sizes, turn pixels into text and can write
 * pictures to disk. Besides normal scenes the tests cover empty content, sizes without pixels,
 * non-finite coordinates and a face seen edge on.
 */
#include "fixtures.h"

#include <kelo/testing/fixtures.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/camera.h>
#include <nkgeo/d3/rasterrenderer.h>
#include <nkgeo/d3/stepimport.h>

#include <gtest/gtest.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

using namespace nkgeo;
using namespace nkgeo::d3;

namespace {

// Byte i counted from the lowest: 0 is red, 3 is alpha, so channel(0xff000000, 3) is 255 and the
// other three are 0. The cast drops the bits above the byte.
std::uint8_t channel(std::uint32_t pixel, int i)
{
    return static_cast<std::uint8_t>(pixel >> (8 * i));
}

// Set KELO_RENDER_OUT to a folder to look at the pictures (portable any-map, RGBA).
void dump(const RasterRenderer& r, const std::string& name)
{
    const char* folder = std::getenv("KELO_RENDER_OUT");
    // Without the variable a test run leaves no files behind.
    if (folder == nullptr) {
        return;
    }
    std::ofstream out(std::string(folder) + "/" + name + ".pam", std::ios::binary);
    out << "P7\nWIDTH " << r.colorBuffer.width << "\nHEIGHT " << r.colorBuffer.height
        << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    // Rows grow with view y: write them bottom up so that up is up.
    for (int y = r.colorBuffer.height - 1; y >= 0; --y) {
        // Pixels go out as they lie in memory, four bytes each. On a little-endian machine the
        // lowest byte, red, comes first, which is the order RGB_ALPHA asks for.
        out.write(
            reinterpret_cast<const char*>(&r.colorBuffer.values[static_cast<std::size_t>(y) * r.colorBuffer.width]),
            4 * r.colorBuffer.width);
    }
}

// ' ' transparent, '#' edge black, 'o' a shaded face; rows top (largest view y) first.
std::string classes(const RasterRenderer& r)
{
    std::string text;
    for (int y = r.colorBuffer.height - 1; y >= 0; --y) {
        for (int x = 0; x < r.colorBuffer.width; ++x) {
            // A row becomes width characters plus a line break, so 64 x 48 pixels give 48 * 65 =
            // 3120 characters. The expected picture on disk must have the same layout.
            const std::uint32_t p = r.colorBuffer.values[x + y * r.colorBuffer.width];
            text += p == 0 ? ' ' : p == 0xff000000u ? '#' : 'o';
        }
        text += '\n';
    }
    return text;
}

// The lights stay unset here; the slab test expects to find exactly one after render.
RasterRenderer setUp(const Camera3& camera, int width, int height)
{
    RasterRenderer r;
    r.eye = camera.eye;
    r.center = camera.center;
    r.view = orthonormalFrame(camera);
    r.width = width;
    r.height = height;
    r.lineWidth = 1.0;
    r.ambient = Vector3d(0.4, 0.4, 0.4);
    return r;
}

// A 30 x 20 rectangle, drawn counter-clockwise with each segment starting where the last one
// ended, swept from z = 0 up to z = 5.
std::shared_ptr<Assembly> slab()
{
    d2::Path p;
    p.push_back(d2::Segment(Point2d(0, 0), Point2d(30, 0)));
    p.push_back(d2::Segment(Point2d(30, 0), Point2d(30, 20)));
    p.push_back(d2::Segment(Point2d(30, 20), Point2d(0, 20)));
    p.push_back(d2::Segment(Point2d(0, 20), Point2d(0, 0)));
    auto node = Assembly::create();
    node->setBrep(Brep::fromArea(d2::createArea(d2::InnerOuterPolygon { d2::Polygon(p), {} }), Vector3d(0, 0, 5)));
    return node;
}

} // namespace

TEST(RasterRenderer, GreyFaceLitStraightOnIsByte213WithBlackEdgesAround)
{
    const auto node = slab();
    // The eye looks straight down with +y up, so picture axes follow x and y. The 60 x 40 picture
    // has the slab's own 3:2 shape, which gives 2 pixels per unit and no margin.
    RasterRenderer r = setUp({ Point3d(15, 10, 100), Point3d(15, 10, 0), Vector3d(0, 1, 0) }, 60, 40);
    r.insertAssembly(node, CoordinateSystem3d());
    ASSERT_FALSE(r.triangles.empty());
    ASSERT_FALSE(r.edgeSegments.empty());
    r.render();
    dump(r, "slab");
    ASSERT_EQ(r.colorBuffer.values.size(), 60u * 40u);
    ASSERT_EQ(r.lights.size(), 1u);
    // Column 30 of row 20, well inside the top face and away from its edges.
    const std::uint32_t middle = r.colorBuffer.values[30 + 20 * 60];
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(channel(middle, i), 213) << "channel " << i;
    }
    EXPECT_EQ(channel(middle, 3), 255);
    // 30 x 20 into 60 x 40: the content touches all four borders, and the
    // borders carry the black edges of the top face.
    EXPECT_EQ(r.colorBuffer.values[0 + 20 * 60], 0xff000000u);
    EXPECT_EQ(r.colorBuffer.values[59 + 20 * 60], 0xff000000u);
    EXPECT_EQ(r.colorBuffer.values[30 + 0 * 60], 0xff000000u);
    EXPECT_EQ(r.colorBuffer.values[30 + 39 * 60], 0xff000000u);
    // A second render recreates the buffers with the same pixels and no second light.
    const auto first = r.colorBuffer.values;
    r.render();
    EXPECT_EQ(r.colorBuffer.values, first);
    EXPECT_EQ(r.lights.size(), 1u);
}

TEST(RasterRenderer, NothingToDrawGivesATransparentPictureAndNoPixelsNoBuffers)
{
    const Camera3 camera { Point3d(0, 0, 10), Point3d(0, 0, 0), Vector3d(0, 1, 0) };
    RasterRenderer empty = setUp(camera, 8, 6);
    empty.insertAssembly(Assembly::create(), CoordinateSystem3d());
    // A null assembly is accepted like an empty one and adds nothing to draw.
    empty.insertAssembly(nullptr, CoordinateSystem3d());
    empty.render();
    // The 8 * 6 = 48 pixels are still allocated, all zero.
    EXPECT_EQ(empty.colorBuffer.values, std::vector<std::uint32_t>(48, 0u));
    EXPECT_TRUE(empty.depthBuffer.values.empty()) << "the depth buffer is not touched";

    // The pair of negative sizes matters: -3 * -4 is 12, so a check of the product alone would let
    // it through.
    for (const auto& [w, h] : { std::pair { 0, 10 }, std::pair { 10, 0 }, std::pair { -3, -4 } }) {
        RasterRenderer r = setUp(camera, w, h);
        // There is content this time, so the empty buffers come from the size alone.
        r.insertAssembly(slab(), CoordinateSystem3d());
        r.render();
        EXPECT_TRUE(r.colorBuffer.values.empty());
        EXPECT_TRUE(r.depthBuffer.values.empty());
    }
}

TEST(RasterRenderer, NonFiniteCoordinatesAreLeftOutAndNeverWritePastTheBuffers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Camera3 camera { Point3d(0, 0, 10), Point3d(0, 0, 0), Vector3d(0, 1, 0) };
    const Vector3d up(0, 0, 1);
    const RenderTriangle good { { up, up, up }, Vector3d(0.6, 0.6, 0.6),
        { Point3d(0, 0, 0), Point3d(4, 0, 0), Point3d(0, 4, 0) } };
    RenderTriangle bad = good;
    // Each broken triangle differs from the good one in a single value: a NaN point, an infinite
    // point, or a NaN normal on finite points.
    bad.points[1] = Point3d(nan, 0, 0);
    RenderTriangle far = good;
    far.points[2] = Point3d(0, inf, 0);
    RenderTriangle badNormal = good;
    badNormal.normals[0] = Vector3d(nan, 0, 0);

    RasterRenderer only = setUp(camera, 16, 16);
    only.triangles = { bad, far, badNormal };
    only.edgeSegments = { { Point3d(nan, 0, 0), Point3d(1, 1, 0), 0, nullptr } };
    only.render();
    EXPECT_EQ(only.colorBuffer.values, std::vector<std::uint32_t>(256, 0u));

    RasterRenderer mixed = setUp(camera, 16, 16);
    mixed.triangles = { bad, good, far, badNormal };
    mixed.edgeSegments = { { Point3d(inf, 0, 0), Point3d(1, 1, 0), 0, nullptr } };
    mixed.render();
    RasterRenderer clean = setUp(camera, 16, 16);
    clean.triangles = { good };
    clean.render();
    // Equal pixels also show that the broken input has no say in fitting the content to the
    // picture, where one NaN or infinite extent would spoil the scale.
    EXPECT_EQ(mixed.colorBuffer.values, clean.colorBuffer.values);
    // Guards against the comparison above passing because both pictures are blank.
    EXPECT_NE(clean.colorBuffer.values, std::vector<std::uint32_t>(256, 0u));
}

TEST(RasterRenderer, FaceSeenEdgeOnShowsOnlyItsEdgesAndWideContentIsCentred)
{
    // A horizontal face looked at along y: culled. A vertical segment gives the content its height.
    const Camera3 camera { Point3d(2, -10, 1), Point3d(2, 0, 1), Vector3d(0, 0, 1) };
    // The view runs along +y, at a right angle to this normal, so the face projects to a line at z
    // = 1.
    const Vector3d n(0, 0, 1);
    RasterRenderer r = setUp(camera, 40, 40);
    r.triangles
        = { { { n, n, n }, Vector3d(0.6, 0.6, 0.6), { Point3d(0, 0, 1), Point3d(4, 0, 1), Point3d(4, 5, 1) } } };
    // The first three segments fall on that same line from x = 0 to 4. The fourth stands upright
    // at x = 0 from z = 0 to 2 and makes the content 2 high.
    r.edgeSegments
        = { { Point3d(0, 0, 1), Point3d(4, 0, 1), 0, nullptr }, { Point3d(4, 0, 1), Point3d(4, 5, 1), 1, nullptr },
              { Point3d(4, 5, 1), Point3d(0, 0, 1), 2, nullptr }, { Point3d(0, 0, 0), Point3d(0, 0, 2), 3, nullptr } };
    r.render();
    dump(r, "edgeon");
    int black = 0;
    for (const std::uint32_t p : r.colorBuffer.values) {
        // Any other value would be a shaded pixel, meaning the face had been drawn.
        EXPECT_TRUE(p == 0 || p == 0xff000000u);
        black += p == 0xff000000u;
    }
    EXPECT_GT(black, 60);
    // 4 x 2 into 40 x 40: the content spans the full width and the middle half of the height.
    const auto rowHasInk = [&](int y) {
        for (int x = 0; x < 40; ++x) {
            if (r.colorBuffer.values[x + 40 * y] != 0) {
                return true;
            }
        }
        return false;
    };
    // Width decides the scale: 40 / 4 = 10 pixels per unit, so a height of 2 takes 20 rows, about
    // 10 to 29. The rows tested keep a little distance from those limits to leave room for the
    // line width.
    EXPECT_FALSE(rowHasInk(0));
    EXPECT_FALSE(rowHasInk(39));
    EXPECT_TRUE(rowHasInk(11));
    EXPECT_TRUE(rowHasInk(28));
    EXPECT_TRUE(rowHasInk(20));
    EXPECT_FALSE(rowHasInk(7));
    EXPECT_FALSE(rowHasInk(32));
    // Row 15 is at z = 0.5, below the horizontal line, so only the upright segment can colour it.
    EXPECT_NE(r.colorBuffer.values[0 + 40 * 15], 0u) << "touches the left border";
    EXPECT_NE(r.colorBuffer.values[38 + 40 * 19], 0u) << "reaches the right border (the last half pixel stays empty)";
}

namespace {

// Null stands for an absent file as well as a failed import, and the caller fails on either. The
// default logger is shared by the whole process, so it is silenced just for the import and put
// back whether or not readStep gives a tree.
std::shared_ptr<const Assembly> fixtureTree(const std::string& name)
{
    const std::string text = fixtures::read(name, fixtures::sourceRoot());
    if (text.empty()) {
        return nullptr;
    }
    auto previous = spdlog::default_logger();
    spdlog::set_default_logger(
        std::make_shared<spdlog::logger>("quiet", std::make_shared<spdlog::sinks::null_sink_mt>()));
    auto root = readStep(text);
    if (root) {
        finalize(*root, nullptr);
    }
    spdlog::set_default_logger(previous);
    return root;
}

// Each call starts with a new renderer, so two pictures of one tree share no buffers or lights.
RasterRenderer renderTree(const std::shared_ptr<const Assembly>& root, int width, int height)
{
    RasterRenderer r = setUp(computeDefaultCamera(root), width, height);
    r.insertAssembly(root, CoordinateSystem3d());
    r.render();
    return r;
}

} // namespace

TEST(RasterRenderer, FixtureAssemblyMatchesItsExpectedPictureOnEveryRun)
{
    const auto root = fixtureTree("step/asm_as1_nested.step");
    if (!root) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("step/asm_as1_nested.step");
    }
    const RasterRenderer r = renderTree(root, 64, 48);
    dump(r, "as1");
    const std::string actual = classes(r);
    if (std::getenv("KELO_RENDER_OUT") != nullptr) {
        // The text has the form of the expected picture, so the two files can be compared
        // directly.
        std::ofstream(std::string(std::getenv("KELO_RENDER_OUT")) + "/as1.txt") << actual;
    }
    EXPECT_EQ(renderTree(root, 64, 48).colorBuffer.values, r.colorBuffer.values) << "deterministic";
    // ' ' transparent, '#' edge, 'o' face; a few pixels along the silhouette may differ.
    std::ifstream in(std::filesystem::path(NKGEO_SOLID_TEST_DATA) / "as1_default_camera_64x48.txt");
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Stops before the loop could index past the end of the shorter text. An expected file that
    // can't be opened reads as empty and fails here too.
    ASSERT_EQ(expected.size(), actual.size());
    int differing = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        differing += expected[i] != actual[i];
    }
    // 12 of 64 * 48 = 3072 pixels is about 0.4 percent. On failure the whole picture is printed.
    EXPECT_LE(differing, 12) << actual;
    // Shaded faces carry the body colours: the red base plate and the yellow brackets.
    bool reddish = false;
    for (const std::uint32_t p : r.colorBuffer.values) {
        // Opaque, with red more than 60 above green. The sum is computed as int, so it can't wrap
        // at 255; a grey pixel of 213 fails because 213 is not above 273.
        reddish = reddish || (channel(p, 3) == 255 && channel(p, 0) > channel(p, 1) + 60);
    }
    EXPECT_TRUE(reddish);
}
