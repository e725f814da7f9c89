// The one pass over a sheet's contours that the program generation builds on.
// Every pairwise test is guarded by bounding boxes, so a sheet of thousands of
// contours costs little more than the pairs that actually overlap.
#include "onetoone.h"

#include <nkgeo/d2/pathtransform.h>
#include <nkgeo/d2/polygonpredicates.h>

#include <nkcam/laser/parthandler.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace nkcam::laser {

namespace {

constexpr double enclosureTolerance = 1e-4;
constexpr double matchTolerance = 0.1;
// Boxes of translated copies agree to about twice the copy tolerance; this
// margin only decides which pairs are worth the full test.
constexpr double boxMargin = 1e-2;

// True if inner lies in outer grown by margin on each side; touching counts.
bool boxWithin(const nkgeo::Box2d& inner, const nkgeo::Box2d& outer, double margin)
{
    for (std::size_t k = 0; k < 2; ++k) {
        if (inner.lower.entries[k] < outer.lower.entries[k] - margin
            || inner.upper.entries[k] > outer.upper.entries[k] + margin) {
            return false;
        }
    }
    return true;
}

// Compares width and height only, since a shifted copy keeps its size but not its position.
bool sameBoxSize(const nkgeo::Box2d& a, const nkgeo::Box2d& b, double margin)
{
    const auto sa = nkgeo::size(a);
    const auto sb = nkgeo::size(b);
    return std::abs(sa.x() - sb.x()) <= margin && std::abs(sa.y() - sb.y()) <= margin;
}

nkgeo::Vector2d rotated(const nkgeo::Vector2d& v, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return nkgeo::Vector2d(c * v.x() - s * v.y(), s * v.x() + c * v.y());
}

double chord(const nkgeo::d2::Segment& s)
{
    return nkgeo::norm(s.to - s.from);
}

} // namespace

// Fills insideLists, then children and parents, then kinds and parts, each step reading the one
// before. Returns false on ambiguous nesting and leaves the tables partly filled.
bool PartHandlerCore::buildContourTables(const std::vector<nkgeo::Box2d>& boxes)
{
    const std::uint32_t n = static_cast<std::uint32_t>(contours.size());
    insideLists.assign(n, {});
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t j = 0; j < n; ++j) {
            // The cheap box test comes first, with twice the tolerance of the full one. Ascending
            // j keeps each list sorted, which the binary search below needs.
            if (j != i && boxWithin(boxes[j], boxes[i], 2 * enclosureTolerance)
                && nkgeo::d2::isInside(contours[j], contours[i], false, enclosureTolerance)) {
                insideLists[i].push_back(PolygonDescriptor { j });
            }
        }
    }

    // A member of i's list is a direct child unless another member holds it.
    // The lists are ascending, so membership is a binary search.
    const auto holds = [this](std::uint32_t outer, PolygonDescriptor inner) {
        const auto& list = insideLists[outer];
        return std::binary_search(list.begin(), list.end(), inner,
            [](PolygonDescriptor a, PolygonDescriptor b) { return a.value() < b.value(); });
    };
    children.assign(n, {});
    parents.assign(n, std::nullopt);
    for (std::uint32_t i = 0; i < n; ++i) {
        const auto& list = insideLists[i];
        // With 0 around 1 around 2, the list of 0 is 1, 2 and the list of 1 is 2. For contour 0,
        // member 2 is held by member 1, so only 1 becomes its child, and 2 gets 1 as its parent.
        for (const PolygonDescriptor j : list) {
            bool direct = true;
            for (const PolygonDescriptor k : list) {
                if (k != j && holds(k.value(), j)) {
                    direct = false;
                    break;
                }
            }
            if (!direct) {
                continue;
            }
            children[i].push_back(j);
            auto& p = parents[j.value()];
            if (!p) {
                p = PolygonDescriptor { i };
            } else if (p->value() != i) {
                // Two contours that both enclose j without one enclosing the other, as overlapping
                // ones can, leave no tree to build.
                errorStream() << "Error: a polygon has more than one parent-polygon.\n";
                spdlog::error("Error: a polygon has more than one parent-polygon (contour {}).", j.value());
                return false;
            }
        }
    }

    classifyContours();
    parts.clear();
    for (std::uint32_t i = 0; i < n; ++i) {
        if (assignedKinds[i] == 1) {
            parts.push_back(PolygonDescriptor { i });
        }
    }
    return true;
}

// Rebuilds the tables of the whole sheet from contours, declaredKinds and extraMarks. Later blocks
// read the results of earlier ones, so their order matters. After a false return the tables may
// mix old and new state and must not be used.
bool PartHandlerCore::process()
{
    const std::uint32_t n = static_cast<std::uint32_t>(contours.size());
    polygonCount = n;
    contourFlags.assign(n, 0);
    // Contours without a declared kind get 2, which classifyContour counts neither as inner nor as
    // outer.
    if (declaredKinds.size() < n) {
        declaredKinds.resize(n, 2);
    }

    // A coordinate that is not finite would make every containment test false
    // and the sheet silently flat.
    for (std::uint32_t i = 0; i < n; ++i) {
        for (const nkgeo::d2::Segment& s : contours[i].segments) {
            for (const nkgeo::Point2d& p : { s.from, s.to, s.center }) {
                if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
                    errorStream() << "Error: a polygon has a coordinate that is not finite.\n";
                    spdlog::error("Error: contour {} has a coordinate that is not finite.", i);
                    return false;
                }
            }
        }
    }

    std::vector<nkgeo::Box2d> boxes;
    boxes.reserve(n);
    for (const auto& c : contours) {
        boxes.push_back(c.boundingBox());
    }

    // Only chains with the same box can be equal segment for segment.
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t j = i + 1; j < n; ++j) {
            if (boxes[i] == boxes[j] && contours[i].segments == contours[j].segments) {
                errorStream() << "Error: a polygon is cut twice.\n";
                spdlog::error("Error: a polygon is cut twice (contours {} and {}).", i, j);
                return false;
            }
        }
    }

    if (!buildContourTables(boxes)) {
        return false;
    }
    const auto onlyParts = [this](const std::vector<PolygonDescriptor>& list) {
        std::vector<PolygonDescriptor> out;
        for (const PolygonDescriptor d : list) {
            if (assignedKinds[d.value()] == 1) {
                out.push_back(d);
            }
        }
        return out;
    };
    // Siblings share one kind, so childParts[i] is either all of children[i] or empty. A part
    // lying in a hole of i shows up in enclosedParts[i] but not in childParts[i].
    enclosedParts.assign(n, {});
    childParts.assign(n, {});
    for (std::uint32_t i = 0; i < n; ++i) {
        enclosedParts[i] = onlyParts(insideLists[i]);
        childParts[i] = onlyParts(children[i]);
    }

    contourValues.assign(n, 0);
    contourPairs.assign(n, { 0, 0 });
    contourBits.assign(n, false);

    // markOwner reads insideLists, and isTranslatedContour below compares extraPaths, so the marks
    // are handed out between the two.
    extraPaths.assign(n, {});
    freeMarks = {};
    for (std::size_t list = 0; list < 3; ++list) {
        for (const nkgeo::d2::Path& mark : extraMarks[list]) {
            const std::int64_t owner = markOwner(mark);
            if (owner < 0) {
                freeMarks[list].push_back(mark);
            } else {
                extraPaths[static_cast<std::size_t>(owner)][list].push_back(mark);
            }
        }
    }

    // Shifted copies share a number, counted from 0 in order of first appearance: contours A, B, A
    // get 0, 1, 0. Counts and box sizes are compared first to spare clear mismatches the full
    // test.
    translationClass.assign(n, -1);
    std::int32_t classes = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t j = 0; j < i; ++j) {
            if (contours[j].segments.size() == contours[i].segments.size()
                && insideLists[j].size() == insideLists[i].size() && sameBoxSize(boxes[i], boxes[j], boxMargin)
                && isTranslatedContour(PolygonDescriptor { j }, PolygonDescriptor { i })) {
                translationClass[i] = translationClass[j];
                break;
            }
        }
        if (translationClass[i] < 0) {
            translationClass[i] = classes++;
        }
    }

    // Ids run on across contours: if contour 0 has four segments it gets 0 to 3, and contour 1
    // starts at 4. The counter and the tables indexed by it must be reset together.
    nextSegmentId = 0;
    contourOfSegment.clear();
    segmentOfId.clear();
    segmentIdsOfContour.assign(n, {});
    for (std::uint32_t i = 0; i < n; ++i) {
        std::unordered_map<const nkgeo::d2::Segment*, std::int32_t> seen;
        for (const nkgeo::d2::Segment& s : contours[i].segments) {
            segmentId(s, i, seen);
        }
    }
    segmentCount = static_cast<std::uint32_t>(nextSegmentId);
    workingSegments = segmentOfId;

    // Type and placement are indexed by contour, not by position in parts; a contour that is no
    // part keeps type -1.
    partTypeIndex.assign(n, -1);
    partTypeCounts.clear();
    placements.assign(n, Placement {});
    for (std::size_t si = 0; si < parts.size(); ++si) {
        const PolygonDescriptor s = parts[si];
        for (std::size_t ri = 0; ri < si; ++ri) {
            const PolygonDescriptor r = parts[ri];
            // r stands before s in parts, so its type is already set. The placement carries r, the
            // earliest part that matches, onto s; the part that opens a type keeps the default
            // placement.
            if (const auto placement = matchPartTypes(r, s)) {
                const std::int32_t type = partTypeIndex[r.value()];
                partTypeIndex[s.value()] = type;
                ++partTypeCounts[static_cast<std::size_t>(type)];
                placements[s.value()] = *placement;
                break;
            }
        }
        if (partTypeIndex[s.value()] < 0) {
            partTypeIndex[s.value()] = static_cast<std::int32_t>(partTypeCounts.size());
            partTypeCounts.push_back(1);
        }
    }
    partTypeCount = static_cast<std::uint32_t>(partTypeCounts.size());
    return true;
}

// Checks one rotation and shift against all that makes up the part: its contour, its child parts
// with their own contents, its direct children and its marks. The angle and shift stay the same
// throughout, so the part has to move as a rigid whole.
bool PartHandlerCore::placementMatches(
    PolygonDescriptor a, PolygonDescriptor b, double angle, const nkgeo::Vector2d& shift) const
{
    if (!contourMatches(b, contours[a.value()], angle, shift)) {
        return false;
    }
    const auto oneToOne = [](const std::vector<PolygonDescriptor>& la, const std::vector<PolygonDescriptor>& lb,
                              const std::function<bool(PolygonDescriptor, PolygonDescriptor)>& same) {
        return matchOneToOne(la, lb, [&](PolygonDescriptor x, std::size_t k) { return same(x, lb[k]); });
    };
    if (!oneToOne(childParts[a.value()], childParts[b.value()],
            [&](PolygonDescriptor x, PolygonDescriptor y) { return placementMatches(x, y, angle, shift); })) {
        return false;
    }
    // Direct children are compared by contour alone. What lies inside a hole is not looked at, so
    // two parts can share a type even if only one has a smaller part nested in a hole.
    if (!oneToOne(children[a.value()], children[b.value()], [&](PolygonDescriptor x, PolygonDescriptor y) {
            return contourMatches(y, contours[x.value()], angle, shift);
        })) {
        return false;
    }
    for (std::size_t list = 0; list < 3; ++list) {
        if (!pathListsMatch(extraPaths[a.value()][list], extraPaths[b.value()][list], angle, shift)) {
            return false;
        }
    }
    return true;
}

// Finds a placement that carries a onto b by deriving candidates from a reference and testing each
// in full with placementMatches. The first that fits wins, so a symmetric part gets one of several
// valid angles.
std::optional<Placement> PartHandlerCore::matchPartTypes(PolygonDescriptor a, PolygonDescriptor b) const
{
    const auto& sa = contours[a.value()].segments;
    const auto& sb = contours[b.value()].segments;
    if (sa.size() != sb.size() || sa.empty()) {
        return std::nullopt;
    }
    const auto accept
        = [&](double angle, const nkgeo::Vector2d& shift) { return placementMatches(a, b, angle, shift); };
    if (sa.size() > 1) {
        // One segment of b is enough as anchor, since in a match some segment of a must land on
        // it. The longest chord fixes the angle best: an end displaced by 0.1 turns a chord of 100
        // by 0.001 rad, but a chord of 1 by 0.1.
        std::size_t longest = 0;
        for (std::size_t k = 1; k < sb.size(); ++k) {
            if (chord(sb[k]) > chord(sb[longest])) {
                longest = k;
            }
        }
        for (const nkgeo::d2::Segment& p : sa) {
            const ContourTransform t = findMatchingTransform(p, sb[longest], accept);
            if (t.found) {
                return Placement { t.angle, t.shift.x(), t.shift.y() };
            }
        }
        return std::nullopt;
    }

    // Full circles: any rotation about the centre fits, so a reference point
    // (a child's start, a mark's start, or the circle's own start) fixes it.
    const nkgeo::d2::Segment& ca = sa.front();
    const nkgeo::d2::Segment& cb = sb.front();
    if (std::abs(ca.radius - cb.radius) >= matchTolerance) {
        return std::nullopt;
    }
    // Turns refA onto refB about the centres. With centres (0, 0) and (10, 0), refA (1, 0) and
    // refB (10, 1), the offsets are (1, 0) and (0, 1), so the angle is 90 degrees and the shift
    // (10, 0).
    const auto tryReference = [&](const nkgeo::Point2d& refA, const nkgeo::Point2d& refB) -> std::optional<Placement> {
        const nkgeo::Vector2d da = refA - ca.center;
        const nkgeo::Vector2d db = refB - cb.center;
        if (std::abs(nkgeo::norm(da) - nkgeo::norm(db)) >= matchTolerance) {
            return std::nullopt;
        }
        const double angle = std::atan2(nkgeo::cross(da, db), nkgeo::dot(da, db));
        const nkgeo::Vector2d shift = cb.center - nkgeo::Point2d::fromVector(rotated(ca.center.toVector(), angle));
        if (!accept(angle, shift)) {
            return std::nullopt;
        }
        return Placement { angle, shift.x(), shift.y() };
    };
    const auto& kidsA = children[a.value()];
    const auto& kidsB = children[b.value()];
    if (!kidsA.empty()) {
        if (kidsB.empty()) {
            return std::nullopt;
        }
        // In a match the first child of b is the image of some child of a, so it is enough to try
        // each child of a against this one point.
        const nkgeo::Point2d refB = contours[kidsB.front().value()].segments.front().from;
        for (const PolygonDescriptor k : kidsA) {
            if (auto p = tryReference(contours[k.value()].segments.front().from, refB)) {
                return p;
            }
        }
        return std::nullopt;
    }
    // The first list in which a has marks decides, and failing there is final, because
    // placementMatches requires all three lists to agree.
    for (std::size_t list = 0; list < 3; ++list) {
        const auto& marksA = extraPaths[a.value()][list];
        if (marksA.empty()) {
            continue;
        }
        const auto& marksB = extraPaths[b.value()][list];
        if (marksB.empty() || marksB.front().empty()) {
            return std::nullopt;
        }
        for (const nkgeo::d2::Path& m : marksA) {
            if (m.empty()) {
                continue;
            }
            if (auto p = tryReference(m.front().from, marksB.front().front().from)) {
                return p;
            }
        }
        return std::nullopt;
    }
    // Bare circles: the angle is the one that brings the two start points together.
    return tryReference(ca.from, cb.from);
}

} // namespace nkcam::laser
