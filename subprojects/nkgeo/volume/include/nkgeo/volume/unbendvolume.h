#pragma once
// The unbend volume: the map that carries the material around a bend axis into
// the flat while keeping lengths on the neutral cylinder. A point at distance r
// from the axis and at angle theta from the mid direction (turning towards the
// binormal) goes r along the mid direction, R * theta along the binormal (R the
// neutral distance) and stays where it was along the axis.
//
// The operations keep the result codes of the volume family (IW_SUCCESS, IW_ERR,
// 1007 for an argument out of range) and answer through out arguments, so that
// the edge cases callers rely on stay visible.

#include <nkgeo/point.h>
#include <nkgeo/vector.h>

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace nkgeo::volume {

inline constexpr int IW_SUCCESS = 1000;
inline constexpr int IW_ERR = 1001;
inline constexpr int IW_ARG_OUT_OF_RANGE = 1007;
// The smallest singularity tolerance, and its default.
inline constexpr double IW_ZONE_TOL_3D = 1e-5;
// Marks an unbounded interval.
inline constexpr double unboundedValue = 1234567.0;
// The continuity code of a smooth map, and the one of the domain ends.
inline constexpr int IW_CT_CINFINITY = 13;
inline constexpr int domainEndContinuity = 4;

struct IwExtent1d {
    double min = 0.0;
    double max = -1.0;
    bool isValid() const { return min <= max; }
};

// An axis-parallel box; invalid (the default) when any lower bound exceeds its upper one.
struct IwExtent3d {
    Point3d min { 0.0, 0.0, 0.0 };
    Point3d max { -1.0, -1.0, -1.0 };
    bool isValid() const { return min.x() <= max.x() && min.y() <= max.y() && min.z() <= max.z(); }
};

// Partial derivatives of an evaluation of order n, at index i (n+1)^2 + j (n+1) + k
// for d^(i+j+k) / du^i dv^j dw^k; index 0 is the point itself.
using DerivativeArray = std::vector<Vector3d>;
inline std::size_t derivativeIndex(int order, int i, int j, int k)
{
    const std::size_t m = static_cast<std::size_t>(order) + 1;
    return static_cast<std::size_t>(i) * m * m + static_cast<std::size_t>(j) * m + static_cast<std::size_t>(k);
}

// A box along three directions of its own: the point origin + a A0 + b A1 + c A2
// for a, b, c in the three ranges.
struct IwPseudoBox {
    Point3d origin { 0.0, 0.0, 0.0 };
    Vector3d axes[3] { { 1.0, 0.0, 0.0 }, { 0.0, 1.0, 0.0 }, { 0.0, 0.0, 1.0 } };
    IwExtent1d ranges[3];
};

// A curve in frame coordinates over its parameter interval, for the legality test.
using FrameCurve = std::function<Point3d(double)>;
// A surface in frame coordinates over its parameter box.
using FrameSurface = std::function<Point3d(double, double)>;

// One failed validity check.
struct IwAssertRecord {
    int checkIndex = 0;
    int category = 0;
    std::string shortName;
    std::string message;
    double value = 0.0;
    // 1: left alone, 2: could not be healed.
    int status = 0;
    int typeId = 0;
    int code = 0;
};

class IwUnbendVolume {
public:
    static constexpr int typeId = 22010;

    // Degenerate input is repaired, never reported: see the source for the rules.
    IwUnbendVolume(const Point3d& origin, const Vector3d& axis, const Vector3d& midDir, double neutralDist,
        double singularityTol = IW_ZONE_TOL_3D);

    static int CreateUnbendVolume(const Point3d& origin, const Vector3d& axis, const Vector3d& midDir,
        double neutralDist, double singularityTol, std::unique_ptr<IwUnbendVolume>& out);

    int GetUnbendParameters(
        Point3d& origin, Vector3d& axis, Vector3d& midDir, double& neutralDist, double& singularityTol) const;
    // Writes the frame as given, neither normalised nor orthogonalised.
    int SetUnbendParameters(
        const Point3d& origin, const Vector3d& axis, const Vector3d& midDir, double neutralDist, double singularityTol);

    int MakeCopy(std::unique_ptr<IwUnbendVolume>& out) const;
    // Same kind, same frame exactly, same neutral distance, tolerances within 1e-12.
    bool IsEqual(const IwUnbendVolume& other) const;

    static int GetTypeId() { return typeId; }
    static const char* GetTypeName() { return "IwUnbendVolume_TYPE"; }
    static const char* GetClassName() { return "IwUnbendVolume"; }
    static bool IsKindOf(int id) { return id == 22010 || id == 22001 || id == 12060 || id == 11001; }

    const Point3d& origin() const { return m_origin; }
    const Vector3d& midDir() const { return m_x; }
    const Vector3d& binormal() const { return m_y; }
    const Vector3d& axis() const { return m_z; }
    double neutralDist() const { return m_neutralDist; }
    double singularityTol() const { return m_singularityTol; }

    // Frame coordinates of a space point, and the space point of frame
    // coordinates; inline, since every sample of a mapped curve takes both.
    Point3d toFrame(const Point3d& p) const
    {
        const Vector3d d = p - m_origin;
        return Point3d(dot(m_inv[0], d), dot(m_inv[1], d), dot(m_inv[2], d));
    }
    Point3d fromFrame(const Point3d& q) const { return m_origin + q.x() * m_x + q.y() * m_y + q.z() * m_z; }

    // The map from frame coordinates into space, O + r X + R theta Y + w Z, with
    // derivatives up to total order three (orders 4 and 5 leave the rest zero).
    // Order above 5: IW_ARG_OUT_OF_RANGE and the array untouched.
    int EvaluateInSpace(const Point3d& framePoint, int order, DerivativeArray& out) const;
    // F(u, v, w) = (r, R theta, w) in flat frame coordinates.
    int EvaluateUnoriented(const Point3d& framePoint, int order, DerivativeArray& out) const;
    // The deformation of space: into frame coordinates, F, back into space; the
    // derivatives are taken with respect to the space coordinates. Orders above 3
    // are refused with IW_ARG_OUT_OF_RANGE.
    int EvaluateComposed(const Point3d& spacePoint, int order, DerivativeArray& out) const;

    // The composed deformation along a curve: the image of the curve point c and
    // of its first `order` (at most 3) derivatives d[0..order-1], by the chain rule.
    int EvaluateAlongCurve(
        const Point3d& c, const Vector3d* d, int order, Point3d& image, Vector3d* imageDerivatives) const;

    int GetInversionSeeds(const Point3d& flatPoint, std::vector<Point3d>& seeds) const;
    // The parameter point of a flat frame point. A point outside the image (see
    // IsLegalImagePoint) or outside the box by more than 1e-12 gives 0 and no solution.
    int FindParameters(
        const Point3d& flatPoint, bool& found, std::vector<Point3d>& solutions, const IwExtent3d* box = nullptr) const;
    int FindParametersFromSeed(const Point3d& flatPoint, const Point3d& seed, bool& found, Point3d& solution,
        const IwExtent3d* box = nullptr) const;

    // Near the axis: u^2 + v^2 <= b^2; near the seam: u < b and |v| <= b; b the
    // larger of the own tolerance and `tolerance` when given. The third flag is always false.
    bool IsNearSingularity(
        const Point3d& framePoint, bool& nearAxis, bool& nearSeam, bool& third, const double* tolerance) const;
    bool IsNearSingularityTol(
        const Point3d& framePoint, bool& nearAxis, bool& nearSeam, bool& third, double tolerance) const;
    bool IsLegalParameter(const Point3d& framePoint) const;
    bool IsLegalImagePoint(const Point3d& flatPoint) const;
    bool IsLegalSegment(const Point3d& p0, const Point3d& p1) const;

    IwExtent3d GetParameterDomain() const;
    IwExtent3d GetLegalParameterDomain() const;
    int ClipParameterBox(const IwExtent3d& in, IwExtent3d& out) const;
    bool RestrictsParameterDomain() const { return false; }
    int GetParameterBreaks(
        int direction, std::vector<double>& values, std::vector<int>* continuity, const IwExtent1d* interval) const;
    int GetClosure(bool closed[3], int* continuity) const;
    int GetPeriodicity(bool periodic[3]) const;

    // The straight line of frame coordinates that an iso-parameter curve maps:
    // code 3 along w through (value, second, 0), code 4 along v through (value, 0,
    // second), any other along u through (0, value, second); its range is the box's
    // range in that direction, unbounded without a box.
    struct IsoLine {
        Point3d point;
        Vector3d direction;
        IwExtent1d range;
    };
    IsoLine MakeIsoCurve(int direction, double value, double second, const IwExtent3d* box = nullptr) const;
    // The point of an iso-parameter curve at parameter s: F of the line point.
    Point3d IsoCurvePoint(const IsoLine& line, double s) const;

    // The plane of frame coordinates that an iso-parameter surface maps: code 3
    // u = value (axes v, w), code 4 v = value (axes w, u), code 5 w = value (axes
    // u, v); its ranges are the box's ranges along those axes, unbounded without
    // a box. IW_ERR for any other code.
    struct IsoPlane {
        Point3d point;
        Vector3d firstAxis;
        Vector3d secondAxis;
        IwExtent1d firstRange;
        IwExtent1d secondRange;
    };
    int MakeIsoSurface(int direction, double value, IsoPlane& out, const IwExtent3d* box = nullptr) const;
    // The point of an iso-parameter surface at (a, b): F of the plane point.
    Point3d IsoSurfacePoint(const IsoPlane& plane, double a, double b) const;

    // A box in space around the images (EvaluateInSpace) of the twelve edges of a
    // parameter box, and the box along the frame's axes around them. Bounds the
    // deformed edges, not the deformed interior. An invalid box gives the
    // unbounded box.
    int GetImageBox(const IwExtent3d& box, IwExtent3d* imageBox, IwPseudoBox* orientedBox = nullptr) const;

    // Whether the curve (surface) in frame coordinates keeps off the seam
    // half-plane v = 0, u <= t: false when it meets it more than 1e-12 inside its
    // parameter interval (box), or lies in it along a stretch that reaches inside.
    bool IsLegalCurve(const FrameCurve& curve, const IwExtent1d& interval) const;
    bool IsLegalSurface(const FrameSurface& surface, const IwExtent1d& first, const IwExtent1d& second) const;

    // Splits a parameter interval of the line P + s D where the line meets the
    // axis or crosses the seam half-plane. IW_ERR when the line runs along the axis.
    int SplitLineInterval(
        const Point3d& p, const Vector3d& direction, const IwExtent1d& interval, std::vector<IwExtent1d>& out) const;

    // The validity checks, in order; failing ones are appended to `records` when given.
    bool AssertValid(std::vector<IwAssertRecord>* records) const;
    // An unbend volume is never healed.
    static int AssertHeal(IwAssertRecord& record);

    // The stored record in text form: R, t, the next-map flag (always 0) and the
    // orient-map flag with the frame's columns and origin.
    void WriteMembers(std::ostream& out) const;
    // Reads a record that WriteMembers wrote; the values are taken as stored.
    // IW_ERR for a record that cannot be read.
    static int ReadMembers(std::istream& in, std::unique_ptr<IwUnbendVolume>& out);

private:
    IwUnbendVolume() = default;
    void setFrame(const Point3d& origin, const Vector3d& x, const Vector3d& y, const Vector3d& z);

    Point3d m_origin { 0.0, 0.0, 0.0 };
    // The orient map's columns.
    Vector3d m_x { 1.0, 0.0, 0.0 };
    Vector3d m_y { 0.0, 1.0, 0.0 };
    Vector3d m_z { 0.0, 0.0, 1.0 };
    // Rows of the inverse of [X Y Z]; equal to the columns for an orthonormal frame.
    Vector3d m_inv[3] { { 1.0, 0.0, 0.0 }, { 0.0, 1.0, 0.0 }, { 0.0, 0.0, 1.0 } };
    double m_neutralDist = 0.0;
    double m_singularityTol = 0.0;
};

} // namespace nkgeo::volume
