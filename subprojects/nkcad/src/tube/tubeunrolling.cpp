/*
 * Develops the outer or inner faces of a tube into one flat polygon. Each face gets a frame at its
 * centre, is flattened in it, moved to its place around and along the tube, and combined into a
 * band that has to end up as a single polygon. Round tubes are placed by angle on one radius;
 * tubes with flat walls are first split into walls and corners, which are then laid end to end.
 * The first face use sets the zero point along the axis and where the way around is counted from,
 * so the order of the uses matters.
 */
#include <nkcad/bendgraph/facesurface.h>
#include <nkcad/tube/rectangulartube.h>
#include <nkcad/tube/tubedetection.h>
#include <nkcad/tube/tubeunrolling.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d2/area.h>
#include <nkgeo/d2/areapolygons.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3tod2/facearea.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

namespace nkcad {
namespace {

using nkgeo::Point3d;
using nkgeo::Vector3d;

// The columns of a frame are its axes in body coordinates.
Vector3d column(const nkgeo::CoordinateSystem3d& frame, std::size_t c)
{
    return Vector3d { frame.rotationMatrix(0, c), frame.rotationMatrix(1, c), frame.rotationMatrix(2, c) };
}

void setColumn(nkgeo::CoordinateSystem3d& frame, std::size_t c, const Vector3d& v)
{
    for (std::size_t r = 0; r < 3; ++r) {
        frame.rotationMatrix(r, c) = v[r];
    }
}

// Throws bad_variant_access both for a face without a fit and for one that is a plane.
nkgeo::d3::CylinderShape cylinderOf(const nkgeo::d3::Brep& brep, nkgeo::d3::FaceUseDescriptor use)
{
    const auto shape = recognizeFaceUseSurface(brep, use);
    if (!shape) {
        throw std::bad_variant_access();
    }
    return std::get<nkgeo::d3::CylinderShape>(*shape);
}

nkgeo::CoordinateSystem2d quarterTurn()
{
    // (x, y) -> (-y, x): the axis along x, the circumference along y.
    nkgeo::CoordinateSystem2d turn;
    // A band point 3 around and 5 along the axis ends at (-5, 3). Being a rotation, the turn does
    // not mirror the outline.
    turn.rotationMatrix(0, 0) = 0.0;
    turn.rotationMatrix(1, 0) = 1.0;
    turn.rotationMatrix(0, 1) = -1.0;
    turn.rotationMatrix(1, 1) = 0.0;
    return turn;
}

nkgeo::CoordinateSystem3d frameOf(const Point3d& origin, const Vector3d& x, const Vector3d& y, const Vector3d& z)
{
    nkgeo::CoordinateSystem3d frame;
    frame.origin = origin.toVector();
    setColumn(frame, 0, x);
    setColumn(frame, 1, y);
    setColumn(frame, 2, z);
    return frame;
}

// The axis must be of unit length, or the part along it is not fully removed.
Vector3d across(const Vector3d& v, const Vector3d& axis)
{
    return v - dot(v, axis) * axis;
}

// One surface of the section (a wall or a corner) with the faces on it.
struct SectionPiece {
    nkgeo::d3::SurfaceShape shape;
    std::vector<nkgeo::d3::FaceUseDescriptor> uses;
    // Where the first face's centre lies around the section, from the first piece's.
    double turn = 0.0;
    // The piece's extent in the way around, from its first face's centre.
    double lo = 0.0, hi = 0.0;
};

// Unit direction towards the inside of the section at the point of the surface.
Vector3d inwards(const nkgeo::d3::SurfaceShape& shape, const Point3d& p, const Point3d& centre, const Vector3d& axis)
{
    // A corner's inside is towards its own axis, not the section's centre.
    if (const auto* c = std::get_if<nkgeo::d3::CylinderShape>(&*shape)) {
        return normalized(across(c->center - p, axis));
    }
    const Vector3d n = std::get<nkgeo::d3::PlaneShape>(*shape).normal;
    // Fitted normals face either way, so the centre decides: on a wall at x = 10 with normal (1,
    // 0, 0) and the centre at the origin the product is -10, and the normal is reversed.
    return dot(n, centre - p) >= 0.0 ? n : -1.0 * n;
}

// How far q lies from p in the way around on the piece: along a wall, or as
// the arc on a corner.
double aroundOffset(const nkgeo::d3::SurfaceShape& shape, const Point3d& p, const Point3d& q, const Vector3d& x,
    const Vector3d& z, const Vector3d& axis)
{
    if (const auto* c = std::get_if<nkgeo::d3::CylinderShape>(&*shape)) {
        const double r = std::sqrt(c->squaredRadius);
        // p + r * z is the point of the corner's axis facing p, and -z leads from there back to p,
        // so the angle is 0 at p and grows towards x. With r = 5, a quarter turn gives about 7.85.
        // Offsets reach at most half a turn either way.
        const Vector3d v = across(q - (p + r * z), axis);
        return r * std::atan2(dot(x, v), dot(-1.0 * z, v));
    }
    return dot(x, q - p);
}

// A tube of other than round section: some of its faces are flat walls.
bool hasFlatWalls(const nkgeo::d3::Brep& brep, const std::vector<nkgeo::d3::FaceUseDescriptor>& uses)
{
    const double fit = sectionFitTolerance(brep);
    return std::any_of(uses.begin(), uses.end(), [&](nkgeo::d3::FaceUseDescriptor u) {
        const auto shape = nkgeo::d3::surfaceShape(brep, nkgeo::d3::Brep::faceOf(u), fit);
        return shape && std::holds_alternative<nkgeo::d3::PlaneShape>(*shape);
    });
}

} // namespace

// Frame at the middle of the face's parameter box: x runs around the tube, y along the fitted
// axis, z from the face to the axis. The sense of y, and with it of x, depends on the fit, so
// frames of two faces on one cylinder can differ by half a turn about z.
nkgeo::CoordinateSystem3d tubeFaceFrame(const nkgeo::d3::Brep& brep, nkgeo::d3::FaceUseDescriptor faceUse)
{
    const auto cylinder = cylinderOf(brep, faceUse);
    const auto face = nkgeo::d3::Brep::faceOf(faceUse);
    const nkgeo::Box2d box = nkgeo::d3::faceParameterBox(brep, face);
    const Point3d p = nkgeo::d3::facePoint(
        brep, face, (box.lower.x() + box.upper.x()) / 2.0, (box.lower.y() + box.upper.y()) / 2.0);
    const Vector3d a = normalized(cylinder.axisPoint - cylinder.center);
    const Point3d foot = cylinder.center + dot(p - cylinder.center, a) * a;
    const Vector3d z = normalized(foot - p);
    const Vector3d x = normalized(cross(a, z));
    nkgeo::CoordinateSystem3d frame;
    frame.origin = p.toVector();
    setColumn(frame, 0, x);
    setColumn(frame, 1, a);
    setColumn(frame, 2, z);
    return frame;
}

std::optional<nkgeo::d2::InnerOuterPolygon> unrollCylinderFaces(
    const nkgeo::d3::Brep& brep, const std::vector<nkgeo::d3::FaceUseDescriptor>& faceUses)
{
    if (faceUses.empty()) {
        return std::nullopt;
    }
    // The first face's radius serves for all faces, so arc lengths share one scale.
    const double r = std::sqrt(cylinderOf(brep, faceUses.front()).squaredRadius);
    const nkgeo::CoordinateSystem3d first = tubeFaceFrame(brep, faceUses.front());
    const Point3d p = Point3d::fromVector(first.origin);
    const Vector3d t = column(first, 0), a = column(first, 1), n = column(first, 2);
    // On the axis, level with the first face's centre; the angles of the other faces are measured
    // about it.
    const Point3d c = p + r * n;
    nkgeo::d2::Area band;
    try {
        for (std::size_t i = 0; i < faceUses.size(); ++i) {
            nkgeo::CoordinateSystem3d frame = tubeFaceFrame(brep, faceUses[i]);
            // The fitted axis of a face follows its parametrisation. A face whose
            // axis points the other way is developed in the frame turned half a
            // turn about its normal, or its cut-outs would land mirrored.
            if (dot(column(frame, 1), a) < 0.0) {
                // Both axes are reversed together, which keeps the frame right-handed; reversing
                // one alone would mirror the face.
                setColumn(frame, 0, -1.0 * column(frame, 0));
                setColumn(frame, 1, -1.0 * column(frame, 1));
            }
            const Point3d q = Point3d::fromVector(frame.origin);
            // Angles count from t towards n. The first face lies at -n seen from c, hence -pi/2;
            // with r = 10 its centre lands at about -15.71 and that of a face a quarter turn on,
            // towards t, at 0. This is the sense of x in the face frames, so neighbours meet at
            // their common edges.
            const double angle = i == 0 ? -std::numbers::pi / 2.0 : std::atan2(dot(n, q - c), dot(t, q - c));
            const double axial = dot(a, q - p);
            nkgeo::d2::Area flat = nkgeo::d3tod2::unbendFace(brep, nkgeo::d3::Brep::faceOf(faceUses[i]), frame, r);
            nkgeo::CoordinateSystem2d place;
            place.origin = nkgeo::Vector2d { angle * r, axial };
            flat.transform(place);
            band.booleanOperation(std::move(flat), 0, 1);
        }
    } catch (const NKexception&) {
        // One face that cannot be developed gives up the whole band instead of leaving a gap. The
        // bad_variant_access of cylinderOf is not caught here and reaches the caller.
        return std::nullopt;
    }
    auto polygons = nkgeo::d2::innerOuterPolygons(band, 1e-4, 1e-4, 1e-4);
    // Faces that do not join up leave several polygons, an empty band none; neither is a
    // development.
    if (polygons.size() != 1) {
        return std::nullopt;
    }
    return nkgeo::d2::transform(std::move(polygons.front()), quarterTurn());
}

std::optional<nkgeo::d2::InnerOuterPolygon> unrollSectionFaces(const nkgeo::d3::Brep& brep,
    const std::vector<nkgeo::d3::FaceUseDescriptor>& faceUses, const nkgeo::Vector3d& axisDirection)
{
    // The negated comparison turns away a zero axis and one with NaN alike.
    if (faceUses.empty() || !(norm(axisDirection) > 0.0)) {
        return std::nullopt;
    }
    const Vector3d a = normalized(axisDirection);
    const double fit = sectionFitTolerance(brep);
    const auto centreOf = [&](nkgeo::d3::FaceUseDescriptor u) {
        return nkgeo::d3::facePoint(brep, nkgeo::d3::Brep::faceOf(u), 0.5, 0.5);
    };
    Vector3d sum {};
    for (const auto u : faceUses) {
        sum += centreOf(u).toVector();
    }
    // The mean of the face centres is only a reference point: it decides which side of a wall is
    // inside and the order of the pieces, while lengths come from the pieces themselves.
    const Point3d centre = Point3d::fromVector(sum / static_cast<double>(faceUses.size()));
    const Point3d start = centreOf(faceUses.front());
    const Vector3d e1 = normalized(across(start - centre, a));
    const Vector3d e2 = cross(a, e1);
    // The way around runs as x = axis x inwards does: against the turn about the axis.
    const auto turnOf = [&](const Point3d& p) {
        const Vector3d v = across(p - centre, a);
        // At the first face x points along -e2, so the angle is negated: a centre towards -e2 gets
        // pi/2, one towards e2 gets 3 pi/2. Results lie between 0 and a full turn.
        const double t = -std::atan2(dot(e2, v), dot(e1, v));
        return t < 0.0 ? t + 2.0 * std::numbers::pi : t;
    };

    std::vector<SectionPiece> pieces;
    for (const auto u : faceUses) {
        auto shape = nkgeo::d3::surfaceShape(brep, nkgeo::d3::Brep::faceOf(u), fit);
        if (!shape) {
            throw std::bad_variant_access();
        }
        // Faces on one surface, such as a wall divided by a cut-out, must share a piece, or the
        // wall's width would be added to the band more than once.
        const auto same = std::find_if(pieces.begin(), pieces.end(),
            [&](const SectionPiece& piece) { return nkgeo::d3::isSameShape(piece.shape, shape, fit); });
        if (same != pieces.end()) {
            same->uses.push_back(u);
        } else {
            // The first face gets exactly 0, since rounding in turnOf could put it just below a
            // full turn and sort its piece last.
            pieces.push_back({ std::move(shape), { u }, u == faceUses.front() ? 0.0 : turnOf(centreOf(u)) });
        }
    }
    // Each piece's extent from the points of its faces' edges.
    for (SectionPiece& piece : pieces) {
        const Point3d p = centreOf(piece.uses.front());
        const Vector3d z = inwards(piece.shape, p, centre, a);
        const Vector3d x = normalized(cross(a, z));
        // Starts both bounds from the first edge point, so that the initial zeros do not count as
        // points of the piece.
        bool first = true;
        for (const auto u : piece.uses) {
            for (const auto e : edgesOfFaces(brep, { nkgeo::d3::Brep::faceOf(u) })) {
                // Points between the ends matter too, as a curved edge can reach furthest there.
                for (const double t : { 0.0, 0.25, 0.5, 0.75, 1.0 }) {
                    const double d = aroundOffset(piece.shape, p, nkgeo::d3::edgePoint(brep, e, t), x, z, a);
                    piece.lo = first ? d : std::min(piece.lo, d);
                    piece.hi = first ? d : std::max(piece.hi, d);
                    first = false;
                }
            }
        }
    }
    // The pieces are laid out by a running sum, so they must come in their order around the
    // section.
    std::stable_sort(pieces.begin(), pieces.end(), [](const auto& l, const auto& r) { return l.turn < r.turn; });

    nkgeo::d2::Area band;
    double along = 0.0;
    try {
        for (const SectionPiece& piece : pieces) {
            const Point3d p = centreOf(piece.uses.front());
            const Vector3d zp = inwards(piece.shape, p, centre, a);
            // Has to be built just as in the extent loop above: piece.lo and the offsets below
            // only fit together when measured from the same p in the same direction.
            const Vector3d xp = normalized(cross(a, zp));
            for (const auto u : piece.uses) {
                const auto face = nkgeo::d3::Brep::faceOf(u);
                const Point3d q = centreOf(u);
                const Vector3d z = inwards(piece.shape, q, centre, a);
                const Vector3d x = normalized(cross(a, z));
                // All faces take the same axis a, not their own fitted one, so no frame has to be
                // turned round as in unrollCylinderFaces.
                const nkgeo::CoordinateSystem3d frame = frameOf(q, x, a, z);
                nkgeo::d2::Area flat;
                if (const auto* c = std::get_if<nkgeo::d3::CylinderShape>(&*piece.shape)) {
                    // Each corner is unbent at its own radius; a wall is flat already and only
                    // needs its loops expressed in the frame.
                    flat = nkgeo::d3tod2::unbendFace(brep, face, frame, std::sqrt(c->squaredRadius));
                } else {
                    flat = nkgeo::d3tod2::loopsArea(brep, u, frame, true);
                }
                nkgeo::CoordinateSystem2d place;
                // Shifts the piece so that its lower end falls on along. A first wall 40 wide,
                // measured from its middle, has lo = -20 and its centre lands at 20; a quarter
                // corner of radius 5 after it has lo of about -3.93 and its centre lands at about
                // 43.93.
                place.origin = nkgeo::Vector2d { along - piece.lo + aroundOffset(piece.shape, p, q, xp, zp, a),
                    dot(a, q - start) };
                flat.transform(place);
                band.booleanOperation(std::move(flat), 0, 1);
            }
            // Only after all faces of the piece are placed, as they share one starting position.
            along += piece.hi - piece.lo;
        }
    } catch (const NKexception&) {
        return std::nullopt;
    }
    auto polygons = nkgeo::d2::innerOuterPolygons(band, 1e-4, 1e-4, 1e-4);
    if (polygons.size() != 1) {
        return std::nullopt;
    }
    return nkgeo::d2::transform(std::move(polygons.front()), quarterTurn());
}

std::optional<nkgeo::d2::InnerOuterPolygon> unrollOuterFaces(const CircularTube& tube)
{
    const auto& uses = tube.outerFaceUses();
    std::vector<nkgeo::d3::FaceUseDescriptor> list(uses.begin(), uses.end());
    // A single flat face is enough to choose the section path. An empty list has none and ends as
    // nullopt in unrollCylinderFaces.
    if (hasFlatWalls(*tube.brep(), list)) {
        return unrollSectionFaces(*tube.brep(), list, tube.axisDirection());
    }
    return unrollCylinderFaces(*tube.brep(), list);
}

std::optional<nkgeo::d2::InnerOuterPolygon> unrollInnerFaces(const CircularTube& tube)
{
    const auto& uses = tube.innerFaceUses();
    std::vector<nkgeo::d3::FaceUseDescriptor> list(uses.begin(), uses.end());
    if (hasFlatWalls(*tube.brep(), list)) {
        // The axis is the tube's, as for the outer faces, and inwards points into the section for
        // both, so the two developments of such a tube run the same way.
        return unrollSectionFaces(*tube.brep(), list, tube.axisDirection());
    }
    return unrollCylinderFaces(*tube.brep(), list);
}

} // namespace nkcad
