#pragma once
// A filter over vertices, edges or arcs: it lets through the listed items
// (include mode) or everything but the listed items (exclude mode).

#include <nkcore/nkgraph/arc.h>
#include <nkcore/nkgraph/edge.h>
#include <nkcore/nkgraph/vertex.h>
#include <nkcore/nkstd/vector.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace nkgraph {

// Items match by their order key: vertices by number, edges by their two ends
// in either order, arcs by source and target. The filter test accepts items in
// any order and with repeats; lists in ascending key order (which is how every
// filter of the system is built) are searched by bisection, others linearly.
// Vertex filters whose numbers are not much larger than their count also keep
// a bit per number, since views test them at every step of every walk.
template <class T> class IncludeOrExcludeFilter {
public:
    using value_type = T;

    // Exclude mode without items: lets everything through.
    IncludeOrExcludeFilter() = default;

    IncludeOrExcludeFilter(bool include, nkstd::vector<T> items)
        : m_include(include)
        , m_items(std::move(items))
        , m_sorted(std::is_sorted(m_items.begin(), m_items.end(), keyLess))
    {
        index();
    }

    bool include() const noexcept { return m_include; }
    const nkstd::vector<T>& items() const noexcept { return m_items; }

    bool operator()(const T& item) const { return listed(item) == m_include; }

    // Makes this filter let through exactly what both this and `other` let
    // through. The resulting list is in ascending key order without repeats.
    // Lists not in that order are put in order first, so that repeated
    // conjunctions give the same filter as one conjunction with the union of
    // the lists; `other` is not changed.
    void conjoin(const IncludeOrExcludeFilter& other)
    {
        nkstd::vector<T> ownCopy;
        nkstd::vector<T> otherCopy;
        const nkstd::vector<T>& a = ordered(m_items, ownCopy);
        const nkstd::vector<T>& b = ordered(other.m_items, otherCopy);

        nkstd::vector<T> result;
        if (m_include && other.m_include) {
            std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(result), keyLess);
        } else if (m_include) {
            std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(result), keyLess);
        } else if (other.m_include) {
            std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(result), keyLess);
            m_include = true;
        } else {
            std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(result), keyLess);
        }
        m_items = std::move(result);
        m_sorted = true;
        index();
    }

    // The name the sheet code uses for the same conjunction.
    void intersect(const IncludeOrExcludeFilter& other) { conjoin(other); }

    // Same mode and the same items in the same order (edges compare by their
    // ends in either order).
    friend bool operator==(const IncludeOrExcludeFilter& a, const IncludeOrExcludeFilter& b)
    {
        return a.m_include == b.m_include && a.m_items == b.m_items;
    }

private:
    static bool keyLess(const T& a, const T& b) { return orderKey(a) < orderKey(b); }
    static bool keyEqual(const T& a, const T& b) { return orderKey(a) == orderKey(b); }

    static constexpr bool numbered = std::is_integral_v<T>;

    // The bits of a vertex filter, when its largest number is small enough
    // for them to cost no more than a few words per listed item.
    void index()
    {
        if constexpr (numbered) {
            m_bits.clear();
            if (m_items.empty()) {
                return;
            }
            const T largest = *std::max_element(m_items.begin(), m_items.end());
            if (largest > 64 * static_cast<T>(m_items.size()) + 4096) {
                return;
            }
            m_bits.assign(static_cast<std::size_t>(largest) + 1, false);
            for (const T& item : m_items) {
                m_bits[static_cast<std::size_t>(item)] = true;
            }
        }
    }

    bool listed(const T& item) const
    {
        if constexpr (numbered) {
            if (!m_bits.empty()) {
                return static_cast<std::size_t>(item) < m_bits.size() && m_bits[static_cast<std::size_t>(item)];
            }
        }
        if (m_sorted) {
            return std::binary_search(m_items.begin(), m_items.end(), item, keyLess);
        }
        return std::any_of(m_items.begin(), m_items.end(), [&](const T& x) { return keyEqual(x, item); });
    }

    // The list itself when it is strictly ascending, else a sorted copy
    // without repeats (the first of equal items stays).
    static const nkstd::vector<T>& ordered(const nkstd::vector<T>& items, nkstd::vector<T>& copy)
    {
        if (std::adjacent_find(items.begin(), items.end(), [](const T& a, const T& b) { return !keyLess(a, b); })
            == items.end()) {
            return items;
        }
        copy = items;
        std::stable_sort(copy.begin(), copy.end(), keyLess);
        copy.erase(std::unique(copy.begin(), copy.end(), keyEqual), copy.end());
        return copy;
    }

    bool m_include = false;
    nkstd::vector<T> m_items;
    bool m_sorted = true; // ascending key order, repeats allowed: lookups bisect
    std::vector<bool> m_bits; // vertex filters: listed numbers, or empty when not kept
};

} // namespace nkgraph
