// The unbend map with its derivatives, its closed-form inverse and the tests
// that keep callers off the axis and the seam.
#include <nkgeo/volume/unbendvolume.h>

#include <cmath>
#include <numbers>

namespace nkgeo::volume {
namespace {

// The partial derivatives of F = (r, R theta, w) up to third order at one frame point.
class FlatJet {
public:
    // The constructor settles r and r squared once, so that each later call of partial only
    // combines powers of them. The point has to be off the axis u = v = 0, since every partial in
    // u and v divides by a power of r.
    FlatJet(double u, double v, double R)
        : m_u(u)
        , m_v(v)
        , m_R(R)
    {
        const double r2 = u * u + v * v;
        m_r = std::sqrt(r2);
        m_r2 = r2;
    }

    // d^(i+j+k) F / du^i dv^j dw^k for 1 <= i + j + k <= 3; zero beyond.
    Vector3d partial(int i, int j, int k) const
    {
        // w passes through the map unchanged, so its first derivative is the constant (0, 0, 1),
        // and any mixed or higher derivative involving w vanishes.
        if (k > 0) {
            return (k == 1 && i == 0 && j == 0) ? Vector3d { 0.0, 0.0, 1.0 } : Vector3d {};
        }
        const double u = m_u, v = m_v, R = m_R, r = m_r;
        const double r3 = m_r2 * r, r4 = m_r2 * m_r2, r5 = r4 * r, r6 = r4 * m_r2;
        // The two orders are packed into one decimal key: i = 2, j = 1 gives 21. At u = 3, v = 4,
        // r is 5 and case 10 gives (0.6, -0.16 R, 0), the change of radius and of arc length per
        // unit of u.
        switch (i * 10 + j) {
        case 10:
            return { u / r, -R * v / m_r2, 0.0 };
        case 1:
            return { v / r, R * u / m_r2, 0.0 };
        case 20:
            return { 1.0 / r - u * u / r3, 2.0 * R * u * v / r4, 0.0 };
        case 11:
            return { -u * v / r3, R * (2.0 * v * v / r4 - 1.0 / m_r2), 0.0 };
        case 2:
            return { 1.0 / r - v * v / r3, -2.0 * R * u * v / r4, 0.0 };
        case 30:
            return { 3.0 * u * u * u / r5 - 3.0 * u / r3, R * (2.0 * v / r4 - 8.0 * u * u * v / r6), 0.0 };
        case 21:
            return { 3.0 * u * u * v / r5 - v / r3, R * (2.0 * u / r4 - 8.0 * u * v * v / r6), 0.0 };
        case 12:
            return { 3.0 * u * v * v / r5 - u / r3, -R * (2.0 * v / r4 - 8.0 * u * u * v / r6), 0.0 };
        case 3:
            return { 3.0 * v * v * v / r5 - 3.0 * v / r3, -R * (2.0 * u / r4 - 8.0 * u * v * v / r6), 0.0 };
        default:
            return {};
        }
    }

    double r() const { return m_r; }

private:
    double m_u, m_v, m_R, m_r, m_r2;
};

double theta(double u, double v)
{
    // atan2 gives an angle between -pi and pi that jumps where v changes sign at negative u. That
    // half-plane is the seam: two points close together across it land almost 2 pi R apart in the
    // flat image.
    return std::atan2(v, u);
}

} // namespace

// Works purely in frame coordinates: q is (u, v, w) and the result is (r, R theta, w). No
// singularity test is made here, so the caller is expected to have checked q with
// IsLegalParameter.
int IwUnbendVolume::EvaluateUnoriented(const Point3d& q, int order, DerivativeArray& out) const
{
    if (order > 5 || order < 0) {
        return IW_ARG_OUT_OF_RANGE;
    }
    // The array is a full cube with m entries per direction, 27 for order 2, though only entries
    // with i + j + k <= order are visited below. The others keep the zero vector from assign.
    const std::size_t m = static_cast<std::size_t>(order) + 1;
    out.assign(m * m * m, Vector3d {});
    const FlatJet jet(q.x(), q.y(), m_neutralDist);
    out[0] = Vector3d { jet.r(), m_neutralDist * theta(q.x(), q.y()), q.z() };
    for (int i = 0; i <= order; ++i) {
        for (int j = 0; i + j <= order; ++j) {
            for (int k = 0; i + j + k <= order; ++k) {
                if (i + j + k >= 1 && i + j + k <= 3) {
                    out[derivativeIndex(order, i, j, k)] = jet.partial(i, j, k);
                }
            }
        }
    }
    return IW_SUCCESS;
}

// Only the result is turned into space here. The derivatives are still taken by the frame
// coordinates of q, unlike in EvaluateComposed, which differentiates by the space coordinates of
// its point.
int IwUnbendVolume::EvaluateInSpace(const Point3d& q, int order, DerivativeArray& out) const
{
    DerivativeArray flat;
    const int status = EvaluateUnoriented(q, order, flat);
    if (status != IW_SUCCESS) {
        return status;
    }
    out.resize(flat.size());
    // Entry 0 is a point and needs the origin of the frame. The other entries are derivatives,
    // hence directions, and must be combined from the axes alone; adding the origin to them would
    // be wrong.
    out[0] = fromFrame(Point3d::fromVector(flat[0])).toVector();
    for (std::size_t n = 1; n < flat.size(); ++n) {
        const Vector3d& d = flat[n];
        out[n] = d.x() * m_x + d.y() * m_y + d.z() * m_z;
    }
    return IW_SUCCESS;
}

// Takes a point in space and gives its image and the derivatives by space coordinates. The frame
// partials are computed first and kept in a fixed table, then every output entry is summed from
// them by the chain rule.
int IwUnbendVolume::EvaluateComposed(const Point3d& p, int order, DerivativeArray& out) const
{
    if (order > 3 || order < 0) {
        return IW_ARG_OUT_OF_RANGE;
    }
    // Called at every sample of every mapped curve: no allocation beyond the
    // caller's array, and only the orders asked for.
    const Point3d q = toFrame(p);
    const FlatJet jet(q.x(), q.y(), m_neutralDist);
    const std::size_t m = static_cast<std::size_t>(order) + 1;
    out.assign(m * m * m, Vector3d {});
    out[0] = fromFrame(Point3d(jet.r(), m_neutralDist * theta(q.x(), q.y()), q.z())).toVector();
    if (order == 0) {
        return IW_SUCCESS;
    }
    // The partials by the frame coordinates, turned into space.
    Vector3d framePartial[64];
    for (int i = 0; i <= order; ++i) {
        for (int j = 0; i + j <= order; ++j) {
            for (int k = 0; i + j + k <= order; ++k) {
                if (i + j + k > 0) {
                    const Vector3d d = jet.partial(i, j, k);
                    // The table is always indexed as for order 3, whose cube has 4 * 4 * 4 = 64
                    // entries, whatever order was asked for. The read in the chain rule below must
                    // use the same 3, while out is indexed by the real order.
                    framePartial[derivativeIndex(3, i, j, k)] = d.x() * m_x + d.y() * m_y + d.z() * m_z;
                }
            }
        }
    }
    // The chain rule through the affine inverse frame: d(frame coordinate a) /
    // d(space coordinate s) is entry s of row a of the inverse.
    for (int i = 0; i <= order; ++i) {
        for (int j = 0; i + j <= order; ++j) {
            for (int k = 0; i + j + k <= order; ++k) {
                const int n = i + j + k;
                if (n == 0) {
                    continue;
                }
                // s lists the space coordinate of each differentiation, one slot per order: i = 2,
                // j = 0, k = 1 becomes 0, 0, 2.
                int s[3];
                int l = 0;
                for (int x = 0; x < i; ++x) {
                    s[l++] = 0;
                }
                for (int x = 0; x < j; ++x) {
                    s[l++] = 1;
                }
                for (int x = 0; x < k; ++x) {
                    s[l++] = 2;
                }
                Vector3d sum {};
                // Each of the n differentiations can go through any of the three frame
                // coordinates, which makes 3 to the power n terms.
                const int combos = n == 1 ? 3 : (n == 2 ? 9 : 27);
                for (int c = 0; c < combos; ++c) {
                    int rest = c;
                    double w = 1.0;
                    int counts[3] = { 0, 0, 0 };
                    for (int x = 0; x < n; ++x) {
                        // The base 3 digits of c pick the frame coordinate for each slot. For n =
                        // 2 and c = 5 the digits are 2, then 1, so counts becomes 0, 1, 1 and the
                        // weight is m_inv[2][s[0]] * m_inv[1][s[1]]. Counts are enough to find the
                        // partial because the order of differentiation does not matter.
                        const int a = rest % 3;
                        rest /= 3;
                        w *= m_inv[a][static_cast<std::size_t>(s[x])];
                        ++counts[a];
                    }
                    if (w != 0.0) {
                        sum += w * framePartial[derivativeIndex(3, counts[0], counts[1], counts[2])];
                    }
                }
                out[derivativeIndex(order, i, j, k)] = sum;
            }
        }
    }
    return IW_SUCCESS;
}

// Maps a curve point together with the curve's first derivatives up to order, where d[0] is the
// first derivative. Both d and imageDerivatives need room for order entries; with order 0 neither
// is touched.
int IwUnbendVolume::EvaluateAlongCurve(
    const Point3d& c, const Vector3d* d, int order, Point3d& image, Vector3d* imageDerivatives) const
{
    if (order > 3 || order < 0) {
        return IW_ARG_OUT_OF_RANGE;
    }
    const Point3d q = toFrame(c);
    const FlatJet jet(q.x(), q.y(), m_neutralDist);
    image = fromFrame(Point3d(jet.r(), m_neutralDist * theta(q.x(), q.y()), q.z()));
    if (order == 0) {
        return IW_SUCCESS;
    }
    // The curve's derivatives in frame coordinates; F acts on (u, v) and passes w.
    Vector3d a[3];
    for (int n = 0; n < order; ++n) {
        // All of d is read into a before anything is written to imageDerivatives. Only the rows of
        // the inverse are applied, without the origin, because derivatives are directions.
        a[n] = Vector3d { dot(m_inv[0], d[n]), dot(m_inv[1], d[n]), dot(m_inv[2], d[n]) };
    }
    // These helpers turn a list of coordinate indices, 0 for u and 1 for v, into the counts that
    // partial expects: p2(0, 1) asks for partial(1, 1, 0).
    const auto p1 = [&](int i) { return jet.partial(i == 0 ? 1 : 0, i == 1 ? 1 : 0, 0); };
    const auto p2 = [&](int i, int j) { return jet.partial((i == 0) + (j == 0), (i == 1) + (j == 1), 0); };
    const auto p3 = [&](int i, int j, int k) {
        return jet.partial((i == 0) + (j == 0) + (k == 0), (i == 1) + (j == 1) + (k == 1), 0);
    };
    Vector3d f[3];
    for (int n = 0; n < order; ++n) {
        // Every order starts with the first partials applied to the curve derivative of the same
        // order. The w part is copied, as the map is linear in it.
        f[n] = Vector3d { 0.0, 0.0, a[n].z() };
        for (int i = 0; i < 2; ++i) {
            f[n] += a[n][static_cast<std::size_t>(i)] * p1(i);
        }
    }
    // With a1, a2, a3 for the curve derivatives, the second image derivative adds F''(a1, a1), and
    // the third adds 3 F''(a1, a2) + F'''(a1, a1, a1). The sums run over all ordered index pairs
    // and triples, so mixed terms such as uv and vu are both counted and need no extra factor.
    if (order >= 2) {
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 2; ++j) {
                const Vector3d h = p2(i, j);
                const double ai = a[0][static_cast<std::size_t>(i)];
                f[1] += (ai * a[0][static_cast<std::size_t>(j)]) * h;
                if (order >= 3) {
                    f[2] += (3.0 * ai * a[1][static_cast<std::size_t>(j)]) * h;
                    for (int k = 0; k < 2; ++k) {
                        f[2] += (ai * a[0][static_cast<std::size_t>(j)] * a[0][static_cast<std::size_t>(k)])
                            * p3(i, j, k);
                    }
                }
            }
        }
    }
    for (int n = 0; n < order; ++n) {
        imageDerivatives[n] = f[n].x() * m_x + f[n].y() * m_y + f[n].z() * m_z;
    }
    return IW_SUCCESS;
}

// The flat x is the radius and the flat y an arc length on the circle of radius R, so dividing by
// R gives back the angle. For f = (2, pi R / 2, 5) the angle is pi / 2 and the seed is (0, 2, 5)
// in frame coordinates.
int IwUnbendVolume::GetInversionSeeds(const Point3d& f, std::vector<Point3d>& seeds) const
{
    const double a = f.y() / m_neutralDist;
    seeds.assign(1, Point3d(f.x() * std::cos(a), f.x() * std::sin(a), f.z()));
    return IW_SUCCESS;
}

// There is at most one solution, and the closed-form seed already is that solution, so no
// iteration follows. The flag found, rather than the returned status, tells whether a point was
// obtained; solutions is empty when it is false.
int IwUnbendVolume::FindParameters(
    const Point3d& f, bool& found, std::vector<Point3d>& solutions, const IwExtent3d* box) const
{
    found = false;
    solutions.clear();
    // The flat point must lie in the image of the map, or its "inverse" would not map back.
    if (!IsLegalImagePoint(f)) {
        return 0;
    }
    if (box) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (f[c] < box->min[c] - 1e-12 || f[c] > box->max[c] + 1e-12) {
                return 0;
            }
        }
    }
    GetInversionSeeds(f, solutions);
    found = true;
    return IW_SUCCESS;
}

// The seed has no influence, as the inverse is unique. When no solution exists, solution keeps its
// previous value, so found must be read first.
int IwUnbendVolume::FindParametersFromSeed(
    const Point3d& f, const Point3d& /*seed*/, bool& found, Point3d& solution, const IwExtent3d* box) const
{
    std::vector<Point3d> solutions;
    const int status = FindParameters(f, found, solutions, box);
    if (status == IW_SUCCESS && !solutions.empty()) {
        solution = solutions.front();
    }
    return status;
}

bool IwUnbendVolume::IsNearSingularity(
    const Point3d& q, bool& nearAxis, bool& nearSeam, bool& third, const double* tolerance) const
{
    // A caller's tolerance can only widen the forbidden zone: with 0.01 stored, passing 0.001
    // still tests with 0.01.
    const double b = tolerance ? std::max(*tolerance, m_singularityTol) : m_singularityTol;
    nearAxis = q.x() * q.x() + q.y() * q.y() <= b * b;
    // The seam zone is a strip of half width b around v = 0 that reaches from negative u up to u =
    // b, so it also takes in the surroundings of the axis.
    nearSeam = q.x() < b && std::abs(q.y()) <= std::abs(b);
    third = false;
    return nearAxis || nearSeam;
}

bool IwUnbendVolume::IsNearSingularityTol(
    const Point3d& q, bool& nearAxis, bool& nearSeam, bool& third, double tolerance) const
{
    return IsNearSingularity(q, nearAxis, nearSeam, third, &tolerance);
}

bool IwUnbendVolume::IsLegalParameter(const Point3d& q) const
{
    bool a = false, s = false, t = false;
    return !IsNearSingularity(q, a, s, t, nullptr);
}

bool IwUnbendVolume::IsLegalImagePoint(const Point3d& f) const
{
    // The angle spans one full turn, so flat y lies within pi R on either side: about 31.416 for R
    // = 10. Both ends are accepted, although they fold back onto the same seam.
    const double limit = std::numbers::pi * m_neutralDist;
    return f.x() > m_singularityTol - 1e-12 && f.y() >= -limit && f.y() <= limit;
}

bool IwUnbendVolume::IsLegalSegment(const Point3d& p0, const Point3d& p1) const
{
    const double t = m_singularityTol;
    // Endpoints that coincide give no direction to work with, so the segment is judged as a single
    // point. The bound is 1e-12 squared, since the distance is squared.
    if (squaredDistance(p0, p1) <= 1e-24) {
        return IsLegalParameter(p0);
    }
    const auto touchesEdge = [t](const Point3d& p) {
        return p.x() <= t && std::abs(p.y() - t) <= (std::max(std::abs(p.y()), std::abs(t)) + 1.0) * 1e-12;
    };
    if (!touchesEdge(p0) && !touchesEdge(p1)) {
        const double y0 = p0.y(), y1 = p1.y();
        if (y0 * y1 < 0.0) {
            // This is u where the segment meets v = 0. From (-2, 1) to (4, -1) it gives -2 + (-6)
            // * 1 / (-2) = 1, so the crossing is on the positive side and misses the seam if the
            // tolerance is below 1.
            const double u = p0.x() + (p0.x() - p1.x()) * y0 / (y1 - y0);
            if (u < t - 1e-12) {
                return false;
            }
        }
    }
    // The whole line, not only the segment, must keep away from the axis.
    const double dx = p1.x() - p0.x(), dy = p1.y() - p0.y();
    const double d2 = dx * dx + dy * dy;
    // In the (u, v) plane the line shrinks to a point when it runs parallel to the axis. Its
    // distance from the axis is then constant, and dividing by d2 must be avoided.
    if (d2 <= 1e-24) {
        return p0.x() * p0.x() + p0.y() * p0.y() > t * t;
    }
    // c squared over d2 is the squared distance of the line from the axis, got without a square
    // root. From (1, 1) to (2, 2) c is 0, so the segment is refused although it stays away from
    // the axis itself.
    const double c = p0.x() * dy - p0.y() * dx;
    const double e = t - 1e-12;
    return c * c / d2 > e * e;
}

IwExtent3d IwUnbendVolume::GetParameterDomain() const
{
    return { Point3d(-unboundedValue, -unboundedValue, -unboundedValue),
        Point3d(unboundedValue, unboundedValue, unboundedValue) };
}

// A box cannot describe space without a half-plane, so this one keeps only the side u >= the
// tolerance. Points such as (-1, 5, 0) can be legal for IsLegalParameter and still lie outside it.
IwExtent3d IwUnbendVolume::GetLegalParameterDomain() const
{
    return { Point3d(m_singularityTol, -unboundedValue, -unboundedValue),
        Point3d(unboundedValue, unboundedValue, unboundedValue) };
}

int IwUnbendVolume::ClipParameterBox(const IwExtent3d& in, IwExtent3d& out) const
{
    out = in;
    return IW_SUCCESS;
}

// The only breaks are the two ends of the unbounded domain, and an interval filters them. values
// and continuity are filled in step, so equal indices belong together.
int IwUnbendVolume::GetParameterBreaks(
    int direction, std::vector<double>& values, std::vector<int>* continuity, const IwExtent1d* interval) const
{
    values.clear();
    if (continuity) {
        continuity->clear();
    }
    if (direction > 5) {
        return 0;
    }
    for (const double b : { -unboundedValue, unboundedValue }) {
        if (!interval || (b >= interval->min - 1e-12 && b <= interval->max + 1e-12)) {
            values.push_back(b);
            if (continuity) {
                continuity->push_back(domainEndContinuity);
            }
        }
    }
    return IW_SUCCESS;
}

// The inputs are straight frame coordinates rather than an angle, so no direction closes on
// itself, even though the map wraps around the axis.
int IwUnbendVolume::GetClosure(bool closed[3], int* continuity) const
{
    for (int c = 0; c < 3; ++c) {
        closed[c] = false;
        if (continuity) {
            continuity[c] = IW_CT_CINFINITY;
        }
    }
    return 0;
}

int IwUnbendVolume::GetPeriodicity(bool periodic[3]) const
{
    periodic[0] = periodic[1] = periodic[2] = false;
    return 0;
}

} // namespace nkgeo::volume
