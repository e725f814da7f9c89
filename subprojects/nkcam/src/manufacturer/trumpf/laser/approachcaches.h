/*
 * Holds the memo tables for approach pieces, lead-outs and feasibility answers, with the key,
 * hash, contour facts and sample check that go with them. A lookup packs its arguments into a
 * CacheKey, locks the table's mutex, searches and, on a miss, computes and stores under the same
 * lock. ContourInfo carries what the geometry code needs to know about one contour.
 */
#pragma once
// The approach builder's caches: node-based maps, so a reference handed out
// stays valid while later entries are added, each behind its own lock.

#include <nkcam/manufacturer/trumpf/laser/approach.h>
#include <nkcam/nkcamexception.h>

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace nkcam::manufacturer::trumpf::laser {

// The slots have no fixed meaning: the caches order them in their own ways, and whatever can
// change a result has to be in the key.
struct CacheKey {
    std::string name;
    std::array<std::int64_t, 7> values {};
    friend bool operator==(const CacheKey&, const CacheKey&) = default;
};

struct CacheKeyHash {
    std::size_t operator()(const CacheKey& key) const noexcept
    {
        std::size_t h = std::hash<std::string> {}(key.name);
        for (const std::int64_t v : key.values) {
            // The shifts make the order count, so swapping two slots normally changes the hash.
            h ^= std::hash<std::int64_t> {}(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        }
        return h;
    }
};

// Lead-outs are keyed by their length and point: the doubles by their bits.
inline CacheKey leadOutKey(double length, const nkgeo::Point2d& p, std::uint32_t contour)
{
    // +0.0 and -0.0 are one key.
    const auto bits = [](double v) { return std::bit_cast<std::int64_t>(v == 0.0 ? 0.0 : v); };
    // The name stays empty because the caller has already turned it into a length.
    return CacheKey { {}, { bits(length), bits(p.x()), bits(p.y()), contour, 0, 0, 0 } };
}

template <class T> struct Cache {
    std::mutex mutex;
    std::unordered_map<CacheKey, T, CacheKeyHash> map;
};

struct Approach::Caches {
    Cache<ApproachPiece> normalLeadIn;
    Cache<ApproachPiece> longestSettingsLeadIn;
    Cache<bool> canUseSettingsLeadIn;
    Cache<ApproachPiece> kerfReentry;
    Cache<ApproachPiece> overtravel;
    Cache<nkgeo::d2::Path> leadOut;
};

struct Approach::ContourInfo {
    const nkgeo::d2::Polygon* polygon = nullptr;
    std::int32_t side = 0;
    std::int32_t kindCode = -1;
    // A negative value means the arc radius is not capped.
    double arcRadiusLimit = -1.0;
    ContourType type = ContourType::bigContour;
    std::int32_t code = 100;
    std::int32_t kind = 1;
    bool obstacleCheck = false;
    std::int32_t alternate = 0;
};

inline void checkSample(const nkgeo::d2::Polygon& p, nkgeo::d1::IntervalIndex i)
{
    if (i.value() >= p.boundarySamples().points.size()) {
        throw nkcam::Exception("Sample " + std::to_string(i.value()) + " is not on the contour ("
            + std::to_string(p.boundarySamples().points.size()) + " samples).");
    }
}

} // namespace nkcam::manufacturer::trumpf::laser
