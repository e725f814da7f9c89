// Geometry derived from the unbend map, the validity checks and the stored record.
#include <nkgeo/volume/unbendvolume.h>

#include <cmath>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>

namespace nkgeo::volume {
namespace {

constexpr int transformTypeId = 22008;
constexpr std::streamsize maxLine = 256;

// The interval scaled by s, the unbounded marks left as they are.
IwExtent1d scaledInterval(const IwExtent1d& i, double s)
{
    // The marks are recognised by exact comparison and must come through unscaled, or later tests
    // would take them for ordinary bounds. With s = 2 the interval 0 to 3 becomes 0 to 6.
    const auto scale = [s](double x) { return (std::abs(x) == unboundedValue || std::abs(x) == 1111.111) ? x : x * s; };
    return { scale(i.min), scale(i.max) };
}

// Reads the leading number and drops the rest of its line, which is how the descriptive text put
// there by WriteMembers is skipped. value must not be used when this returns false.
bool readNumberLine(std::istream& in, double& value)
{
    if (!(in >> value)) {
        return false;
    }
    in.ignore(maxLine, '\n');
    return true;
}

} // namespace

// Direction 3 fixes u and v and runs along w, direction 4 fixes u and w and runs along v, and any
// other value fixes v and w and runs along u. The base point is 0 in the running coordinate and
// the direction has unit length, so the line parameter equals that coordinate and the box bounds
// can serve directly as the range.
IwUnbendVolume::IsoLine IwUnbendVolume::MakeIsoCurve(
    int direction, double value, double second, const IwExtent3d* box) const
{
    IsoLine line;
    const IwExtent1d unbounded { -unboundedValue, unboundedValue };
    if (direction == 3) {
        line.point = Point3d(value, second, 0.0);
        line.direction = Vector3d { 0.0, 0.0, 1.0 };
        line.range = box ? IwExtent1d { box->min.z(), box->max.z() } : unbounded;
    } else if (direction == 4) {
        line.point = Point3d(value, 0.0, second);
        line.direction = Vector3d { 0.0, 1.0, 0.0 };
        line.range = box ? IwExtent1d { box->min.y(), box->max.y() } : unbounded;
    } else {
        line.point = Point3d(0.0, value, second);
        line.direction = Vector3d { 1.0, 0.0, 0.0 };
        line.range = box ? IwExtent1d { box->min.x(), box->max.x() } : unbounded;
    }
    return line;
}

// The line is in frame coordinates and the result is the flat point (r, R theta, w), not yet
// placed in space.
Point3d IwUnbendVolume::IsoCurvePoint(const IsoLine& line, double s) const
{
    DerivativeArray d;
    EvaluateUnoriented(line.point + s * line.direction, 0, d);
    return Point3d::fromVector(d[0]);
}

int IwUnbendVolume::SplitLineInterval(
    const Point3d& p, const Vector3d& direction, const IwExtent1d& interval, std::vector<IwExtent1d>& out) const
{
    out.clear();
    const double length = norm(direction);
    if (std::abs(length - 1.0) <= 1e-12) {
        out.push_back(interval);
        return IW_SUCCESS;
    }
    // From here on the parameter is arc length, so the interval has to be scaled along with the
    // direction. A direction of length 2 turns 0 to 3 into 0 to 6, and the split values and the
    // resulting pieces are in that scale too.
    const Vector3d d = direction / length;
    const IwExtent1d range = scaledInterval(interval, length);
    const double e = m_singularityTol - 1e-12;
    const Vector3d w = p - m_origin;
    std::vector<double> splits;

    // Where the line comes within e of the axis.
    const Vector3d n = cross(d, m_z);
    const double n2 = squaredNorm(n);
    // A line parallel to the axis keeps a constant distance from it. If that distance is too
    // small, no split could help, so the call fails with out left empty.
    if (n2 <= 1e-24) {
        const Vector3d radial = w - dot(w, m_z) * m_z;
        if (squaredNorm(radial) <= e * e) {
            return IW_ERR;
        }
    } else {
        // n is perpendicular to both the line and the axis, so the part of w along it is the
        // shortest distance between the two.
        const double distance = std::abs(dot(w, n)) / std::sqrt(n2);
        if (distance <= e) {
            // The parameter of the closest point of the line to the axis.
            const double dz = dot(d, m_z);
            const double s = (dz * dot(w, m_z) - dot(w, d)) / (1.0 - dz * dz);
            splits.push_back(s);
        }
    }

    // Where the line crosses the seam half-plane (the plane of X and Z, on the side of -X).
    const double dy = dot(d, m_y);
    // The plane is crossed where the Y part of w + s * d is zero, and only a crossing on the
    // negative X side meets the seam.
    const double wy = dot(w, m_y);
    if (std::abs(dy) > 1e-12) {
        const double s = -wy / dy;
        const Vector3d c = w + s * d;
        if (dot(c, m_x) < 0.0) {
            splits.push_back(s);
        }
    } else if (std::abs(wy) <= e) {
        // Here the line runs along the seam plane instead of through it. It is split where its X
        // part becomes zero, which parts the stretch beside the seam from the free one.
        const double dx = dot(d, m_x);
        if (std::abs(dx) > 1e-12) {
            splits.push_back(-dot(w, m_x) / dx);
        }
    }

    out.push_back(range);
    // Each split replaces the piece it falls in by the left part and appends the right part.
    // Splitting 0 to 10 at 7 and then at 4 gives 0 to 4, 7 to 10, 4 to 7, so the pieces are not
    // sorted.
    for (const double s : splits) {
        for (std::size_t i = 0; i < out.size(); ++i) {
            const IwExtent1d cur = out[i];
            if (s > cur.min + e && s < cur.max - e) {
                out[i] = { cur.min, s };
                out.push_back({ s, cur.max });
                break;
            }
            // A split well outside this piece may belong to a later one, so the search goes on.
            // One within e of an end stops it without cutting, which avoids sliver intervals.
            if (s <= cur.min - e || s >= cur.max + e) {
                continue;
            }
            break;
        }
    }
    return IW_SUCCESS;
}

// Runs every check even after one has failed, so the records list all failures of a volume. With
// null records only the verdict is returned.
bool IwUnbendVolume::AssertValid(std::vector<IwAssertRecord>* records) const
{
    bool valid = true;
    const auto check
        = [&](bool fails, int index, int category, const char* shortName, const char* message, double value) {
              if (!fails) {
                  return;
              }
              valid = false;
              if (records) {
                  IwAssertRecord r;
                  r.checkIndex = index;
                  r.category = category;
                  r.shortName = shortName;
                  r.message = message;
                  r.value = value;
                  r.typeId = typeId;
                  records->push_back(r);
              }
          };
    const double zz = std::abs(dot(m_z, m_z) - 1.0);
    const double xx = std::abs(dot(m_x, m_x) - 1.0);
    const double yy = std::abs(dot(m_y, m_y) - 1.0);
    // For unit vectors this triple product reaches 1 or -1 only when all three are mutually
    // orthogonal, and its sign gives the handedness. Swapping X and Y of a proper frame gives -1,
    // which passes check 3 but fails check 4.
    const double d = dot(m_x, cross(m_y, m_z));
    check(zz >= 1e-12, 0, 30, "unit-vector", "UnbendAxis has to be unit lenghth", zz);
    check(xx >= 1e-12, 1, 30, "unit-vector", "UnbendMidDir has to be unit lenghth", xx);
    check(yy >= 1e-12, 2, 30, "unit-vector", "UnbendBinormal has to be unit lenghth", yy);
    check(std::abs(std::abs(d) - 1.0) >= 1e-12, 3, 13, "orthogonal",
        "Unbend Axis/StartDir/Binormal must be mutually orthoganal", std::abs(d) - 1.0);
    check(d <= 0.0, 4, 13, "orthogonal", "Unbend Axis/StartDir/Binormal must be right handed", d - 1.0);
    check(m_singularityTol > m_neutralDist, 5, 13, "Positive-Distance",
        "Unbend NeutralDistance must be PositiveDefinite", m_neutralDist);
    check(m_singularityTol < IW_ZONE_TOL_3D, 6, 13, "Positive-Tolerance",
        "Unbend SingularityTol must be PositiveDefinite", m_singularityTol);
    return valid;
}

// Changes only the record, never the volume. A record with status 1 is left as it is and answered
// with 1, and one with code 99 is left as it is too.
int IwUnbendVolume::AssertHeal(IwAssertRecord& record)
{
    if (record.status == 1) {
        return 1;
    }
    if (record.code != 99) {
        record.status = 2;
        record.message = "IwUnbendVolume::AssertHeal fix not yet supported";
    }
    return 0;
}

void IwUnbendVolume::WriteMembers(std::ostream& out) const
{
    std::ostringstream text;
    // 17 significant digits are enough for a double to be read back exactly. Formatting in a local
    // stream keeps this precision setting out of the caller's stream.
    text.precision(17);
    text << m_neutralDist << "UnbendVolume Unbend NeutralDistance \n";
    text << m_singularityTol << "UnbendVolume SingularityTol: min legal distance from singularity at U = 0\n";
    text << 0 << " : 1 = with NextMap, 0 = without \n";
    text << 1 << " : 1 = with OrientMap, 0 = without \n";
    text << transformTypeId << '\n';
    // The frame goes out as X, Y, Z and then the origin, one per line. ReadMembers relies on this
    // order, so the two must change together.
    for (const Vector3d& c : { m_x, m_y, m_z, m_origin.toVector() }) {
        text << c.x() << ' ' << c.y() << ' ' << c.z() << '\n';
    }
    out << text.str();
}

// Builds the volume aside and hands it over only at the end, so out keeps its old content when any
// step fails.
int IwUnbendVolume::ReadMembers(std::istream& in, std::unique_ptr<IwUnbendVolume>& out)
{
    std::unique_ptr<IwUnbendVolume> v(new IwUnbendVolume());
    double nextMap = 0.0, orientMap = 0.0;
    // The order of these reads mirrors WriteMembers. A record that announces a next map is
    // refused, as only the value 0 is accepted there.
    if (!readNumberLine(in, v->m_neutralDist) || !readNumberLine(in, v->m_singularityTol)
        || !readNumberLine(in, nextMap) || nextMap != 0.0 || !readNumberLine(in, orientMap)) {
        return IW_ERR;
    }
    if (orientMap == 1.0) {
        int type = 0;
        Vector3d c[4];
        if (!(in >> type) || type != transformTypeId) {
            return IW_ERR;
        }
        for (auto& column : c) {
            if (!(in >> column[0] >> column[1] >> column[2])) {
                return IW_ERR;
            }
        }
        // Going through setFrame also recomputes the inverse rows, which are not stored in the
        // record but are needed by the mapping.
        v->setFrame(Point3d::fromVector(c[3]), c[0], c[1], c[2]);
    } else if (orientMap != 0.0) {
        return IW_ERR;
    }
    out = std::move(v);
    return IW_SUCCESS;
}

} // namespace nkgeo::volume
