#pragma once
// How the laser head gets onto and off the contours of one nested sheet:
// lead-ins that pierce in the scrap, re-entries into a cut kerf, overtravel
// and lead-out lines. Built once per sheet program, then shared read-only;
// every cached operation has its own lock, and stored pieces never change.

#include <nkcam/manufacturer/trumpf/laser/approachpiece.h>
#include <nkcam/manufacturer/trumpf/laser/lasertechnology.h>
#include <nkcam/manufacturer/trumpf/laser/parthandler.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nkcam::manufacturer::trumpf::laser {

// The paths a lead-in of a contour must neither cross nor approach.
class ObstacleProvider {
public:
    std::unordered_map<std::uint32_t, std::vector<nkgeo::d2::Path>> obstacles;
    const std::vector<nkgeo::d2::Path>& obstaclePaths(std::uint32_t contour) const;
};

// The sheet program's per-contour override: kind 1 asks for a settings lead-in
// with this setting, kind 2 for a kerf re-entry overlapping `minLength`.
struct ApproachOverride {
    ApproachSetting setting;
    std::uint8_t kind = 0;
};

class Approach {
public:
    using SampleIndex = nkgeo::d1::IntervalIndex;
    // A limit sample of -1: no limit.
    static constexpr std::int64_t noLimit = -1;

    // The part handler carries per contour its polygon, its role (0 hole,
    // 1 part) in assignedKinds, its obstacle-check byte in contourFlags and its
    // vendor data (correction side, kind code, contour type code, arc limit).
    Approach(LaserTechnology laserTechnology, std::shared_ptr<const PartHandler> parts,
        std::shared_ptr<const ObstacleProvider> obstacles);
    ~Approach();
    Approach(const Approach&) = delete;
    Approach& operator=(const Approach&) = delete;

    LaserTechnology laserTechnology;
    std::shared_ptr<const PartHandler> parts;
    std::shared_ptr<const ObstacleProvider> obstacles;
    std::int32_t kerfTravelSamples = 12;
    std::int32_t overlapSamples = 25;
    std::array<std::int32_t, 3> alternatePierce { 0, 0, 0 };

    // Contour type code 300..399 small, 200..299 medium, any other big.
    static ContourType contourTypeForCode(std::int32_t code);
    static std::int32_t technologyCode(ContourType type);
    // Laser-on modes by kind code; a code in neither table counts as 1.
    static std::int32_t piercingMode(std::int32_t kindCode);
    static std::int32_t continuingMode(std::int32_t kindCode);
    static std::int32_t pierceTypeFor(std::int32_t alternate) { return alternate == 0 ? 11 : 10; }

    // Straight lead-in along the scrap-side normal, shortened until clear.
    const ApproachPiece& normalLeadIn(
        std::string_view name, std::uint32_t contour, SampleIndex start, bool direction) const;

    // The path is unusable for its own contour: starts on or near it, on the
    // wrong side, or crosses it before its end.
    bool violatesOwnContour(const nkgeo::d2::Path& path, std::uint32_t contour, double x, bool relaxed) const;
    bool collidesWithContour(const nkgeo::d2::Path& path, std::uint32_t contour, double x, bool relaxed) const;
    // Without an obstacle provider there is nothing to hit.
    bool hitsObstacles(const nkgeo::d2::Path& path, std::uint32_t contour, bool relaxed) const;
    // The point lies at least 2 inside every sheet edge; a sheet without
    // dimensions (0 x 0) has no edges to keep clear of.
    bool clearOfSheetEdges(const nkgeo::Point2d& p) const;

    ApproachPiece leadInCommands(std::string_view name, std::uint32_t contour, const nkgeo::Point2d& s,
        const nkgeo::Point2d& e, const ApproachSetting& setting, bool noCorrection) const;
    nkgeo::d2::Path leadInPath(std::string_view name, std::uint32_t contour, const nkgeo::Point2d& s,
        const nkgeo::Point2d& e, const ApproachSetting& setting, bool noCorrection) const;
    double effectiveArcRadius(std::uint32_t contour, const ApproachSetting& setting) const;
    ApproachPiece settingsLeadIn(std::string_view name, std::uint32_t contour, SampleIndex start, double length,
        const ApproachSetting& setting, bool direction) const;
    bool settingsLeadInFeasible(std::string_view name, std::uint32_t contour, SampleIndex start, double length,
        bool relaxed, bool direction, bool obstacle, const ApproachSetting& setting) const;
    bool canUseSettingsLeadIn(std::string_view name, std::uint32_t contour, SampleIndex start, bool relaxed,
        bool direction, bool obstacle) const;
    const ApproachPiece& longestSettingsLeadIn(
        std::string_view name, std::uint32_t contour, SampleIndex start, bool direction, bool obstacle) const;

    // A copy: re-entries with an override of kind 2 are computed afresh each
    // time and never stored, so no stored piece changes under a reader.
    ApproachPiece kerfReentry(std::string_view name, std::uint32_t contour, SampleIndex start, std::int64_t limit,
        bool direction, const ApproachOverride& override) const;
    const ApproachPiece& overtravel(
        std::string_view name, std::uint32_t contour, SampleIndex start, std::int64_t limit, bool direction) const;
    bool hasOvertravel(std::string_view name) const;
    // L = 0 asks for leadOutLength.
    const nkgeo::d2::Path& leadOut(
        std::string_view name, std::uint32_t contour, const nkgeo::Point2d& p, double length) const;
    double leadOutLength(std::string_view name) const;
    std::int32_t reentryLength() const { return kerfTravelSamples + overlapSamples; }

    // The scrap-side normal at a sample (not normalised), as the normal lead-in uses it.
    nkgeo::Vector2d wasteNormal(std::uint32_t contour, SampleIndex i, bool direction) const;

private:
    struct Caches;
    struct ContourInfo;
    ContourInfo info(std::uint32_t contour) const;
    // The scrap-side normals of the edges coming into and leaving a sample,
    // each twice the unit length.
    std::array<nkgeo::Vector2d, 2> edgeWasteNormals(std::uint32_t contour, SampleIndex i, bool direction) const;
    // The items and path of a lead-in of the given type from s to e: 1 a
    // line, 2 split at `split`, 3 out to the middle and back first; a type
    // of none of these gives an empty piece.
    static ApproachPiece leadInPiece(std::string_view name, const ContourInfo& c, std::int32_t type,
        const nkgeo::Point2d& s, const nkgeo::Point2d& split, const nkgeo::Point2d& e, bool corrected);
    const nkgeo::d2::Polygon& polygon(std::uint32_t contour) const;
    bool feasibleWithLength(std::string_view name, std::uint32_t contour, SampleIndex start, double length,
        bool relaxed, bool direction, bool obstacle) const;
    ApproachPiece computeKerfReentry(std::string_view name, std::uint32_t contour, SampleIndex start,
        std::int64_t limit, bool direction, std::int32_t overlap) const;

    std::unique_ptr<Caches> m_caches;
};

} // namespace nkcam::manufacturer::trumpf::laser
