// The test whether a candidate interval of boundary samples comes too close to
// one kept before.
#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/lst/sheetstate.h>

namespace {

using namespace nkcam::manufacturer::trumpf::laser;
using nkgeo::d1::IndexInterval;
using nkgeo::d1::IntervalIndex;

IndexInterval iv(std::uint32_t s, std::uint32_t e)
{
    return { IntervalIndex(s), IntervalIndex(e) };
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
