// Coordinates and counts from files and scripts: odd values end in a clean
// answer or a clear error, never in undefined behaviour (the sanitized build runs these).
#include <kelo/testing/damagedbytes.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d2/buildinnerouterpolygons.h>
#include <nkgeo/d2/polygonrelation.h>
#include <nkgeo/d2/scene.h>
#include <nkgeo/d2/stored/polygon.h>

#include <cereal/archives/portable_binary.hpp>
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <sstream>

namespace {

using nkgeo::Point2d;
using nkgeo::d2::Path;
using nkgeo::d2::Polygon;
using nkgeo::d2::Scene;
using nkgeo::d2::Segment;
using Type = Segment::Type;

const double oddValues[] = { 0.0, -0.0, 1e-9, 1.0, -3.5, 1e9, 1e300, -1e300, std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::denorm_min() };

Point2d oddPoint(std::mt19937& random)
{
    std::uniform_int_distribution<std::size_t> pick(0, std::size(oddValues) - 1);
    return { oddValues[pick(random)], oddValues[pick(random)] };
}

Segment oddSegment(std::mt19937& random)
{
    std::uniform_int_distribution<int> kind(0, 2);
    const int k = kind(random);
    if (k == 0) {
        return Segment(oddPoint(random), oddPoint(random));
    }
    return Segment(oddPoint(random), oddPoint(random), oddPoint(random), k == 1 ? Type::arcCcw : Type::arcCw);
}

TEST(BadInput, RegionsFromOddSegmentsNeverThrow)
{
    std::mt19937 random(3);
    for (int round = 0; round < 300; ++round) {
        std::vector<Segment> segments;
        for (int i = 0; i < 6; ++i) {
            segments.push_back(oddSegment(random));
        }
        Point2d location;
        EXPECT_NO_THROW((void)nkgeo::d2::buildInnerOuterPolygons(segments, 1e-4, &location));
    }
}

TEST(BadInput, PolygonsOfOddSegmentsAnswerOrFailClearly)
{
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        const Polygon a(Path { oddSegment(random), oddSegment(random), oddSegment(random) });
        const Polygon b(Path { oddSegment(random), oddSegment(random) });
        try {
            (void)a.boundarySamples();
            (void)a.sparseSamples();
            (void)a.centroid();
            (void)nkgeo::d2::relation(a, b, 1e-4);
        } catch (const NKexception&) {
            // Too many samples: the clear error.
        }
    }
}

TEST(BadInput, TruncatedAndFlippedScenesFailCleanly)
{
    Scene scene;
    scene.add(nkgeo::d2::Text { "label", { 1, 2 } }, {}, {});
    scene.add(Polygon(Path { Segment({ 0, 0 }, { 1, 0 }), Segment({ 1, 0 }, { 0, 1 }), Segment({ 0, 1 }, { 0, 0 }) }),
        {}, {});
    nkgeo::d2::Group group;
    group.elements = { Point2d(1, 1), Segment({ 0, 0 }, { 1, 1 }) };
    scene.add(group, {}, {});
    std::ostringstream os;
    {
        cereal::PortableBinaryOutputArchive ar(os);
        ar(scene);
    }
    const std::string bytes = os.str();
    const auto read = [](const std::string& damaged) {
        std::istringstream is(damaged);
        cereal::PortableBinaryInputArchive ar(is);
        Scene loaded;
        ar(loaded);
    };
    // Every prefix and every byte flipped, the byte order included; then
    // seeded flips of several bytes at once and runs of high bytes.
    EXPECT_EQ((kelo::testing::faultsOfEveryDamage<cereal::Exception, NKexception>(
                  bytes, { kelo::testing::rotatingBit, 0x80, 0xFF }, read)),
        "");
    EXPECT_EQ((kelo::testing::faultsOfDamagedReads<cereal::Exception, NKexception>(bytes, 9, read)), "");
}

} // namespace
