#include <nkgeo/d2/turncomparator.h>

#include <cmath>
#include <utility>

namespace nkgeo::d2 {

TurnComparator::TurnComparator(Segment reference, double tol)
    : m_reference(std::move(reference))
    , m_tol(tol)
{
}

bool TurnComparator::operator()(const Segment& current, const Segment& candidate) const
{
    const Vector2d b = m_reference.startDirection();
    const Vector2d dc = candidate.startDirection();
    const Vector2d du = current.startDirection();
    const auto same
        = [this](const Vector2d& p, const Vector2d& q) { return std::abs(cross(p, q)) < m_tol && dot(p, q) > 0; };
    if (same(du, dc)) {
        return false;
    }
    // Along the reference is a U-turn after a line; after an arc it lies beside the
    // arc, first when the reversed arc bends clockwise.
    const bool alongFirst = m_reference.type == Segment::Type::arcCw;
    if (same(b, du)) {
        return !alongFirst;
    }
    if (same(b, dc)) {
        return alongFirst;
    }
    const double cc = cross(b, dc);
    const double cu = cross(b, du);
    if (cc > 0 && cu < 0) {
        return true;
    }
    if (cc < 0 && cu > 0) {
        return false;
    }
    return cross(dc, du) > 0;
}

} // namespace nkgeo::d2
