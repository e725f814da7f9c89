#include <nkcad/nkcadexception.h>
#include <nkcad/sheet/surfacepairgrowth.h>
#include <nkcad/sheet/surfacerelations.h>
#include <nkgeo/d3/brepgeometry.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

namespace nkcad {

using nkgeo::d3::Brep;
using nkgeo::d3::FaceUseDescriptor;
using Property = std::shared_ptr<const SheetSurfaceProperty>;

nkstd::vector<FaceUseDescriptor> planarShellFaceUses(const Brep& brep)
{
    nkstd::vector<FaceUseDescriptor> uses;
    if (brep.regionCount() == 0) {
        return uses;
    }
    const auto& shells = brep.regionShells(0);
    if (shells.empty()) {
        return uses;
    }
    if (shells.size() > 1) {
        throw Exception("Multi-dimensional part");
    }
    for (const auto u : brep.shellFaceUses(shells.front())) {
        const FaceUseDescriptor use(u);
        if (nkgeo::d3::isPlanar(brep, Brep::faceOf(use))) {
            uses.push_back(use);
        }
    }
    return uses;
}

namespace {

double surfaceFaceArea(const Brep& brep, const SheetSurfaceProperty& surface)
{
    double sum = 0.0;
    for (const FaceUseDescriptor u : surface.faceUses) {
        sum += nkgeo::d3::faceArea(brep, Brep::faceOf(u));
    }
    return sum;
}

// How much material a pair of surfaces can enclose: no more than the smaller
// of the two covers. A surface alone says little: where a cut-out leaves a web
// as wide as the sheet is thick, the body's end face pairs with the cut-out's
// wall across the web, and the end face is larger than a flange's surface
// while the wall is as small as the web.
double pairArea(const Brep& brep, const SheetSurfaceProperty& surface)
{
    const double own = surfaceFaceArea(brep, surface);
    const Property partner = surface.opposite.lock();
    return partner ? std::min(own, surfaceFaceArea(brep, *partner)) : own;
}

const Property* entry(const SurfaceRelations& map, FaceUseDescriptor u)
{
    const auto found = map.find(u);
    return found == map.end() ? nullptr : &found->second;
}

void sideFacePass(const Brep& brep, SurfaceRelations& map)
{
    // The surface with the smallest key decides the shell, so the pass does
    // not depend on the map's order.
    std::optional<FaceUseDescriptor> first;
    for (const auto& [use, surface] : map) {
        if (surface && !surface->faceUses.empty() && (!first || use < *first)) {
            first = use;
        }
    }
    if (!first) {
        return;
    }
    const auto shellUses = brep.shellFaceUses(brep.faceUseShell(map.at(*first)->faceUses.front()));
    for (const auto raw : shellUses) {
        const FaceUseDescriptor u(raw);
        const auto adjacent = brep.adjacentFaceUses(u);
        for (const FaceUseDescriptor n : adjacent) {
            const Property* pn = entry(map, n);
            if (!pn || !*pn) {
                continue;
            }
            // Held locally: rewriting the entries below may drop the map's last reference.
            const Property p = *pn;
            Property q;
            for (const FaceUseDescriptor x : adjacent) {
                const Property* px = entry(map, x);
                if (px && *px && (*px)->opposite.lock() == p) {
                    q = *px;
                    break;
                }
            }
            if (!q) {
                continue;
            }
            const Property* pu = entry(map, u);
            if (pu && *pu) {
                const Property f = *pu;
                // u lies on a surface of one pair and joins both sides of
                // another: the pair of less material is the side faces'.
                const Property chosen = pairArea(brep, *f) <= pairArea(brep, *q) ? f : q;
                for (const FaceUseDescriptor x : chosen->faceUses) {
                    map[x] = nullptr;
                }
                if (const Property partner = chosen->opposite.lock()) {
                    for (const FaceUseDescriptor x : partner->faceUses) {
                        map[x] = nullptr;
                    }
                }
            }
            const Property* after = entry(map, u);
            if (!after || !*after) {
                map[u] = nullptr;
            }
        }
    }
}

} // namespace

std::shared_ptr<SurfaceRelations> calculateSurfaceRelations(double thickness, const Brep& brep,
    FaceOutlineCache& outlines, const std::shared_ptr<const SurfaceRelations>& preferences)
{
    auto map = preferences ? std::make_shared<SurfaceRelations>(*preferences) : std::make_shared<SurfaceRelations>();
    if (thickness == 0 || std::isnan(thickness)) {
        if (map->empty()) {
            throw Exception("Unfinished function");
        }
        spdlog::error("Invalid input for sheet surface relations. Please either specify a desired thickness or "
                      "supply empty preferences (subprojects/nkcad/src/sheet, calculateSurfaceRelations)");
        throw Exception("Non matching input");
    }
    nkstd::vector<FaceUseDescriptor> candidates;
    for (const FaceUseDescriptor u : planarShellFaceUses(brep)) {
        if (map->count(u) == 0) {
            candidates.push_back(u);
        }
    }
    for (const FaceUseDescriptor c : candidates) {
        if (map->count(c) != 0) {
            continue;
        }
        const auto [first, second] = growSurfacePair(c, thickness, candidates, brep, outlines);
        if (first->faceUses.empty() || second->faceUses.empty()) {
            continue;
        }
        for (const FaceUseDescriptor u : first->faceUses) {
            (*map)[u] = first;
        }
        for (const FaceUseDescriptor u : second->faceUses) {
            (*map)[u] = second;
        }
    }
    if (!map->empty()) {
        sideFacePass(brep, *map);
    }
    return map;
}

} // namespace nkcad
