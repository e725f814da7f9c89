#include <nkcad/bendgraph/flatlayout.h>
#include <nkcad/nkcadexception.h>
#include <nkcad/sheet/part.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d2/area.h>
#include <nkgeo/d2/areaequality.h>
#include <nkgeo/d2/segmentedit.h>

#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace nkcad::bendgraph {

namespace {

constexpr double tolerance = 1e-4;
constexpr double squaredTolerance = 1e-8;

nkgeo::d2::Area placed(const nkgeo::d2::Area& area, const Frame2d& frame)
{
    nkgeo::d2::Area copy(area);
    copy.transform(frame);
    return copy;
}

double squaredDistance(double ax, double ay, double bx, double by)
{
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

bool sameSideFrame(const Frame2d& a, const Frame2d& b)
{
    const auto& ma = a.rotationMatrix.entries;
    const auto& mb = b.rotationMatrix.entries;
    return squaredDistance(a.origin[0], a.origin[1], b.origin[0], b.origin[1]) < squaredTolerance
        && squaredDistance(ma[0], ma[1], mb[0], mb[1]) < squaredTolerance;
}

// The same bend data and, at both ends, the same side frame.
bool sameBend(const Bend& a, const Bend& b, const std::pair<nkgraph::Vertex, nkgraph::Vertex>& ends)
{
    if (!isApprox(standardData(a), standardData(b))) {
        return false;
    }
    for (const nkgraph::Vertex v : { ends.first, ends.second }) {
        const VertexBendData* sideA = sideOf(a, v);
        const VertexBendData* sideB = sideOf(b, v);
        if (sideA == nullptr || sideB == nullptr || !sameSideFrame(sideA->bendFrame, sideB->bendFrame)) {
            return false;
        }
    }
    return true;
}

// Whether every row of the n x n relation can be paired with a column of its
// own (augmenting paths; n is the handful of bends between two flanges).
bool hasPerfectMatching(const std::vector<char>& relation, std::size_t n)
{
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> rowOfColumn(n, none);
    for (std::size_t row = 0; row < n; ++row) {
        std::vector<char> visited(n, 0);
        const auto augment = [&](const auto& self, std::size_t r) -> bool {
            for (std::size_t c = 0; c < n; ++c) {
                if (relation[r * n + c] == 0 || visited[c] != 0) {
                    continue;
                }
                visited[c] = 1;
                if (rowOfColumn[c] == none || self(self, rowOfColumn[c])) {
                    rowOfColumn[c] = r;
                    return true;
                }
            }
            return false;
        };
        if (!augment(augment, row)) {
            return false;
        }
    }
    return true;
}

} // namespace

Frame2d bendPlacement(const BendGraph& graph, const FlatLayout& layout, const nkgraph::Edge& edge)
{
    const auto first = graph.edge(edge.source(), edge.target());
    if (first && first->dataPosition() != edge.dataPosition()) {
        // A second bend between the same two flanges (a bend line split by a
        // notch): the layout keeps one frame per flange pair, so this one is
        // placed from its source flange, where its own side frame puts it.
        const Bend& bend = graph[edge];
        const VertexBendData* side = sideOf(bend, edge.source());
        if (side == nullptr) {
            throw Exception("Invalid bend encountered");
        }
        return compose(layout.flangeFrames.at(edge.source()), side->bendFrame);
    }
    return layout.bendFrames.at(nkgraph::orderKey(edge));
}

double sheetThickness(const BendGraph& graph)
{
    const auto& part = graph.graphData().part;
    if (!part) {
        throw Exception("Bend graph without part has no sheet thickness");
    }
    return part->sheet().thickness;
}

FlatLayout flatLayout(const BendGraph& graph)
{
    if (graph.numVertices() == 0) {
        throw Exception("Flat layout of a bend graph without flanges");
    }
    FlatLayout layout;
    layout.flangeFrames[0] = Frame2d {};
    layOutFrom(graph, 0, layout);
    // A bend between two placed flanges that the walk did not take closes a
    // ring (a tube folded from sheet): its two flanges would have to meet in
    // the plane, and its zone has no place.
    for (const auto& edge : graph.edges()) {
        const auto first = graph.edge(edge.source(), edge.target());
        if (first && first->dataPosition() != edge.dataPosition()) {
            continue;
        }
        if (layout.flangeFrames.count(edge.source()) != 0 && layout.flangeFrames.count(edge.target()) != 0
            && layout.bendFrames.count(nkgraph::orderKey(edge)) == 0) {
            throw Exception("A closed ring of flanges has no flat layout");
        }
    }
    return layout;
}

void layOutFrom(const BendGraph& graph, nkgraph::Vertex v, FlatLayout& layout)
{
    // Depth first and pre-order, each neighbour laid out completely before
    // the next is looked at, on a stack of its own: a long chain of flanges
    // must not take one level of the thread's stack per flange.
    struct Level {
        nkgraph::Vertex vertex;
        Frame2d placement;
        std::vector<nkgraph::Vertex> neighbours;
        std::size_t next = 0;
    };
    std::vector<Level> stack;
    const auto enter = [&](nkgraph::Vertex u) {
        Level level { u, layout.flangeFrames.try_emplace(u).first->second, {}, 0 };
        for (const auto& entry : graph.outEdges(u)) {
            level.neighbours.push_back(entry.target());
        }
        stack.push_back(std::move(level));
    };
    enter(v);
    while (!stack.empty()) {
        Level& top = stack.back();
        if (top.next == top.neighbours.size()) {
            stack.pop_back();
            continue;
        }
        const nkgraph::Vertex from = top.vertex;
        const nkgraph::Vertex n = top.neighbours[top.next++];
        if (layout.flangeFrames.count(n) != 0) {
            continue;
        }
        const auto edge = graph.edge(from, n);
        const Bend& bend = graph[*edge];
        const VertexBendData* sideV = sideOf(bend, from);
        const VertexBendData* sideN = sideOf(bend, n);
        if (sideV == nullptr || sideN == nullptr) {
            throw Exception("Invalid bend encountered");
        }
        const Frame2d bendFrame = compose(top.placement, sideV->bendFrame);
        layout.bendFrames.try_emplace(nkgraph::orderKey(*edge), bendFrame);
        layout.flangeFrames[n] = compose(bendFrame, inverse(sideN->bendFrame));
        enter(n);
    }
}

std::optional<nkgeo::d2::Area> flatArea(const BendGraph& graph, const FlatLayout& layout)
{
    std::vector<nkgeo::d2::Area> pieces;
    for (nkgraph::Vertex i = 0; i < graph.numVertices(); ++i) {
        pieces.push_back(placed(graph[i].area, layout.flangeFrames.at(i)));
    }
    for (const auto& edge : graph.edges()) {
        const Bend& bend = graph[edge];
        pieces.push_back(placed(standardData(bend).area, bendPlacement(graph, layout, edge)));
    }
    return nkgeo::d2::uniteAll(std::move(pieces));
}

std::optional<BendGraph> flatBendGraph(const BendGraph& graph)
{
    const FlatLayout layout = flatLayout(graph);
    auto flat = flatArea(graph, layout);
    if (!flat) {
        return std::nullopt;
    }
    nkstd::vector<ProjectedFeature> features;
    for (nkgraph::Vertex i = 0; i < graph.numVertices(); ++i) {
        const Frame2d& frame = layout.flangeFrames.at(i);
        for (const ProjectedFeature& feature : graph[i].projectedFeatures) {
            ProjectedFeature moved { feature.elementIndex, {} };
            moved.outline.reserve(feature.outline.size());
            for (const auto& segment : feature.outline) {
                moved.outline.push_back(nkgeo::d2::transform(segment, frame));
            }
            features.push_back(std::move(moved));
        }
    }
    BendGraph result;
    result.addVertex(VertexData(std::move(*flat), std::move(features)));
    BendGraphData& data = result.graphData();
    data.part = graph.graphData().part;
    data.coordinateSystem = graph.graphData().coordinateSystem;
    return result;
}

nkgeo::d2::Area flangeOverlapArea(const BendGraph& graph)
{
    const FlatLayout layout = flatLayout(graph);
    const auto count = graph.numVertices();
    std::vector<nkgeo::d2::Area> flanges;
    std::vector<nkgeo::Box2d> boxes;
    flanges.reserve(count);
    boxes.reserve(count);
    for (nkgraph::Vertex i = 0; i < count; ++i) {
        flanges.push_back(placed(graph[i].area, layout.flangeFrames.at(i)));
        boxes.push_back(flanges.back().boundingBox());
    }
    nkgeo::d2::Area result;
    for (std::size_t i = 0; i < count; ++i) {
        nkgeo::d2::Area overlaps;
        for (std::size_t j = i + 1; j < count; ++j) {
            // Boxes that do not meet hold regions that do not meet: the
            // intersection would be empty.
            if (!nkgeo::overlaps(boxes[i], boxes[j])) {
                continue;
            }
            try {
                nkgeo::d2::Area common(flanges[j]);
                common.booleanOperation(nkgeo::d2::Area(flanges[i]), 1, 1);
                overlaps.booleanOperation(std::move(common), 0, 1);
            } catch (const NKexception&) {
                // A failed Boolean of one pair leaves the others' result intact.
            }
        }
        result.booleanOperation(std::move(overlaps), 0, 1);
    }
    return result;
}

bool isApprox(const BendDataStandard& first, const BendDataStandard& second)
{
    return std::abs(first.angle - second.angle) < tolerance && std::abs(first.radius - second.radius) < tolerance
        && nkgeo::d2::isEqual(second.area, first.area, tolerance);
}

bool isApprox(const BendGraph& first, const BendGraph& second)
{
    if (first.numVertices() != second.numVertices() || first.numEdges() != second.numEdges()) {
        return false;
    }
    for (nkgraph::Vertex i = 0; i < first.numVertices(); ++i) {
        if (!nkgeo::d2::isEqual(second[i].area, first[i].area, tolerance)) {
            return false;
        }
    }
    // Bends between the same two flanges (a bend split by a relief notch) are
    // told apart by their data only: each bend of the first graph needs its own
    // approximate partner in the second, in whatever order they were added.
    using Key = std::pair<nkgraph::Vertex, nkgraph::Vertex>;
    std::map<Key, std::pair<std::vector<nkgraph::Edge>, std::vector<nkgraph::Edge>>> groups;
    for (const auto& edge : first.edges()) {
        groups[nkgraph::orderKey(edge)].first.push_back(edge);
    }
    for (const auto& edge : second.edges()) {
        groups[nkgraph::orderKey(edge)].second.push_back(edge);
    }
    for (const auto& [key, edges] : groups) {
        const auto& [mine, theirs] = edges;
        if (mine.size() != theirs.size()) {
            return false;
        }
        const std::size_t n = mine.size();
        std::vector<char> matches(n * n);
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                matches[i * n + j] = sameBend(first[mine[i]], second[theirs[j]], key) ? 1 : 0;
            }
        }
        if (!hasPerfectMatching(matches, n)) {
            return false;
        }
    }
    return true;
}

} // namespace nkcad::bendgraph
