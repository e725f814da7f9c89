#include <nkcad/nkcadexception.h>
#include <nkcad/sheet/surfacepairgrowth.h>
#include <nkcad/sheet/surfacerelations.h>
#include <nkgeo/d3/brepgeometry.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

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

const Property* entry(const SurfaceRelations& map, FaceUseDescriptor u)
{
    const auto found = map.find(u);
    return found == map.end() ? nullptr : &found->second;
}

// The area of the faces of a surface, added smallest first so that the sum
// does not depend on the order the surface lists them in.
double surfaceFaceArea(const Brep& brep, const SheetSurfaceProperty& surface)
{
    std::vector<double> areas;
    areas.reserve(surface.faceUses.size());
    for (const FaceUseDescriptor u : surface.faceUses) {
        areas.push_back(nkgeo::d3::faceArea(brep, Brep::faceOf(u)));
    }
    std::sort(areas.begin(), areas.end());
    double sum = 0.0;
    for (const double a : areas) {
        sum += a;
    }
    return sum;
}

// A surface and its partner across the material (absent when the link has
// expired), as the side-face pass weighs them.
struct SurfacePair {
    Property surface;
    Property partner;
    // How much material the pair can enclose: no more than the smaller of its
    // two surfaces covers. A surface alone says little: where a cut-out leaves
    // a web as wide as the sheet is thick, the body's end face pairs with the
    // cut-out's wall across the web, and the end face is larger than a
    // flange's surface while the wall is as small as the web.
    double weight = 0.0;
    // The largest |z|, |y| and |x| of the normals of its faces: between pairs
    // of equal weight the one facing more nearly along z stays sheet, as the
    // detection ranks faces facing up first.
    std::array<double, 3> direction {};
    FaceUseDescriptor least;
    // The pairs both of whose surfaces a face of this pair touches: this pair
    // lies at their rim. Sorted, without repeats.
    std::vector<std::size_t> rims;
    std::vector<std::size_t> rimmedBy;
    bool kept = false;
};

bool lies(const std::vector<std::size_t>& sorted, std::size_t i)
{
    return std::binary_search(sorted.begin(), sorted.end(), i);
}

class SurfacePairs {
public:
    explicit SurfacePairs(const Brep& brep)
        : m_brep(brep)
    {
    }

    std::size_t indexOf(const Property& surface)
    {
        const auto found = m_index.find(surface.get());
        if (found != m_index.end()) {
            return found->second;
        }
        SurfacePair pair;
        pair.surface = surface;
        pair.partner = surface->opposite.lock();
        const double own = surfaceFaceArea(m_brep, *surface);
        pair.weight = pair.partner ? std::min(own, surfaceFaceArea(m_brep, *pair.partner)) : own;
        bool first = true;
        for (const Property& side : { pair.surface, pair.partner }) {
            if (!side) {
                continue;
            }
            for (const FaceUseDescriptor u : side->faceUses) {
                const auto n = nkgeo::d3::faceNormal(m_brep, u, 0.5, 0.5);
                pair.direction = { std::max(pair.direction[0], std::abs(n.z())),
                    std::max(pair.direction[1], std::abs(n.y())), std::max(pair.direction[2], std::abs(n.x())) };
                pair.least = first ? u : std::min(pair.least, u);
                first = false;
            }
        }
        const std::size_t index = m_pairs.size();
        m_pairs.push_back(std::move(pair));
        m_index.emplace(surface.get(), index);
        if (m_pairs.back().partner) {
            m_index.emplace(m_pairs.back().partner.get(), index);
        }
        return index;
    }

    void addRim(std::size_t rim, std::size_t of)
    {
        insertSorted(m_pairs[rim].rims, of);
        insertSorted(m_pairs[of].rimmedBy, rim);
    }

    // Pairs are taken largest weight first; at equal weight a pair that lies
    // at the other's rim (and not the other at its rim) after the other, else
    // the one facing more nearly along z first. Each stays sheet unless it
    // lies at its own rim or meets a pair kept before it, at either's rim:
    // then it is side faces. So the decision reads only the pairs' areas,
    // normals and contacts, never the order of the faces, except between two
    // pairs alike in all of these (mirror images), where the one with the
    // smaller face use is taken first.
    void decide()
    {
        for (const std::size_t i : decisionOrder()) {
            SurfacePair& pair = m_pairs[i];
            const auto keptOne = [&](std::size_t k) { return m_pairs[k].kept; };
            pair.kept = !lies(pair.rims, i) && std::none_of(pair.rims.begin(), pair.rims.end(), keptOne)
                && std::none_of(pair.rimmedBy.begin(), pair.rimmedBy.end(), keptOne);
        }
    }

    const SurfacePair& operator[](std::size_t i) const { return m_pairs[i]; }
    std::size_t size() const { return m_pairs.size(); }

private:
    std::vector<std::size_t> decisionOrder() const
    {
        std::vector<std::size_t> order(m_pairs.size());
        std::iota(order.begin(), order.end(), std::size_t { 0 });
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const SurfacePair& x = m_pairs[a];
            const SurfacePair& y = m_pairs[b];
            if (x.weight != y.weight) {
                return x.weight > y.weight;
            }
            if (x.direction != y.direction) {
                return x.direction > y.direction;
            }
            return x.least < y.least;
        });
        std::vector<std::size_t> position(order.size());
        for (std::size_t k = 0; k < order.size(); ++k) {
            position[order[k]] = k;
        }
        // Within each run of equal weight, a pair waits for the pairs at whose
        // rim it lies one-sidedly; where they wait for each other in a
        // circle, the first of the run goes on.
        const auto follows
            = [&](std::size_t x, std::size_t y) { return lies(m_pairs[x].rims, y) && !lies(m_pairs[y].rims, x); };
        std::vector<std::size_t> result;
        result.reserve(order.size());
        std::vector<std::size_t> waiting(order.size(), 0);
        std::vector<bool> placed(order.size(), false);
        for (std::size_t begin = 0; begin < order.size();) {
            std::size_t end = begin + 1;
            while (end < order.size() && m_pairs[order[end]].weight == m_pairs[order[begin]].weight) {
                ++end;
            }
            const auto inRun = [&](std::size_t i) { return position[i] >= begin && position[i] < end; };
            std::set<std::size_t> ready;
            for (std::size_t k = begin; k < end; ++k) {
                for (const std::size_t y : m_pairs[order[k]].rims) {
                    waiting[k] += inRun(y) && follows(order[k], y) ? 1 : 0;
                }
                if (waiting[k] == 0) {
                    ready.insert(k);
                }
            }
            std::size_t next = begin;
            for (std::size_t count = begin; count < end; ++count) {
                while (placed[next]) {
                    ++next;
                }
                const std::size_t k = ready.empty() ? next : *ready.begin();
                ready.erase(k);
                placed[k] = true;
                result.push_back(order[k]);
                for (const std::size_t x : m_pairs[order[k]].rimmedBy) {
                    const std::size_t at = position[x];
                    if (inRun(x) && !placed[at] && follows(x, order[k]) && --waiting[at] == 0) {
                        ready.insert(at);
                    }
                }
            }
            begin = end;
        }
        return result;
    }

    static void insertSorted(std::vector<std::size_t>& list, std::size_t i)
    {
        const auto at = std::lower_bound(list.begin(), list.end(), i);
        if (at == list.end() || *at != i) {
            list.insert(at, i);
        }
    }

    const Brep& m_brep;
    std::vector<SurfacePair> m_pairs;
    std::unordered_map<const SheetSurfaceProperty*, std::size_t> m_index;
};

// A face use that touches both surfaces of one pair lies between them: when
// it is on no surface it is a side face; when it lies on a surface of another
// pair, one of the two pairs is only side faces (SurfacePairs::decide).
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
    SurfacePairs pairs(brep);
    // Face uses on no surface and the pairs they lie between.
    std::vector<std::pair<FaceUseDescriptor, std::size_t>> between;
    for (const auto raw : shellUses) {
        const FaceUseDescriptor u(raw);
        const auto adjacent = brep.adjacentFaceUses(u);
        const Property* pu = entry(map, u);
        for (const FaceUseDescriptor n : adjacent) {
            const Property* pn = entry(map, n);
            if (!pn || !*pn) {
                continue;
            }
            const bool across = std::any_of(adjacent.begin(), adjacent.end(), [&](FaceUseDescriptor x) {
                const Property* px = entry(map, x);
                return px && *px && (*px)->opposite.lock() == *pn;
            });
            if (!across) {
                continue;
            }
            const std::size_t of = pairs.indexOf(*pn);
            if (pu && *pu) {
                pairs.addRim(pairs.indexOf(*pu), of);
            } else {
                between.emplace_back(u, of);
            }
        }
    }
    pairs.decide();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].kept) {
            continue;
        }
        for (const Property& side : { pairs[i].surface, pairs[i].partner }) {
            if (side) {
                for (const FaceUseDescriptor x : side->faceUses) {
                    map[x] = nullptr;
                }
            }
        }
    }
    for (const auto& [u, of] : between) {
        if (pairs[of].kept) {
            map[u] = nullptr;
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
