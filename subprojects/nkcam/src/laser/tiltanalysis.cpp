/*
 * Holds one sheet's cutting data and sorts its pieces into groups that lie alike on the slats, so
 * that tilt results can be worked out once and shared. The constructor takes over its inputs and
 * calls groupPieces, which fills m_groups and m_groupOfPolygon; representative then names the
 * piece that stands for a group. forEachPhase hands a callback the slat and tip offsets that
 * phases derives from the slat layout, and the tilt searches take their worst case over them.
 * Geometry comes from the shared part handler, whose areas and centroids are filled on demand
 * under its own mutex.
 */
#include "tiltnumbers.h"

#include <nkcam/laser/tiltanalysis.h>
#include <nkcam/manufacturer/trumpf/laser/nozzle.h>

#include <cmath>

namespace nkcam::laser {

namespace {
using ExactContent = SlatPositionsConfigurationContent<SlatPositionsType::exactPositions>;
using GridContent = SlatPositionsConfigurationContent<SlatPositionsType::regularGrid>;
} // namespace

TiltAnalysis::TiltAnalysis(const manufacturer::trumpf::laser::SheetTechnology& sheet,
    manufacturer::trumpf::laser::CutTechnology&& cutTechnology, std::string technologyCode,
    std::shared_ptr<const PartHandlerCore> partHandler, SlatPositions&& slatPositions, TiltPieceData pieces)
    : dimX(sheet.dimX)
    , dimY(sheet.dimY)
    , thickness(sheet.thickness)
    , material(static_cast<std::int32_t>(sheet.material))
    , xSeparation(sheet.xSeparation)
    , ySeparation(sheet.ySeparation)
    , m_cutTechnology(std::move(cutTechnology))
    , m_technologyCode(std::move(technologyCode))
    , m_partHandler(std::move(partHandler))
    , m_slatPositions(std::move(slatPositions))
    , m_pieces(std::move(pieces))
{
    // A null handler is replaced by a default-constructed one, since polygon and netAreaCentroid
    // dereference the pointer without a test. This has to happen before groupPieces, which reads
    // the contours at once.
    if (!m_partHandler) {
        m_partHandler = std::make_shared<const PartHandlerCore>();
    }
    groupPieces();
}

const nkgeo::d2::Polygon& TiltAnalysis::polygon(std::uint32_t piece) const
{
    return m_partHandler->contours.at(piece);
}

// Uses the start of the first segment, so the point moves with the piece. An outline without
// segments falls back to the origin.
nkgeo::Point2d TiltAnalysis::referencePoint(std::uint32_t piece) const
{
    const nkgeo::d2::Polygon& p = polygon(piece);
    return p.segments.empty() ? nkgeo::Point2d { 0.0, 0.0 } : p.segments.front().from;
}

std::int32_t TiltAnalysis::xPhase(std::uint32_t piece) const
{
    return detail::truncatedInt(referencePoint(piece).x()) % detail::pitch(xSeparation);
}

// The kinds list may be shorter than the contours; a piece past its end counts as not fixed.
bool TiltAnalysis::isFixed(std::uint32_t piece) const
{
    return piece < m_pieces.kinds.size() && m_pieces.kinds[piece] == 1;
}

bool TiltAnalysis::hasMicrojoints(std::uint32_t piece) const
{
    return piece < m_pieces.microjointed.size() && m_pieces.microjointed[piece];
}

std::int32_t TiltAnalysis::shapeId(std::uint32_t piece) const
{
    // Without a shape id a polygon is a shape of its own.
    return piece < m_pieces.shapeIds.size() ? m_pieces.shapeIds[piece] : -1 - static_cast<std::int32_t>(piece);
}

// True only for a regular grid marked with the empty offset range. tiltExtent and tiltHeight then
// skip their search over the phases.
bool TiltAnalysis::hasNoPhases() const
{
    const auto* grid = std::get_if<GridContent>(&m_slatPositions);
    return grid != nullptr && grid->firstOffset == GridContent::emptyOffsetRange;
}

// Puts pieces in one group when they have the same shape id and meet the slats alike. Each piece
// is compared with the first member of the existing groups, so that member has the lowest index
// and serves as the representative.
void TiltAnalysis::groupPieces()
{
    m_groups.clear();
    m_groupOfPolygon.clear();
    const auto count = static_cast<std::uint32_t>(m_partHandler->contours.size());
    if (const auto* exact = std::get_if<ExactContent>(&m_slatPositions)) {
        std::vector<std::vector<ExactSlatPosition>> patterns;
        for (std::uint32_t i = 0; i < count; ++i) {
            const nkgeo::Box2d& box = polygon(i).boundingBox();
            const double minX = box.lower.x();
            const double maxX = box.upper.x();
            const auto& positions = exact->positions;
            std::size_t p = 0;
            // The range p to q covers the slats between the left and right edge of the box, with
            // 0.0001 of tolerance so that a slat right at an edge still counts. The scan relies on
            // positions in ascending x.
            while (p < positions.size() && !(minX <= positions[p].x + 0.0001)) {
                ++p;
            }
            std::size_t q = 0;
            while (q < positions.size() && !(maxX < positions[q].x - 0.0001)) {
                ++q;
            }
            std::vector<ExactSlatPosition> pattern;
            // Slat positions are stored relative to the whole number below the left edge, which
            // makes patterns comparable across the sheet. A piece starting at 100.7 over a slat at
            // 130 and one starting at 200.2 over a slat at 230 both get 30.
            const std::int32_t base = detail::truncatedInt(std::floor(minX));
            for (std::size_t k = p; k < q; ++k) {
                pattern.push_back(
                    ExactSlatPosition { static_cast<std::int32_t>(static_cast<std::int64_t>(positions[k].x) - base),
                        positions[k].second, positions[k].third });
            }
            bool placed = false;
            // patterns[g] belongs to m_groups[g], so both lists must grow together, as they do
            // below.
            for (std::size_t g = 0; g < m_groups.size() && !placed; ++g) {
                if (shapeId(m_groups[g].front()) == shapeId(i) && patterns[g] == pattern) {
                    m_groups[g].push_back(i);
                    placed = true;
                }
            }
            if (!placed) {
                m_groups.push_back({ i });
                patterns.push_back(std::move(pattern));
            }
        }
    } else {
        // Here the position within the pitch replaces the slat pattern. With a pitch of 60, pieces
        // at x 130.4 and 250.9 both have phase 10 and share a group if their shape ids match.
        const std::int32_t w = detail::pitch(xSeparation);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::int32_t phase = detail::truncatedInt(referencePoint(i).x()) % w;
            bool placed = false;
            for (auto& group : m_groups) {
                const std::uint32_t r = group.front();
                if (shapeId(r) == shapeId(i) && detail::truncatedInt(referencePoint(r).x()) % w == phase) {
                    group.push_back(i);
                    placed = true;
                    break;
                }
            }
            if (!placed) {
                m_groups.push_back({ i });
            }
        }
    }
    // Members are appended in ascending order, so each polygon is in exactly one group.
    m_groupOfPolygon.assign(count, 0);
    for (std::uint32_t g = 0; g < m_groups.size(); ++g) {
        for (const std::uint32_t i : m_groups[g]) {
            m_groupOfPolygon[i] = g;
        }
    }
}

std::uint32_t TiltAnalysis::representative(std::uint32_t piece) const
{
    return m_groups.at(m_groupOfPolygon.at(piece)).front();
}

PhaseRange TiltAnalysis::phases(std::uint32_t /*piece*/) const
{
    // Known slat positions leave nothing to vary, so this range makes forEachPhase call back once,
    // with both offsets 0.
    if (std::holds_alternative<ExactContent>(m_slatPositions)) {
        return PhaseRange { 0, 1, 1, 1, 1 };
    }
    if (const auto* grid = std::get_if<GridContent>(&m_slatPositions)) {
        return PhaseRange { grid->firstOffset, 2, 2, grid->endOffset, detail::truncatedInt(ySeparation) };
    }
    return PhaseRange {};
}

// Calls f for the combinations of slat and tip offset. Slat offsets from 0 to below 6 and tip
// offsets to below 5, both in steps of 2, give 0, 2, 4 for each and so nine calls.
void TiltAnalysis::forEachPhase(std::uint32_t piece, const std::function<void(std::int32_t, std::int32_t)>& f) const
{
    const PhaseRange range = phases(piece);
    // A step of zero or less would keep the loops from ending, so f runs once with the first slat
    // offset and tip offset 0.
    if (range.slatStep <= 0 || range.tipStep <= 0) {
        f(range.firstSlatOffset, 0);
        return;
    }
    // 64-bit steps: the last offset below the end may sit next to the largest int32.
    for (std::int64_t d = range.firstSlatOffset; d < range.slatOffsetEnd; d += range.slatStep) {
        for (std::int64_t s = 0; s < range.tipOffsetEnd; s += range.tipStep) {
            f(static_cast<std::int32_t>(d), static_cast<std::int32_t>(s));
        }
    }
}

// The two locks are taken one after the other and never held together here, so this method sets no
// lock order between them.
void TiltAnalysis::clearCaches()
{
    {
        std::lock_guard lock(m_extentMutex);
        m_extentCache.clear();
    }
    std::lock_guard lock(m_supportMutex);
    m_supportCache.clear();
}

std::pair<double, nkgeo::Point2d> TiltAnalysis::netAreaCentroid(std::uint32_t piece) const
{
    // The lock spans the test, the computation and the reads, because the handler is shared and
    // another thread may ask for the same piece.
    std::lock_guard lock(*m_partHandler->mutex);
    const PolygonDescriptor d { piece };
    if (!m_partHandler->isAreaCentroidComputed(d)) {
        m_partHandler->computeAreaCentroid(d);
    }
    return { m_partHandler->netAreas.at(piece), m_partHandler->netCentroids.at(piece) };
}

// A distance that is infinite or NaN becomes 0, so it cannot spread into the clearance sums built
// on it.
double TiltAnalysis::safety(double rise) const
{
    const double d = manufacturer::trumpf::laser::tiltSafetyDistance(m_technologyCode, m_cutTechnology.nozzle, rise);
    return std::isfinite(d) ? d : 0.0;
}

double TiltAnalysis::kerf() const
{
    return m_cutTechnology.kerfs[static_cast<std::size_t>(manufacturer::trumpf::laser::ContourType::bigContour)];
}

} // namespace nkcam::laser
