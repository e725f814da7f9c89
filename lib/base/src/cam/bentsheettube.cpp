/*
 * Cuts the closed face graph of a sheet bent into a tube so that it can be unrolled, and turns the
 * flat pattern into layers for tube cutting. unrollBentSheetTube opens the upper graph and, if
 * there is a matching vertex, the lower one with openFaceGraph, and puts both into a new part.
 * That part is unfolded and drawn in two dimensions at an angle derived from the bend direction.
 * If a bend zone then lies on the lower edge, the drawing is made once more, half a turn further
 * round.
 */
#include <kelo/base/cam/bentsheettube.h>
#include <kelo/base/cam/tubecuttinglayered.h>
#include <kelo/base/cam/tubecuttingupdate.h>
#include <kelo/base/cam/twodimrepresentationbuilder.h>
#include <nkcad/bendgraph/unfold.h>
#include <nkcad/sheet/bendtests.h>
#include <nkcad/sheet/oppositeelements.h>
#include <nkcad/sheet/part.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

namespace kelo::cam {

namespace {

// A bend zone this close to the lower edge of the flat tube lies on its seam.
constexpr double seamTolerance = 1e-6;

// Swaps a sheet or circular tube for an empty sheet instead of dropping it, so the elements behind
// it keep their index in the new part.
nkcad::PartElement openedElement(const nkcad::PartElement& element)
{
    if (element.valueless_by_exception()) {
        // The standard's own error for an element without value.
        std::visit([](const auto&) {}, element);
    }
    if (std::holds_alternative<nkcad::Sheet>(element) || std::holds_alternative<nkcad::CircularTube>(element)) {
        return nkcad::Sheet {};
    }
    return element;
}

std::optional<nkgeo::Box2d> outlineBox(const TwoDimRepresentation& rep)
{
    std::optional<nkgeo::Box2d> box;
    for (const auto& contour : rep.innerOuterPolygons) {
        box = nkgeo::united(box.value_or(nkgeo::Box2d {}), contour.outerPolygon.boundingBox());
    }
    return box;
}

bool zoneOnLowerEdge(const TwoDimRepresentation& rep)
{
    // Without any contour there is no edge to compare with, so the answer is false and the first
    // drawing stands.
    const auto box = outlineBox(rep);
    if (!box) {
        return false;
    }
    for (const auto& zones : rep.bendZones) {
        for (const auto& zone : zones) {
            if (std::abs(zone.outerPolygon.boundingBox().lower[1] - box->lower[1]) <= seamTolerance) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// Copies the graph but breaks each cycle, so that the result is a forest. The edge that would
// close a cycle is kept and led to a new vertex without faces. With edges 0-1, 1-2, 2-3, 3-0 and
// start 0, the first three are copied as they are and the last becomes 3-4, which opens the tube
// at that bend.
nkgeo::d3::graph::FaceGraph openFaceGraph(const nkgeo::d3::graph::FaceGraph& graph, unsigned start)
{
    nkgeo::d3::graph::FaceGraph out(graph.brep());
    std::map<nkgraph::Vertex, nkgraph::Vertex> vertices;
    for (nkgraph::Vertex i = 0; i < graph.numVertices(); ++i) {
        vertices[i] = out.addVertex(graph[i].upwardFaces);
    }
    std::vector<std::tuple<nkgraph::Vertex, nkgraph::Vertex, nkgeo::d3::graph::EdgeBlock>> edges;
    for (const auto& edge : graph.edges()) {
        edges.emplace_back(edge.source(), edge.target(), graph[edge]);
    }
    // The order of the edges decides where the tube opens, since the last edge of a cycle is the
    // one cut. An edge leaving start is preferred, then one arriving there; if start has no edge,
    // the order stays. For start 0, the order 3-0, 0-1, 1-2, 2-3 is rotated to begin with 0-1, so
    // 3-0 is cut.
    auto first = std::find_if(edges.begin(), edges.end(), [start](const auto& e) { return std::get<0>(e) == start; });
    if (first == edges.end()) {
        first = std::find_if(edges.begin(), edges.end(), [start](const auto& e) { return std::get<1>(e) == start; });
    }
    if (first != edges.end()) {
        std::rotate(edges.begin(), first, edges.end());
    }
    for (const auto& [s, t, block] : edges) {
        const nkgraph::Vertex from = vertices.at(s);
        nkgraph::Vertex to = vertices.at(t);
        // Recomputed for each edge, because every edge added before may have joined two
        // components. Both ends in one component means that a path between them exists already.
        const auto components = out.connectedComponents();
        const bool closesCycle = std::any_of(components.begin(), components.end(), [&](const auto& component) {
            return std::find(component.begin(), component.end(), from) != component.end()
                && std::find(component.begin(), component.end(), to) != component.end();
        });
        if (closesCycle) {
            to = out.addVertex({});
        }
        out.addEdge(from, to, block);
    }
    return out;
}

std::optional<nkgeo::d2::Layered> unrollBentSheetTube(const nkcad::Part& part, unsigned start)
{
    const nkcad::Sheet& sheet = part.sheet();
    const nkgeo::Vector3d d = nkgeo::normalized(nkcad::bendDirection(sheet));
    const auto rotation = rotationFromXAxis(d);
    const auto& m = rotation.rotationMatrix.entries;
    const nkgeo::Vector3d a { m[0], m[3], m[6] };

    nkcad::Sheet opened(part.brep());
    opened.surfaceGraph = openFaceGraph(sheet.surfaceGraph, start);
    // The lower side is opened from the vertex opposite start, so that both sides begin at the
    // same place. Without such a vertex the lower graph stays empty.
    if (const auto opposite = nkcad::oppositeVertex(sheet, start)) {
        opened.lowerSurfaceGraph = openFaceGraph(sheet.lowerSurfaceGraph, static_cast<unsigned>(*opposite));
    } else {
        opened.lowerSurfaceGraph = nkgeo::d3::graph::FaceGraph(part.brep());
    }
    nkstd::vector<nkcad::PartElement> elements;
    elements.emplace_back(std::move(opened));
    // Starts at 1 because the opened sheet has taken place 0.
    for (std::int32_t i = 1; i < part.elementCount(); ++i) {
        elements.push_back(openedElement(part.element(static_cast<std::uint32_t>(i))));
    }
    const auto openedPart
        = std::make_shared<const nkcad::Part>(std::weak_ptr<const nkgeo::d3::Brep>(part.brep()), std::move(elements));

    const auto graph = nkcad::bendgraph::unfold(openedPart, true);
    const auto& frame = graph.graphData().coordinateSystem.rotationMatrix.entries;
    const nkgeo::Vector3d v { frame[0], frame[1], frame[2] };
    // Only the length of v is divided out, as a comes from a rotation matrix and has length one.
    // acos gives an unsigned angle from 0 to pi.
    const double theta = std::acos(nkgeo::dot(a, v) / nkgeo::norm(v));
    auto rep = createTwoDimRepresentation(graph, theta, false);
    if (zoneOnLowerEdge(rep)) {
        // A bend on the seam would be cut in two: turn the pattern over.
        const double turned = theta >= std::numbers::pi ? theta + std::numbers::pi : theta - std::numbers::pi;
        rep = createTwoDimRepresentation(graph, turned, false);
    }
    return createTubeCuttingLayered(rep);
}

} // namespace kelo::cam
