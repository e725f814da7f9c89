// Drawings of parts and of nestings.
#include <kelo/base/cam/camexception.h>
#include <kelo/base/cam/nestingscene.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using nkgeo::Point2d;
using nkgeo::d2::InnerOuterPolygon;
using nkgeo::d2::scene::Color;

// Builds a part without holes whose lower corner is (x, y) for a positive size, so a test can read
// a placement back from the bounding box.
InnerOuterPolygon square(double x, double y, double size)
{
    InnerOuterPolygon iop;
    iop.outerPolygon = nkgeo::d2::createRectangle({ x, y }, { x + size, y + size });
    iop.normalizeOrientation();
    return iop;
}

// With nestingResult left at its default, the scene is made from innerOuterPolygons: one object
// per contour, in list order and at its own coordinates. A representation without contours gives
// an empty scene.
TEST(NestingScene, PartContours)
{
    kelo::cam::TwoDimRepresentation rep;
    EXPECT_TRUE(kelo::cam::createNestingScene(rep, 3.0).empty());

    rep.innerOuterPolygons = { square(0, 0, 1), square(5, 0, 1), square(10, 0, 2) };
    const auto scene = kelo::cam::createNestingScene(rep, 3.0);
    const auto& iops = scene.objects<InnerOuterPolygon>();
    ASSERT_EQ(iops.size(), 3u);
    EXPECT_EQ(scene.objectCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(iops[i].geometry, rep.innerOuterPolygons[i]);
        EXPECT_EQ(iops[i].style.strokeColor, Color::black);
        EXPECT_EQ(iops[i].style.strokeWidth, 3.0);
        // Parts are drawn at 0, between the sheet outlines at -1 and the labels at 2 that the next
        // test expects.
        EXPECT_EQ(iops[i].objectData.zValue, 0.0);
    }
    EXPECT_EQ(scene.sceneData, nkgeo::d2::scene::SceneData {});
}

// Each nesting adds a sheet outline and a label even when it places nothing, while parts appear
// once per placement. Three nestings with two placements in total therefore give 3, 3 and 2
// objects.
TEST(NestingScene, NestingsStackUpwards)
{
    kelo::cam::TwoDimRepresentation rep;
    auto& nr = rep.nestingResult;
    nr.parts.push_back(kelo::cam::nestingdata::Part { square(0, 0, 10), 100., 0, 0 });
    nr.boundaries.push_back(
        kelo::cam::nestingdata::Boundary { nkgeo::d2::createRectangle({ 0, 0 }, { 2500, 1250 }), 0., 0 });
    nr.boundaries.push_back(
        kelo::cam::nestingdata::Boundary { nkgeo::d2::createRectangle({ 0, 0 }, { 6000, 3000 }), 0., 0 });
    // Only the origin differs from the default system, so the part's lower corner goes from (0, 0)
    // to (100, 200).
    nkgeo::CoordinateSystem2d moved;
    moved.origin = nkgeo::Vector2d { 100, 200 };
    // A nesting holds the index of its sheet outline, its placements as part index and coordinate
    // system, and the count that the label prints.
    nr.nestings.push_back({ 0, { { 0, {} }, { 0, moved } }, 3 });
    nr.nestings.push_back({ 1, {}, -2 });
    nr.nestings.push_back({ 0, {}, 1 });

    const auto scene = kelo::cam::createNestingScene(rep, 4.0);
    const auto& sheets = scene.objects<nkgeo::d2::Polygon>();
    const auto& labels = scene.objects<nkgeo::d2::Text>();
    const auto& parts = scene.objects<InnerOuterPolygon>();
    ASSERT_EQ(sheets.size(), 3u);
    ASSERT_EQ(labels.size(), 3u);
    ASSERT_EQ(parts.size(), 2u);

    // Each sheet starts 1.25 times the height of the one before it further up: 1250 gives 1562.5,
    // and 3000 adds 3750 for 5312.5.
    const double offsets[] = { 0.0, 1562.5, 1562.5 + 3750.0 };
    // The count is printed as it stands, also when it is negative.
    const char* texts[] = { "3 x", "-2 x", "1 x" };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sheets[i].geometry.boundingBox().lower, (Point2d { 0, offsets[i] })) << i;
        EXPECT_EQ(sheets[i].style.strokeColor, Color::blue);
        EXPECT_EQ(sheets[i].style.strokeWidth, 4.0);
        EXPECT_EQ(sheets[i].objectData.zValue, -1.0);
        EXPECT_EQ(labels[i].geometry.text, texts[i]);
        EXPECT_EQ(labels[i].geometry.position, (Point2d { 0, offsets[i] })) << i;
        // The width of 4 passed to the call applies to sheets and parts; labels keep 1.
        EXPECT_EQ(labels[i].style.strokeWidth, 1.0);
        EXPECT_EQ(labels[i].objectData.zValue, 2.0);
    }
    EXPECT_EQ(parts[0].geometry.outerPolygon.boundingBox().lower, (Point2d { 0, 0 }));
    // The first sheet has offset 0, so the placement alone decides this corner.
    EXPECT_EQ(parts[1].geometry.outerPolygon.boundingBox().lower, (Point2d { 100, 200 }));
    EXPECT_EQ(parts[1].style.strokeWidth, 4.0);
    EXPECT_EQ(parts[1].objectData.zValue, 0.0);
    // The representation is only read.
    EXPECT_EQ(rep.nestingResult.nestings.size(), 3u);
}

// A project file may hold a nesting that names a part or a sheet outline
// beyond its lists: the drawing is refused, naming the index.
TEST(NestingScene, IndicesBeyondTheNestingResultAreRefused)
{
    struct Case {
        const char* name;
        std::uint32_t boundary;
        std::uint32_t part;
        const char* says;
    };
    const Case cases[] = {
        { "part", 0, 1, "Nesting 1 names part 1, the nesting result holds 1" },
        { "part far beyond", 0, 4000000000U, "Nesting 1 names part 4000000000, the nesting result holds 1" },
        { "sheet outline", 1, 0, "Nesting 1 names sheet outline 1, the nesting result holds 1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kelo::cam::TwoDimRepresentation rep;
        auto& nr = rep.nestingResult;
        nr.parts.push_back(kelo::cam::nestingdata::Part { square(0, 0, 10), 100., 0, 0 });
        nr.boundaries.push_back(
            kelo::cam::nestingdata::Boundary { nkgeo::d2::createRectangle({ 0, 0 }, { 2500, 1250 }), 0., 0 });
        // This nesting is valid, so the faulty one below has index 1, which is the number the
        // messages start with.
        nr.nestings.push_back({ 0, { { 0, {} } }, 1 });
        nr.nestings.push_back({ c.boundary, { { 0, {} }, { c.part, {} } }, 1 });
        // The text is compared as well as the type, since it has to carry the right index;
        // 4000000000 does not fit a signed 32-bit integer and must still print as given.
        try {
            (void)kelo::cam::createNestingScene(rep, 1.0);
            ADD_FAILURE() << "drawn";
        } catch (const kelo::cam::Exception& e) {
            EXPECT_EQ(e.what(), std::string(c.says));
        }
    }
}

} // namespace
