/*
 * Settles how contours and their marks relate: whether one is a shifted copy of another, which
 * contour owns a mark, which contours count as inner or outer, and which rotation plus shift
 * carries one part onto another. The methods lean on the nesting tables insideLists, children and
 * parents, so those must be filled first. The copy test allows a shift only and uses the tight
 * tolerance; the part tests also allow a rotation and use the wide one.
 */
#include "onetoone.h"

#include <nkgeo/d2/pathtransform.h>
#include <nkgeo/d2/polygonpredicates.h>

#include <nkcam/laser/parthandler.h>

#include <cmath>
#include <limits>

namespace nkcam::laser {

namespace {

constexpr double copyTolerance = 1e-4;
constexpr double matchTolerance = 0.1;

nkgeo::Point2d start(const nkgeo::d2::Polygon& p)
{
    return p.segments.empty() ? nkgeo::Point2d() : p.segments.front().from;
}

nkgeo::Vector2d rotated(const nkgeo::Vector2d& v, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return nkgeo::Vector2d(c * v.x() - s * v.y(), s * v.x() + c * v.y());
}

} // namespace

bool PartHandlerCore::isTranslatedContour(PolygonDescriptor a, PolygonDescriptor b) const
{
    const auto& ca = contours[a.value()];
    const auto& cb = contours[b.value()];
    // One shift, taken from the two start points, has to fit the contours, everything inside them
    // and their marks, so the contents cannot sit differently.
    const nkgeo::Vector2d shift = start(cb) - start(ca);
    if (!nkgeo::d2::isTranslatedCopy(shift, ca.segments, cb.segments, copyTolerance)) {
        return false;
    }
    const auto& ia = insideLists[a.value()];
    const auto& ib = insideLists[b.value()];
    if (ia.size() != ib.size()) {
        return false;
    }
    // Compared position by position, so copies match only if their inner contours stand in the
    // same order.
    for (std::size_t k = 0; k < ia.size(); ++k) {
        if (!nkgeo::d2::isTranslatedCopy(
                shift, contours[ia[k].value()].segments, contours[ib[k].value()].segments, copyTolerance)) {
            return false;
        }
    }
    for (std::size_t list = 0; list < 3; ++list) {
        const auto& pa = extraPaths[a.value()][list];
        const auto& pb = extraPaths[b.value()][list];
        // A contour with an extra mark (an engraving, say) is no copy of one without it.
        if (pa.size() != pb.size()) {
            return false;
        }
        for (std::size_t k = 0; k < pa.size(); ++k) {
            if (!nkgeo::d2::isTranslatedCopy(shift, pa[k], pb[k], copyTolerance)) {
                return false;
            }
        }
    }
    return true;
}

std::int64_t PartHandlerCore::markOwner(const nkgeo::d2::Path& mark) const
{
    if (mark.empty()) {
        return -1;
    }
    // The point halfway along stands for the whole mark, so a mark that crosses a contour goes by
    // its middle.
    const nkgeo::Point2d m
        = nkgeo::d2::movePointAlongPath(mark.front().from, mark, nkgeo::d2::length(mark) / 2, false, copyTolerance);
    std::vector<std::uint32_t> candidates;
    for (std::uint32_t i = 0; i < contours.size(); ++i) {
        if (nkgeo::d2::isInside(m, contours[i], copyTolerance)) {
            candidates.push_back(i);
        }
    }
    if (candidates.empty()) {
        return -1;
    }
    const auto holds = [this](std::uint32_t outer, std::uint32_t inner) {
        for (const PolygonDescriptor d : insideLists[outer]) {
            if (d.value() == inner) {
                return true;
            }
        }
        return false;
    };
    // Drops a candidate that encloses another until the innermost is left: with 0 around 1 around
    // 2 the list goes from 0, 1, 2 to 1, 2 and then to 2. Each erase shifts the indices, so the
    // search starts anew.
    while (candidates.size() > 1) {
        bool removed = false;
        for (std::size_t qi = 0; qi < candidates.size() && !removed; ++qi) {
            for (std::size_t di = 0; di < candidates.size(); ++di) {
                if (di != qi && holds(candidates[di], candidates[qi])) {
                    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(di));
                    removed = true;
                    break;
                }
            }
        }
        // Candidates that merely overlap do not hold each other, so the lowest index is taken.
        if (!removed) {
            warningStream() << "Warning, could not associate an extra mark to a unique polygonDescriptor.  Using "
                            << candidates.front() << ".\n";
            return candidates.front();
        }
    }
    return candidates.front();
}

// Kind 0 is inner, 1 outer and 2 undecided. All children of c get one common kind before the
// descent, so c must have its own kind before the call.
void PartHandlerCore::classifyContour(PolygonDescriptor c)
{
    const auto& kids = children[c.value()];
    if (kids.empty()) {
        return;
    }
    std::size_t nOuter = 0;
    std::size_t nInner = 0;
    for (const PolygonDescriptor k : kids) {
        const std::uint32_t declared = declaredKinds[k.value()];
        nOuter += declared == 1 ? 1 : 0;
        nInner += declared == 0 ? 1 : 0;
    }
    const std::int32_t kind = assignedKinds[c.value()];
    std::int32_t childKind = 0;
    if (kind == 0) {
        if (nInner > 0) {
            warningStream() << "Warning: Found an inner contour in an inner contour.\n";
        }
        childKind = 1;
    } else if (kind == 1) {
        // Under an outer contour the declared kinds of the children vote, and a tie or no
        // declaration at all makes them inner. Declared 1, 1, 0 makes all three outer.
        if (nInner < nOuter) {
            if (nInner > 0) {
                warningStream() << "Warning: Found both inner and outer contours inside an outer contour.\n";
            }
            childKind = 1;
        } else {
            if (nOuter > 0) {
                warningStream() << "Warning: Found both inner and outer contours inside an outer contour.\n";
            }
            childKind = 0;
        }
    } else {
        return;
    }
    for (const PolygonDescriptor k : kids) {
        assignedKinds[k.value()] = childKind;
        classifyContour(k);
    }
}

void PartHandlerCore::classifyContours()
{
    // Contours without a parent become outer; the others get their kind through their ancestors.
    assignedKinds.assign(contours.size(), 2);
    for (std::uint32_t i = 0; i < contours.size(); ++i) {
        if (i >= parents.size() || !parents[i]) {
            assignedKinds[i] = 1;
            classifyContour(PolygonDescriptor { i });
        }
    }
}

std::int32_t PartHandlerCore::segmentId(const nkgeo::d2::Segment& s, std::uint32_t contour,
    std::unordered_map<const nkgeo::d2::Segment*, std::int32_t>& seen)
{
    if (const auto it = seen.find(&s); it != seen.end()) {
        return it->second;
    }
    // Ids index contourOfSegment and segmentOfId, so both grow by one entry with each new id. The
    // largest 32-bit contour number marks a segment that belongs to no contour.
    const std::int32_t id = nextSegmentId++;
    contourOfSegment.push_back(contour);
    segmentOfId.push_back(s);
    if (contour != std::numeric_limits<std::uint32_t>::max()) {
        if (segmentIdsOfContour.size() <= contour) {
            segmentIdsOfContour.resize(std::size_t { contour } + 1);
        }
        segmentIdsOfContour[contour].push_back(id);
    }
    seen.emplace(&s, id);
    return id;
}

ContourTransform PartHandlerCore::findMatchingTransform(const nkgeo::d2::Segment& s1, const nkgeo::d2::Segment& s2,
    const std::function<bool(double angle, const nkgeo::Vector2d& shift)>& partMatches)
{
    const nkgeo::Vector2d d1 = s1.to - s1.from;
    const nkgeo::Vector2d d2 = s2.to - s2.from;
    if (std::abs(nkgeo::norm(d1) - nkgeo::norm(d2)) >= matchTolerance) {
        return {};
    }
    // Signed angle from d1 to d2; the shift takes up what the rotation about the origin leaves.
    // For s1 from (1, 0) to (2, 0) and s2 from (5, 5) to (5, 6) the angle is 90 degrees, (1, 0)
    // turns to (0, 1) and the shift is (5, 4).
    const double angle = std::atan2(nkgeo::cross(d1, d2), nkgeo::dot(d1, d2));
    const nkgeo::Vector2d shift = s2.from - nkgeo::Point2d::fromVector(rotated(s1.from.toVector(), angle));
    if (!partMatches(angle, shift)) {
        return {};
    }
    return { angle, shift, true };
}

bool PartHandlerCore::contourMatches(
    PolygonDescriptor k, const nkgeo::d2::Polygon& captured, double angle, const nkgeo::Vector2d& shift) const
{
    // Rotates first and shifts after, the order in which findMatchingTransform derives the two.
    return nkgeo::d2::isTranslatedCopy(
        shift, nkgeo::d2::rotate(angle, captured.segments), contours[k.value()].segments, matchTolerance);
}

bool PartHandlerCore::childMatches(PolygonDescriptor k, const std::function<bool(PolygonDescriptor)>& matcher)
{
    return matcher(k);
}

bool PartHandlerCore::pathListsMatch(const std::vector<nkgeo::d2::Path>& a, const std::vector<nkgeo::d2::Path>& b,
    double angle, const nkgeo::Vector2d& shift)
{
    // The order of the marks does not matter, as each path in a takes the first free partner in b.
    return matchOneToOne(
        a, b, [&](const nkgeo::d2::Path& path, std::size_t k) { return pathMatches(b, k, path, angle, shift); });
}

bool PartHandlerCore::pathMatches(const std::vector<nkgeo::d2::Path>& b, std::size_t k, const nkgeo::d2::Path& captured,
    double angle, const nkgeo::Vector2d& shift)
{
    return nkgeo::d2::isTranslatedCopy(shift, nkgeo::d2::rotate(angle, captured), b[k], matchTolerance);
}

} // namespace nkcam::laser
