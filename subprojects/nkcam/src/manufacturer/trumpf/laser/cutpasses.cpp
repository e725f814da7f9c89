/*
 * Checks that a cutting order is a permutation of the contour indexes, and runs a callback over
 * such an order in one or two passes per contour.
 */
#include <nkcam/manufacturer/trumpf/laser/cutpasses.h>

namespace nkcam::manufacturer::trumpf::laser {

bool namesEachContourOnce(const std::vector<std::uint32_t>& order, std::size_t n)
{
    if (order.size() != n) {
        return false;
    }
    std::vector<bool> seen(n, false);
    for (const std::uint32_t id : order) {
        // The range test must come first, as it guards the index into seen. With the size already
        // equal to n, no repeats means none is missing.
        if (id >= n || seen[id]) {
            return false;
        }
        seen[id] = true;
    }
    return true;
}

bool runCutPasses(const std::vector<std::uint32_t>& order, LstEvaporateMode mode,
    const std::function<bool(std::uint32_t, bool)>& pass)
{
    bool ok = true;
    switch (mode) {
    case LstEvaporateMode::early:
        for (const std::uint32_t id : order) {
            // The call stands left of && so that later contours still run after a failure.
            ok = pass(id, true) && ok;
        }
        for (const std::uint32_t id : order) {
            ok = pass(id, false) && ok;
        }
        break;
    case LstEvaporateMode::beforeEachPart:
        for (const std::uint32_t id : order) {
            ok = pass(id, true) && ok;
            ok = pass(id, false) && ok;
        }
        break;
    case LstEvaporateMode::none:
    default:
        for (const std::uint32_t id : order) {
            ok = pass(id, false) && ok;
        }
        break;
    }
    return ok;
}

} // namespace nkcam::manufacturer::trumpf::laser
