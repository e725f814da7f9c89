/*
 * Turns the flat outline of an unrolled tube into a layered drawing of cuts, seam and bend lines.
 * createTubeCuttingLayered splits the outer polygon into segments along the lower or upper edge of
 * its box, which form the seam, and the rest, which are cuts. Both are chained; stretches with
 * seam on one edge only are bridged, and the cut chains are merged. Pieces that begin and end on
 * the same seam edge are then closed or joined before the paths are put into layers. The order
 * matters, as each step works on the chain ends left by the one before.
 */
#include <kelo/base/cam/tubecuttinglayered.h>
#include <nkgeo/d2/pathtransform.h>
#include <nkgeo/d2/segmentedit.h>

#include <algorithm>
#include <cmath>

namespace kelo::cam {

namespace {

using nkgeo::Point2d;
using nkgeo::d2::Path;
using nkgeo::d2::Segment;

constexpr double seamTolerance = 1e-4;
// A squared distance, so points closer than 1e-4 count as one; this equals seamTolerance and
// spares the square root.
constexpr double coincidenceSquared = 1e-8;
constexpr double heightTolerance = 1e-6;
// How far bend zone lines reach beyond the outline on both sides.
constexpr double bendLineOverhang = 20.;

bool coincide(const Point2d& a, const Point2d& b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return dx * dx + dy * dy < coincidenceSquared;
}

// front() and back() need at least one segment. chainSegments starts each chain with one, and the
// later steps only add to it.
const Point2d& chainStart(const Path& chain)
{
    return chain.front().from;
}

const Point2d& chainEnd(const Path& chain)
{
    return chain.back().to;
}

// The two seam edges are one line on the tube: a height on one edge stands for the other.
double mirror(double y, const nkgeo::Box2d& box)
{
    // A height that is not at the lower edge is mapped to it, so y must already lie on one of the
    // two edges. In a band from 0 to 100, 0 gives 100 and 100 gives 0.
    return std::abs(y - box.lower.y()) < heightTolerance ? box.upper.y() : box.lower.y();
}

Point2d mirror(const Point2d& p, const nkgeo::Box2d& box)
{
    return { p.x(), mirror(p.y(), box) };
}

Segment reversedSegment(const Segment& s)
{
    return nkgeo::d2::reversed(Path({ s })).front();
}

Path joined(Path first, const Path& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Both ends must lie on the same edge, so a line from the lower to the upper edge is a cut. An arc
// is a cut even when both its ends touch an edge, as with a round hole that the seam runs through.
bool isSeamSegment(const Segment& s, const nkgeo::Box2d& box)
{
    if (!s.isLine()) {
        return false;
    }
    const auto near = [](double a, double b) { return std::abs(a - b) < seamTolerance; };
    return (near(s.from.y(), box.upper.y()) && near(s.to.y(), box.upper.y()))
        || (near(s.from.y(), box.lower.y()) && near(s.to.y(), box.lower.y()));
}

} // namespace

// Joins segments in the given order, each only with the chain directly before it. If a closed
// outline starts in the middle of a run, the first and last chain stay apart here; for cuts,
// mergeChains joins them later.
std::vector<Path> chainSegments(const std::vector<Segment>& segments)
{
    std::vector<Path> chains;
    for (const auto& s : segments) {
        if (!chains.empty() && coincide(s.from, chainEnd(chains.back()))) {
            chains.back().push_back(s);
        } else {
            chains.push_back(Path({ s }));
        }
    }
    return chains;
}

// Finds the stretches where the seam exists on one edge but not on the other, and returns lines
// that fill the empty edge. The chain ends are sorted by x; between two neighbours the coverage of
// an edge does not change, so testing the midpoint is enough.
std::vector<Segment> seamGapLines(const std::vector<Path>& seamChains, const nkgeo::Box2d& box)
{
    std::vector<Point2d> points;
    for (const auto& chain : seamChains) {
        points.push_back(chainStart(chain));
        points.push_back(chainEnd(chain));
    }
    std::sort(points.begin(), points.end(), [](const Point2d& a, const Point2d& b) { return a.x() < b.x(); });
    const auto covered = [&](const Point2d& p) {
        return std::any_of(seamChains.begin(), seamChains.end(),
            [&](const Path& chain) { return nkgeo::d2::isOnPath(p, chain, seamTolerance); });
    };
    std::vector<Segment> lines;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Point2d& q = points[i];
        const Point2d& n = points[i + 1];
        double h1 = 0.;
        double h2 = 0.;
        // In both branches h1 is the edge q lies on and h2 the opposite one. In a band from 0 to
        // 100 with q at 100 and n at 0, h1 is (100 + 100) / 2 = 100 and h2 is (0 + 0) / 2 = 0.
        if (std::abs(q.y() - n.y()) < heightTolerance) {
            h1 = (q.y() + n.y()) / 2;
            h2 = (mirror(q.y(), box) + mirror(n.y(), box)) / 2;
        } else {
            h1 = (q.y() + mirror(n.y(), box)) / 2;
            h2 = (n.y() + mirror(q.y(), box)) / 2;
        }
        const double xm = (q.x() + n.x()) / 2;
        const bool aCovered = covered({ xm, h1 });
        const bool cCovered = covered({ xm, h2 });
        double h = 0.;
        if (cCovered && !aCovered) {
            h = h1;
        } else if (aCovered && !cCovered) {
            h = h2;
        } else {
            // Seam on both edges leaves no gap to fill; seam on neither is a stretch that is cut
            // away on both sides, as inside a hole on the seam line.
            continue;
        }
        // Both ends are moved to the chosen edge, so that the line runs along the seam and not
        // across the band.
        const Point2d qq = std::abs(h - q.y()) < heightTolerance ? q : mirror(q, box);
        const Point2d nn = std::abs(qq.y() - n.y()) < heightTolerance ? n : mirror(n, box);
        lines.emplace_back(qq, nn);
    }
    return lines;
}

bool touchesChainEnd(const Segment& s, const Path& chain)
{
    return coincide(s.from, chainStart(chain)) || coincide(s.from, chainEnd(chain)) || coincide(s.to, chainStart(chain))
        || coincide(s.to, chainEnd(chain));
}

// Extends the first chain that touches a gap line, at whichever end fits, and turns the line
// around where needed so that the chain keeps its direction. A chain that has grown can take a
// later line at its new end. A line that touches no chain is dropped.
std::vector<Path> attachGapLines(std::vector<Path> chains, const std::vector<Segment>& gapLines)
{
    for (const auto& s : gapLines) {
        const auto it
            = std::find_if(chains.begin(), chains.end(), [&](const Path& chain) { return touchesChainEnd(s, chain); });
        if (it == chains.end()) {
            continue;
        }
        Path& chain = *it;
        if (coincide(chainEnd(chain), s.from)) {
            chain.push_back(s);
        } else if (coincide(chainEnd(chain), s.to)) {
            chain.push_back(reversedSegment(s));
        } else if (coincide(chainStart(chain), s.to)) {
            chain.insert(chain.begin(), s);
        } else {
            chain.insert(chain.begin(), reversedSegment(s));
        }
    }
    return chains;
}

bool sharesEndPoint(const Path& a, const Path& b)
{
    return coincide(chainStart(a), chainStart(b)) || coincide(chainStart(a), chainEnd(b))
        || coincide(chainEnd(a), chainStart(b)) || coincide(chainEnd(a), chainEnd(b));
}

// Takes a chain from the back and grows it until no remaining chain shares an end with it, so the
// result does not keep the order of the input.
std::vector<Path> mergeChains(std::vector<Path> chains)
{
    std::vector<Path> result;
    while (!chains.empty()) {
        Path current = std::move(chains.back());
        chains.pop_back();
        for (;;) {
            const auto it = std::find_if(
                chains.begin(), chains.end(), [&](const Path& chain) { return sharesEndPoint(current, chain); });
            if (it == chains.end()) {
                break;
            }
            // Moved out before the erase, which destroys the element and invalidates the iterator.
            Path candidate = std::move(*it);
            chains.erase(it);
            if (coincide(chainEnd(current), chainStart(candidate))) {
                current = joined(std::move(current), candidate);
            } else if (coincide(chainStart(current), chainEnd(candidate))) {
                current = joined(std::move(candidate), current);
            } else if (coincide(chainEnd(current), chainEnd(candidate))) {
                current = joined(std::move(current), nkgeo::d2::reversed(std::move(candidate)));
            } else {
                // What remains is start meeting start: current is turned around, so that its end
                // meets the start of the candidate.
                current = joined(nkgeo::d2::reversed(std::move(current)), candidate);
            }
        }
        result.push_back(std::move(current));
    }
    return result;
}

// True if the candidate has the ends of current as seen on the other seam edge, in either
// direction. In a band from 0 to 100, a piece with ends (10, 100) and (30, 100) matches one with
// ends (10, 0) and (30, 0).
bool isSeamPartner(const Path& current, const nkgeo::Box2d& box, const Path& candidate)
{
    const Point2d s = mirror(chainStart(current), box);
    const Point2d e = mirror(chainEnd(current), box);
    return (coincide(chainStart(candidate), s) && coincide(chainEnd(candidate), e))
        || (coincide(chainStart(candidate), e) && coincide(chainEnd(candidate), s));
}

// Zones that adjoin share a height, which is collected once so that its line is not drawn twice.
// Only the heights come from the zones; the lines span the whole box, so for x from 0 to 300 they
// run from -20 to 320.
std::vector<Segment> bendZoneLines(
    const std::vector<std::vector<nkgeo::d2::InnerOuterPolygon>>& bendZones, const nkgeo::Box2d& box)
{
    std::vector<double> heights;
    const auto collect = [&](double y) {
        const bool known
            = std::any_of(heights.begin(), heights.end(), [&](double h) { return std::abs(h - y) < heightTolerance; });
        if (!known) {
            heights.push_back(y);
        }
    };
    for (const auto& zone : bendZones) {
        for (const auto& outline : zone) {
            const auto& zoneBox = outline.outerPolygon.boundingBox();
            collect(zoneBox.lower.y());
            collect(zoneBox.upper.y());
        }
    }
    std::vector<Segment> lines;
    for (const double y : heights) {
        lines.emplace_back(
            Point2d { box.lower.x() - bendLineOverhang, y }, Point2d { box.upper.x() + bendLineOverhang, y });
    }
    return lines;
}

std::optional<nkgeo::d2::Layered> createTubeCuttingLayered(const TwoDimRepresentation& rep)
{
    if (rep.innerOuterPolygons.size() != 1) {
        return std::nullopt;
    }
    const auto& outline = rep.innerOuterPolygons.front();
    const nkgeo::Box2d box = outline.outerPolygon.boundingBox();

    std::vector<Segment> seamSegments;
    std::vector<Segment> cutSegments;
    for (const auto& s : outline.outerPolygon.segments) {
        (isSeamSegment(s, box) ? seamSegments : cutSegments).push_back(s);
    }
    const auto seamChains = chainSegments(seamSegments);
    auto chains = chainSegments(cutSegments);
    if (seamChains.empty() || chains.empty()) {
        return std::nullopt;
    }
    // Gap lines are attached before merging, because they supply the ends through which cuts that
    // are still apart can meet.
    chains = mergeChains(attachGapLines(std::move(chains), seamGapLines(seamChains, box)));

    // A contour the seam runs through (a hole on the seam line) leaves a piece
    // on each seam edge. Each piece is closed along the seam, so that the
    // drawing stays within the band; other pieces cut open by the seam are put
    // back together.
    const auto closedAlongSeam = [](Path piece) {
        const Point2d from = chainEnd(piece);
        const Point2d to = chainStart(piece);
        piece.push_back(Segment(from, to));
        return piece;
    };
    std::vector<Path> rejoined;
    while (!chains.empty()) {
        Path current = std::move(chains.back());
        chains.pop_back();
        // Ends at different heights mean that the cut runs from one seam edge to the other, right
        // round the tube, and needs no counterpart.
        const bool closed = coincide(chainStart(current), chainEnd(current));
        if (closed || std::abs(chainStart(current).y() - chainEnd(current).y()) > heightTolerance || chains.empty()) {
            // With no chain left there is nothing to join: the piece stays as it is.
            rejoined.push_back(std::move(current));
            continue;
        }
        auto partnerIt = std::find_if(chains.begin(), chains.end(),
            [&](const Path& candidate) { return isSeamPartner(current, box, candidate); });
        if (partnerIt != chains.end()) {
            rejoined.push_back(closedAlongSeam(std::move(*partnerIt)));
            chains.erase(partnerIt);
            rejoined.push_back(closedAlongSeam(std::move(current)));
            continue;
        }
        partnerIt = chains.end() - 1;
        Path partner = std::move(*partnerIt);
        chains.erase(partnerIt);
        if (std::abs(chainEnd(current).x() - chainStart(partner).x()) > heightTolerance) {
            partner = nkgeo::d2::reversed(std::move(partner));
        }
        // Whichever piece lies lower is lifted to the other. If current ends at height 100 and
        // partner starts at 0, d.y is 100 and partner moves up by 100; the other way round d.y is
        // -100 and current moves up by 100.
        const nkgeo::Vector2d d = chainEnd(current) - chainStart(partner);
        if (d.y() > 0) {
            for (const auto& s : partner) {
                current.push_back(nkgeo::d2::translate(d, s));
            }
        } else {
            for (auto& s : current) {
                s = nkgeo::d2::translate(-d, s);
            }
            current.insert(current.end(), partner.begin(), partner.end());
        }
        rejoined.push_back(std::move(current));
    }

    nkgeo::d2::Layered layered;
    // The position in this list is the layer number used below: 0 for open cuts, 1 for closed
    // contours, 2 for the seam, 3 for bend lines. The tube work step reads layers 0 and 2 by
    // number, so a new order must be carried over there.
    layered.layers = { { "black", 0 }, { "red", 8 }, { "cyan", 4 }, { "blue", 5 } };
    for (auto& chain : rejoined) {
        // Closed contours are kept out of layer 0 because tubeLength measures that layer, and a
        // hole must not count as a tube end.
        const std::uint32_t layer = nkgeo::d2::isClosed(chain, seamTolerance) ? 1 : 0;
        layered.layeredPaths.emplace_back(layer, std::move(chain));
    }
    for (const auto& chain : seamChains) {
        layered.layeredPaths.emplace_back(2, chain);
    }
    for (const auto& hole : outline.innerPolygons) {
        layered.layeredPaths.emplace_back(1, hole.segments);
    }
    for (const auto& line : bendZoneLines(rep.bendZones, box)) {
        layered.layeredPaths.emplace_back(3, Path({ line }));
    }
    layered.rebuildDescriptors();
    return layered;
}

} // namespace kelo::cam
