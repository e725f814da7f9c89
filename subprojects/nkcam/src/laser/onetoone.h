#pragma once
// Greedy one-to-one matching of two lists, as the part type tests use it for
// children, inner parts and marks.

#include <cstddef>
#include <vector>

namespace nkcam::laser {

// Every element of a matches a different element of b, the first still open
// one for which same(element of a, index into b) holds; lists of different
// length never match.
template <class A, class B, class Same>
bool matchOneToOne(const std::vector<A>& a, const std::vector<B>& b, Same&& same)
{
    if (a.size() != b.size()) {
        return false;
    }
    std::vector<char> open(b.size(), 1);
    for (const A& x : a) {
        bool placed = false;
        for (std::size_t k = 0; k < b.size(); ++k) {
            if (open[k] && same(x, k)) {
                open[k] = 0;
                placed = true;
                break;
            }
        }
        if (!placed) {
            return false;
        }
    }
    return true;
}

} // namespace nkcam::laser
