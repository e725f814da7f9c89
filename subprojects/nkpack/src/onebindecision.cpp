// Whether a box can join a bin: fixed patterns for up to three boxes, the bound
// and the relation search beyond.
#include "binpacker.h"

#include <nkpack/binpackingerror.h>

namespace kelo::cam::nest3 {

namespace {

std::int32_t extent(const PackingBox& box, int axis)
{
    return axis == 0 ? box.w : (axis == 1 ? box.h : box.d);
}

// Axis 0, 1 and 2 mean the same direction here as in extent(), which lets fitThreeBoxes place a
// box along an axis by its index. The reference writes straight into the box.
std::int32_t& position(PackingBox& box, int axis)
{
    return axis == 0 ? box.x : (axis == 1 ? box.y : box.z);
}

} // namespace

// Expects both boxes at the origin; a stays there and b moves along the first axis on which the
// two extents fit in the bin. Two boxes that don't overlap must be separated along some axis, so
// false means that no placement exists. With W = 10 and widths 4 and 6, b.x becomes 4; with 4 and
// 7 the heights are tried next.
bool BinPacker::fitTwoBoxes(std::vector<PackingBox>& list) const
{
    PackingBox& a = list[0];
    PackingBox& b = list[1];
    if (std::int64_t { a.w } + b.w <= W) {
        b.x = a.w;
    } else if (std::int64_t { a.h } + b.h <= H) {
        b.y = a.h;
    } else if (std::int64_t { a.d } + b.d <= D) {
        b.z = a.d;
    } else {
        return false;
    }
    return true;
}

bool BinPacker::fitThreeBoxes(std::vector<PackingBox>& list) const
{
    PackingBox& a = list[0];
    PackingBox& b = list[1];
    PackingBox& c = list[2];
    const std::int64_t size[3] = { W, H, D };

    // One box across the whole bin along an axis, the other two side by side in
    // the rest.
    PackingBox* const alone[3] = { &c, &a, &b };
    PackingBox* const first[3] = { &a, &b, &c };
    PackingBox* const second[3] = { &b, &c, &a };
    for (int pattern = 0; pattern < 3; ++pattern) {
        PackingBox& x = *alone[pattern];
        PackingBox& p = *first[pattern];
        PackingBox& q = *second[pattern];
        // The box x goes against the far wall of axis k, and p and q share what remains in front
        // of it. With a size of 10 and an extent of 3, rest is 7: p and q must each be at most 7
        // along k, and side by side along k they must fit in 7, but along another axis in its full
        // size.
        for (int k = 0; k < 3; ++k) {
            const std::int64_t rest = size[k] - extent(x, k);
            if (extent(p, k) > rest || extent(q, k) > rest) {
                continue;
            }
            bool placed = false;
            for (int axis = 0; axis < 3 && !placed; ++axis) {
                const std::int64_t room = axis == k ? rest : size[axis];
                if (std::int64_t { extent(p, axis) } + extent(q, axis) <= room) {
                    position(q, axis) = extent(p, axis);
                    placed = true;
                }
            }
            if (!placed) {
                continue;
            }
            position(x, k) = static_cast<std::int32_t>(rest);
            return true;
        }
    }

    // No box spans a slab here: each of the three pairs is separated along an axis of its own. The
    // six branches are the 3! ways to give the pairs a-b, a-c and b-c the axes. In the first, a
    // stays at the origin, b clears it in x, and c clears a in y and b in z.
    const auto fits = [&](std::int64_t s1, std::int64_t s2, int axis) { return s1 + s2 <= size[axis]; };
    if (fits(a.w, b.w, 0) && fits(a.h, c.h, 1) && fits(b.d, c.d, 2)) {
        b.x = a.w;
        c.y = a.h;
        c.z = b.d;
    } else if (fits(c.w, b.w, 0) && fits(a.h, c.h, 1) && fits(a.d, b.d, 2)) {
        b.x = c.w;
        b.z = a.d;
        c.y = a.h;
    } else if (fits(a.w, c.w, 0) && fits(a.h, b.h, 1) && fits(c.d, b.d, 2)) {
        c.x = a.w;
        b.y = a.h;
        b.z = c.d;
    } else if (fits(b.w, c.w, 0) && fits(a.h, b.h, 1) && fits(a.d, c.d, 2)) {
        b.y = a.h;
        c.x = b.w;
        c.z = a.d;
    } else if (fits(a.w, b.w, 0) && fits(b.h, c.h, 1) && fits(a.d, c.d, 2)) {
        b.x = a.w;
        c.y = b.h;
        c.z = a.d;
    } else if (fits(a.w, c.w, 0) && fits(b.h, c.h, 1) && fits(a.d, b.d, 2)) {
        b.z = a.d;
        c.x = a.w;
        c.y = b.h;
    } else {
        return false;
    }
    return true;
}

// Works on copies, so a refusal leaves the positions in boxes as they were, while a success may
// also move boxes that were already in the bin. Only boxes before index i are looked at. The cases
// of up to three boxes compare sizes alone, so the weight has to be settled by the caller.
bool BinPacker::oneBinDecision(std::size_t i, std::int32_t bin)
{
    WorkList list;
    for (std::size_t k = 0; k < i; ++k) {
        if (boxes[k].bin == bin) {
            list.boxes.push_back(boxes[k]);
            list.origin.push_back(k);
        }
    }
    list.boxes.push_back(boxes[i]);
    list.boxes.back().mark = 1;
    list.origin.push_back(i);
    for (PackingBox& box : list.boxes) {
        box.x = box.y = box.z = 0;
    }
    const std::size_t m = list.boxes.size();
    bool fits = false;
    if (m == 1) {
        fits = true;
    } else if (m == 2) {
        fits = fitTwoBoxes(list.boxes);
    } else if (m == 3) {
        fits = fitThreeBoxes(list.boxes);
    } else if (lowerBound(list.boxes) <= 1 && !stopped) {
        // A bound above 1 already proves that the list needs a second bin, so the costly search
        // runs only when the bound leaves the question open.
        searchCalls = 0;
        searchCallLimit = 0;
        fits = packByRelations(list.boxes);
        if (fits) {
            // The candidate still has bin 0; the check compares boxes of one bin.
            for (PackingBox& box : list.boxes) {
                box.bin = bin;
                box.mark = 1;
            }
            checkPlacement(list.boxes);
        }
    }
    // The test is for equality, so the count must restart at 0 on reaching 1000 to stay in its
    // range.
    if (m <= 3 && ++workCount == timeCheckInterval) {
        workCount = 0;
    }
    if (fits) {
        for (std::size_t k = 0; k < m; ++k) {
            PackingBox& target = boxes[list.origin[k]];
            target.x = list.boxes[k].x;
            target.y = list.boxes[k].y;
            target.z = list.boxes[k].z;
            target.mark = 1;
        }
    }
    return fits;
}

} // namespace kelo::cam::nest3
