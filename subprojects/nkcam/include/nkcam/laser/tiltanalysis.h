#pragma once
// How far a piece that has just been cut free tips up between the support
// slats, and whether a head path keeps clear of it. Results are shared by the
// pieces that are translated copies standing on the slats alike, and cached;
// queries may come from several threads at once.

#include <nkgeo/box.h>
#include <nkgeo/d2/polygon.h>

#include <nkcam/laser/parthandler.h>
#include <nkcam/laser/slatpositions.h>
#include <nkcam/manufacturer/trumpf/laser/lasertechnology.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace nkcam::laser {

// What the tilt analysis reads of each polygon beyond its geometry.
struct TiltPieceData {
    // Kind 1 pieces are held in place and never tip.
    std::vector<std::uint8_t> kinds;
    // Equal for polygons that are translated copies of one another.
    std::vector<std::int32_t> shapeIds;
    // Pieces still held by micro-joints do not tip.
    std::vector<bool> microjointed;
};

struct SlatCrossing {
    std::int32_t x = 0;
    std::int32_t lowY = 0;
    std::int32_t highY = 0;
    friend bool operator==(const SlatCrossing&, const SlatCrossing&) = default;
};

struct ContactPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const ContactPoint&, const ContactPoint&) = default;
    friend auto operator<=>(const ContactPoint&, const ContactPoint&) = default;
};

using SupportPolygon = std::vector<ContactPoint>;

// (slat offset, tip offset) pairs: slat offset outermost, tip offset innermost.
struct PhaseRange {
    std::int32_t firstSlatOffset = 0;
    std::int32_t slatStep = 0;
    std::int32_t tipStep = 0;
    std::int32_t slatOffsetEnd = 0;
    std::int32_t tipOffsetEnd = 0;
    friend bool operator==(const PhaseRange&, const PhaseRange&) = default;
};

struct LoadCase {
    nkgeo::Point2d centroid;
    double weight = 0.0;
    nkgeo::Point2d nozzle;
    double gasForce = 0.0;
};

struct TipUpResult {
    double height = 0.0;
    double angle = 0.0;
    double moment = 0.0;
};

struct TiltExtent {
    double rise = 0.0; // >= 0
    double drop = 0.0; // <= 0
    friend bool operator==(const TiltExtent&, const TiltExtent&) = default;
};

class TiltAnalysis {
public:
    // `technologyCode` is the machine type code; with the cut technology's
    // nozzle it selects the head's safety distance from a risen piece.
    TiltAnalysis(const manufacturer::trumpf::laser::SheetTechnology& sheet,
        manufacturer::trumpf::laser::CutTechnology&& cutTechnology, std::string technologyCode,
        std::shared_ptr<const PartHandlerCore> partHandler, SlatPositions&& slatPositions, TiltPieceData pieces);

    TiltAnalysis(const TiltAnalysis&) = delete;
    TiltAnalysis& operator=(const TiltAnalysis&) = delete;

    double dimX = 0.0;
    double dimY = 0.0;
    double thickness = 0.0;
    std::int32_t material = 0;
    double xSeparation = 0.0;
    double ySeparation = 0.0;
    double clearanceMargin = 5.0;
    double fixedPieceTilt = 0.0;
    double stiffnessExponent = 3.0;

    void groupPieces();
    std::uint32_t representative(std::uint32_t piece) const;
    const std::vector<std::vector<std::uint32_t>>& groups() const { return m_groups; }
    PhaseRange phases(std::uint32_t piece) const;
    // Empties the support polygon and extent caches; invalidates support polygon references.
    void clearCaches();

    static std::optional<std::pair<std::int32_t, std::int32_t>> crossingRange(
        const nkgeo::d2::Polygon& polygon, const nkgeo::Box2d& box, double x);
    std::vector<SlatCrossing> gridCrossings(std::uint32_t piece, std::int32_t slatOffset) const;
    std::vector<SlatCrossing> exactCrossings(std::uint32_t piece) const;
    static SupportPolygon contactHull(
        std::vector<SlatCrossing> crossings, std::int32_t tipOffset, std::int32_t tipPitch);
    // Valid until clearCaches.
    const SupportPolygon& supportPolygon(std::uint32_t piece, std::int32_t slatOffset, std::int32_t tipOffset) const;

    LoadCase loadCase(std::uint32_t piece, std::uint32_t nozzleIndex) const;
    double tiltAngle(double moment) const;
    void tiltAboutAxis(const LoadCase& load, const nkgeo::Point2d& pivot, const nkgeo::Vector2d& u, std::uint32_t piece,
        TipUpResult& best) const;
    TipUpResult tipUpHeight(
        std::uint32_t piece, std::uint32_t nozzleIndex, const SupportPolygon& support, std::uint32_t pivotIndex) const;
    double tiltHeight(std::uint32_t piece, std::uint32_t nozzleIndex, std::uint32_t pivotIndex) const;

    std::pair<double, double> extentAcrossAxis(
        std::uint32_t piece, const nkgeo::Point2d& a, const nkgeo::Point2d& b) const;
    double extentBeyondAxis(std::uint32_t piece, const nkgeo::Point2d& p, const nkgeo::Vector2d& d) const;
    std::pair<double, double> extentAboutNearestEdge(
        std::uint32_t piece, const nkgeo::Point2d& load, const SupportPolygon& support) const;
    TiltExtent supportedExtent(std::uint32_t piece, std::uint32_t nozzleIndex, const SupportPolygon& support) const;
    TiltExtent tiltExtent(std::uint32_t piece, std::uint32_t nozzleIndex, bool ignoreMicrojoints) const;
    bool mayTilt(std::uint32_t piece) const;
    bool mayTiltAt(std::uint32_t piece, std::uint32_t nozzleIndex) const;
    bool isPathClear(const nkgeo::d2::Path& path, std::uint32_t piece, std::uint32_t nozzleIndex, double extra,
        bool lineCheck) const;
    bool isPolygonClear(const nkgeo::d2::Path& path, std::uint32_t piece, double extra) const;
    bool isSubPathClear(
        const nkgeo::d2::Path& path, std::uint32_t piece, std::uint32_t from, std::uint32_t to, double extra) const;
    bool arePiecesApart(std::uint32_t a, std::uint32_t b, std::uint32_t nozzleIndex, double d, double e) const;

private:
    using SupportKey = std::tuple<std::uint32_t, std::int32_t, std::int32_t>;
    using ClassKey = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
    using ExtentKey
        = std::tuple<std::uint32_t, std::int32_t, std::uint32_t, bool, bool, std::int64_t, std::int64_t, std::int64_t>;
    using TiltKey = std::tuple<std::uint32_t, std::int32_t, std::uint32_t, std::uint32_t>;
    struct ClassEntry {
        nkgeo::Point2d reference;
        SupportPolygon polygon;
    };

    const nkgeo::d2::Polygon& polygon(std::uint32_t piece) const;
    nkgeo::Point2d referencePoint(std::uint32_t piece) const;
    std::int32_t xPhase(std::uint32_t piece) const;
    bool isFixed(std::uint32_t piece) const;
    bool hasMicrojoints(std::uint32_t piece) const;
    std::int32_t shapeId(std::uint32_t piece) const;
    bool hasNoPhases() const;
    // Calls f(slat offset, tip offset) for every pair of the piece's phase range.
    void forEachPhase(std::uint32_t piece, const std::function<void(std::int32_t, std::int32_t)>& f) const;
    std::pair<double, nkgeo::Point2d> netAreaCentroid(std::uint32_t piece) const;
    double safety(double rise) const;
    double kerf() const;
    // Runs with the support polygon cache locked.
    void classSupportPolygon(std::uint32_t piece, std::int32_t slatOffset, std::int32_t tipOffset) const;

    manufacturer::trumpf::laser::CutTechnology m_cutTechnology;
    std::string m_technologyCode;
    std::shared_ptr<const PartHandlerCore> m_partHandler;
    SlatPositions m_slatPositions;
    TiltPieceData m_pieces;
    std::vector<std::vector<std::uint32_t>> m_groups;
    std::vector<std::uint32_t> m_groupOfPolygon;

    // Lock order: tilt height or extent, then support, then class. Map nodes
    // never move, so handed-out support polygons stay valid.
    mutable std::map<SupportKey, SupportPolygon> m_supportCache;
    mutable std::mutex m_supportMutex;
    mutable std::map<ClassKey, ClassEntry> m_classCache;
    mutable std::mutex m_classMutex;
    mutable std::map<ExtentKey, TiltExtent> m_extentCache;
    mutable std::mutex m_extentMutex;
    mutable std::map<TiltKey, double> m_tiltCache;
    mutable std::mutex m_tiltMutex;
};

} // namespace nkcam::laser
