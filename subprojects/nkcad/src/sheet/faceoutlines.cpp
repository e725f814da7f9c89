/*
 * Builds flat outlines of the face uses of a body and uses them to find the face uses on the other
 * side of the material and to add up areas. The outline list holds one deferred result per face
 * use. FaceOutlineCache reads that list by descriptor value and adds the plane of a face when
 * first asked. The search across the material runs cheap plane and distance tests first and
 * compares outlines last, remembering each comparison in the cache. The cache keeps plain pointers
 * to the body and the list, so both must outlive it.
 */
#include <nkcad/sheet/bendframes.h>
#include <nkcad/sheet/faceoutlines.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/facequeries.h>
#include <nkgeo/d3tod2/looppolygon.h>

#include <algorithm>
#include <cmath>

namespace nkcad {

using nkgeo::d2::InnerOuterPolygon;
using nkgeo::d3::Brep;
using nkgeo::d3::FaceDescriptor;
using nkgeo::d3::FaceUseDescriptor;

namespace {

constexpr double outlineTolerance = 0.01;

// The polygon is expressed in the frame of its own face use, so two outlines can be compared only
// after one is moved into the frame of the other, as outlinesOverlap does.
std::optional<InnerOuterPolygon> outlineOf(const Brep& brep, FaceUseDescriptor faceUse)
{
    if (!nkgeo::d3::isPlanar(brep, Brep::faceOf(faceUse))) {
        return std::nullopt;
    }
    const Frame frame = faceUseFrame(brep, faceUse);
    InnerOuterPolygon region
        = nkgeo::d3tod2::createInnerOuterPolygon(nullptr, brep, faceUse, outlineTolerance, outlineTolerance, frame, -1);
    if (region.outerPolygon.segments.empty()) {
        return std::nullopt;
    }
    return region;
}

} // namespace

// Entry u belongs to face use u. No outline is computed here: a deferred task runs inside the
// first get(), on the calling thread, and the shared future keeps its result. Each task holds its
// own shared pointer, so the body is still alive when the outline is finally computed.
FaceOutlines planarFaceToIopMap(const std::shared_ptr<const Brep>& brep)
{
    FaceOutlines outlines;
    if (!brep) {
        return outlines;
    }
    outlines.reserve(brep->faceUseCount());
    for (std::uint32_t u = 0; u < brep->faceUseCount(); ++u) {
        outlines.push_back(
            std::async(std::launch::deferred, [brep, u] { return outlineOf(*brep, FaceUseDescriptor(u)); }).share());
    }
    return outlines;
}

FaceOutlineCache::FaceOutlineCache(const Brep& brep, const FaceOutlines& outlines)
    : m_brep(&brep)
    , m_outlines(&outlines)
    , m_planes(brep.faceCount())
{
}

// The returned reference points into the shared future, or to a static empty value for a face use
// beyond the list, so no polygon is copied.
const std::optional<InnerOuterPolygon>& FaceOutlineCache::outline(FaceUseDescriptor faceUse) const
{
    static const std::optional<InnerOuterPolygon> none;
    if (faceUse.value() >= m_outlines->size()) {
        return none;
    }
    return (*m_outlines)[faceUse.value()].get();
}

// Normal and centre are filled for planar faces only, so check planar first. The slots are sized
// by the face count in the constructor; filling one does not move the others, and acrossOne can
// hold one plane while asking for the next.
const FaceOutlineCache::Plane& FaceOutlineCache::plane(FaceDescriptor face)
{
    auto& entry = m_planes.at(face.value());
    if (!entry) {
        Plane p;
        p.planar = nkgeo::d3::isPlanar(*m_brep, face);
        if (p.planar) {
            p.normal = nkgeo::d3::faceNormal(*m_brep, face, 0.5, 0.5);
            p.centre = nkgeo::d3::facePoint(*m_brep, face, 0.5, 0.5);
        }
        entry = p;
    }
    return *entry;
}

namespace {

// Compares u with the other use of x, whose outline is moved into the plane of u. The offset along
// the normal is dropped, so the gap between the faces plays no part.
bool outlinesOverlap(FaceOutlineCache& cache, FaceUseDescriptor x, FaceUseDescriptor u)
{
    const Brep& brep = cache.brep();
    const FaceUseDescriptor xo = Brep::otherFaceUse(x);
    const FaceDescriptor fu = Brep::faceOf(u);
    const FaceDescriptor fx = Brep::faceOf(x);
    if (!cache.plane(fu).planar || !cache.plane(fx).planar
        || !nkgeo::d3::areFacesParallel(nullptr, brep, fu, nullptr, brep, fx)
        || !nkgeo::d3::areFacingFaceUses(brep, Brep::otherFaceUse(u), xo)) {
        return false;
    }
    const auto& ou = cache.outline(u);
    if (!ou) {
        return false;
    }
    const Frame frameU = faceUseFrame(brep, u);
    const Frame frameX = faceUseFrame(brep, xo);
    const Frame toU = invertedFrame(frameU);
    const nkgeo::Vector3d origin = nkgeo::apply(toU, frameOrigin(frameX)).toVector();
    const nkgeo::Vector3d xAxis = nkgeo::apply(toU, nkcad::frameX(frameX));
    // Dividing by the projected length makes the map a pure rotation. A length of zero means the
    // axis stands upright on the plane of u and gives no direction.
    const double length = std::hypot(xAxis.x(), xAxis.y());
    if (length <= 0) {
        return false;
    }
    nkgeo::CoordinateSystem2d map;
    map.origin = nkgeo::Vector2d(origin.x(), origin.y());
    const double cx = xAxis.x() / length;
    const double cy = xAxis.y() / length;
    // The columns are the turned x axis and its perpendicular. With cx = 0 and cy = 1, the point
    // (2, 0) goes to (0, 2) before the origin is added.
    map.rotationMatrix(0, 0) = cx;
    map.rotationMatrix(1, 0) = cy;
    map.rotationMatrix(0, 1) = -cy;
    map.rotationMatrix(1, 1) = cx;
    const auto& ox = cache.outline(xo);
    if (!ox) {
        return false;
    }
    return nkgeo::d2::overlaps(*ou, nkgeo::d2::transform(*ox, map), 0.0001);
}

// A positive thickness accepts faces at that distance only; zero accepts any distance above the
// tolerance and keeps the nearest.
FacesAcross acrossOne(FaceUseDescriptor x, const Brep& brep, FaceOutlineCache& cache, double thickness)
{
    const FaceDescriptor f = Brep::faceOf(x);
    const FaceUseDescriptor xo = Brep::otherFaceUse(x);
    if (!brep.isValid(f) || !cache.plane(f).planar || thickness < 0) {
        return {};
    }
    const double tol = nkgeo::d3::tolerance(brep);
    const auto& pf = cache.plane(f);
    nkstd::vector<std::pair<FaceUseDescriptor, double>> found;
    for (std::uint32_t i = 0; i < brep.faceUseCount(); ++i) {
        const FaceUseDescriptor u(i);
        const FaceDescriptor g = Brep::faceOf(u);
        if (g == f) {
            continue;
        }
        const auto& pg = cache.plane(g);
        if (!pg.planar) {
            continue;
        }
        // Cheap rejection before the kit's own parallel test.
        const double c = dot(pg.normal, pf.normal);
        // Squared cosines avoid normalising and ignore the sign of the normals. The limit 0.99
        // lets through angles up to about 5.7 degrees.
        if (c * c < 0.99 * dot(pg.normal, pg.normal) * dot(pf.normal, pf.normal)) {
            continue;
        }
        if (brep.faceUseShell(u) == brep.faceUseShell(xo)) {
            continue;
        }
        // The distances of parallel faces, from the same centre points and
        // normals the kit's query uses, so that the costly parallel test runs
        // only for faces at the right distance.
        const double dgf = dot(pf.centre - pg.centre, pg.normal);
        const double d = std::abs(dgf);
        // The negated comparisons also reject a distance that is not a number.
        if (thickness > 0 ? !(std::abs(d - thickness) < tol) : !(d > tol)) {
            continue;
        }
        const double dfg = dot(pg.centre - pf.centre, pf.normal);
        if (!(std::abs(d - std::abs(dfg)) < tol)) {
            continue;
        }
        if (!nkgeo::d3::areFacesParallel(nullptr, brep, g, nullptr, brep, f)) {
            continue;
        }
        if (!nkgeo::d3::areFacingFaceUses(brep, Brep::otherFaceUse(u), xo)) {
            continue;
        }
        // Ordering the pair lets (x, u) and (u, x) share one entry. The references that minmax
        // returns stay valid because x and u are named variables.
        const auto key = std::minmax(x, u);
        auto memo = cache.memo.find({ key.first, key.second });
        if (memo == cache.memo.end()) {
            memo = cache.memo.emplace(std::pair { key.first, key.second }, outlinesOverlap(cache, x, u)).first;
        }
        if (memo->second) {
            found.emplace_back(u, d);
        }
    }
    FacesAcross result;
    if (found.empty()) {
        return result;
    }
    result.faceUses = { found.front().first };
    result.distance = found.front().second;
    // Keeps the group at the smallest distance. For 3, 2 and 2.00005, the second replaces the
    // first and the third joins it.
    for (std::size_t i = 1; i < found.size(); ++i) {
        const double dc = found[i].second;
        if (std::abs(dc - result.distance) < 0.0001) {
            result.faceUses.push_back(found[i].first);
        } else if (dc < result.distance) {
            result.faceUses = { found[i].first };
            result.distance = dc;
        }
    }
    return result;
}

} // namespace

FacesAcross faceUsesAcrossMaterial(
    const nkstd::vector<FaceUseDescriptor>& faceUses, const Brep& brep, FaceOutlineCache& outlines, double thickness)
{
    if (faceUses.empty()) {
        return {};
    }
    if (faceUses.size() == 1) {
        return acrossOne(faceUses.front(), brep, outlines, thickness);
    }
    // Without a given thickness, the distance found for the first face use is applied to all, so
    // the order of the list matters.
    const double t = thickness == 0 ? acrossOne(faceUses.front(), brep, outlines, 0).distance : thickness;
    FacesAcross result;
    for (const FaceUseDescriptor x : faceUses) {
        const auto one = acrossOne(x, brep, outlines, t);
        result.faceUses.insert(result.faceUses.end(), one.faceUses.begin(), one.faceUses.end());
    }
    // Several face uses can find the same one across; sorting brings duplicates together for
    // unique.
    std::sort(result.faceUses.begin(), result.faceUses.end());
    result.faceUses.erase(std::unique(result.faceUses.begin(), result.faceUses.end()), result.faceUses.end());
    return result;
}

double planarFaceUseArea(const Brep& brep, FaceUseDescriptor faceUse)
{
    const Frame frame = faceUseFrame(brep, faceUse);
    const InnerOuterPolygon region
        = nkgeo::d3tod2::createInnerOuterPolygon(nullptr, brep, faceUse, outlineTolerance, outlineTolerance, frame, -1);
    return region.outerPolygon.segments.empty() ? 0.0 : std::abs(region.area());
}

// The cache must stay sorted by face use for the binary search, and inserting at the found
// position keeps it so. Its key is the face use alone, so one cache may serve one body only.
double surfaceArea(const Sheet& sheet, FaceAreaCache& cache)
{
    if (!sheet.brep) {
        return 0.0;
    }
    double sum = 0.0;
    const auto& graph = sheet.surfaceGraph;
    for (nkgraph::Vertex v = 0; v < graph.numVertices(); ++v) {
        for (const FaceUseDescriptor x : graph[v].upwardFaces) {
            auto at = std::lower_bound(cache.begin(), cache.end(), x,
                [](const std::pair<FaceUseDescriptor, double>& e, FaceUseDescriptor k) { return e.first < k; });
            if (at == cache.end() || at->first != x) {
                at = cache.insert(at, { x, planarFaceUseArea(*sheet.brep, x) });
            }
            sum += at->second;
        }
    }
    return sum;
}

} // namespace nkcad
