// The part handler input of a sheet layout: placed contours in sheet
// coordinates with their lists, orientation codes, hints and the rest of
// their starting vendor data, the mark lists and the vendor extra data.
#include "lstsheets.h"

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/lst/nestinginput.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace kelo::cam;

TEST(LstNestingInput, PlacedContoursInLayoutOrder)
{
    LstNesting n;
    n.sheet = lsttest::rectangle(0, 0, 1000, 1000);
    n.parts.push_back(lsttest::plate(100, 50, 2, 10));
    const nkgeo::CoordinateSystem2d mirrored = nkgeo::coordinateSystem({ 500, 0 }, { -1, 0 }, { 0, 1 });
    struct Case {
        const char* what;
        std::vector<NestingPlacement> placements;
        std::vector<std::string> records; // "placement:hint:code"
        double firstX; // lower x of the first contour's box
    };
    const Case cases[] = {
        { "no placements", {}, {}, 0.0 },
        { "two placements", { { 0, lsttest::at(10, 20) }, { 0, lsttest::at(300, 20) } },
            { "0:1:2", "0:0:2", "0:0:2", "1:1:2", "1:0:2", "1:0:2" }, 10.0 },
        // Mirrored: the outline turns clockwise (code 1), the holes counter-clockwise (code 1).
        { "mirrored", { { 0, mirrored } }, { "0:1:1", "0:0:1", "0:0:1" }, 400.0 },
    };
    for (const Case& c : cases) {
        const PartHandlerInput input = partHandlerInput({ c.placements, 1 }, n);
        // The contours of a placement follow one another, its outer contour
        // first, so each outer contour begins the next placement.
        std::vector<std::string> records;
        int placement = -1;
        for (const auto& contour : input.contours) {
            placement += contour.data.hint == 1 ? 1 : 0;
            records.push_back(std::to_string(placement) + ":" + std::to_string(contour.data.hint) + ":"
                + std::to_string(contour.data.orientationCode));
            EXPECT_TRUE(contour.items.empty()) << c.what;
            // Every other field starts as nothing set yet.
            const auto& d = contour.data;
            EXPECT_EQ(d.laserCorrectionSide, -1);
            EXPECT_EQ(d.kindCode, -1);
            EXPECT_EQ(d.contourTypeCode, -1);
            EXPECT_EQ(d.reserved, (std::array<std::uint8_t, 32> {}));
            EXPECT_EQ(d.value7, 0);
            EXPECT_EQ(d.value8, -1);
            EXPECT_EQ(d.value9, 0);
            EXPECT_EQ(d.value10, -1.0);
            EXPECT_EQ(d.partNumber, -2);
            EXPECT_EQ(d.value12, 0);
            EXPECT_EQ(d.leadInArcRadiusLimit, -1.0);
        }
        EXPECT_EQ(records, c.records) << c.what;
        for (const auto& marks : input.marks) {
            EXPECT_TRUE(marks.empty()) << c.what;
        }
        const auto& extra = input.extraData;
        EXPECT_EQ(extra.sheetLoadProgram, "SHL-1");
        EXPECT_EQ(extra.sheetTechProgram, "SHT-1");
        EXPECT_EQ(extra.text3, "");
        EXPECT_EQ(extra.text4, "");
        for (const auto& list : extra.lists) {
            EXPECT_TRUE(list.empty());
        }
        EXPECT_EQ(extra.value64, 0u);
        EXPECT_FALSE(extra.flag);
        EXPECT_EQ(extra.value16, 0u);
        if (!input.contours.empty()) {
            EXPECT_NEAR(input.contours.front().polygon.boundingBox().lower.x(), c.firstX, 1e-9) << c.what;
        }
    }
}

} // namespace
