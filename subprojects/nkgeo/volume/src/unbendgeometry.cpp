// Geometry built from the unbend map: iso-parameter planes, the image box of a
// parameter box, and whether curves and surfaces keep off the seam.
#include <nkgeo/volume/unbendvolume.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace nkgeo::volume {
namespace {

// Serves both as a distance in frame coordinates and as a margin in the curve parameter.
constexpr double legalityTolerance = 1e-12;
// Samples along a curve (and along each grid line of a surface) before the
// places of interest are refined; the refinement, not the count, sets the accuracy.
constexpr int curveSamples = 256;
// Counts intervals: the 63 inner lines and the two inset outer ones make 65 per direction.
constexpr int surfaceGridLines = 64;
constexpr int boxEdgeSamples = 32;

// Golden-section search for the smallest value of f on [a, b] (f unimodal there).
template <class F> std::pair<double, double> minimise(F&& f, double a, double b)
{
    // Since g * g = 1 - g, one of the two inner points of the shrunken interval is an old one, so
    // each step costs a single new evaluation.
    constexpr double g = 0.6180339887498949;
    double c = b - g * (b - a), d = a + g * (b - a);
    double fc = f(c), fd = f(d);
    // Each step keeps about 0.618 of the interval. The width limit grows with the size of a and b,
    // because doubles far from zero cannot be resolved more finely.
    for (int i = 0; i < 100 && b - a > 1e-15 * std::max(1.0, std::abs(a) + std::abs(b)); ++i) {
        if (fc < fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - g * (b - a);
            fc = f(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + g * (b - a);
            fd = f(d);
        }
    }
    // Returns the place and the value there. The ends a and b are never evaluated themselves, so
    // callers test them separately where they matter.
    return fc < fd ? std::pair { c, fc } : std::pair { d, fd };
}

// The smallest and largest value of g on [0, 1], where g is smooth apart from
// jumps whose one-sided values the caller adds itself.
template <class G> void extendByRange(G&& g, IwExtent1d& range)
{
    // The range is only widened, so several calls can gather into the same one.
    std::array<double, boxEdgeSamples + 1> values;
    for (int i = 0; i <= boxEdgeSamples; ++i) {
        values[static_cast<std::size_t>(i)] = g(static_cast<double>(i) / boxEdgeSamples);
    }
    const auto include = [&range](double x) {
        range.min = std::min(range.min, x);
        range.max = std::max(range.max, x);
    };
    for (int i = 0; i <= boxEdgeSamples; ++i) {
        const auto k = static_cast<std::size_t>(i);
        include(values[k]);
        if (i == 0 || i == boxEdgeSamples) {
            continue;
        }
        // A sample no larger than both neighbours brackets a minimum between them: for i = 8 the
        // search runs over [7/32, 9/32].
        const double a = static_cast<double>(i - 1) / boxEdgeSamples, b = static_cast<double>(i + 1) / boxEdgeSamples;
        if (values[k] <= values[k - 1] && values[k] <= values[k + 1]) {
            include(minimise(g, a, b).second);
        }
        if (values[k] >= values[k - 1] && values[k] >= values[k + 1]) {
            include(-minimise([&g](double s) { return -g(s); }, a, b).second);
        }
    }
}

} // namespace

// The fixed coordinate sits in the point and the other two are zero there, so the plane's
// parameters are frame coordinates themselves. The axes are in cyclic order, which makes first
// cross second point along the fixed direction; the ranges must follow the same order. An unknown
// code leaves out untouched.
int IwUnbendVolume::MakeIsoSurface(int direction, double value, IsoPlane& out, const IwExtent3d* box) const
{
    const IwExtent1d unbounded { -unboundedValue, unboundedValue };
    const auto range = [&](std::size_t c) { return box ? IwExtent1d { box->min[c], box->max[c] } : unbounded; };
    switch (direction) {
    case 3:
        out = { Point3d(value, 0.0, 0.0), Vector3d { 0.0, 1.0, 0.0 }, Vector3d { 0.0, 0.0, 1.0 }, range(1), range(2) };
        return IW_SUCCESS;
    case 4:
        out = { Point3d(0.0, value, 0.0), Vector3d { 0.0, 0.0, 1.0 }, Vector3d { 1.0, 0.0, 0.0 }, range(2), range(0) };
        return IW_SUCCESS;
    case 5:
        out = { Point3d(0.0, 0.0, value), Vector3d { 1.0, 0.0, 0.0 }, Vector3d { 0.0, 1.0, 0.0 }, range(0), range(1) };
        return IW_SUCCESS;
    default:
        return IW_ERR;
    }
}

// For code 4 with value 2, (a, b) = (5, 3) gives the frame point (3, 2, 5), because the first axis
// is w. Order 0 asks for the point alone, at index 0.
Point3d IwUnbendVolume::IsoSurfacePoint(const IsoPlane& plane, double a, double b) const
{
    DerivativeArray d;
    EvaluateUnoriented(plane.point + a * plane.firstAxis + b * plane.secondAxis, 0, d);
    return Point3d::fromVector(d[0]);
}

// Follows the twelve edges through the map and gathers two sets of ranges at once: flat in
// coordinates along the frame, space in world coordinates. Corners alone would not do: on the edge
// from (1, -1) to (1, 1) r is about 1.414 at both ends but 1 in the middle. Either output pointer
// may be null.
int IwUnbendVolume::GetImageBox(const IwExtent3d& box, IwExtent3d* imageBox, IwPseudoBox* orientedBox) const
{
    IwExtent1d space[3], flat[3];
    if (!box.isValid()) {
        for (auto& range : space) {
            range = { -unboundedValue, unboundedValue };
        }
        for (auto& range : flat) {
            range = { -unboundedValue, unboundedValue };
        }
    } else {
        for (std::size_t c = 0; c < 3; ++c) {
            // Starts inverted, so that the first value included sets both bounds.
            space[c] = flat[c] = { std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() };
        }
        const auto corner = [&box](double a, double b, double c) {
            return Point3d(box.min.x() + a * (box.max.x() - box.min.x()), box.min.y() + b * (box.max.y() - box.min.y()),
                box.min.z() + c * (box.max.z() - box.min.z()));
        };
        const double pq[4][2] = { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 } };
        const double R = m_neutralDist;
        // The flat coordinates (r, R theta, w) of a frame point; theta set from outside on the seam.
        const auto flatOf = [R](const Point3d& q, double theta) {
            return Vector3d { std::hypot(q.x(), q.y()), R * theta, q.z() };
        };
        const auto spaceOf = [this](const Vector3d& f) { return m_origin + f.x() * m_x + f.y() * m_y + f.z() * m_z; };
        for (int axis = 0; axis < 3; ++axis) {
            // Three directions times four choices of the two fixed coordinates give the twelve
            // edges.
            for (const auto& e : pq) {
                const double fixed[2] = { e[0], e[1] };
                Point3d a, b;
                if (axis == 0) {
                    a = corner(0, fixed[0], fixed[1]);
                    b = corner(1, fixed[0], fixed[1]);
                } else if (axis == 1) {
                    a = corner(fixed[0], 0, fixed[1]);
                    b = corner(fixed[0], 1, fixed[1]);
                } else {
                    a = corner(fixed[0], fixed[1], 0);
                    b = corner(fixed[0], fixed[1], 1);
                }
                const auto at = [&a, &b](double s) { return a + s * (b - a); };
                const auto flatAt = [&](double s) { return flatOf(at(s), std::atan2(at(s).y(), at(s).x())); };
                for (std::size_t c = 0; c < 3; ++c) {
                    extendByRange([&](double s) { return flatAt(s)[c]; }, flat[c]);
                    extendByRange([&](double s) { return spaceOf(flatAt(s))[c]; }, space[c]);
                }
                // Where the edge crosses the seam, the angle jumps between pi and -pi:
                // both one-sided values belong to the image.
                const double dv = b.y() - a.y();
                if (dv != 0.0) {
                    const double s = -a.y() / dv;
                    // Only the side with negative u has the jump; on the positive side the angle
                    // passes smoothly through 0. The edge from (-2, -1) to (-2, 1) crosses at s =
                    // 0.5 with r = 2, and for R = 3 its flat ordinate reaches both 9.42 and -9.42.
                    if (s > 0.0 && s < 1.0 && at(s).x() < 0.0) {
                        for (const double theta : { std::numbers::pi, -std::numbers::pi }) {
                            const Vector3d f = flatOf(at(s), theta);
                            const Point3d p = spaceOf(f);
                            for (std::size_t c = 0; c < 3; ++c) {
                                flat[c] = { std::min(flat[c].min, f[c]), std::max(flat[c].max, f[c]) };
                                space[c] = { std::min(space[c].min, p[c]), std::max(space[c].max, p[c]) };
                            }
                        }
                    }
                }
            }
        }
    }
    if (imageBox) {
        imageBox->min = Point3d(space[0].min, space[1].min, space[2].min);
        imageBox->max = Point3d(space[0].max, space[1].max, space[2].max);
    }
    if (orientedBox) {
        orientedBox->origin = m_origin;
        orientedBox->axes[0] = m_x;
        orientedBox->axes[1] = m_y;
        orientedBox->axes[2] = m_z;
        for (std::size_t c = 0; c < 3; ++c) {
            // These ranges are multiples of the frame vectors measured from the origin, as in
            // spaceOf, so they also fit a frame whose vectors are not of unit length.
            orientedBox->ranges[c] = flat[c];
        }
    }
    return IW_SUCCESS;
}

// Samples v along the curve and looks for its zeros in three ways: samples in the seam plane, sign
// changes narrowed by bisection, and touches found by minimising |v|. A zero counts only if it is
// inside the interval and u there is at most the singularity tolerance.
bool IwUnbendVolume::IsLegalCurve(const FrameCurve& curve, const IwExtent1d& interval) const
{
    const double lo = interval.min, hi = interval.max;
    // Written negated so that a NaN bound is also treated as an empty interval.
    if (!(lo <= hi)) {
        return true;
    }
    const double t = m_singularityTol;
    const double e = legalityTolerance;
    // Meeting the seam at an end of the interval is allowed: on [0, 1] a zero of v at s = 0 does
    // not count.
    const auto inside = [&](double s) { return s > lo + e && s < hi - e; };
    const auto onSeamSide = [&](double s) { return curve(s).x() <= t + e; };
    const auto absV = [&](double s) { return std::abs(curve(s).y()); };

    std::array<double, curveSamples + 1> s {}, v {};
    for (int i = 0; i <= curveSamples; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // The last sample is set to hi directly, since the computed value could round to a
        // neighbour of it.
        s[k] = i == curveSamples ? hi : lo + (hi - lo) * i / curveSamples;
        v[k] = curve(s[k]).y();
    }
    for (std::size_t k = 0; k <= curveSamples; ++k) {
        if (std::abs(v[k]) <= e && inside(s[k]) && onSeamSide(s[k])) {
            return false;
        }
        if (k == curveSamples) {
            break;
        }
        const double a = s[k], b = s[k + 1];
        if (std::abs(v[k]) <= e && std::abs(v[k + 1]) <= e) {
            // Lying in the plane of the seam: its nearest approach to the axis
            // side counts if it is inside the interval.
            const double a0 = std::max(a, lo + 2.0 * e), b0 = std::min(b, hi - 2.0 * e);
            if (a0 < b0) {
                const auto [m, u] = minimise([&](double x) { return curve(x).x(); }, a0, b0);
                // The curve may leave the plane between two samples, so v is checked again at the
                // place found.
                if (u <= t + e && absV(m) <= e) {
                    return false;
                }
            }
            continue;
        }
        if ((v[k] < 0.0 && v[k + 1] > 0.0) || (v[k] > 0.0 && v[k + 1] < 0.0)) {
            double x0 = a, x1 = b;
            for (int i = 0; i < 200 && x1 - x0 > 0.0; ++i) {
                const double mid = 0.5 * (x0 + x1);
                // Once no double lies strictly between the ends, the midpoint falls on one of them
                // and the bisection is done.
                if (mid <= x0 || mid >= x1) {
                    break;
                }
                const double vm = curve(mid).y();
                if ((vm < 0.0) == (v[k] < 0.0)) {
                    x0 = mid;
                } else {
                    x1 = mid;
                }
            }
            const double root = 0.5 * (x0 + x1);
            if (inside(root) && onSeamSide(root)) {
                return false;
            }
            continue;
        }
        // A touch between two samples: where |v| comes nearest to zero.
        const bool dipsAtLeft = k > 0 && std::abs(v[k]) <= std::abs(v[k - 1]) && std::abs(v[k]) <= std::abs(v[k + 1]);
        // The first sample has no left neighbour, so its search covers just the first interval.
        if (dipsAtLeft || (k == 0 && std::abs(v[0]) <= std::abs(v[1]))) {
            const double left = k > 0 ? s[k - 1] : a;
            const auto [m, value] = minimise(absV, left, b);
            if (value <= e && inside(m) && onSeamSide(m)) {
                return false;
            }
        }
    }
    return true;
}

bool IwUnbendVolume::IsLegalSurface(
    const FrameSurface& surface, const IwExtent1d& first, const IwExtent1d& second) const
{
    if (!(first.min <= first.max) || !(second.min <= second.max)) {
        return true;
    }
    // A crossing inside the box meets one of these lines, the outermost ones
    // just inside the box's edges.
    const auto lines = [](const IwExtent1d& r) {
        std::vector<double> at;
        // A box that merely has an edge on the seam is allowed, so the outer lines must not run on
        // the edges themselves. For a range of length 10 the inset is 1e-8.
        const double inset = std::max(2.0 * legalityTolerance, 1e-9 * (r.max - r.min));
        if (r.max - r.min <= 2.0 * inset) {
            return at;
        }
        at.push_back(r.min + inset);
        for (int i = 1; i < surfaceGridLines; ++i) {
            at.push_back(r.min + (r.max - r.min) * i / surfaceGridLines);
        }
        at.push_back(r.max - inset);
        return at;
    };
    for (const double a : lines(first)) {
        if (!IsLegalCurve([&](double b) { return surface(a, b); }, second)) {
            return false;
        }
    }
    // The second family is needed as well: a line running along constant v never crosses the seam,
    // while the lines across it do.
    for (const double b : lines(second)) {
        if (!IsLegalCurve([&](double a) { return surface(a, b); }, first)) {
            return false;
        }
    }
    return true;
}

} // namespace nkgeo::volume
