/*
 * Checks how a cutting order is turned into single passes, and which orders are acceptable at all.
 * Each run hands over a callback that records contour and evaporation flag, so the recorded list
 * shows the exact sequence. The callback's result is fed back too, which shows how a failed pass
 * affects the run as a whole.
 */
#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/laser/cutpasses.h>

#include <cstdint>
#include <utility>
#include <vector>

using nkcam::manufacturer::trumpf::laser::LstEvaporateMode;
using nkcam::manufacturer::trumpf::laser::namesEachContourOnce;
using nkcam::manufacturer::trumpf::laser::runCutPasses;

TEST(CutPasses, EveryModeCutsInTheOrderOfItsPasses)
{
    using Pass = std::pair<std::uint32_t, bool>; // contour, evaporation
    // Deliberately not ascending, so that a run that sorted the contours or counted through them
    // would be noticed.
    const std::vector<std::uint32_t> order { 2, 0, 1 };
    struct Case {
        LstEvaporateMode mode;
        std::vector<Pass> passes;
    };
    const Case cases[] = {
        { LstEvaporateMode::none, { { 2, false }, { 0, false }, { 1, false } } },
        { LstEvaporateMode::early,
            { { 2, true }, { 0, true }, { 1, true }, { 2, false }, { 0, false }, { 1, false } } },
        { LstEvaporateMode::beforeEachPart,
            { { 2, true }, { 2, false }, { 0, true }, { 0, false }, { 1, true }, { 1, false } } },
        // A value that names no mode cuts as without evaporation.
        { static_cast<LstEvaporateMode>(7), { { 2, false }, { 0, false }, { 1, false } } },
        { static_cast<LstEvaporateMode>(-1), { { 2, false }, { 0, false }, { 1, false } } },
    };
    for (const Case& c : cases) {
        std::vector<Pass> seen;
        EXPECT_TRUE(runCutPasses(order, c.mode, [&](std::uint32_t id, bool evaporation) {
            seen.emplace_back(id, evaporation);
            return true;
        }));
        EXPECT_EQ(seen, c.passes) << static_cast<int>(c.mode);
    }
    // A pass that fails does not stop the others, and the run reports it.
    std::vector<Pass> seen;
    // Only the evaporation pass of contour 0 fails; all six passes, two for each of three
    // contours, must still be made.
    EXPECT_FALSE(runCutPasses(order, LstEvaporateMode::early, [&](std::uint32_t id, bool evaporation) {
        seen.emplace_back(id, evaporation);
        return !(id == 0 && evaporation);
    }));
    EXPECT_EQ(seen.size(), 6u);
    // With nothing to cut the failing callback is never reached, so the run counts as successful.
    EXPECT_TRUE(runCutPasses({}, LstEvaporateMode::early, [](std::uint32_t, bool) { return false; }));
}

TEST(CutPasses, AnOrderNamesEveryContourExactlyOnce)
{
    struct Case {
        std::vector<std::uint32_t> order;
        std::size_t contours;
        bool accepted;
    };
    // Ids must lie below the number of contours: { 0, 1, 3 } has the right length for three
    // contours, but 3 is out of range. An empty order fits only a sheet without contours.
    const Case cases[] = {
        { {}, 0, true },
        { { 2, 0, 1 }, 3, true },
        { { 0, 1 }, 3, false },
        { { 0, 1, 2, 3 }, 3, false },
        // Right length, but one contour twice and another never.
        { { 0, 1, 1 }, 3, false },
        { { 0, 1, 3 }, 3, false },
        { { 0xffffffffu }, 1, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(namesEachContourOnce(c.order, c.contours), c.accepted) << ::testing::PrintToString(c.order);
    }
}
