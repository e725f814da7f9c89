// The part handler input of a sheet layout: placed contours in sheet
// coordinates with their orientation codes and hints.
#include "lstsheets.h"

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/lst/nestinginput.h>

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
        std::vector<std::string> records;
        for (const PlacedContour& contour : input.contours) {
            records.push_back(std::to_string(contour.placement) + ":" + std::to_string(contour.innerOuterHint) + ":"
                + std::to_string(contour.orientationCode));
        }
        EXPECT_EQ(records, c.records) << c.what;
        EXPECT_EQ(input.sheetLoadProgram, "SHL-1");
        EXPECT_EQ(input.sheetTechProgram, "SHT-1");
        if (!input.contours.empty()) {
            EXPECT_NEAR(input.contours.front().polygon.boundingBox().lower.x(), c.firstX, 1e-9) << c.what;
        }
    }
}

} // namespace
