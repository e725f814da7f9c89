/*
 * Puts loose edge pieces in line by counting how often each end point occurs and then walking from
 * piece to piece, swapping and turning them in place. Points match only by exact equality, so
 * neighbouring pieces must carry identical coordinates.
 */
#include "edgechain.h"

#include <map>

namespace nkgeo::d3::detail {

std::vector<std::array<double, 3>> chainOf(std::vector<EdgeSegment>& segments)
{
    if (segments.empty()) {
        return {};
    }
    std::map<std::array<double, 3>, int> counts;
    for (const auto& [s, e] : segments) {
        ++counts[s];
        ++counts[e];
    }
    std::vector<std::array<double, 3>> ends;
    for (const auto& [p, n] : counts) {
        if (n > 2) {
            return {};
        }
        if (n == 1) {
            ends.push_back(p);
        }
    }
    if (!ends.empty() && ends.size() != 2) {
        return {};
    }
    // An open line starts at the smaller of its two ends, since the map is sorted by coordinates;
    // a closed one starts with the piece given first.
    if (ends.size() == 2) {
        const auto& c = ends.front();
        for (std::size_t i = 0; i < segments.size(); ++i) {
            if (segments[i].first == c || segments[i].second == c) {
                std::swap(segments[0], segments[i]);
                if (segments[0].first != c) {
                    std::swap(segments[0].first, segments[0].second);
                }
                break;
            }
        }
    }
    // Pieces up to p are settled. One that already runs the right way is preferred to one that
    // must be turned: (A, B), (C, B) becomes (A, B), (B, C) and yields A, B, C.
    for (std::size_t p = 0; p + 1 < segments.size(); ++p) {
        const auto& end = segments[p].second;
        std::size_t found = segments.size();
        for (std::size_t q = p + 1; q < segments.size() && found == segments.size(); ++q) {
            if (segments[q].first == end) {
                found = q;
            }
        }
        for (std::size_t q = p + 1; q < segments.size() && found == segments.size(); ++q) {
            if (segments[q].second == end) {
                std::swap(segments[q].first, segments[q].second);
                found = q;
            }
        }
        if (found != segments.size()) {
            std::swap(segments[p + 1], segments[found]);
        }
    }
    std::vector<std::array<double, 3>> chain;
    chain.reserve(segments.size() + 1);
    for (const auto& s : segments) {
        chain.push_back(s.first);
    }
    chain.push_back(segments.back().second);
    return chain;
}

} // namespace nkgeo::d3::detail
