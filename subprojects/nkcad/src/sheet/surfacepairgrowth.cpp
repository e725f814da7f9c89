/*
 * Finds two surfaces that face each other across the sheet's material, starting from one face. A
 * region spreads over neighbouring parallel candidate faces, crosses the material by the
 * thickness, spreads there and crosses back, until a crossing brings nothing new. The candidates
 * are sorted once per call, and the outline cache, where given, spares many of the exact parallel
 * tests.
 */
#include <nkcad/sheet/surfacepairgrowth.h>
#include <nkgeo/d3/facequeries.h>

#include <algorithm>
#include <set>

namespace nkcad {

using nkgeo::d3::Brep;
using nkgeo::d3::FaceUseDescriptor;
using FaceUses = nkstd::vector<FaceUseDescriptor>;

namespace {

// Candidates are searched often: a sorted copy answers by bisection.
struct Membership {
    explicit Membership(const FaceUses& list)
        : sorted(list)
    {
        std::sort(sorted.begin(), sorted.end());
    }
    bool operator()(FaceUseDescriptor u) const { return std::binary_search(sorted.begin(), sorted.end(), u); }
    FaceUses sorted;
};

// Faces far from parallel need not ask the kit (whose parallel test reads the
// face's parameter range each time); the outlines' plane memo answers that.
bool surelyNotParallel(FaceOutlineCache* planes, nkgeo::d3::FaceDescriptor a, nkgeo::d3::FaceDescriptor b)
{
    if (!planes) {
        // Without a cache nothing is ruled out here, and the exact test decides alone.
        return false;
    }
    const auto& pa = planes->plane(a);
    const auto& pb = planes->plane(b);
    if (!pa.planar || !pb.planar) {
        return true;
    }
    const double c = dot(pa.normal, pb.normal);
    // Squaring ignores which way the normals point and needs no unit lengths. At 10 degrees the
    // squared cosine is about 0.970, so the face is ruled out; at 5 degrees it is about 0.992, and
    // the exact test decides.
    return c * c < 0.99 * dot(pa.normal, pa.normal) * dot(pb.normal, pb.normal);
}

FaceUses extension(const Brep& brep, const Membership& candidates, const FaceUses& region, FaceOutlineCache* planes)
{
    if (region.empty()) {
        return {};
    }
    const std::set<FaceUseDescriptor> members(region.begin(), region.end());
    // Neighbours are compared with the region's first face, not with the face they touch, so small
    // tilts cannot add up along a chain. New faces are appended, which keeps this reference the
    // same while a region grows.
    const auto reference = Brep::faceOf(region.front());
    FaceUses added;
    for (const FaceUseDescriptor r : region) {
        for (const FaceUseDescriptor n : brep.adjacentFaceUses(r)) {
            if (candidates(n) && members.count(n) == 0 && !surelyNotParallel(planes, Brep::faceOf(n), reference)
                && nkgeo::d3::areFacesParallel(nullptr, brep, Brep::faceOf(n), nullptr, brep, reference)) {
                added.push_back(n);
            }
        }
    }
    std::sort(added.begin(), added.end());
    // A face that touches two faces of the region is found twice.
    added.erase(std::unique(added.begin(), added.end()), added.end());
    return added;
}

void grow(const Brep& brep, const Membership& candidates, FaceUses& region, FaceOutlineCache* planes)
{
    for (auto step = extension(brep, candidates, region, planes); !step.empty();
         step = extension(brep, candidates, region, planes)) {
        region.insert(region.end(), step.begin(), step.end());
    }
}

} // namespace

FaceUses regionExtension(const Brep& brep, const FaceUses& candidates, const FaceUses& region)
{
    return extension(brep, Membership(candidates), region, nullptr);
}

void growRegion(const Brep& brep, const FaceUses& candidates, FaceUses& region)
{
    grow(brep, Membership(candidates), region, nullptr);
}

SurfacePair growSurfacePair(
    FaceUseDescriptor start, double thickness, const FaceUses& candidates, const Brep& brep, FaceOutlineCache& outlines)
{
    const Membership members(candidates);
    FaceUses front { start };
    grow(brep, members, front, &outlines);
    auto a = std::make_shared<SheetSurfaceProperty>();
    auto b = std::make_shared<SheetSurfaceProperty>();
    a->faceUses = front;
    // The links between the two do not own their target, so whoever uses the pair must keep both
    // surfaces alive.
    a->opposite = b;
    b->opposite = a;
    SheetSurfaceProperty* current = a.get();
    SheetSurfaceProperty* other = b.get();
    // Each turn adds faces or stops, so the turns are bounded by the face count.
    for (;;) {
        front = faceUsesAcrossMaterial(front, brep, outlines, thickness).faceUses;
        const std::set<FaceUseDescriptor> known(other->faceUses.begin(), other->faceUses.end());
        const auto before = front.size();
        std::erase_if(front, [&](FaceUseDescriptor u) { return known.count(u) != 0; });
        const bool removed = front.size() != before;
        // The way back must meet at least one face already known on that side. If it meets none,
        // the two sides do not match, and the emptied surface tells calculateSurfaceRelations to
        // skip the pair. The first crossing is exempt, as the other side is still empty.
        if (!other->faceUses.empty() && !removed) {
            other->faceUses.clear();
            break;
        }
        if (front.empty()) {
            break;
        }
        // Only the new faces spread and make the next crossing; known ones were removed above.
        grow(brep, members, front, &outlines);
        other->faceUses.insert(other->faceUses.end(), front.begin(), front.end());
        std::swap(current, other);
    }
    const bool currentHoldsStart
        = std::find(current->faceUses.begin(), current->faceUses.end(), start) != current->faceUses.end();
    const bool currentIsA = current == a.get();
    // The order changes only when the loop ends on b and b has gathered the start face as well; b
    // then comes first.
    if (currentHoldsStart == currentIsA) {
        return { a, b };
    }
    return { b, a };
}

} // namespace nkcad
