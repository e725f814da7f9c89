/*
 * Does set arithmetic on intervals of sample indices that lie on a ring. An interval with first
 * above second runs across the wrap from the last index to 0, and one with equal ends is the whole
 * ring, so no interval is empty. Both ends belong to the interval for contains and for merging,
 * while disjoint lets neighbours share an end. The list functions rely on mergeIntervals to keep
 * their results free of touching pieces.
 */
#include <nkgeo/d1/interval.h>

#include <algorithm>
#include <ostream>

namespace nkgeo::d1 {

namespace {

bool whole(IndexInterval x)
{
    return x.first == x.second;
}

// One shared end is enough: [0, 3] and [3, 5] meet at 3. Testing the ends both ways also finds an
// interval lying inside the other.
bool sharesSample(IndexInterval a, IndexInterval b)
{
    return contains(b.first, a) || contains(b.second, a) || contains(a.first, b) || contains(a.second, b);
}

} // namespace

bool contains(IntervalIndex i, IndexInterval iv)
{
    if (iv.first < iv.second) {
        return iv.first <= i && i <= iv.second;
    }
    return i >= iv.first || i <= iv.second;
}

bool isSubInterval(IndexInterval a, IndexInterval b)
{
    if (whole(b)) {
        return true;
    }
    if (whole(a)) {
        return false;
    }
    const bool aWraps = a.first > a.second;
    if (b.first < b.second) {
        return !aWraps && a.first >= b.first && a.second <= b.second;
    }
    if (aWraps) {
        return a.first >= b.first && a.second <= b.second;
    }
    // Here b wraps and a does not, so a must fit in one of the two tails of b: for b = [8, 2], [9,
    // 11] passes by its first and [0, 1] by its second.
    return a.first >= b.first || a.second <= b.second;
}

bool disjoint(IndexInterval a, IndexInterval b)
{
    if (whole(a) || whole(b)) {
        return false;
    }
    const bool aWraps = a.first > a.second;
    const bool bWraps = b.first > b.second;
    if (!aWraps && !bWraps) {
        return a.first >= b.second || b.first >= a.second;
    }
    if (aWraps != bWraps) {
        return a.first >= b.second && b.first >= a.second;
    }
    // Two wrapping intervals both cross from the last index to 0, so they overlap there.
    return false;
}

IndexInterval& unite(IndexInterval& a, IndexInterval b)
{
    if (whole(a)) {
        return a;
    }
    // If b covers the part that a leaves open, the union is the whole ring, and equal ends must be
    // stored explicitly. Extending the ends would give [2, 8] for a = [2, 8] and b = [8, 2].
    if (whole(b) || isSubInterval({ a.second, a.first }, b)) {
        const IntervalIndex s = contains(b.first, a) ? a.first : b.first;
        a = { s, s };
        return a;
    }
    if (sharesSample(a, b)) {
        a = { contains(b.first, a) ? a.first : b.first, contains(b.second, a) ? a.second : b.second };
        return a;
    }
    // Without a common sample b replaces a, so test sharesSample first, as mergeIntervals does.
    a = b;
    return a;
}

std::uint32_t length(IndexInterval iv, std::uint32_t n)
{
    if (whole(iv)) {
        return n;
    }
    // Counts steps, not samples: [8, 2] on a ring of 10 gives (2 + 10 - 8) % 10 = 4. Adding n
    // first keeps the unsigned difference from going below zero.
    return static_cast<std::uint32_t>(iv.second.value() + n - iv.first.value()) % n;
}

void mergeIntervals(IntervalVector& v)
{
    std::size_t i = 0;
    while (i < v.size()) {
        bool joined = false;
        for (std::size_t j = i + 1; j < v.size(); ++j) {
            if (sharesSample(v[i], v[j])) {
                unite(v[i], v[j]);
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(j));
                joined = true;
                // The grown interval may now reach one that was passed over, so the scan starts
                // again with the same i: [0, 2], [5, 7], [2, 5] first becomes [0, 5], then [0, 7].
                break;
            }
        }
        if (!joined) {
            ++i;
        }
    }
}

IntervalVector& addIntervals(IntervalVector& v, const IntervalVector& w)
{
    v.insert(v.end(), w.begin(), w.end());
    mergeIntervals(v);
    return v;
}

IntervalVector complement(IntervalVector& v)
{
    if (v.empty()) {
        return { { IntervalIndex(0), IntervalIndex(0) } };
    }
    if (v.size() == 1 && whole(v.front())) {
        return {};
    }
    // Sorts the caller's vector in place. Intervals must already be merged: [1, 3] and [3, 5]
    // would leave the gap [3, 3], which means the whole ring.
    std::sort(v.begin(), v.end(), [](const IndexInterval& a, const IndexInterval& b) { return a.first < b.first; });
    IntervalVector r;
    r.reserve(v.size());
    r.emplace_back(v.back().second, v.front().first);
    for (std::size_t k = 1; k < v.size(); ++k) {
        r.emplace_back(v[k - 1].second, v[k].first);
    }
    return r;
}

IntervalVector subtract(IndexInterval iv, const IntervalVector& holes)
{
    if (holes.empty()) {
        return { iv };
    }
    std::uint32_t largest = std::max(iv.first.value(), iv.second.value());
    for (const auto& h : holes) {
        largest = std::max({ largest, h.first.value(), h.second.value() });
    }
    // The ring size is not known here, but no interval starts or ends above the largest index, so
    // the walk can wrap there. 64 bits keep the + 1 from overflowing.
    const std::uint64_t m = std::uint64_t { largest } + 1;
    IntervalVector r;
    IntervalIndex c = iv.first;
    bool inGap
        = std::none_of(holes.begin(), holes.end(), [&](const IndexInterval& h) { return contains(iv.first, h); });
    std::uint64_t i = iv.first.value();
    // Runs at least once so that equal ends walk the full ring. For [0, 9] and the hole [3, 5],
    // index 3 closes [0, 3], index 5 opens a new piece, and the end closes [5, 9].
    do {
        const IntervalIndex at(static_cast<std::uint32_t>(i));
        if (inGap && std::any_of(holes.begin(), holes.end(), [&](const IndexInterval& h) { return h.first == at; })) {
            r.emplace_back(c, at);
            inGap = false;
        } else if (!inGap
            && std::any_of(holes.begin(), holes.end(), [&](const IndexInterval& h) { return h.second == at; })) {
            inGap = true;
            c = at;
        }
        i = (i + 1) % m;
    } while (i != iv.second.value());
    if (inGap) {
        r.emplace_back(c, iv.second);
    }
    // A whole ring is cut at its starting index; merging joins the pieces again, so [0, 3] and [5,
    // 0] become [5, 3].
    mergeIntervals(r);
    return r;
}

IntervalVector subtract(const IntervalVector& v, const IntervalVector& holes)
{
    IntervalVector r;
    for (const auto& x : v) {
        const auto part = subtract(x, holes);
        r.insert(r.end(), part.begin(), part.end());
    }
    mergeIntervals(r);
    return r;
}

bool isCovered(IndexInterval iv, const IntervalVector& v)
{
    // One interval must cover iv alone: [1, 8] is not covered by [0, 5] and [5, 9] together.
    return std::any_of(v.begin(), v.end(), [&](const IndexInterval& x) { return isSubInterval(iv, x); });
}

bool allDisjoint(const IntervalVector& v)
{
    for (std::size_t k = 0; k < v.size(); ++k) {
        for (std::size_t m = k + 1; m < v.size(); ++m) {
            if (!disjoint(v[k], v[m])) {
                return false;
            }
        }
    }
    return true;
}

std::ostream& operator<<(std::ostream& os, IndexInterval iv)
{
    return os << '[' << iv.first.value() << ", " << iv.second.value() << ']';
}

std::ostream& operator<<(std::ostream& os, const IntervalVector& v)
{
    os << '(';
    for (std::size_t k = 0; k < v.size(); ++k) {
        if (k > 0) {
            os << ", ";
        }
        os << v[k];
    }
    return os << ')';
}

} // namespace nkgeo::d1
