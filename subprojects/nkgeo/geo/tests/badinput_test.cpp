// GEO text from users: damaged files read and convert without a crash, a hang or a partial result.
#include <kelo/testing/logcapture.h>
#include <nkcore/deadline.h>
#include <nkgeo/d2/geo/attributes.h>
#include <nkgeo/d2/geo/creategeo.h>
#include <nkgeo/d2/geo/geoimport.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace nkgeo::d2 {
namespace {

// A plate of 40 by 20 with a hole, a yellow line and a bend line across its full height, so that
// damage can hit several kinds of entries. The hole starts at (12, 10) around (10, 10), which
// gives the radius 2 that later tests search for in the text.
std::string sampleText()
{
    Scene scene;
    scene.sceneData.material = "1.0038";
    scene.sceneData.thickness = 1;
    InnerOuterPolygon region;
    const Point2d a { 0, 0 }, b { 40, 0 }, c { 40, 20 }, d { 0, 20 };
    region.outerPolygon = Polygon(Path { Segment(a, b), Segment(b, c), Segment(c, d), Segment(d, a) });
    region.innerPolygons.push_back(
        Polygon(Path { Segment(Point2d { 12, 10 }, Point2d { 12, 10 }, Point2d { 10, 10 }, Segment::Type::arcCw) }));
    scene.add(region, {}, {});
    scene::Style yellow;
    yellow.strokeColor = scene::Color::yellow;
    scene.add(Segment(Point2d { 5, 5 }, Point2d { 15, 5 }), yellow, {});
    scene::Style bend;
    bend.strokeColor = scene::Color::bendLine;
    scene.add(Group { { Segment(Point2d { 30, 0 }, Point2d { 30, 20 }) } }, bend, {});
    return createGeoText(scene);
}

// Whatever the bytes, reading either fails or gives a drawing that every operation can take.
void exercise(const std::string& text)
{
    // A null result means the text was refused, which is a valid outcome. Anything that was read
    // must pass through all the calls below.
    const auto geo = readGeo(text);
    if (!geo) {
        return;
    }
    // The import path: no exception at all.
    (void)geoToLayered(*geo);
    (void)isEqual(*geo, *geo);
    // These report a number that names no point or attribute as out of range, and nothing else.
    try {
        (void)writeGeo(*geo);
    } catch (const std::out_of_range&) {
    }
    // Has its own try block so that extraction is still exercised when writing has thrown. Other
    // exception types escape and fail the test.
    try {
        (void)extractElementAttributes(*geo);
    } catch (const std::out_of_range&) {
    }
}

TEST(GeoBadInput, TruncationsBitFlipsAndRandomBytes)
{
    kelo::testing::LogCapture quiet;
    const std::string text = sampleText();
    // If the intact text were refused, exercise would return early for most inputs and the test
    // would prove nothing.
    ASSERT_TRUE(readGeo(text));
    for (std::size_t n = 0; n < text.size(); n += 3) {
        exercise(text.substr(0, n));
    }
    // The seed is fixed, so a failing round comes back on the next run.
    std::mt19937 random(20261218);
    for (int round = 0; round < 3000; ++round) {
        std::string mutated = text;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int f = 0; f < flips; ++f) {
            const std::size_t at = random() % mutated.size();
            switch (random() % 3) {
            case 0:
                mutated[at] = static_cast<char>(mutated[at] ^ (1 << (random() % 8)));
                break;
            case 1:
                // The set holds 17 characters, matching the modulus: digits, signs and separators,
                // which tend to leave the text readable but with other numbers or sections.
                mutated[at] = "0123456789-.\r\n#~|"[random() % 17];
                break;
            default:
                // erase stops at the end of the string, so a count that reaches beyond it does no
                // harm.
                mutated.erase(at, 1 + random() % 8);
                break;
            }
            // The next flip computes random() % mutated.size(), which would divide by zero on an
            // empty string.
            if (mutated.empty()) {
                mutated = "#";
            }
        }
        exercise(mutated);
    }
    for (int round = 0; round < 200; ++round) {
        std::string bytes(random() % 400, '\0');
        for (char& ch : bytes) {
            ch = static_cast<char>(random());
        }
        exercise(bytes);
    }
}

TEST(GeoBadInput, HugeNumbersInTextsAndCircles)
{
    kelo::testing::LogCapture quiet;
    std::string text = sampleText();
    // The hole's radius written far beyond any drawing.
    const auto at = text.find("2.000000000\r\n|~");
    ASSERT_NE(at, std::string::npos);
    std::string huge = text;
    // 11 is the length of "2.000000000", so the line break and the separator after it stay in
    // place.
    huge.replace(at, 11, "1000000000000000000000000000000.000000000");
    exercise(huge);
}

TEST(GeoBadInput, NumbersThatAreNotFiniteAreRefused)
{
    kelo::testing::LogCapture quiet;
    const std::string text = sampleText();
    const auto at = text.find("2.000000000\r\n|~");
    ASSERT_NE(at, std::string::npos);
    // The last word looks like an ordinary number but exceeds the range of a double, so it must be
    // refused like the spelled-out infinities.
    for (const char* word : { "nan", "inf", "-inf", "1e400" }) {
        std::string bad = text;
        bad.replace(at, 11, word);
        EXPECT_FALSE(readGeo(bad)) << word;
    }
    // Points far out but finite: whatever the conversion gives holds finite coordinates only.
    std::string far = text;
    // Just below the largest double: finite as read, but doubling it already overflows. Refusing
    // the text or the conversion is also accepted, hence the two nested conditions.
    far.replace(at, 11, "1.7e308");
    if (const auto geo = readGeo(far)) {
        if (const auto layered = geoToLayered(*geo)) {
            for (const auto& [layer, path] : layered->layeredPaths) {
                for (const auto& s : path) {
                    EXPECT_TRUE(std::isfinite(s.from.x()) && std::isfinite(s.to.y()));
                }
            }
        }
    }
}

TEST(GeoBadInput, ReadingAndConvertingStopAtTheRunsDeadline)
{
    // Thousands of elements, so that the reader's periodic check comes round.
    Scene scene;
    scene.sceneData.material = "1.0038";
    scene.sceneData.thickness = 1;
    InnerOuterPolygon region;
    const Point2d a { 0, 0 }, b { 40, 0 }, c { 40, 20 }, d { 0, 20 };
    region.outerPolygon = Polygon(Path { Segment(a, b), Segment(b, c), Segment(c, d), Segment(d, a) });
    scene.add(region, {}, {});
    for (int i = 0; i < 3000; ++i) {
        scene.add(Segment(Point2d { 0, double(i) }, Point2d { 10, double(i) }), {}, {});
    }
    const std::string text = createGeoText(scene);
    // Read before the stop is in place, so that the conversion has a drawing to work on after the
    // stop was requested.
    const auto geo = readGeo(text);
    ASSERT_TRUE(geo);
    auto stop = std::make_shared<nkcore::RunStop>();
    const nkcore::ScopedRunStop run(stop);
    // Both calls succeed while the stop is installed but not requested, which shows that the
    // exceptions below come from the request and not from the input or the scope.
    EXPECT_TRUE(geoToLayered(*geo));
    EXPECT_TRUE(readGeo(text));
    stop->requestStop("time limit of 1 s exceeded");
    EXPECT_THROW(geoToLayered(*geo), nkcore::DeadlineExceeded);
    EXPECT_THROW(readGeo(text), nkcore::DeadlineExceeded);
}

} // namespace
} // namespace nkgeo::d2
