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

bool BinPacker::halted()
{
    if (stopped) {
        return true;
    }
    if (work > workBudget || timeUp()) {
        stopped = true;
    }
    return stopped;
}

bool BinPacker::packByRelations(std::vector<PackingBox>& list)
{
    const std::size_t m = list.size();
    if (m > static_cast<std::size_t>(relationBoxLimit)) {
        return false;
    }
    undoStack.clear();
    found = false;
    finished = false;
    relation.assign(static_cast<std::size_t>(relationBoxLimit) * relationBoxLimit, undefined);
    domain.assign(static_cast<std::size_t>(relationBoxLimit) * relationBoxLimit * 6, 1);
    if (m > 1) {
        // Mirror images of a packing are packings too: box 0 is left of, under or
        // in front of box 1.
        domainAt(0, 1, right) = 0;
        domainAt(0, 1, above) = 0;
        domainAt(0, 1, back) = 0;
    }
    branchOnRelations(0, 0, list, undefined);
    return found;
}

void BinPacker::branchOnRelations(std::size_t row, std::size_t column, std::vector<PackingBox>& list, std::int8_t code)
{
    // The clock is read at every node: one node already costs O(m^4).
    if (halted()) {
        return;
    }
    ++searchCalls;
    if (searchCallLimit != 0 && searchCalls >= searchCallLimit) {
        finished = true;
    }
    if (finished) {
        return;
    }
    const std::size_t m = list.size();
    relationAt(row, column) = code;
    if (row != 0) {
        std::size_t r = 0;
        std::size_t c = 1;
        while (true) {
            if (relationAt(r, c) == undefined) {
                throw BinPackingErrorException("relation error " + std::to_string(r) + " " + std::to_string(c));
            }
            if (r == row || c == column) {
                break;
            }
            if (r + 1 < c) {
                ++r;
            } else {
                r = 0;
                ++c;
            }
        }
    }
    if (!placeByRelations(list)) {
        return;
    }
    if (row + 2 == m && column + 1 == m) {
        found = true;
        finished = true;
        return;
    }
    const std::size_t saved = undoStack.size();
    for (std::size_t i = 0; m > 1 && i + 2 < m; ++i) {
        for (std::size_t j = i + 1; j + 2 <= m; ++j) {
            if (relationAt(i, j) != undefined) {
                continue;
            }
            if (halted()) {
                undoTo(saved);
                return;
            }
            for (std::int32_t r = 0; r < 6; ++r) {
                if (domainAt(i, j, static_cast<std::size_t>(r)) == 0) {
                    continue;
                }
                relationAt(i, j) = static_cast<std::int8_t>(r);
                if (!placeByRelations(list)) {
                    pushChange(i, j, r, true);
                }
            }
            relationAt(i, j) = undefined;
            std::int32_t left = 0;
            std::int32_t only = 0;
            for (std::int32_t r = 0; r < 6; ++r) {
                if (domainAt(i, j, static_cast<std::size_t>(r)) != 0) {
                    ++left;
                    only = r;
                }
            }
            if (left == 0) {
                undoTo(saved);
                return;
            }
            if (left == 1) {
                pushChange(i, j, only, false);
            }
        }
    }
    std::size_t nextRow = row + 1;
    std::size_t nextColumn = column;
    if (nextRow >= nextColumn) {
        nextRow = 0;
        ++nextColumn;
    }
    const std::int8_t remembered = relationAt(nextRow, nextColumn);
    for (std::int32_t r = 0; r < 6; ++r) {
        if (domainAt(nextRow, nextColumn, static_cast<std::size_t>(r)) != 0) {
            branchOnRelations(nextRow, nextColumn, list, static_cast<std::int8_t>(r));
        }
    }
    relationAt(nextRow, nextColumn) = remembered;
    undoTo(saved);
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
        work += static_cast<std::int64_t>(m * (m - 1) / 2);
        if (!raised) {
            return true;
        }
    }
    return false;
}

void BinPacker::pushChange(std::size_t row, std::size_t column, std::int32_t value, bool domainKind)
{
    if (domainKind) {
        domainAt(row, column, static_cast<std::size_t>(value)) = 0;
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
            domainAt(row, column, static_cast<std::size_t>(change.value)) = 1;
        } else {
            relationAt(row, column) = static_cast<std::int8_t>(change.value);
        }
        undoStack.pop_back();
    }
}

} // namespace kelo::cam::nest3
