// Contour classes, kerf offsets, lead-in values and the sheet-area tests of the builder.
#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/laser/sheet.h>
#include <nkcam/manufacturer/trumpf/laser/sheetcontour.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace nkcam::manufacturer::trumpf::laser;
using nkgeo::Point2d;
using nkgeo::d2::Segment;

// The kerfs and approach radii differ by index, so a lookup with the wrong contour class gives a
// visibly wrong number. Class 0 has kerf 0.3 and radius 5, class 2 has kerf 0.5 and radius 7.
LaserTechnology sheetOf(double dimX, double dimY, double thickness)
{
    LaserTechnology t;
    t.sheet.dimX = dimX;
    t.sheet.dimY = dimY;
    t.sheet.thickness = thickness;
    CutTechnology cut;
    cut.name = "C1";
    cut.kerfs = { 0.3, 0.4, 0.5, 0, 0, 0 };
    cut.approach[0].radius = 5.0;
    cut.approach[2].radius = 7.0;
    t.cutTechnologies.push_back(cut);
    return t;
}

// The cases sit on the borders: 300 to 399 is class 0, 200 to 299 is class 1, and codes on either
// side of these ranges, 0 included, fall into class 2.
TEST(SheetContour, ClassesOfTypeCodes)
{
    const std::vector<std::pair<std::uint32_t, std::int32_t>> cases { { 300, 0 }, { 399, 0 }, { 299, 1 }, { 200, 1 },
        { 199, 2 }, { 400, 2 }, { 0, 2 } };
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(contourClass(code), expected) << code;
    }
}

TEST(SheetContour, KerfOffsetBySide)
{
    const LaserTechnology t = sheetOf(3000, 1500, 2);
    const OffsetRequest request { 2.0, 1.0, true };
    struct Case {
        std::int32_t side;
        double expected;
    };
    // On side 0 half the kerf of the class comes off: code 310 is class 0, so 2.0 - 0.3 / 2 =
    // 1.85. Side 2 gives a positive offset and side 1 a negative one; the unlisted side 7 is
    // treated like side 1.
    for (const Case& c : std::vector<Case> { { 0, 1.85 }, { 2, 2.0 }, { 1, -2.0 }, { 7, -2.0 } }) {
        const auto offset = kerfOffset(ContourRecord { c.side, 310 }, t, "C1", request);
        // Reading an empty optional is undefined, so the test must stop here if there is no
        // offset.
        ASSERT_TRUE(offset.has_value());
        EXPECT_DOUBLE_EQ(*offset, c.expected) << c.side;
    }
    // Class 2 has its own kerf; an unknown name falls back to the first technology.
    EXPECT_DOUBLE_EQ(*kerfOffset(ContourRecord { 0, 100 }, t, "other", request), 1.75);
    // With the flag off the result is empty, not 0.0, so callers have to test for a value before
    // using it.
    EXPECT_FALSE(kerfOffset(ContourRecord { 0, 310 }, t, "C1", OffsetRequest { 2.0, 1.0, false }).has_value());
}

// The last number of the record is the cap, and a negative one means no cap. Class 0 has radius 5:
// uncapped it stays 5, and a cap of 2 lowers it to 2. Class 2 has radius 7, which a cap of 9
// leaves alone.
TEST(SheetContour, LeadInValueBoundedByTheCap)
{
    const LaserTechnology t = sheetOf(3000, 1500, 2);
    EXPECT_EQ(leadInValue(ContourRecord { 0, 310, -2, -1.0 }, t, "C1"), 5.0);
    EXPECT_EQ(leadInValue(ContourRecord { 0, 310, -2, 2.0 }, t, "C1"), 2.0);
    EXPECT_EQ(leadInValue(ContourRecord { 0, 100, -2, 9.0 }, t, "C1"), 7.0);
}

TEST(SheetArea, PointsOnAndNearTheSheet)
{
    Sheet builder(sheetOf(3000, 1500, 2), nullptr, nullptr);
    EXPECT_FALSE(builder.isOnSheet(3000, 0));
    EXPECT_TRUE(builder.isOnSheet(2999, 1499));
    EXPECT_FALSE(builder.isOnSheet(-1, 5));
    struct Case {
        Point2d p;
        bool outsideInner;
        bool outsideOuter;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A point 4 mm inside an edge is already past the inner margin but not the outer one; 3 mm off
    // the sheet is past both. NaN must count as outside: a plain "greater than the limit" test is
    // false for NaN and would let the point through.
    const std::vector<Case> cases {
        { { 100, 100 }, false, false },
        { { 4.0, 100 }, true, false },
        { { 2996, 100 }, true, false },
        { { 100, 1496 }, true, false },
        { { -3.0, 100 }, true, true },
        { { 100, 1503 }, true, true },
        { { 100, nan }, true, true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(builder.isOutsideInnerMargin(c.p), c.outsideInner) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(builder.isOutsideOuterMargin(c.p), c.outsideOuter) << c.p.x() << "," << c.p.y();
    }
}

// The level stays at 4 up to a length of 100 and at 40 from 500 on, and rises evenly between. At
// 300, half way, it is 4 + 36 / 2 = 22.
TEST(SheetArea, PositionLevelRisesWithThePathLength)
{
    Sheet builder(sheetOf(3000, 1500, 2), nullptr, nullptr);
    struct Case {
        double length;
        double expected;
    };
    for (const Case& c :
        std::vector<Case> { { 0, 4.0 }, { 50, 4.0 }, { 100, 4.0 }, { 300, 22.0 }, { 500, 40.0 }, { 700, 40.0 } }) {
        nkgeo::d2::Path path;
        // Length 0 is tested with an empty path instead of a segment without length.
        if (c.length > 0) {
            path.emplace_back(Point2d { 0, 0 }, Point2d { c.length, 0 });
        }
        EXPECT_NEAR(builder.positionLevelForLength(path), c.expected, 1e-9) << c.length;
    }
}

// Both correction items disappear and the other two keep their order. The shift applies to both
// ends of the movement: (0, 0) becomes (5, 2) and (1, 0) becomes (6, 2).
TEST(SheetArea, TranslatedWithoutCorrection)
{
    Movement m;
    m.segment = Segment(Point2d { 0, 0 }, Point2d { 1, 0 });
    const std::vector<ProgramItem> out = translatedWithoutCorrection(
        { LaserCorrection::T_LEFT, m, LaserCorrection::T_NONE, LaserOff { 3 } }, nkgeo::Vector2d { 5, 2 });
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(std::get<Movement>(out[0]).segment.from, (Point2d { 5, 2 }));
    EXPECT_EQ(std::get<Movement>(out[0]).segment.to, (Point2d { 6, 2 }));
    EXPECT_TRUE(std::holds_alternative<LaserOff>(out[1]));
}

} // namespace

namespace {

TEST(SheetClearance, DirectMovesKeepOffProcessedContours)
{
    auto handler = std::make_shared<nkcam::manufacturer::trumpf::laser::PartHandler>();
    // The contour approached at the right, a piece between it and the head.
    handler->contours = { nkgeo::d2::createRectangle(Point2d { 200, 0 }, Point2d { 260, 40 }),
        nkgeo::d2::createRectangle(Point2d { 80, -20 }, Point2d { 120, 20 }) };
    struct Case {
        bool processed;
        std::uint8_t kind;
        Point2d target;
        bool clear;
    };
    // The move from (50, 0) to (150, 0) runs through the second contour, which spans x from 80 to
    // 120. It is blocked only if that contour is processed and of kind 0.
    const std::vector<Case> cases {
        { true, 0, Point2d { 150, 0 }, false },
        { true, 1, Point2d { 150, 0 }, true },
        { false, 0, Point2d { 150, 0 }, true },
        // Half a millimetre away is always clear, even across a contour.
        { true, 0, Point2d { 100.3, -19.8 }, true },
    };
    for (const Case& c : cases) {
        SheetContourData data;
        data.kinds = { 0, c.kind };
        Sheet builder(sheetOf(3000, 1500, 2), handler, nullptr, nullptr, data);
        // The contour is marked as processed by hand, so no cutting is needed to set up the case.
        builder.processedContours[1] = c.processed;
        // The short case starts at (100, -20.2) and goes 0.3 across and 0.4 up, which is 0.5 mm,
        // over the lower edge at y = -20.
        builder.currentPosition = c.target.x() > 101 ? Point2d { 50, 0 } : Point2d { 100, -20.2 };
        EXPECT_EQ(builder.isDirectMoveClear(0, c.target), c.clear) << c.processed << int(c.kind) << c.target.x();
    }
    // Ending close to the approached contour is not a clear direct move.
    SheetContourData data;
    data.kinds = { 0, 0 };
    Sheet builder(sheetOf(3000, 1500, 2), handler, nullptr, nullptr, data);
    builder.currentPosition = Point2d { 150, 60 };
    // The target lies 0.5 mm from the left edge of contour 0 at x = 200. No contour is marked as
    // processed, so only this closeness can make the move unclear.
    EXPECT_FALSE(builder.isDirectMoveClear(0, Point2d { 199.5, 20 }));
    EXPECT_EQ(Sheet::crossesPolygon({ Segment(Point2d { 70, 0 }, Point2d { 130, 0 }) }, handler->contours[1]), 80.0);
    // The result is a number, not a flag: 0.0 means the path misses the polygon. At y = 30 it
    // passes above the upper edge at y = 20.
    EXPECT_EQ(Sheet::crossesPolygon({ Segment(Point2d { 70, 30 }, Point2d { 130, 30 }) }, handler->contours[1]), 0.0);
}

} // namespace
