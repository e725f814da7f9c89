/*
 * Estimates how high a piece tips up about a pivot on its own boundary when its weight and the gas
 * jet act outside the supports. tiltHeight takes the largest tipUpHeight over the phases and keeps
 * it in m_tiltCache. tipUpHeight gets its forces from loadCase, picks the possible tilt axes from
 * the support points, and lets tiltAboutAxis or its own loops form moments. These pass through
 * evaluate, which turns a moment into an angle with tiltAngle and keeps the highest result.
 */
#include "tiltnumbers.h"
#include "tiltsamples.h"

#include <nkcam/laser/tiltanalysis.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nkcam::laser {

namespace {

// Height is the sine of the angle times the reach: a reach of 200 at 30 degrees gives 100. The
// strict comparison keeps the earlier result on a tie.
void evaluate(const TiltAnalysis& analysis, double moment, double reach, TipUpResult& best)
{
    const double angle = analysis.tiltAngle(moment);
    const double height = std::sin(angle) * reach;
    if (height > best.height) {
        best = TipUpResult { height, angle, moment };
    }
}

// How far the outline reaches behind the line through the pivot that is normal to n.
double reachBehind(const nkstd::vector<nkgeo::Point2d>& outline, const nkgeo::Point2d& pivot, const nkgeo::Vector2d& n)
{
    // The load lies in direction n, so the part behind the line is the one that goes up. n must
    // have unit length for the result to be a distance.
    double h = 0.0;
    for (const nkgeo::Point2d& p : outline) {
        h = std::max(h, -nkgeo::dot(p - pivot, n));
    }
    return h;
}

} // namespace

// Collects weight, gas force and the points where they act. The nozzle index is limited to the
// last boundary sample, so 500 with 300 samples means 299; without samples the reference point is
// used.
LoadCase TiltAnalysis::loadCase(std::uint32_t piece, std::uint32_t nozzleIndex) const
{
    const auto [area, centroid] = netAreaCentroid(piece);
    const double density = material == 2 ? 2.66 : 7.85;
    LoadCase load;
    load.centroid = centroid;
    // With the factor 7.85, an area of 10000 and a thickness of 2, this gives about 1.54.
    load.weight = density * area * (9.806649999999999e-06 * thickness);
    const auto& samples = polygon(piece).boundarySamples().points;
    load.nozzle = samples.empty() ? referencePoint(piece)
                                  : samples[d1Index(std::min<std::size_t>(nozzleIndex, samples.size() - 1))];
    const double pressure
        = m_cutTechnology.gasPressures[static_cast<std::size_t>(manufacturer::trumpf::laser::ContourType::bigContour)];
    // The force grows with the square of the radius, so twice the radius gives four times the
    // force.
    load.gasForce = pressure * m_cutTechnology.nozzleRadius * m_cutTechnology.nozzleRadius * 0.17278759594743864;
    return load;
}

double TiltAnalysis::tiltAngle(double moment) const
{
    const double k = material == 0 ? 0.02916666666666667 : (material == 2 ? 0.07500000000000001 : 0.025);
    const double angle = (kerf() * moment) * (std::pow(thickness, -stiffnessExponent) * k);
    // NaN (a zero moment on a sheet without thickness) tips nothing.
    if (!(angle == angle)) {
        return 0.0;
    }
    // The linear estimate has no upper bound, so it is capped at a quarter turn; an infinite angle
    // ends here too.
    return std::min(std::numbers::pi / 2, angle);
}

// Tips the piece about the line through the pivot along u, which must be a unit vector. Loads to
// the right of u push that side down, and the outline to its left rises by the reach h.
void TiltAnalysis::tiltAboutAxis(const LoadCase& load, const nkgeo::Point2d& pivot, const nkgeo::Vector2d& u,
    std::uint32_t piece, TipUpResult& best) const
{
    double h = 0.0;
    for (const nkgeo::Point2d& p : polygon(piece).polyline()) {
        h = std::max(h, nkgeo::cross(u, p - pivot));
    }
    for (const nkgeo::Vector2d& qo : detail::loadSampleOffsets) {
        const nkgeo::Point2d q = load.centroid + qo;
        // Positive when the weight lies to the right of u. With u (0, 1), the pivot at the origin
        // and the weight at (5, 0), the lever is 5.
        const double weightMoment = -nkgeo::cross(u, q - pivot) * load.weight;
        if (weightMoment > 0) {
            evaluate(*this, weightMoment, h, best);
        }
        for (const nkgeo::Vector2d& so : detail::loadSampleOffsets) {
            const nkgeo::Point2d s = load.nozzle + so;
            // Gas to the left of u lowers the sum: a weight moment of 10 and a gas force of 3 with
            // lever 2 on that side leave 4. Weight alone is therefore evaluated separately above.
            const double moment = -nkgeo::cross(u, s - pivot) * load.gasForce + weightMoment;
            if (moment > 0) {
                evaluate(*this, moment, h, best);
            }
        }
    }
}

TipUpResult TiltAnalysis::tipUpHeight(
    std::uint32_t piece, std::uint32_t nozzleIndex, const SupportPolygon& support, std::uint32_t pivotIndex) const
{
    TipUpResult best;
    const nkgeo::d2::Polygon& p = polygon(piece);
    const auto& samples = p.boundarySamples().points;
    if (samples.empty()) {
        return best;
    }
    const nkgeo::Point2d pivot = samples[d1Index(std::min<std::size_t>(pivotIndex, samples.size() - 1))];
    const LoadCase load = loadCase(piece, nozzleIndex);
    const auto& outline = p.polyline();
    // Without supports the piece can tip over the pivot in any direction, so the direction follows
    // from the load itself.
    if (support.empty()) {
        const double total = load.gasForce + load.weight;
        const double a = total > 0 ? load.weight / total : 0.0;
        const auto weightOnly = [&](const nkgeo::Point2d& q) {
            const nkgeo::Vector2d v = q - pivot;
            // A load practically on the pivot has no direction to divide out and no useful lever.
            if (nkgeo::squaredNorm(v) > 1.0000000000000002e-08) {
                const double d = nkgeo::norm(v);
                evaluate(*this, load.weight * d, reachBehind(outline, pivot, v / d), best);
            }
        };
        for (const nkgeo::Vector2d& qo : detail::loadSampleOffsets) {
            const nkgeo::Point2d q = load.centroid + qo;
            weightOnly(q);
            for (const nkgeo::Vector2d& so : detail::loadSampleOffsets) {
                const nkgeo::Point2d s = load.nozzle + so;
                // The limit is squared: a jet less than 12 from the pivot falls under this case.
                if (nkgeo::squaredDistance(s, pivot) < 144) {
                    // The gas jet beside the pivot adds no lever.
                    weightOnly(q);
                    continue;
                }
                const nkgeo::Point2d c { a * q.x() + (1 - a) * s.x(), a * q.y() + (1 - a) * s.y() };
                const nkgeo::Vector2d v = c - pivot;
                if (nkgeo::squaredNorm(v) > 1.0000000000000002e-08) {
                    const double d = nkgeo::norm(v);
                    evaluate(*this, total * d, reachBehind(outline, pivot, v / d), best);
                }
            }
        }
    } else if (support.size() > 1) {
        // Orders the supports by their angle around the pivot, so that neighbours in the list
        // border the gaps between them. A single support point takes neither branch and leaves the
        // result at its default.
        std::vector<std::pair<double, nkgeo::Point2d>> vertices;
        vertices.reserve(support.size());
        for (const ContactPoint& v : support) {
            const nkgeo::Point2d point { static_cast<double>(v.x), static_cast<double>(v.y) };
            vertices.emplace_back(std::atan2(point.y() - pivot.y(), point.x() - pivot.x()), point);
        }
        std::sort(vertices.begin(), vertices.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
        const std::size_t n = vertices.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = i + 1 == n ? 0 : i + 1;
            const double phiI = vertices[i].first;
            const double phiJ = vertices[j].first;
            const double opposite = phiI <= 0 ? phiI + std::numbers::pi : phiI - std::numbers::pi;
            // Two votes mean that the gap from i counter-clockwise to j exceeds half a turn. For
            // angles 0, 0.5 and 1, the step from 1 back to 0 has its opposite at about -2.14 and
            // gets two votes, while the step from 0 to 0.5 gets one.
            const int votes = int(phiI > phiJ) + int(phiJ > opposite) + int(opposite > phiI);
            if (votes < 2) {
                continue;
            }
            // The supports leave a wedge wider than a half turn: the piece tips over either edge.
            const nkgeo::Vector2d d1 = vertices[j].second - pivot;
            if (nkgeo::squaredNorm(d1) > 0.0001) {
                tiltAboutAxis(load, pivot, d1 / nkgeo::norm(d1), piece, best);
            }
            // Runs from the support towards the pivot, opposite to d1, so that the unsupported
            // wedge lies to the right of both axes, as tiltAboutAxis expects.
            const nkgeo::Vector2d d2 = pivot - vertices[i].second;
            if (nkgeo::squaredNorm(d2) > 0.0001) {
                tiltAboutAxis(load, pivot, d2 / nkgeo::norm(d2), piece, best);
            }
            // Two gaps wider than half a turn cannot both fit around one point, so the search ends
            // here.
            break;
        }
    }
    // Circles get the same factor as in supportedExtent; angle and moment stay unscaled.
    if (p.isCircle()) {
        best.height *= 0.55;
    }
    return best;
}

// Works on the representative and caches by group, phase, nozzle and pivot. The lock is held
// throughout, so concurrent callers do not repeat the search.
double TiltAnalysis::tiltHeight(std::uint32_t piece, std::uint32_t nozzleIndex, std::uint32_t pivotIndex) const
{
    std::lock_guard lock(m_tiltMutex);
    const std::uint32_t r = representative(piece);
    const TiltKey key { r, xPhase(piece), nozzleIndex, pivotIndex };
    if (const auto hit = m_tiltCache.find(key); hit != m_tiltCache.end()) {
        return hit->second;
    }
    double height = 0.0;
    // A grid without phases skips the search, and the height of 0 is cached like any other result.
    if (!hasNoPhases()) {
        forEachPhase(r, [&](std::int32_t slatOffset, std::int32_t tipOffset) {
            height = std::max(
                height, tipUpHeight(r, nozzleIndex, supportPolygon(r, slatOffset, tipOffset), pivotIndex).height);
        });
    }
    return m_tiltCache.emplace(key, height).first->second;
}

} // namespace nkcam::laser
