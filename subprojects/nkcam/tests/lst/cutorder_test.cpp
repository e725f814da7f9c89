// The cut order of the contours of a nested sheet.
#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/lst/cutorder.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using kelo::cam::CutOrderContours;

// A sheet described by its containment: parts with holes, and parts that
// lie inside a hole of another part.
class Sheet {
public:
    std::uint32_t part(double x, double y, int holes)
    {
        const std::uint32_t outer = contour(x, y);
        m_contours.parts.push_back(outer);
        for (int h = 0; h < holes; ++h) {
            const std::uint32_t hole = contour(x + 1.0 + 3.0 * h, y + 1.0);
            m_contours.children[outer].push_back(hole);
        }
        return outer;
    }
    // `inner` lies in hole number `hole` of `outer`.
    void nest(std::uint32_t outer, int hole, std::uint32_t inner)
    {
        const std::uint32_t h = m_contours.children[outer].at(static_cast<std::size_t>(hole));
        m_contours.children[h].push_back(inner);
        m_inside[inner] = h;
        m_holeOwner[h] = outer;
    }
    CutOrderContours contours() const
    {
        CutOrderContours c = m_contours;
        // Every contour encloses the parts below it, however deep.
        for (const auto& [inner, hole] : m_inside) {
            for (std::uint32_t at = hole;;) {
                c.enclosedParts[at].push_back(inner);
                const std::uint32_t owner = m_holeOwner.at(at);
                c.enclosedParts[owner].push_back(inner);
                const auto up = m_inside.find(owner);
                if (up == m_inside.end()) {
                    break;
                }
                at = up->second;
            }
        }
        for (auto& list : c.enclosedParts) {
            std::sort(list.begin(), list.end());
        }
        return c;
    }

private:
    std::uint32_t contour(double x, double y)
    {
        m_contours.startPoints.emplace_back(x, y);
        m_contours.children.emplace_back();
        m_contours.enclosedParts.emplace_back();
        return static_cast<std::uint32_t>(m_contours.startPoints.size() - 1);
    }

    CutOrderContours m_contours;
    std::map<std::uint32_t, std::uint32_t> m_inside; // part -> hole holding it
    std::map<std::uint32_t, std::uint32_t> m_holeOwner; // hole -> its part
};

// Every contour once; each part's holes directly before its outer contour;
// no part before a part inside it.
std::string orderFault(const CutOrderContours& c, const std::vector<std::uint32_t>& order)
{
    if (order.size() != c.startPoints.size()) {
        return "the order holds " + std::to_string(order.size()) + " of " + std::to_string(c.startPoints.size());
    }
    std::map<std::uint32_t, std::size_t> position;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (!position.emplace(order[k], k).second) {
            return "contour " + std::to_string(order[k]) + " twice";
        }
    }
    for (const std::uint32_t part : c.parts) {
        const std::size_t outer = position.at(part);
        const auto& holes = c.children[part];
        for (const std::uint32_t hole : holes) {
            if (position.at(hole) >= outer || outer - position.at(hole) > holes.size()) {
                return "hole " + std::to_string(hole) + " not in the group of part " + std::to_string(part);
            }
        }
        for (const std::uint32_t inner : c.enclosedParts[part]) {
            if (position.at(inner) > outer) {
                return "part " + std::to_string(part) + " cut before part " + std::to_string(inner) + " in its hole";
            }
        }
    }
    return "";
}

TEST(LstCutOrder, SmallSheets)
{
    {
        Sheet s;
        s.part(0, 0, 0);
        EXPECT_EQ(kelo::cam::cutOrder(s.contours()), (std::vector<std::uint32_t> { 0 }));
    }
    {
        Sheet s;
        s.part(0, 0, 1);
        EXPECT_EQ(kelo::cam::cutOrder(s.contours()), (std::vector<std::uint32_t> { 1, 0 }));
    }
    {
        // A in whose hole B lies: B's group first.
        Sheet s;
        const auto a = s.part(0, 0, 1);
        const auto b = s.part(2, 2, 0);
        s.nest(a, 0, b);
        EXPECT_EQ(kelo::cam::cutOrder(s.contours()), (std::vector<std::uint32_t> { b, 1, a }));
    }
    EXPECT_TRUE(kelo::cam::cutOrder(CutOrderContours {}).empty());
    EXPECT_TRUE(kelo::cam::orderGroup(CutOrderContours {}, {}).empty());
}

TEST(LstCutOrder, HolesInAShortTravelOrder)
{
    // Holes on a line given out of order: the group visits them along the line
    // (either way round); coinciding start points cost nothing.
    CutOrderContours c;
    const std::vector<double> xs { 0, 40, 10, 30, 20, 20 };
    for (const double x : xs) {
        c.startPoints.emplace_back(x, 0.0);
    }
    const std::vector<std::uint32_t> group { 0, 1, 2, 3, 4, 5 };
    const std::vector<std::uint32_t> order = kelo::cam::orderGroup(c, group);
    ASSERT_EQ(order.size(), group.size());
    std::vector<double> visited;
    for (const std::uint32_t k : order) {
        visited.push_back(xs[k]);
    }
    // Rotate so the tour starts at 0, then it runs monotonically one way.
    std::rotate(visited.begin(), std::find(visited.begin(), visited.end(), 0.0), visited.end());
    const bool up = std::is_sorted(visited.begin(), visited.end());
    const bool down = std::is_sorted(visited.begin() + 1, visited.end(), std::greater<>());
    EXPECT_TRUE(up || down) << ::testing::PrintToString(visited);
}

TEST(LstCutOrder, NoPartBeforeThePartsInItsHolesAndDeterministic)
{
    struct Case {
        const char* name;
        int columns;
        int rows;
        int depth; // parts nested in each other's holes per cell
        int holes;
    };
    const Case cases[] = {
        { "single frames", 1, 1, 3, 1 },
        { "grid of frames with one inner part", 6, 5, 2, 1 },
        { "grid of three-deep nests", 5, 4, 3, 2 },
        { "wide sheet of nests and loose parts", 12, 3, 2, 3 },
    };
    for (const Case& c : cases) {
        Sheet s;
        for (int row = 0; row < c.rows; ++row) {
            for (int column = 0; column < c.columns; ++column) {
                const double x = 100.0 * column;
                const double y = 100.0 * row;
                std::uint32_t outer = s.part(x, y, c.holes);
                // Loose parts between the nests, so that re-insertion has many places.
                s.part(x + 60.0, y + 60.0, (row + column) % 2);
                for (int d = 1; d < c.depth; ++d) {
                    const std::uint32_t inner = s.part(x + 5.0 * d, y + 7.0 * d, c.holes);
                    s.nest(outer, (row + d) % c.holes, inner);
                    outer = inner;
                }
            }
        }
        const CutOrderContours contours = s.contours();
        const std::vector<std::uint32_t> order = kelo::cam::cutOrder(contours);
        EXPECT_EQ(orderFault(contours, order), "") << c.name;
        EXPECT_EQ(kelo::cam::cutOrder(contours), order) << c.name;
    }
}

} // namespace
