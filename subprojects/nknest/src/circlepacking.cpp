/*
 * Packs circles of one or two sizes into a box, within a count per size and a load budget for all
 * of them together. The square grid is the basic building block: the staggered packing calls it
 * once per column, and the two-size packing draws its candidates from both. One size goes straight
 * from the grid to the caller, while two sizes pass through a Layout, which refuses circles that
 * overlap, leave the box or exceed the budget. Boxes taller than wide are worked on with x and y
 * exchanged, and the centres are exchanged back at the end.
 */
#include <nknest/circlepacking.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>

namespace nknest {

namespace {

// Circles that touch each other or the edge exactly may miss by a rounding error; this allowance
// keeps them from being refused.
constexpr double edgeSlack = 1e-6;

CircleBox transposed(const CircleBox& b)
{
    return { b.minY, b.minX, b.maxY, b.maxX };
}

// A box of zero width or height does not count as empty here; the packers find no room in it by
// themselves.
bool isEmpty(const CircleBox& b)
{
    return b.minX > b.maxX || b.minY > b.maxY;
}

double loadOf(const std::vector<CirclePlacement>& placements)
{
    double sum = 0.0;
    for (const auto& p : placements) {
        sum += p.load;
    }
    return sum;
}

// The circles of one two-size packing, with a grid of cells for the overlap test.
class Layout {
public:
    // `cell` is the side of a grid cell. The lower bound keeps the divisions by it from dividing
    // by zero.
    Layout(const CircleBox& box, double cell, double budget)
        : m_box(box)
        , m_cell(std::max(cell, 1e-300))
        , m_budget(budget)
    {
    }

    bool allows(double load) const { return used + load <= m_budget; }
    double remainingBudget() const { return m_budget - used; }

    // Placed only inside the box and clear of every circle placed before.
    bool place(const CirclePlacement& c)
    {
        // All tests come before the first change, so a refused circle leaves the layout and its
        // load as they were.
        if (!allows(c.load) || c.x - c.radius < m_box.minX - edgeSlack || c.x + c.radius > m_box.maxX + edgeSlack
            || c.y - c.radius < m_box.minY - edgeSlack || c.y + c.radius > m_box.maxY + edgeSlack) {
            return false;
        }
        const auto cx = cellOf(c.x);
        const auto cy = cellOf(c.y);
        // Two circles can overlap only if their centres are closer than twice the larger radius,
        // and this is that distance in cells, plus one. With cells of 2 * big, as the two-size
        // packing uses, the reach is 2, so 5 by 5 cells are looked up.
        const std::int64_t reach = static_cast<std::int64_t>(std::ceil(2.0 * maxRadius(c.radius) / m_cell)) + 1;
        for (std::int64_t i = cx - reach; i <= cx + reach; ++i) {
            for (std::int64_t j = cy - reach; j <= cy + reach; ++j) {
                const auto found = m_cells.find(key(i, j));
                if (found == m_cells.end()) {
                    continue;
                }
                for (std::size_t k : found->second) {
                    const auto& o = circles[k];
                    const double d = o.radius + c.radius - edgeSlack;
                    if ((o.x - c.x) * (o.x - c.x) + (o.y - c.y) * (o.y - c.y) < d * d) {
                        return false;
                    }
                }
            }
        }
        m_cells[key(cx, cy)].push_back(circles.size());
        circles.push_back(c);
        used += c.load;
        m_largest = std::max(m_largest, c.radius);
        return true;
    }

    std::size_t placeAll(const std::vector<CirclePlacement>& candidates)
    {
        std::size_t n = 0;
        for (const auto& c : candidates) {
            n += place(c) ? 1 : 0;
        }
        return n;
    }

    std::vector<CirclePlacement> circles;
    double used = 0.0;

private:
    double maxRadius(double r) const { return std::max(r, m_largest); }
    std::int64_t cellOf(double v) const { return static_cast<std::int64_t>(std::floor(v / m_cell)); }
    // The key need not be unique: cells that shared one would only add circles to the distance
    // test, which decides by the real centres.
    static std::int64_t key(std::int64_t i, std::int64_t j) { return i * 0x100000001LL + j; }

    CircleBox m_box;
    double m_cell;
    double m_budget;
    double m_largest = 0.0;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> m_cells;
};

// Negative counts become 0 and large ones saturate, so a 64-bit remainder can be passed on as it
// is.
CircleItem withCount(CircleItem item, std::int64_t count)
{
    item.count
        = static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 0, std::numeric_limits<std::int32_t>::max()));
    return item;
}

} // namespace

// Fills columns from the left, each from the bottom up. Callers rely on this order: the first
// circle is the lower left one and the last stands in the rightmost column used.
std::vector<CirclePlacement> packSquareGrid(const CircleItem& item, const CircleBox& box, double budget)
{
    std::vector<CirclePlacement> out;
    const double r = item.radius;
    // The negated comparison also catches a NaN radius. A radius of 0 would make the step 0 and
    // the loops endless.
    if (!(r > 0.0) || item.count <= 0) {
        return out;
    }
    double used = 0.0;
    const auto full = [&] { return out.size() >= static_cast<std::size_t>(item.count) || used + item.load > budget; };
    for (double x = box.minX + r; x + r <= box.maxX; x += 2 * r) {
        if (full()) {
            break;
        }
        for (double y = box.minY + r; y + r <= box.maxY; y += 2 * r) {
            if (full()) {
                return out;
            }
            out.push_back({ x, y, r, item.load });
            used += item.load;
        }
    }
    return out;
}

// Estimates how many circles a square and a staggered arrangement would hold, and takes the square
// grid unless the staggered estimate is larger. The staggered one is built from strips one circle
// wide, every other strip starting one radius higher.
std::vector<CirclePlacement> packStaggered(const CircleItem& item, const CircleBox& box, double budget)
{
    const double r = item.radius;
    if (!(r > 0.0) || item.count <= 0 || isEmpty(box)) {
        return {};
    }
    const double w = box.maxX - box.minX;
    const double h = box.maxY - box.minY;
    const double f = std::floor(w * 0.5 / r);
    const double squareCount = std::floor(h * 0.5 / r) * f;
    double staggeredCount = 0.0;
    // The factor is 2 + sqrt(3), the height in radii of two interlocked rows; further rows add
    // sqrt(3) radii each. For r = 1 in a box of 10 by 10 this gives 5 rows of 5 and 4 circles in
    // turn, 23 in all, against 25 in the square grid, so the grid is used.
    if (h > 3.732050807568877 * r) {
        const double rows = std::floor((h - 3.732050807568877 * r) * 0.5773502691896258 / r) + 2;
        staggeredCount = (std::floor((w - r) * 0.5 / r) + f) * std::floor(rows * 0.5);
        if (std::fmod(rows, 2.0) == 1.0) {
            staggeredCount += f;
        }
    }
    if (squareCount >= staggeredCount) {
        return packSquareGrid(item, box, budget);
    }
    std::vector<CirclePlacement> out;
    double used = 0.0;
    // Neighbouring columns are 1.866 r apart and shifted by r, so their centres are at least about
    // 2.117 r apart, more than the 2 r needed.
    const double m = 1.8660254037844386 * r;
    const auto columns = static_cast<std::int64_t>(std::llround(w / m));
    for (std::int64_t k = 0; k < columns && out.size() < static_cast<std::size_t>(item.count); ++k) {
        if (used + item.load > budget) {
            break;
        }
        const double a = box.minX + static_cast<double>(k) * m;
        const double right = std::min(box.maxX, a + 2 * r);
        // A strip is one diameter wide, so the grid makes a single column of it. Without the
        // slack, rounding could make the strip slightly too narrow for its own circle.
        const CircleBox strip { a, k % 2 == 0 ? box.minY : box.minY + r, right + edgeSlack, box.maxY + edgeSlack };
        const auto column = packSquareGrid(
            withCount(item, static_cast<std::int64_t>(item.count) - static_cast<std::int64_t>(out.size())), strip,
            budget - used);
        used += loadOf(column);
        out.insert(out.end(), column.begin(), column.end());
        // This strip was cut off at the right edge, or ends there, so another one would have no
        // room.
        if (right >= box.maxX - edgeSlack) {
            break;
        }
    }
    return out;
}

std::vector<CirclePlacement> transposePlacements(bool transpose, std::vector<CirclePlacement> placements)
{
    if (transpose) {
        for (auto& p : placements) {
            std::swap(p.x, p.y);
        }
    }
    return placements;
}

// Packs along the longer side: a box 4 wide and 10 high is handled as 10 by 4, and a centre found
// at (7, 1) is returned as (1, 7).
std::vector<CirclePlacement> packOneSize(const CircleItem& item, const CircleBox& box, double budget)
{
    if (isEmpty(box) || item.count == 0) {
        return {};
    }
    if (box.maxY - box.minY > box.maxX - box.minX) {
        return transposePlacements(true, packStaggered(item, transposed(box), budget));
    }
    return packStaggered(item, box, budget);
}

namespace {

// Requires the box's lower corner at the origin, since coordinates are compared directly with `w`
// and `h` further down. A mixed arrangement is built only when both sizes have circles left to
// place and a single one of each is within the budget.
std::vector<CirclePlacement> packTwoSizesAtOrigin(
    const CircleItem& first, const CircleItem& second, CircleBox box, double budget)
{
    const bool secondSmaller = second.radius < first.radius;
    const CircleItem& small = secondSmaller ? second : first;
    const CircleItem& large = secondSmaller ? first : second;
    const double s = small.radius;
    const double big = large.radius;
    double w = box.maxX - box.minX;
    double h = box.maxY - box.minY;
    if (isEmpty(box) || (small.count <= 0 && large.count <= 0) || 2 * s > w || 2 * big > h) {
        return {};
    }
    if (large.count <= 0 || large.load > budget) {
        return packOneSize(small, box, budget);
    }
    if (small.count <= 0 || small.load > budget) {
        return packOneSize(large, box, budget);
    }
    // Nearly equal sizes become one, with the larger radius and the larger load so that neither
    // part is underestimated. The caller has to divide the circles between the two again.
    if (std::abs(big - s) < 1e-4 && std::abs(large.load - small.load) < 1e-4) {
        CircleItem merged = large;
        const std::int64_t sum = std::int64_t { first.count } + second.count;
        merged.count = first.count == std::numeric_limits<std::int32_t>::max()
                || second.count == std::numeric_limits<std::int32_t>::max()
            ? std::numeric_limits<std::int32_t>::max()
            : static_cast<std::int32_t>(std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
        merged.load = std::max(large.load, small.load);
        return packOneSize(merged, box, budget);
    }
    // From here on the working box is at least as wide as high, and every later return has to turn
    // the centres back.
    const bool transpose = h > w;
    if (transpose) {
        box = transposed(box);
        std::swap(w, h);
    }
    if (2 * big > h) {
        // The large circles fit across neither side of the working box.
        return transposePlacements(transpose, packOneSize(small, box, budget));
    }
    const double x0 = box.minX;
    const double y0 = box.minY;
    const double x1 = box.maxX;
    const double y1 = box.maxY;
    Layout layout(box, 2 * big, budget);
    std::int64_t smallLeft = small.count;
    std::int64_t largeLeft = large.count;
    auto smallAt = [&](double x, double y) {
        if (smallLeft > 0 && layout.place({ x, y, s, small.load })) {
            --smallLeft;
            return true;
        }
        return false;
    };
    auto largeAt = [&](double x, double y) {
        if (largeLeft > 0 && layout.place({ x, y, big, large.load })) {
            --largeLeft;
            return true;
        }
        return false;
    };
    // The packer knows nothing of the circles already in the layout, so its result is only a list
    // of candidates; just those that place() accepts are subtracted.
    auto staggeredSmall = [&](const CircleBox& region) {
        smallLeft -= static_cast<std::int64_t>(
            layout.placeAll(packStaggered(withCount(small, smallLeft), region, layout.remainingBudget())));
    };
    // Returns the candidates, including any that the layout refused.
    auto staggeredLarge = [&](const CircleBox& region) {
        const auto placed = packStaggered(withCount(large, largeLeft), region, layout.remainingBudget());
        largeLeft -= static_cast<std::int64_t>(layout.placeAll(placed));
        return placed;
    };
    auto clearOfCorners
        = [&](double x, double y) { return std::hypot(x - x1, y - y1) >= s && std::hypot(x - x0, y - y0) >= s; };

    // The hole between four touching circles has the radius (sqrt(2) - 1) * big, about 0.414 *
    // big, so a small circle fits in it from big = 2.415 * s upwards. For big = 5 and s = 1.9 the
    // limit is 4.75 and the hole measures 2.07.
    if (big > 2.5 * s) {
        // A grid of large circles, small ones in the gaps between four of them.
        const auto rows = static_cast<std::int64_t>(std::floor(h * 0.5 / big));
        auto cols = static_cast<std::int64_t>(std::floor(w * 0.5 / big));
        std::int64_t capacity = rows * cols;
        // Fewer large circles than places: with 3 rows and 7 circles, `cols` becomes 10 / 3 = 3,
        // two full columns and one begun. `rows` is at least 1 here because a large circle was
        // found to fit the height.
        if (large.count <= capacity) {
            capacity = large.count;
            cols = (large.count + rows) / rows;
        }
        const auto grid = packSquareGrid(withCount(large, capacity), box, budget);
        const auto placedLarge = static_cast<std::int64_t>(layout.placeAll(grid));
        largeLeft -= placedLarge;
        // Must come before grid.front() is read, which needs a circle in the grid.
        if (placedLarge == 0 || (!layout.allows(large.load) && !layout.allows(small.load))) {
            return transposePlacements(transpose, std::move(layout.circles));
        }
        const double v = grid.front().x;
        const double yFirst = grid.front().y;
        // Ends the gaps where the fourth surrounding circle is missing. With 3 rows and 7 circles
        // the limit is 3 for the first pair of columns, so both gaps are used; it then drops to 0
        // and the second pair gets none.
        std::int64_t gapLimit = placedLarge - rows - 1;
        bool done = false;
        for (std::int64_t j = 0; j + 1 < cols && !done && layout.allows(small.load); ++j) {
            const double x = v + big + 2.0 * static_cast<double>(j) * big;
            if (rows < 2) {
                break;
            }
            for (std::int64_t k = 0; k + 1 < rows && layout.allows(small.load); ++k) {
                if (smallLeft == 0 || k == gapLimit) {
                    done = true;
                    break;
                }
                const double y = yFirst + big + 2.0 * static_cast<double>(k) * big;
                if (y < y1 && x < x1 - s && clearOfCorners(x, y)) {
                    smallAt(x, y);
                }
            }
            gapLimit -= rows;
        }
        const std::int64_t z = placedLarge % rows;
        // Small circles above an unfinished last column. With big = 5, 3 rows and 7 circles, z is
        // 1 and the region starts at x = 20, y = 10.
        if (z != 0 && smallLeft > 0) {
            staggeredSmall({ x0 + 2 * big * static_cast<double>(cols - 1), y0 + 2 * big * static_cast<double>(z),
                x0 + 2 * big * static_cast<double>(cols), y1 });
        }
        double e = grid[static_cast<std::size_t>(placedLarge - 1)].x + big;
        if (largeLeft > 0) {
            const auto more = staggeredLarge({ e, y0, x1, y1 });
            if (!more.empty()) {
                e = more.back().x + big;
            }
        }
        if (smallLeft > 0) {
            // The strip right of the large circles is narrower than a small one, but a small
            // circle centred on the grid's edge, in the hollow between two large ones, needs only
            // s beyond it. With big = 5, s = 1.9, w = 33 and three full columns, the strip is 3
            // wide and the centre x = 30 reaches 31.9.
            if (2 * s > w - e) {
                const double x = v + big + static_cast<double>(2 * cols - 2) * big;
                for (std::int64_t j = 0; j + 1 < rows - z && smallLeft > 0 && layout.allows(small.load); ++j) {
                    const double y = yFirst + big + 2.0 * static_cast<double>(j) * big;
                    if (y < y1 && x < x1 - s && clearOfCorners(x, y)) {
                        smallAt(x, y);
                    }
                }
            } else {
                staggeredSmall({ e, y0, x1, y1 });
            }
        }
        return transposePlacements(transpose, std::move(layout.circles));
    }

    // Alternating columns of large and small circles at the pitch big + s.
    const double pitch = big + s;
    // A large and a small circle at this pitch just touch. Equal sizes meet on the diagonal, 1.414
    // pitches apart, which is too close for two large ones if big exceeds about 2.414 * s; place()
    // then refuses the later one.
    std::int64_t column = 0;
    for (double jx = x0 + big; w >= jx + s; jx += pitch, ++column) {
        if (!layout.allows(large.load) && !layout.allows(small.load)) {
            break;
        }
        // No large circle can stand in this column, so small ones take all that remains. The
        // region starts at jx - s, the right edge of a large circle in the column before.
        if (largeLeft == 0 || w < jx + big) {
            if (smallLeft > 0 && layout.allows(small.load)) {
                staggeredSmall({ jx - s, y0, x1, y1 });
            }
            break;
        }
        if (smallLeft == 0) {
            if (layout.allows(large.load)) {
                staggeredLarge({ jx - s, y0, x1, y1 });
            }
            break;
        }
        bool largeTurn = column % 2 == 0;
        bool lastSmall = false;
        for (double t = y0 + big; t + s <= h; t += pitch) {
            if (!layout.allows(large.load) && !layout.allows(small.load)) {
                return transposePlacements(transpose, std::move(layout.circles));
            }
            if (largeLeft == 0) {
                if (smallLeft > 0 && layout.allows(small.load)) {
                    staggeredSmall({ jx - s, t - s, jx + s, y1 });
                }
                break;
            }
            if (h < t + big) {
                if (layout.allows(small.load)) {
                    // After a small circle the pitch would leave a gap, so this one moves down
                    // until they touch: with big = 5 and s = 2 the previous centre is at t - 7 and
                    // this one at t - 3, two small radii apart.
                    smallAt(jx, lastSmall ? t - (big - s) : t);
                }
                break;
            }
            if (smallLeft == 0) {
                staggeredLarge({ jx - s, t - s, x1, t + big });
                break;
            }
            // The sizes alternate, but when the budget no longer allows the one whose turn it is,
            // the other takes its place. The next turn follows the size tried here, even if the
            // layout refused it.
            const bool placeLarge = largeTurn ? layout.allows(large.load) : !layout.allows(small.load);
            if (placeLarge) {
                largeAt(jx, t);
            } else {
                smallAt(jx, t);
            }
            lastSmall = !placeLarge;
            largeTurn = !placeLarge;
        }
    }
    return transposePlacements(transpose, std::move(layout.circles));
}

} // namespace

std::vector<CirclePlacement> packTwoSizes(
    const CircleItem& first, const CircleItem& second, const CircleBox& box, double budget)
{
    // The arrangements compare centres with the box's width and height, so
    // they work on the box moved to the origin.
    const CircleBox atOrigin { 0.0, 0.0, box.maxX - box.minX, box.maxY - box.minY };
    auto placements = packTwoSizesAtOrigin(first, second, atOrigin, budget);
    // For a box from (100, 50) to (130, 70) the packing works on 30 by 20, and a centre at (5, 5)
    // ends up at (105, 55).
    for (auto& p : placements) {
        p.x += box.minX;
        p.y += box.minY;
    }
    return placements;
}

} // namespace nknest
