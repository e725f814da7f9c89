// The machine state rules of the sheet program generator and the interval test.
#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/lst/sheetstate.h>

#include <limits>

namespace {

using namespace nkcam::manufacturer::trumpf::laser;
using nkgeo::d1::IndexInterval;
using nkgeo::d1::IntervalIndex;

IndexInterval iv(std::uint32_t s, std::uint32_t e)
{
    return { IntervalIndex(s), IntervalIndex(e) };
}

TEST(LstSheetState, RedundantSwitchesAreDropped)
{
    SheetMachineState state;
    EXPECT_FALSE(state.gasOnItem()); // a new generator counts the gas as on
    EXPECT_TRUE(state.gasOff());
    EXPECT_FALSE(state.gasOff());
    EXPECT_TRUE(state.gasOnItem());

    EXPECT_FALSE(state.positionLevelItem(-1.0));
    EXPECT_TRUE(state.positionLevelItem(0.5));
    EXPECT_FALSE(state.positionLevelItem(0.5));
    EXPECT_FALSE(state.positionLevelItem(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(state.positionLevel, 0.5);

    EXPECT_TRUE(state.laserCorrectionItem(5));
    EXPECT_TRUE(state.laserCorrectionItem(5));
    EXPECT_EQ(state.laserCorrection, 5);
    EXPECT_TRUE(state.partEnd());
    EXPECT_TRUE(state.movement(nkgeo::d2::Segment({ 1, 2 }, { 3, 4 })));
    EXPECT_EQ(state.currentPosition, nkgeo::Point2d(3, 4));
}

TEST(LstSheetState, IntervalConflictMeasuresTheGapBothWaysRound)
{
    struct Case {
        IndexInterval kept;
        IndexInterval candidate;
        bool conflict;
    };
    const std::uint32_t n = 100;
    const Case cases[] = {
        { iv(10, 20), iv(40, 45), false },
        { iv(10, 20), iv(25, 30), true },
        { iv(10, 20), iv(20, 25), true }, // touches the kept end
        { iv(10, 20), iv(5, 10), true }, // touches the kept start: as close as the case above
        { iv(10, 20), iv(0, 3), true }, // 7 samples before the kept start, less than its length 10
        { iv(10, 20), iv(95, 0), false }, // 10 samples before it: far enough
        { iv(10, 20), iv(15, 30), true },
        { iv(10, 10), iv(40, 45), true }, // the whole cycle
        { iv(90, 5), iv(70, 80), true },
        { iv(90, 5), iv(6, 10), true }, // begins one step after the kept interval ends
        { iv(90, 5), iv(40, 50), false },
    };
    for (const Case& c : cases) {
        const std::uint32_t s = c.candidate.first.value();
        const std::uint32_t e = c.candidate.second.value();
        const std::uint32_t m = s < e ? e - s : e - s + n;
        const IntervalConflict conflict(m, n, c.candidate, c.candidate);
        EXPECT_EQ(conflict(c.kept), c.conflict)
            << c.kept.first.value() << "," << c.kept.second.value() << " vs " << s << "," << e;
    }
}

} // namespace
