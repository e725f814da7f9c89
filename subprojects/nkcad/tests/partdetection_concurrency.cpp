// Part detection of shared, immutable bodies from several threads at once: the
// first area query of each body waits for its one tessellation, and each
// detection runs the sheet's and the tube's side by side.
#include "support/sheetbodies.h"

#include <kelo/testing/fixtures.h>
#include <nkcad/sheet/partdetection.h>
#include <nkcad/tube/tubeunrolling.h>

#include <gtest/gtest.h>

#include <future>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string describe(const std::vector<nkcad::Part>& parts)
{
    std::ostringstream out;
    out.precision(12);
    for (const auto& p : parts) {
        if (p.isTube()) {
            out << "tube " << p.tube().outerRadius() << ' ' << p.tube().wallThickness() << ' '
                << p.tube().faceUses().size();
            const auto band = nkcad::unrollOuterFaces(p.tube());
            out << (band ? " unrolled" : " not unrolled");
        } else if (p.isSheet()) {
            out << "sheet " << p.sheet().thickness << ' ' << p.faceUses().size() << ' ' << p.coveredAreaRatio();
        } else {
            out << "empty";
        }
        out << ';';
    }
    return out.str();
}

const char* const files[] = {
    "generated/tube_round_40.step",
    "generated/tube_rect_60x40.step",
    "generated/L90.step",
    "generated/box_120x80.step",
    "step/sm_hat_bracket_t2.step",
    "step/sm_front_panel_t2.step",
    "step/ns_drive_shaft.step",
    "step/plate_kb_back_t2p5_tilted.step",
};

// The sheet and the tube detection of one body run side by side; the ranking
// is the one of the two run one after the other, on a body whose tessellation
// neither has made yet.
TEST(PartDetectionConcurrency, SheetAndTubeDetectionSideBySideRankAsInTurn)
{
    for (const char* f : files) {
        const auto inTurn = sheetbodies::fixtureBrep(f);
        const auto sideBySide = sheetbodies::fixtureBrep(f);
        if (!inTurn || !sideBySide) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(f);
        }
        std::vector<nkcad::Part> parts = nkcad::detectSheetParts(*inTurn, true);
        std::vector<nkcad::Part> tubes = nkcad::detectTubeParts(*inTurn);
        std::move(tubes.begin(), tubes.end(), std::back_inserter(parts));
        const std::string expected = describe(nkcad::rankParts(std::move(parts)));
        EXPECT_EQ(describe(nkcad::detectParts(*sideBySide, true)), expected) << f;
    }
}

TEST(PartDetectionConcurrency, EightModelsAtOnceTwiceEach)
{
    // Fresh bodies, so that the threads race for their tessellations.
    std::vector<std::shared_ptr<const nkgeo::d3::Brep>> breps, fresh;
    for (const char* f : files) {
        breps.push_back(sheetbodies::fixtureBrep(f));
        fresh.push_back(sheetbodies::fixtureBrep(f));
        if (!breps.back() || !fresh.back()) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(f);
        }
    }
    std::vector<std::string> alone;
    for (const auto& brep : breps) {
        alone.push_back(describe(nkcad::detectParts(*brep, true)));
    }
    std::vector<std::future<std::string>> running;
    for (int round = 0; round < 2; ++round) {
        for (const auto& brep : fresh) {
            running.push_back(
                std::async(std::launch::async, [brep] { return describe(nkcad::detectParts(*brep, true)); }));
        }
    }
    for (std::size_t i = 0; i < running.size(); ++i) {
        EXPECT_EQ(running[i].get(), alone[i % alone.size()]) << files[i % alone.size()];
    }
}

} // namespace
