/*
 * Finds sheets in a body as two surfaces one thickness apart, each held as a graph of faces joined
 * by bends. The candidate search ranks the planar faces, measures thicknesses from them, grows and
 * refines a pair of graphs for each thickness, and returns the pairs that pass its checks, largest
 * surface first. detectSheet takes the first of these and turns exceptions into an empty result.
 * detectSheetFromFace starts from one chosen face instead and throws when it finds no sheet there.
 * Both ways call shared_from_this, so the body must be owned by a shared pointer.
 */
#include "sheet/faceranking.h"

#include <nkcad/nkcadexception.h>
#include <nkcad/sheet/bendedgesplitting.h>
#include <nkcad/sheet/bendframes.h>
#include <nkcad/sheet/bendmerging.h>
#include <nkcad/sheet/curvedwalls.h>
#include <nkcad/sheet/faceoutlines.h>
#include <nkcad/sheet/oppositeelements.h>
#include <nkcad/sheet/sheetdetection.h>
#include <nkcad/sheet/sheetsurfacefeatures.h>
#include <nkcad/sheet/sheetvalidity.h>
#include <nkcad/sheet/surfacegraphgrowth.h>
#include <nkcad/sheet/surfacegraphpairing.h>
#include <nkcad/sheet/surfacepairgrowth.h>
#include <nkcad/sheet/surfacerelations.h>
#include <nkcore/nkgraph/istree.h>
#include <nkgeo/d3/brepgeometry.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

namespace nkcad {

using nkgeo::d3::Brep;
using nkgeo::d3::FaceUseDescriptor;

namespace {

// The least upper-surface area of a sheet, in squared thicknesses: a square
// four thicknesses wide.
constexpr double minimumSurfaceRatio = 16.0;

std::vector<FaceUseDescriptor> planarRegionFaceUses(const Brep& brep)
{
    std::vector<FaceUseDescriptor> uses;
    if (brep.regionCount() == 0) {
        return uses;
    }
    for (const auto shell : brep.regionShells(0)) {
        for (const auto u : brep.shellFaceUses(shell)) {
            const FaceUseDescriptor use(u);
            if (nkgeo::d3::isPlanar(brep, Brep::faceOf(use))) {
                uses.push_back(use);
            }
        }
    }
    return uses;
}

double outlineArea(const SurfaceGraph& graph, const FaceOutlineCache& outlines)
{
    double sum = 0.0;
    for (nkgraph::Vertex v = 0; v < graph.numVertices(); ++v) {
        for (const FaceUseDescriptor u : graph[v].upwardFaces) {
            if (const auto& outline = outlines.outline(u)) {
                // Only the outer polygon counts, so holes do not lower the sum. The absolute value
                // keeps outlines of opposite direction from cancelling each other.
                sum += std::abs(outline->outerPolygon.signedArea());
            }
        }
    }
    return sum;
}

// Adds up, for each bend, the areas of the two vertices it joins, with the sign of the bend angle.
// For a chain of areas 100, 50 and 20 with a positive and then a negative bend this gives 150 - 70
// = 80. A graph that has bends must have its body set.
double bendOrientationWeight(const SurfaceGraph& graph)
{
    if (graph.numVertices() == 0 || graph.numEdges() == 0) {
        return 0.0;
    }
    const Brep& brep = *graph.brep();
    std::vector<double> area(graph.numVertices(), 0.0);
    for (nkgraph::Vertex v = 0; v < graph.numVertices(); ++v) {
        for (const FaceUseDescriptor u : graph[v].upwardFaces) {
            area[v] += nkgeo::d3::polyFaceArea(brep, Brep::faceOf(u));
        }
    }
    double weight = 0.0;
    for (const nkgraph::Edge e : graph.edges()) {
        const double angle = bendAngleAndRadius(e, graph).first;
        weight += (area[e.source()] + area[e.target()]) * (std::signbit(angle) ? -1.0 : 1.0);
    }
    return weight;
}

// Gives the faces of each upper vertex one common property again, paired with that of the opposite
// vertex, where refining has regrouped them. Without equal counts and a tree as upper graph the
// map stays as it is. The map is changed in place, so all holders of the same relations see the
// new entries.
void repairSurfaceRelations(Sheet& sheet)
{
    const auto& upper = sheet.surfaceGraph;
    const auto& lower = sheet.lowerSurfaceGraph;
    if (!sheet.surfaceRelations || upper.numVertices() == 0 || upper.numVertices() != lower.numVertices()
        || upper.numEdges() != lower.numEdges() || !nkgraph::isTree(upper)) {
        return;
    }
    SurfaceRelations& map = *sheet.surfaceRelations;
    for (nkgraph::Vertex i = 0; i < upper.numVertices(); ++i) {
        const auto& faces = upper[i].upwardFaces;
        if (faces.empty()) {
            continue;
        }
        const auto first = map.find(faces.front());
        const auto firstProperty = first == map.end() ? nullptr : first->second;
        const bool uniform = std::all_of(faces.begin(), faces.end(), [&](FaceUseDescriptor u) {
            const auto found = map.find(u);
            // A first face without an entry fails this test too, so a vertex missing from the map
            // is rebuilt and not taken as uniform.
            return found != map.end() && found->second == firstProperty;
        });
        if (uniform) {
            continue;
        }
        const auto j = oppositeVertex(sheet, i);
        if (!j) {
            continue;
        }
        auto top = std::make_shared<SheetSurfaceProperty>();
        auto bottom = std::make_shared<SheetSurfaceProperty>();
        top->faceUses = faces;
        bottom->faceUses = lower[*j].upwardFaces;
        // The opposite links do not own their target; the map entries written below keep both
        // properties alive.
        top->opposite = bottom;
        bottom->opposite = top;
        for (const FaceUseDescriptor u : top->faceUses) {
            map[u] = top;
        }
        for (const FaceUseDescriptor u : bottom->faceUses) {
            map[u] = bottom;
        }
    }
}

// Pairing, splitting and merging of a sheet whose two graphs were grown.
Sheet refined(Sheet sheet, bool mergeSameBends)
{
    // Pairing uses this matrix, and the refined sheet keeps it, so later distance queries need not
    // build it again.
    auto distances = std::make_shared<nkgeo::d3::FaceDistanceMatrix>(sheet.brep, sheet.thickness);
    Sheet paired = pairSurfaceGraphs(sheet, *distances);
    Sheet split(paired.brep);
    split.thickness = paired.thickness;
    // The map itself is shared here, not copied.
    split.surfaceRelations = paired.surfaceRelations;
    split.surfaceGraph = splitBendEdges(paired.surfaceGraph);
    split.lowerSurfaceGraph = splitBendEdges(paired.lowerSurfaceGraph);
    if (mergeSameBends) {
        split.surfaceGraph = mergeCommonBendNeighbors(split.surfaceGraph);
        split.lowerSurfaceGraph = mergeCommonBendNeighbors(split.lowerSurfaceGraph);
    } else {
        split.surfaceGraph = mergeCyclicComponents(split.surfaceGraph);
        split.lowerSurfaceGraph = mergeCyclicComponents(split.lowerSurfaceGraph);
    }
    split.faceDistances = SheetFaceDistances(std::move(distances));
    return split;
}

// Equal counts are needed for a one-to-one pairing of the two sides but do not prove one.
bool sameCounts(const Sheet& sheet)
{
    return sheet.surfaceGraph.numVertices() == sheet.lowerSurfaceGraph.numVertices()
        && sheet.surfaceGraph.numEdges() == sheet.lowerSurfaceGraph.numEdges();
}

} // namespace

namespace {

nkstd::vector<Sheet> sheetCandidates(const Brep& brep, bool mergeSameBends, bool curvedWallCheck)
{
    const std::shared_ptr<const Brep> shared = brep.shared_from_this();
    const FaceOutlines outlineFutures = planarFaceToIopMap(shared);
    FaceOutlineCache outlines(brep, outlineFutures);

    std::vector<RankedFace> ranked;
    for (const FaceUseDescriptor u : planarRegionFaceUses(brep)) {
        const auto& outline = outlines.outline(u);
        // A face without an outline stays in the list with area 0, as it may still be found in a
        // relations map below.
        ranked.push_back({ u, outline ? outline->area() : 0.0, nkgeo::d3::faceNormal(brep, u, 0.5, 0.5).z() });
    }
    rankFaces(ranked);

    // With 64 or more faces, thickness is measured only from the leading ones that have at least
    // half the area of the first. Areas starting 100, 80, 50, 49 give a search end of 3. This
    // relies on the ranking putting large areas first.
    std::size_t searchEnd = ranked.size();
    if (ranked.size() > 63) {
        const double half = ranked.front().area / 2;
        searchEnd = static_cast<std::size_t>(std::find_if(ranked.begin(), ranked.end(), [&](const RankedFace& f) {
            return f.area < half;
        }) - ranked.begin());
    }

    struct Thickness {
        double value;
        std::shared_ptr<SurfaceRelations> relations;
    };
    std::vector<Thickness> thicknesses;
    for (std::size_t i = 0; i < searchEnd; ++i) {
        const double t = faceUsesAcrossMaterial({ ranked[i].faceUse }, brep, outlines, 0).distance;
        // Distances up to 0.05, among them 0, are no thickness. Values less than 1e-4 apart count
        // as one: after 2.0, a measured 2.00005 adds nothing, which saves a second set of
        // relations and a duplicate candidate.
        if (t > 0.05 && std::none_of(thicknesses.begin(), thicknesses.end(), [&](const Thickness& known) {
                return std::abs(known.value - t) < 1e-4;
            })) {
            thicknesses.push_back({ t, calculateSurfaceRelations(t, brep, outlines, nullptr) });
        }
    }

    nkstd::vector<Sheet> result;
    for (const Thickness& entry : thicknesses) {
        const SurfaceRelations& map = *entry.relations;
        std::shared_ptr<const SheetSurfaceProperty> start;
        // The start is the best ranked face that has a relation at this thickness. All ranked
        // faces are tried, also those past searchEnd.
        for (const RankedFace& f : ranked) {
            const auto found = map.find(f.faceUse);
            if (found != map.end() && found->second) {
                start = found->second;
                break;
            }
        }
        if (!start) {
            continue;
        }
        // The opposite is a weak link, so it is locked and held while the second graph grows from
        // its faces.
        const auto across = start->opposite.lock();
        if (!across) {
            continue;
        }
        Sheet sheet(shared);
        sheet.thickness = entry.value;
        SurfaceGraph g1 = growSurfaceGraph(entry.relations, brep, start->faceUses);
        // The second graph is grown along the first, so g1 must be complete here and may be moved
        // only afterwards.
        SurfaceGraph g2 = growOppositeSurfaceGraph(entry.relations, brep, across->faceUses, g1);
        const auto n = nkgeo::d3::faceNormal(brep, g1[0].upwardFaces.front(), 0.5, 0.5);
        // The side whose first face points up becomes the upper one. A vertical face, with z equal
        // to 0, leaves g1 as the upper side.
        if (n.z() >= 0) {
            sheet.surfaceGraph = std::move(g1);
            sheet.lowerSurfaceGraph = std::move(g2);
        } else {
            sheet.surfaceGraph = std::move(g2);
            sheet.lowerSurfaceGraph = std::move(g1);
        }
        sheet.surfaceRelations = entry.relations;
        // Sides that differ in vertices or bends cannot be paired, so they are dropped before the
        // refining.
        if (!sameCounts(sheet)) {
            continue;
        }
        sheet = refined(std::move(sheet), mergeSameBends);
        // Splitting and merging work on each graph separately, so the counts can differ again and
        // are compared anew.
        if (sameCounts(sheet)) {
            repairSurfaceRelations(sheet);
        }
        if (!isValidSheet(sheet)) {
            continue;
        }
        const double a1 = outlineArea(sheet.surfaceGraph, outlines);
        const double a2 = outlineArea(sheet.lowerSurfaceGraph, outlines);
        // The two sides may differ by less than a fifth of the larger: 100 and 85 pass with 0.15,
        // 100 and 75 fail with 0.25. Two areas of 0 give NaN, which the negated test rejects.
        if (!(std::abs(a1 - a2) / std::max(a1, a2) < 0.2)) {
            continue;
        }
        // This overrides the choice made by the normal: the side with the smaller bend weight ends
        // up as the upper one. Equal weights change nothing.
        if (bendOrientationWeight(sheet.surfaceGraph) > bendOrientationWeight(sheet.lowerSurfaceGraph)) {
            std::swap(sheet.surfaceGraph, sheet.lowerSurfaceGraph);
        }
        result.push_back(std::move(sheet));
    }

    // Asked once, and only of a body that gave a candidate.
    std::optional<std::vector<nkgeo::d3::FaceDescriptor>> curved;
    // One cache serves all candidates, since they share the same body and often the same faces.
    FaceAreaCache scores;
    std::vector<std::pair<double, std::size_t>> order;
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (curvedWallCheck && !curved) {
            curved = doublyCurvedFaces(brep);
        }
        // A wall curved in two directions is formed, not bent: no sheet of
        // this thickness, however well its other faces pair up.
        if (const auto wall = curvedWallCheck ? doublyCurvedWall(brep, *curved, result[i].thickness) : std::nullopt) {
            spdlog::info("Not a sheet of thickness {}: faces {} and {} form a wall curved in two directions",
                result[i].thickness, wall->first.value(), wall->second.value());
            continue;
        }
        const double area = surfaceArea(result[i], scores);
        // Sheet metal is thin: a body whose surface is not many times wider
        // than its thickness (a cube, a turned shaft between two end faces)
        // is a solid block, not a sheet.
        const double t = result[i].thickness;
        // At thickness 2 the least area is 16 * 4 = 64, so a surface of 60 is dropped and one of
        // 64 stays.
        if (area < minimumSurfaceRatio * t * t) {
            continue;
        }
        order.emplace_back(area, i);
    }
    // Candidates of equal area keep the order in which their thicknesses were found, so the result
    // does not vary between runs of the sort.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    nkstd::vector<Sheet> sorted;
    sorted.reserve(result.size());
    for (const auto& [score, i] : order) {
        // Each index occurs at most once in the order, so no sheet is moved from twice.
        sorted.push_back(std::move(result[i]));
    }
    return sorted;
}

} // namespace

nkstd::vector<Sheet> detectSheetCandidates(const Brep& brep, bool mergeSameBends)
{
    return sheetCandidates(brep, mergeSameBends, true);
}

nkstd::vector<Sheet> detectSheetCandidatesWithoutCurvedWallCheck(const Brep& brep, bool mergeSameBends)
{
    return sheetCandidates(brep, mergeSameBends, false);
}

std::optional<Sheet> detectSheet(const Brep& brep, bool mergeSameBends)
{
    // Whatever the search throws is logged and ends as an empty result, so callers cannot tell a
    // failed search from a body that is no sheet.
    try {
        auto candidates = detectSheetCandidates(brep, mergeSameBends);
        // Only the largest candidate is considered; if it is not valid, the smaller ones are not
        // tried.
        if (candidates.empty() || !isValidSheet(candidates.front())) {
            return std::nullopt;
        }
        return std::move(candidates.front());
    } catch (const std::exception& e) {
        spdlog::info("Not a sheet: the detection failed ({})", e.what());
    } catch (const NKexception& e) {
        spdlog::info("Not a sheet: the detection failed ({})", e.what());
    } catch (...) {
        spdlog::info("Not a sheet: the detection failed");
    }
    return std::nullopt;
}

// Builds a part from the sheet that contains the given face. The number is a face index, not a
// face use; the shell of region 0 that holds the face decides which side is meant.
std::shared_ptr<Part> detectSheetFromFace(const Brep& brep, std::uint32_t face, bool mergeSameBends)
{
    std::optional<FaceUseDescriptor> selected;
    if (brep.regionCount() > 0) {
        for (const auto shell : brep.regionShells(0)) {
            const auto& uses = brep.shellFaceUses(shell);
            const auto found = std::find_if(uses.begin(), uses.end(),
                [&](std::uint32_t u) { return Brep::faceOf(FaceUseDescriptor(u)).value() == face; });
            if (found == uses.end()) {
                continue;
            }
            const FaceUseDescriptor use(*found);
            // A shell that holds both uses of a face runs along both of its sides, so there is no
            // material behind the face to measure.
            if (std::find(uses.begin(), uses.end(), Brep::otherFaceUse(use).value()) != uses.end()) {
                throw Exception("Shell in stepfile is 2d");
            }
            selected = use;
            break;
        }
    }
    if (!selected) {
        throw Exception("Invalid face selected");
    }
    const FaceUseDescriptor f = *selected;
    const std::shared_ptr<const Brep> shared = brep.shared_from_this();
    const FaceOutlines outlineFutures = planarFaceToIopMap(shared);
    FaceOutlineCache outlines(brep, outlineFutures);
    // Holds the pair of surfaces grown from the selected face and is handed to the relations
    // below, so that the selection takes part in the pairing.
    auto preferences = std::make_shared<SurfaceRelations>();

    const double t = faceUsesAcrossMaterial({ f }, brep, outlines, 0).distance;
    // A distance of 0 means that no face was found across the material.
    if (t == 0) {
        throw Exception("No valid sheet detected for selection");
    }
    const auto candidates = planarShellFaceUses(brep);
    auto [s1, s2] = growSurfacePair(f, t, candidates, brep, outlines);
    const auto at = std::find(s1->faceUses.begin(), s1->faceUses.end(), f);
    if (at == s1->faceUses.end() || s1->faceUses.empty() || s2->faceUses.empty()) {
        throw Exception("No valid sheet detected for selection");
    }
    // Brings the selected face to the front and keeps the cyclic order: 4, 8, 6 with 8 selected
    // becomes 8, 6, 4.
    std::rotate(s1->faceUses.begin(), at, s1->faceUses.end());
    for (const FaceUseDescriptor u : s1->faceUses) {
        (*preferences)[u] = s1;
    }
    for (const FaceUseDescriptor u : s2->faceUses) {
        (*preferences)[u] = s2;
    }

    Sheet sheet(shared);
    sheet.thickness = t;
    const auto relations = calculateSurfaceRelations(t, brep, outlines, preferences);
    const auto& upperSurface = requiredRelation(*relations, f);
    // The lower surface is looked up in the pair grown from the selection, the upper one in the
    // full relations.
    const auto& lowerSurface = requiredRelation(*preferences, s2->faceUses.front());
    if (!upperSurface || !lowerSurface) {
        throw Exception("No valid sheet detected for selection");
    }
    // The selected face's surface is the upper side here, whichever way it points; there is no
    // later swap as in the candidate search.
    sheet.surfaceGraph = growSurfaceGraph(relations, brep, upperSurface->faceUses);
    sheet.lowerSurfaceGraph = growOppositeSurfaceGraph(relations, brep, lowerSurface->faceUses, sheet.surfaceGraph);
    sheet.surfaceRelations = relations;

    nkstd::vector<Feature> features;
    // Unequal counts do not throw: the caller then gets a part without features. The sheet is
    // moved away here and must not be used after this.
    if (sameCounts(sheet)) {
        features = detectSheetFeatures(refined(std::move(sheet), mergeSameBends));
    }
    return std::make_shared<Part>(brep.weak_from_this(), std::move(features));
}

} // namespace nkcad
