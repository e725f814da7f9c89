// The exhaustive one-bin test: a relation for every pair of boxes, positions by
// propagation, domains reduced before every branch.
#include "binpacker.h"

#include <nkpack/binpackingerror.h>

#include <string>

namespace kelo::cam::nest3 {

namespace {

std::int32_t& position(PackingBox& box, int axis)
{
    return axis == 0 ? box.x : (axis == 1 ? box.y : box.z);
}

std::int32_t extent(const PackingBox& box, int axis)
{
    return axis == 0 ? box.w : (axis == 1 ? box.h : box.d);
}

} // namespace

void BinPacker::prepareRelations(std::size_t count)
{
    relationSize = count;
    relation.assign(count * count, undefined);
    domain.assign(count * count, 0);
}

bool BinPacker::packByRelations(std::vector<PackingBox>& list)
{
    const std::size_t m = list.size();
    if (relationSize < m) {
        prepareRelations(m);
    }
    undoStack.clear();
    found = false;
    finished = false;
    for (std::size_t i = 0; i < m; ++i) {
        for (std::size_t j = 0; j < m; ++j) {
            relationAt(i, j) = undefined;
            domain[i * relationSize + j] = allCodes;
        }
    }
    if (m > 1) {
        // Mirror images of a packing are packings too: box 0 is left of, under or
        // in front of box 1.
        setAllowed(0, 1, right, false);
        setAllowed(0, 1, above, false);
        setAllowed(0, 1, back, false);
    }
    branchOnRelations(0, 0, list, undefined);
    return found;
}

namespace {

// A node whose children are being tried: the pair they decide, its relation
// before them, the next code to try and the size of the undo stack to return to.
struct RelationFrame {
    std::size_t row = 0;
    std::size_t column = 0;
    std::int8_t remembered = 0;
    std::int32_t nextCode = 0;
    std::size_t saved = 0;
};

} // namespace

// The nodes are visited depth first, as a recursion over the pairs would visit
// them, but their frames are kept on the heap: a list of m boxes has
// m (m - 1) / 2 pairs, far more levels than a thread's stack holds.
void BinPacker::branchOnRelations(std::size_t row, std::size_t column, std::vector<PackingBox>& list, std::int8_t code)
{
    const std::size_t m = list.size();
    std::vector<RelationFrame> frames;
    // One node up to its branching; true when it branches (its frame is pushed).
    const auto enter = [&](std::size_t r, std::size_t c, std::int8_t value) {
        if (stopped) {
            return false;
        }
        ++searchCalls;
        if (searchCallLimit != 0 && searchCalls == searchCallLimit) {
            finished = true;
        }
        if (workCount == timeCheckInterval - 1) {
            workCount = 0;
            relaxationsAtReading = relaxations;
            if (timeUp()) {
                stopped = true;
            }
        } else {
            ++workCount;
        }
        if (finished) {
            return false;
        }
        relationAt(r, c) = value;
        checkRelations(r, c);
        if (!placeByRelations(list)) {
            return false;
        }
        if (r + 2 == m && c + 1 == m) {
            found = true;
            finished = true;
            return false;
        }
        const std::size_t saved = undoStack.size();
        if (!reduceDomains(m, list, saved)) {
            return false;
        }
        RelationFrame frame;
        frame.row = r + 1 < c ? r + 1 : 0;
        frame.column = r + 1 < c ? c : c + 1;
        frame.saved = saved;
        if (frame.column >= m) {
            // Only a list of one box gets here: it has no pair to decide.
            undoTo(saved);
            return false;
        }
        frame.remembered = relationAt(frame.row, frame.column);
        frames.push_back(frame);
        return true;
    };
    enter(row, column, code);
    while (!frames.empty()) {
        RelationFrame& frame = frames.back();
        std::int32_t next = frame.nextCode;
        while (next < 6 && !allowed(frame.row, frame.column, next)) {
            ++next;
        }
        if (next < 6) {
            frame.nextCode = next + 1;
            enter(frame.row, frame.column, static_cast<std::int8_t>(next));
            continue;
        }
        relationAt(frame.row, frame.column) = frame.remembered;
        undoTo(frame.saved);
        frames.pop_back();
    }
}

void BinPacker::checkRelations(std::size_t row, std::size_t column)
{
    if (row == 0) {
        return;
    }
    std::size_t r = 0;
    std::size_t c = 1;
    while (true) {
        if (relationAt(r, c) == undefined) {
            throw BinPackingErrorException("relation error " + std::to_string(r) + " " + std::to_string(c));
        }
        if (r == row || c == column) {
            return;
        }
        if (r + 1 < c) {
            ++r;
        } else {
            r = 0;
            ++c;
        }
    }
}

bool BinPacker::reduceDomains(std::size_t m, std::vector<PackingBox>& list, std::size_t saved)
{
    // The last box of the list takes no part.
    for (std::size_t i = 0; i + 2 < m; ++i) {
        for (std::size_t j = i + 1; j + 2 <= m; ++j) {
            if (relationAt(i, j) != undefined) {
                continue;
            }
            for (std::int32_t r = 0; r < 6; ++r) {
                if (!allowed(i, j, r)) {
                    continue;
                }
                relationAt(i, j) = static_cast<std::int8_t>(r);
                if (!placeByRelations(list)) {
                    pushChange(i, j, r, true);
                }
            }
            relationAt(i, j) = undefined;
            if (relaxations - relaxationsAtReading >= relaxationsBetweenReadings) {
                relaxationsAtReading = relaxations;
                if (timeUp()) {
                    // The node branches no further: its children would return at once.
                    stopped = true;
                    undoTo(saved);
                    return false;
                }
            }
            std::int32_t remaining = 0;
            std::int32_t only = 0;
            for (std::int32_t r = 0; r < 6; ++r) {
                if (allowed(i, j, r)) {
                    ++remaining;
                    only = r;
                }
            }
            if (remaining == 0) {
                undoTo(saved);
                return false;
            }
            if (remaining == 1) {
                pushChange(i, j, only, false);
            }
        }
    }
    return true;
}

bool BinPacker::placeByRelations(std::vector<PackingBox>& list)
{
    const std::size_t m = list.size();
    if (m == 0) {
        return false;
    }
    for (PackingBox& box : list) {
        box.x = box.y = box.z = 0;
    }
    const std::int32_t size[3] = { W, H, D };
    for (std::size_t pass = 0; pass < m; ++pass) {
        bool raised = false;
        for (std::size_t i = 0; i + 1 < m; ++i) {
            for (std::size_t j = i + 1; j < m; ++j) {
                const std::int8_t r = relationAt(i, j);
                if (r == undefined) {
                    continue;
                }
                const int axis = r / 2;
                // Even codes push j beyond i, odd codes i beyond j.
                PackingBox& lower = r % 2 == 0 ? list[i] : list[j];
                PackingBox& upper = r % 2 == 0 ? list[j] : list[i];
                const std::int64_t reach = std::int64_t { position(lower, axis) } + extent(lower, axis);
                if (position(upper, axis) < reach) {
                    if (reach + extent(upper, axis) > size[axis]) {
                        return false;
                    }
                    position(upper, axis) = static_cast<std::int32_t>(reach);
                    raised = true;
                }
            }
        }
        relaxations += static_cast<std::int64_t>(m * (m - 1) / 2);
        if (!raised) {
            return true;
        }
    }
    return false;
}

void BinPacker::pushChange(std::size_t row, std::size_t column, std::int32_t value, bool domainKind)
{
    if (domainKind) {
        setAllowed(row, column, value, false);
        undoStack.push_back(
            RelationChange { static_cast<std::int64_t>(row), static_cast<std::int64_t>(column), value, true });
    } else {
        undoStack.push_back(RelationChange {
            static_cast<std::int64_t>(row), static_cast<std::int64_t>(column), relationAt(row, column), false });
        relationAt(row, column) = static_cast<std::int8_t>(value);
    }
    if (undoStack.size() >= undoLimit) {
        throw BinPackingErrorException("stack filled");
    }
}

void BinPacker::undoTo(std::size_t size)
{
    while (undoStack.size() > size) {
        const RelationChange& change = undoStack.back();
        const auto row = static_cast<std::size_t>(change.row);
        const auto column = static_cast<std::size_t>(change.column);
        if (change.domainKind) {
            setAllowed(row, column, change.value, true);
        } else {
            relationAt(row, column) = static_cast<std::int8_t>(change.value);
        }
        undoStack.pop_back();
    }
}

} // namespace kelo::cam::nest3
