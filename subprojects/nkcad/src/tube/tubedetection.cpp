/*
 * Recognises a round tube in a solid body from fitted surfaces and areas. Faces lying on one
 * cylinder form a group, and groups sharing an axis form a family. The family with the best score
 * supplies its narrowest and widest cylinders as inner and outer wall. detectCircularTube runs
 * these steps in order and returns nullopt as soon as one test fails. Faces travel between the
 * helpers as indices, and a table from face index to face use turns them at the end into the uses
 * the result is built from.
 */
#include <nkcad/bendgraph/facesurface.h>
#include <nkcad/tube/tubedetection.h>
#include <nkcore/deadline.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <variant>

namespace nkcad {
namespace {

using nkgeo::Point3d;
using nkgeo::Vector3d;
using nkgeo::d3::CylinderShape;
using nkgeo::d3::FaceDescriptor;
using nkgeo::d3::FaceUseDescriptor;

bool finite(const Point3d& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

// A fitted shape whose numbers are all finite; anything else counts as no shape.
bool finiteShape(const nkgeo::d3::SurfaceShape& shape)
{
    if (!shape) {
        return false;
    }
    if (const auto* c = std::get_if<CylinderShape>(&*shape)) {
        return finite(c->center) && finite(c->axisPoint) && std::isfinite(c->squaredRadius);
    }
    // Whatever is not a cylinder must be a plane here; std::get throws for any other alternative.
    const auto& p = std::get<nkgeo::d3::PlaneShape>(*shape);
    return finite(Point3d::fromVector(p.normal)) && std::isfinite(p.offset);
}

bool isCylinder(const nkgeo::d3::SurfaceShape& shape)
{
    // Index 1 has to be the CylinderShape alternative, since groupCylinderFaces goes on to
    // std::get<CylinderShape> after this test.
    return shape && shape->index() == 1;
}

// Both axis points of b on the line through a's, within 1e-4.
bool coaxial(const CylinderShape& a, const CylinderShape& b)
{
    // One point on the line would not do: an axis that merely crosses a's would pass.
    return nkgeo::d3::areCollinear(a.center, a.axisPoint, b.center, 1e-4)
        && nkgeo::d3::areCollinear(a.center, a.axisPoint, b.axisPoint, 1e-4);
}

// The family must not be empty, and the result refers into it. Among equal radii the first group
// wins, while widest takes the last, so two groups of one radius still come out as two different
// groups.
const CylinderFaceGroup& narrowest(const CoaxialFamily& family)
{
    return *std::min_element(family.begin(), family.end(),
        [](const auto& a, const auto& b) { return a.cylinder.squaredRadius < b.cylinder.squaredRadius; });
}

const CylinderFaceGroup& widest(const CoaxialFamily& family)
{
    const CylinderFaceGroup* best = &family.front();
    for (const auto& g : family) {
        if (g.cylinder.squaredRadius >= best->cylinder.squaredRadius) {
            best = &g;
        }
    }
    return *best;
}

double areaOf(const nkgeo::d3::Brep& brep, const std::vector<FaceUseDescriptor>& uses)
{
    double sum = 0.0;
    for (const auto u : uses) {
        sum += nkgeo::d3::polyFaceArea(brep, nkgeo::d3::Brep::faceOf(u));
    }
    return sum;
}

// x and y are shares of the face's parameter box: 0 is its lower bound, 1 its upper.
Point3d facePointAt(const nkgeo::d3::Brep& brep, FaceDescriptor f, double x, double y)
{
    const nkgeo::Box2d box = nkgeo::d3::faceParameterBox(brep, f);
    return nkgeo::d3::facePoint(brep, f, box.lower.x() + x * (box.upper.x() - box.lower.x()),
        box.lower.y() + y * (box.upper.y() - box.lower.y()));
}

// The angle from a to b within half a turn either way, positive counterclockwise: from (1, 0) to
// (0, 1) it is pi/2. The lengths of a and b do not matter.
double signedTurn(const nkgeo::Vector2d& a, const nkgeo::Vector2d& b)
{
    return std::atan2(cross(a, b), dot(a, b));
}

} // namespace

// A face joins the first group whose cylinder is the same surface. The group keeps the cylinder of
// its first face as the reference for later ones, and its faces stay in ascending index order.
std::vector<CylinderFaceGroup> groupCylinderFaces(
    const nkgeo::d3::Brep& /*brep*/, const std::vector<nkgeo::d3::SurfaceShape>& shapes)
{
    std::vector<CylinderFaceGroup> groups;
    for (std::uint32_t f = 0; f < shapes.size(); ++f) {
        if (!isCylinder(shapes[f])) {
            continue;
        }
        const auto it = std::find_if(groups.begin(), groups.end(),
            [&](const CylinderFaceGroup& g) { return isSameSurface(shapes[f], nkgeo::d3::SurfaceShape(g.cylinder)); });
        if (it != groups.end()) {
            it->faces.push_back(FaceDescriptor(f));
        } else {
            groups.push_back({ { FaceDescriptor(f) }, std::get<CylinderShape>(*shapes[f]) });
        }
    }
    return groups;
}

// Returns the transform from body to section coordinates: the axis becomes z, and x and y span the
// cross-section. With the axis along z through the origin and a face point (5, 0, 2), the foot is
// (0, 0, 2), r is (1, 0, 0), t is (0, -1, 0), and the point maps to (0, 5, 0). The face point must
// lie off the axis, or r has no direction.
nkgeo::CoordinateSystem3d crossSectionFrame(const nkgeo::d3::Brep& brep, FaceDescriptor face)
{
    const auto shape = recognizeFaceSurface(brep, face);
    if (!shape) {
        // The same exception std::get throws below for a plane, so a face that is no cylinder
        // fails in one way.
        throw std::bad_variant_access();
    }
    const CylinderShape& c = std::get<CylinderShape>(*shape);
    const Vector3d d = c.axisPoint - c.center;
    const Point3d p = nkgeo::d3::facePoint(brep, face, 0.5, 0.5);
    // Dividing by dot(d, d) makes the foot right for an axis vector of any length.
    const Point3d f = c.center + (dot(p - c.center, d) / dot(d, d)) * d;
    const Vector3d r = normalized(p - f);
    const Vector3d t = normalized(cross(r, d));
    const Vector3d z = cross(t, r);
    // The inverse of the frame (F; T, R, T x R): its rows are the axes.
    nkgeo::CoordinateSystem3d inverse;
    const Vector3d axes[3] = { t, r, z };
    for (std::size_t row = 0; row < 3; ++row) {
        for (std::size_t col = 0; col < 3; ++col) {
            inverse.rotationMatrix(row, col) = axes[row][col];
        }
        inverse.origin[row] = -dot(axes[row], f.toVector());
    }
    return inverse;
}

// Weighs all faces of the body, not just the family's: area on the narrowest cylinder counts for
// it, all other area against it, the outer wall included. Scores can therefore be negative and
// only serve to compare families.
double coaxialFamilyScore(const CoaxialFamily& family, const nkgeo::d3::Brep& brep)
{
    const CylinderFaceGroup& q = narrowest(family);
    const nkgeo::CoordinateSystem3d frame = crossSectionFrame(brep, q.faces.front());
    double score = 0.0;
    for (std::uint32_t f = 0; f < brep.faceCount(); ++f) {
        bool onCylinder = true;
        for (const double x : { 0.1, 0.5, 0.9 }) {
            const Point3d s = nkgeo::apply(frame, facePointAt(brep, FaceDescriptor(f), x, x));
            // Squared distances are compared, so the band in length depends on the radius: at
            // radius 10 it runs from about 9.95 to 10.05. Written with a negation so that NaN
            // counts as off the cylinder.
            if (!(std::abs(s.x() * s.x() + s.y() * s.y() - q.cylinder.squaredRadius) <= 1.0)) {
                onCylinder = false;
                break;
            }
        }
        const double area = nkgeo::d3::polyFaceArea(brep, FaceDescriptor(f));
        score += onCylinder ? area : -area;
    }
    return score;
}

// Adds up the chords of the faces in the section plane; around a full ring they cancel. A single
// half shell of radius 10 leaves a chord of 20, squared 400, and is open. An empty group counts as
// closed.
bool isClosedAroundAxis(const CylinderFaceGroup& group, const nkgeo::d3::Brep& brep)
{
    if (group.faces.empty()) {
        return true;
    }
    // One frame for all faces, as chords from different frames could not be added.
    const nkgeo::CoordinateSystem3d frame = crossSectionFrame(brep, group.faces.front());
    nkgeo::Vector2d sum {};
    for (const FaceDescriptor f : group.faces) {
        const auto section = [&](double x) {
            const Point3d s = nkgeo::apply(frame, facePointAt(brep, f, x, x));
            return nkgeo::Vector2d { s.x(), s.y() };
        };
        // The middle point tells the way round for faces of more than half a turn: 270 degrees add
        // up as 135 + 135, where the ends alone would give -90.
        const nkgeo::Vector2d p0 = section(0.0), pm = section(0.5), p1 = section(1.0);
        // Faces parametrised the other way round the axis have their chord
        // reversed, so that the chords of a closed ring cancel.
        const double turn = signedTurn(p0, pm) + signedTurn(pm, p1);
        sum += turn < 0.0 ? p0 - p1 : p1 - p0;
    }
    return squaredNorm(sum) < 1.0;
}

// The result is sorted and free of duplicates, which classifyAdjacentFaces needs for its binary
// search. An edge between two of the given faces appears once.
std::vector<nkgeo::d3::EdgeDescriptor> edgesOfFaces(
    const nkgeo::d3::Brep& brep, const std::vector<FaceDescriptor>& faces)
{
    std::vector<nkgeo::d3::EdgeDescriptor> edges;
    for (const FaceDescriptor f : faces) {
        const FaceUseDescriptor front = nkgeo::d3::Brep::faceUses(f).first;
        std::vector<nkgeo::d3::LoopUseDescriptor> loops { brep.outerLoopUse(front) };
        const auto inner = brep.loopUses(front);
        loops.insert(loops.end(), inner.begin(), inner.end());
        for (const auto loop : loops) {
            for (const auto use : brep.edgeUses(loop)) {
                edges.push_back(brep.edgeOf(use));
            }
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

// Keeps the order and number of the faces. A face the table has no use for yields noFaceUse, which
// the caller must check before using it; the table must cover every face index, as the access is
// unchecked.
std::vector<FaceUseDescriptor> mapFacesToFaceUses(
    const std::vector<std::uint32_t>& faceToFaceUse, const std::vector<FaceDescriptor>& faces)
{
    std::vector<FaceUseDescriptor> uses;
    uses.reserve(faces.size());
    for (const FaceDescriptor f : faces) {
        uses.push_back(FaceUseDescriptor(faceToFaceUse[f.value()]));
    }
    return uses;
}

// A face is connecting when it shares an edge with both groups, as an end ring or the wall of a
// hole through the tube does. One that touches a single group or neither goes to the second list.
std::pair<std::vector<FaceUseDescriptor>, std::vector<FaceUseDescriptor>> classifyAdjacentFaces(
    const nkgeo::d3::Brep& brep, const CylinderFaceGroup& inner, const CylinderFaceGroup& outer,
    const std::vector<std::uint32_t>& faceToFaceUse)
{
    const auto outerEdges = edgesOfFaces(brep, outer.faces);
    const auto innerEdges = edgesOfFaces(brep, inner.faces);
    const auto shares
        = [](const std::vector<nkgeo::d3::EdgeDescriptor>& a, const std::vector<nkgeo::d3::EdgeDescriptor>& b) {
              for (const auto e : a) {
                  if (std::binary_search(b.begin(), b.end(), e)) {
                      return true;
                  }
              }
              return false;
          };
    std::vector<FaceDescriptor> connecting, other;
    for (std::uint32_t f = 0; f < brep.faceCount(); ++f) {
        const FaceDescriptor face(f);
        const auto in = [&](const CylinderFaceGroup& g) {
            return std::find(g.faces.begin(), g.faces.end(), face) != g.faces.end();
        };
        if (in(inner) || in(outer)) {
            continue;
        }
        const auto edges = edgesOfFaces(brep, { face });
        (shares(edges, outerEdges) && shares(edges, innerEdges) ? connecting : other).push_back(face);
    }
    return { mapFacesToFaceUses(faceToFaceUse, connecting), mapFacesToFaceUses(faceToFaceUse, other) };
}

// Fits only the first face use, at 1e-4. An empty list throws out_of_range; a face without a fit
// or with a plane throws bad_variant_access.
CylinderShape faceUseCylinder(const nkgeo::d3::Brep& brep, const std::vector<FaceUseDescriptor>& faceUses)
{
    if (faceUses.empty()) {
        throw std::out_of_range("no face use");
    }
    const auto shape = nkgeo::d3::surfaceShape(brep, nkgeo::d3::Brep::faceOf(faceUses.front()), 1e-4);
    if (!shape) {
        throw std::bad_variant_access();
    }
    return std::get<CylinderShape>(*shape);
}

std::optional<CircularTube> detectCircularTube(const nkgeo::d3::Brep& brep)
{
    const std::uint32_t faceCount = brep.faceCount();
    // A coordinate that is not finite makes the kit's face queries fail, up to
    // a crash: such a body is no tube.
    if (faceCount == 0 || brep.regionCount() == 0 || !nkgeo::d3::hasFiniteExtent(brep)) {
        return std::nullopt;
    }
    // 1. Mostly cylinders by area.
    std::vector<nkgeo::d3::SurfaceShape> shapes(faceCount);
    double cylinderArea = 0.0, otherArea = 0.0;
    // A face costs the kit's surface queries: a body of thousands of faces
    // takes long enough for its run to be stopped meanwhile.
    nkcore::DeadlineCheck deadline(64);
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        deadline();
        shapes[f] = recognizeFaceSurface(brep, FaceDescriptor(f));
        if (!finiteShape(shapes[f])) {
            // The slot stays, because the index into shapes is the face number throughout.
            shapes[f].reset();
        }
        // Faces without a shape count as other area. The body passes with as much cylinder area as
        // other area, but not with less.
        const double area = nkgeo::d3::polyFaceArea(brep, FaceDescriptor(f));
        (isCylinder(shapes[f]) ? cylinderArea : otherArea) += area;
    }
    // A body that cannot be measured is no tube rather than a guess.
    if (!std::isfinite(cylinderArea) || !std::isfinite(otherArea) || !(cylinderArea > 0.0)
        || otherArea > cylinderArea) {
        return std::nullopt;
    }
    // 2, 3. Faces by cylinder, cylinders by axis.
    const auto groups = groupCylinderFaces(brep, shapes);
    std::vector<CoaxialFamily> families;
    for (const auto& g : groups) {
        // Only the family's first cylinder is compared, so all members are coaxial with that one.
        const auto it = std::find_if(families.begin(), families.end(),
            [&](const CoaxialFamily& f) { return coaxial(f.front().cylinder, g.cylinder); });
        if (it != families.end()) {
            it->push_back(g);
        } else {
            families.push_back({ g });
        }
    }
    // 4, 5. Families of at least two cylinders; the best explained one.
    std::erase_if(families, [](const CoaxialFamily& f) { return f.size() == 1; });
    if (families.empty()) {
        return std::nullopt;
    }
    // Points into families, so it may be set only after the erasing above, which moves elements.
    const CoaxialFamily* best = nullptr;
    double bestScore = 0.0;
    for (const auto& family : families) {
        const double score = coaxialFamilyScore(family, brep);
        if (!std::isfinite(score)) {
            continue;
        }
        // The first finite score is taken whatever its sign; comparing with the initial 0 would
        // drop families that score below it. On a tie the earlier family stays.
        if (!best || score > bestScore) {
            best = &family;
            bestScore = score;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    // 6. Inner and outer cylinder closed around the axis.
    const CylinderFaceGroup& inner = narrowest(*best);
    const CylinderFaceGroup& outer = widest(*best);
    if (!isClosedAroundAxis(inner, brep) || !isClosedAroundAxis(outer, brep)) {
        return std::nullopt;
    }
    // 7. The face uses through which the shells of region 0 use the faces.
    std::vector<std::uint32_t> table(faceCount, noFaceUse);
    for (const auto shell : brep.regionShells(0)) {
        for (const auto use : brep.shellFaceUses(shell)) {
            // Both uses of a face share the index use >> 1: uses 6 and 7 belong to face 3. If the
            // shells hold both, the later one stays.
            table[use >> 1] = use;
        }
    }
    const auto outerUses = mapFacesToFaceUses(table, outer.faces);
    const auto innerUses = mapFacesToFaceUses(table, inner.faces);
    // 8, 9. Connecting faces, and not too much else.
    auto [connecting, others] = classifyAdjacentFaces(brep, inner, outer, table);
    const auto unused = [](const std::vector<FaceUseDescriptor>& uses) {
        return std::any_of(uses.begin(), uses.end(), [](FaceUseDescriptor u) { return u.value() == noFaceUse; });
    };
    // Faces of the tube that region 0 does not use (a body of several regions): no tube.
    if (unused(outerUses) || unused(innerUses) || unused(connecting)) {
        return std::nullopt;
    }
    // Two coaxial cylinders that no face joins do not bound a common wall.
    if (connecting.empty()) {
        return std::nullopt;
    }
    // Must come before the areas are summed: areaOf would otherwise look up a face for the marker
    // value.
    std::erase_if(others, [](FaceUseDescriptor u) { return u.value() == noFaceUse; });
    if (areaOf(brep, others) > areaOf(brep, outerUses) + areaOf(brep, innerUses) + areaOf(brep, connecting)) {
        return std::nullopt;
    }
    // 10. Outer strictly wider than inner at the tight fit.
    if (outerUses.empty() || innerUses.empty()
        || !(faceUseCylinder(brep, outerUses).squaredRadius > faceUseCylinder(brep, innerUses).squaredRadius)) {
        return std::nullopt;
    }
    return CircularTube(brep, { outerUses.begin(), outerUses.end() }, { innerUses.begin(), innerUses.end() },
        { connecting.begin(), connecting.end() });
}

} // namespace nkcad
