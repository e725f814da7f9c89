#pragma once
// Cutting the scrap inside the holes of a sheet's parts into small pieces: a
// grid of straight cuts across each hole that stop short of its contour.
// Results are shared between translated copies of a hole and computed once.

#include <nkgeo/d1/interval.h>
#include <nkgeo/d2/path.h>
#include <nkgeo/d2/polygon.h>

#include <nkcam/manufacturer/trumpf/laser/parthandler.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nkcam::manufacturer::trumpf::laser {

struct Fragment {
    std::uint32_t contour = 0;
    std::uint32_t cutCount = 0;
    // One cut per chord, from one end to the other.
    std::vector<nkgeo::d2::Path> cuts;
    // Per chord, its crossings with the chords of the other direction, along it.
    std::vector<std::vector<nkgeo::Point2d>> cutPoints;
    // Per chord, the contour samples at its two ends.
    std::vector<std::pair<nkgeo::d1::IntervalIndex, nkgeo::d1::IntervalIndex>> cutEnds;
    // Every cut split in two, both running from the middle of the chord outward.
    std::vector<nkgeo::d2::Path> halfCuts;
    double cellDiagonal = 0.0;
    friend bool operator==(const Fragment&, const Fragment&) = default;
};

class Fragmenting {
public:
    using Chord = std::pair<nkgeo::d1::IntervalIndex, nkgeo::d1::IntervalIndex>;

    explicit Fragmenting(std::shared_ptr<const PartHandler> parts);
    ~Fragmenting();
    Fragmenting(const Fragmenting&) = delete;
    Fragmenting& operator=(const Fragmenting&) = delete;

    std::shared_ptr<const PartHandler> parts;
    // 0: the size is computed.
    double fragmentSizeOverride = 0.0;
    double fragmentSizeScale = 1.0;
    std::int32_t fragmentSizeMode = 0;
    double fragmentSizeMode1 = 0.0;
    double fragmentSizeOther = 0.0;
    // 0: no limit.
    double maxFragmentCutLength = 0.0;
    double cutEndClearance = 0.0;
    double pieceLimitA = 0.0;
    std::uint32_t pieceLimitSelector = 0;
    std::string machineType;
    std::string nozzleType;
    double pieceLimitB = 0.0;

    // Copies: a hole that repeats another's shape gets that fragment moved onto it.
    Fragment fragment(std::uint32_t contour) const;
    double fragmentSize(std::uint32_t contour) const;
    double clearance(std::uint32_t contour) const;
    double fragmentCutLength(std::uint32_t contour) const;
    bool isFragmentable(std::uint32_t contour) const;
    double fragmentEffort(std::uint32_t contour) const;
    Fragment computeFragment(std::uint32_t contour, double size) const;
    Fragment convertPointPairsToFragment(std::uint32_t contour, const nkgeo::d2::Polygon& rotated,
        const std::vector<nkgeo::Point2d>& rotatedSamples, double angle, const std::vector<Chord>& horizontal,
        const std::vector<Chord>& vertical, double cw, double ch) const;
    // Where a cut from q towards sample s must stop, short of the contour.
    nkgeo::Point2d cutEndPoint(std::uint32_t contour, const nkgeo::d2::Polygon& rotated,
        const std::vector<nkgeo::Point2d>& rotatedSamples, nkgeo::d1::IntervalIndex s, const nkgeo::Point2d& q) const;

private:
    struct Caches;
    const nkgeo::d2::Polygon& contourPolygon(std::uint32_t contour) const;
    // The contour of the same translation class whose values the caches hold.
    std::uint32_t representative(std::uint32_t contour) const;
    std::unique_ptr<Caches> m_caches;
};

// (largest piece side, smallest piece side) for the nozzle in use, or (0, 0).
std::pair<double, double> fragmentCellLimits(const Fragmenting& fragmenting);

} // namespace nkcam::manufacturer::trumpf::laser
