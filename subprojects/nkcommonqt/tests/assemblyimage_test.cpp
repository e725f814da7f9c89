/*
 * Checks how an assembly becomes a picture, from the pixel helpers up to a complete render. The
 * first tests give small buffers made by hand to the halving and the conversion to QImage, where
 * each expected value can be worked out on paper. The last one loads a STEP fixture, renders it
 * several times in parallel and compares the result with a stored picture, allowing small
 * differences.
 */
#include <kelo/testing/fixtures.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/stepimport.h>

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>
#include <nkcommonqt/images/assemblyimage.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <vector>

namespace {

using namespace nkcommonqt::images;

// Packs red into the lowest byte and alpha into the highest: word(1, 2, 3, 4) is 0x04030201. Each
// argument has to lie in 0 to 255, or it spills into the next channel.
std::uint32_t word(int r, int g, int b, int a)
{
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16
        | static_cast<std::uint32_t>(a) << 24;
}

TEST(AssemblyImage, HalvingAveragesEachStoredChannel)
{
    struct Case {
        const char* name;
        std::vector<std::uint32_t> four; // (0,0) (1,0) (0,1) (1,1)
        std::uint32_t expected;
    };
    const std::uint32_t red = word(200, 0, 0, 255);
    const std::uint32_t grey = word(17, 130, 251, 255);
    // Each channel is the sum of four values divided by 4 without rounding. In the first case red
    // is 400 / 4 = 100 and alpha 510 / 4 = 127. In the third, red and green sum to 3 and give 0,
    // blue sums to 4 and alpha to 5, and both give 1.
    const std::vector<Case> cases {
        // Not premultiplied: a silhouette pixel gets darker as well as more transparent.
        { "two opaque, two transparent", { red, 0, red, 0 }, word(100, 0, 0, 127) },
        { "four equal", { grey, grey, grey, grey }, grey },
        { "fractions dropped", { word(1, 2, 3, 4), word(0, 0, 0, 0), word(0, 1, 1, 1), word(2, 0, 0, 0) },
            word(0, 0, 1, 1) },
        { "all transparent", { 0, 0, 0, 0 }, 0 },
    };
    for (const Case& c : cases) {
        const PixelBuffer half = halved({ 2, 2, c.four });
        ASSERT_EQ(half.width, 1);
        ASSERT_EQ(half.height, 1);
        EXPECT_EQ(half.pixels.at(0), c.expected) << c.name;
    }
    // Odd sizes drop their last row and column.
    const PixelBuffer odd = halved({ 5, 3, std::vector<std::uint32_t>(15, grey) });
    EXPECT_EQ(odd.width, 2);
    EXPECT_EQ(odd.height, 1);
}

TEST(AssemblyImage, ImageIsUprightArgb32)
{
    // The last word has four different bytes, so that a swap of red and blue in the conversion
    // shows. It is the third pixel of the second row, which lands at (2, 0) in the image.
    PixelBuffer buffer { 3, 2, { word(255, 0, 0, 255), 0, 0, 0, 0, word(1, 2, 3, 4) } };
    const QImage image = toImage(buffer);
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(3, 2));
    // The buffer's first row is the picture's lowest.
    EXPECT_EQ(image.pixel(0, 1), qRgba(255, 0, 0, 255));
    EXPECT_EQ(image.pixel(2, 0), qRgba(1, 2, 3, 4));
    EXPECT_EQ(image.pixel(0, 0), 0u);
}

TEST(AssemblyImage, EdgeLineWidthGrowsWithTheSmallerSide)
{
    // The expected widths fit the smaller side divided by 256, without its fraction and at least
    // 1: 511 gives 1, 512 gives 2, 1000 gives 3, and 10 is raised from 0 to 1.
    const std::vector<std::array<int, 3>> cases { { 400, 300, 1 }, { 256, 900, 1 }, { 511, 511, 1 }, { 512, 2000, 2 },
        { 1000, 1000, 3 }, { 10, 10, 1 } };
    for (const auto& [w, h, expected] : cases) {
        EXPECT_EQ(edgeLineWidth(w, h), expected) << w << " x " << h;
    }
}

TEST(AssemblyImage, NothingToDrawIsTransparent)
{
    const nkgeo::d3::Camera3 camera { { 10, 10, 10 }, { 0, 0, 0 }, { 0, 0, 1 } };
    // A null assembly and one without content have to behave alike: an image of the full size with
    // each pixel 0, colour channels included.
    for (const auto& assembly : { std::shared_ptr<const nkgeo::d3::Assembly>(),
             std::shared_ptr<const nkgeo::d3::Assembly>(nkgeo::d3::Assembly::create()) }) {
        const QImage image = renderAssemblyIntoImage(assembly, 40, 30, camera);
        ASSERT_EQ(image.size(), QSize(40, 30));
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                ASSERT_EQ(image.pixel(x, y), 0u);
            }
        }
    }
}

// Returns null when the fixture is absent or cannot be read, so the caller has to test the result.
std::shared_ptr<const nkgeo::d3::Assembly> fixture(const std::string& name)
{
    const std::string text = kelo::testing::readFixture("step/" + name);
    if (text.empty()) {
        return nullptr;
    }
    // The default logger belongs to the whole process. It is held here while a silent one takes
    // its place for the import, and put back afterwards, so nothing that relies on its log should
    // run meanwhile.
    auto previous = spdlog::default_logger();
    spdlog::set_default_logger(
        std::make_shared<spdlog::logger>("quiet", std::make_shared<spdlog::sinks::null_sink_mt>()));
    auto root = nkgeo::d3::readStep(text);
    if (root) {
        nkgeo::d3::finalize(*root, nullptr);
    }
    spdlog::set_default_logger(previous);
    return root;
}

std::filesystem::path storedPicture(const char* name)
{
    return std::filesystem::path(NKCOMMONQT_TEST_DATA) / name;
}

TEST(AssemblyImage, FixtureRenderIsDeterministicAndMatchesTheStoredPicture)
{
    const auto root = fixture("sm_hat_bracket_t2.step");
    if (!root) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("step/sm_hat_bracket_t2.step");
    }
    const nkgeo::d3::Camera3 camera = nkgeo::d3::computeDefaultCamera(root);
    const QByteArray first = pngBytes(renderAssemblyIntoImage(root, 400, 300, camera));
    // Declared after root and camera, which the tasks use by reference: the futures are destroyed
    // first, and those of std::async wait for their task.
    std::vector<std::future<QByteArray>> parallel;
    for (int i = 0; i < 6; ++i) {
        // Without the async policy the tasks could be deferred and run one after another in get(),
        // and would not test concurrent rendering.
        parallel.push_back(
            std::async(std::launch::async, [&] { return pngBytes(renderAssemblyIntoImage(root, 400, 300, camera)); }));
    }
    for (auto& f : parallel) {
        EXPECT_EQ(f.get(), first);
    }

    // The checks below work on the decoded PNG, so the encoding is covered as well.
    QImage image;
    ASSERT_TRUE(image.loadFromData(first, "PNG"));
    ASSERT_EQ(image.size(), QSize(400, 300));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(399, 299)), 0);
    int opaque = 0, partial = 0, dark = 0;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            const QRgb p = image.pixel(x, y);
            opaque += qAlpha(p) == 255;
            partial += qAlpha(p) > 0 && qAlpha(p) < 255;
            dark += qAlpha(p) == 255 && qGray(p) < 40;
        }
    }
    EXPECT_GT(opaque, 10'000);
    // Supersampling leaves half-covered pixels along the silhouette, and the edges are drawn black.
    EXPECT_GT(partial, 100);
    EXPECT_GT(dark, 100);

    const auto stored = storedPicture("sm_hat_bracket_t2_400x300.png");
    // With the variable set to any value the stored picture is overwritten before it is loaded, so
    // the comparison below then sets the new render against itself.
    if (std::getenv("KELO_WRITE_PICTURES") != nullptr) {
        image.save(QString::fromStdString(stored.string()), "PNG");
    }
    const QImage expected(QString::fromStdString(stored.string()));
    ASSERT_EQ(expected.size(), image.size()) << stored;
    int differing = 0;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            const QRgb a = image.pixel(x, y), b = expected.pixel(x, y);
            // The largest difference of the four channels counts. A pixel differs beyond 8 steps,
            // and fewer than 400 of the 120,000 pixels may do so.
            const int d = std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b)) });
            differing += d > 8;
        }
    }
    // A different tessellation of the kit may move a few edge pixels, not the picture.
    EXPECT_LT(differing, 400);
}

} // namespace
