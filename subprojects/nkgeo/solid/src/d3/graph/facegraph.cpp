/*
 * Keeps a graph whose vertices and edges carry lists of face uses and edge uses, together with two
 * maps that lead from a face use to its vertex and its edge. The base class holds the graph and
 * the blocks; methods that change it here must keep the maps in step. Vertices are plain numbers
 * that shift when one is removed, whereas an edge handle also points at its data inside one
 * particular graph. Copying therefore translates the handles, and removing a vertex renumbers
 * their ends.
 */
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/graph/facegraph.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace nkgeo::d3::graph {

namespace {

template <class List, class Value> bool contains(const List& list, const Value& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

template <class List, class Value> void appendIfMissing(List& list, const Value& value)
{
    if (!contains(list, value)) {
        list.push_back(value);
    }
}

} // namespace

// brep may be null; addEdge then throws when the two vertices are already joined.
FaceGraph::FaceGraph(std::shared_ptr<const Brep> brep)
    : m_brep(std::move(brep))
{
}

FaceGraph::FaceGraph(const FaceGraph& other)
    : FaceGraphBase(other)
    , m_brep(other.m_brep)
    , m_faceUseToVertex(other.m_faceUseToVertex)
{
    takeEdgeMap(other);
}

// Delegates to the copy, so a move costs as much as a copy and the handles are translated, not
// taken over.
FaceGraph::FaceGraph(FaceGraph&& other)
    : FaceGraph(std::as_const(other))
{
    other.m_brep.reset();
    other.m_faceUseToVertex.clear();
    other.m_faceUseToEdge.clear();
}

FaceGraph& FaceGraph::operator=(const FaceGraph& other)
{
    if (this != &other) {
        // If copying throws, the graph assigned to is still unchanged.
        FaceGraph copy(other);
        *this = std::move(copy);
    }
    return *this;
}

FaceGraph& FaceGraph::operator=(FaceGraph&& other)
{
    if (this != &other) {
        // The base's move exchanges the edge list itself, so the handles in
        // the taken edge map stay valid.
        FaceGraphBase::operator=(std::move(static_cast<FaceGraphBase&>(other)));
        m_brep = std::move(other.m_brep);
        m_faceUseToVertex = std::move(other.m_faceUseToVertex);
        m_faceUseToEdge = std::move(other.m_faceUseToEdge);
        other.m_brep.reset();
        other.m_faceUseToVertex.clear();
        other.m_faceUseToEdge.clear();
    }
    return *this;
}

// The copy holds its edges at the same positions of its edge list, so each
// handle is translated by position.
void FaceGraph::takeEdgeMap(const FaceGraph& from)
{
    std::map<const void*, std::size_t> positionOf;
    for (const nkgraph::Edge e : from.edges()) {
        // The size is read before the insertion, so the edges get 0, 1, 2 and so on in list order.
        positionOf.emplace(e.dataPosition(), positionOf.size());
    }
    nkstd::vector<nkgraph::Edge> own;
    for (const nkgraph::Edge e : edges()) {
        own.push_back(e);
    }
    m_faceUseToEdge.clear();
    for (const auto& [face, edge] : from.m_faceUseToEdge) {
        const auto it = positionOf.find(edge.dataPosition());
        if (it != positionOf.end()) {
            // Source and target stay as they are, since vertex numbers mean the same in both
            // graphs; the data position is replaced by that of the own edge at the same place.
            m_faceUseToEdge.emplace(face, nkgraph::Edge(edge.source(), edge.target(), own[it->second].dataPosition()));
        }
    }
}

nkgraph::Vertex FaceGraph::addVertex(nkstd::vector<FaceUseDescriptor> faces)
{
    if (!faces.empty()) {
        // The first face decides: if it already has a vertex, that one is returned as it stands
        // and the other faces are not added to it.
        if (const auto it = m_faceUseToVertex.find(faces.front()); it != m_faceUseToVertex.end()) {
            return it->second;
        }
    }
    const auto v = FaceGraphBase::addVertex(NodeBlock { faces });
    for (const auto face : faces) {
        m_faceUseToVertex[face] = v;
    }
    return v;
}

nkgraph::Edge FaceGraph::addEdge(nkgraph::Vertex a, nkgraph::Vertex b, const nkstd::vector<FaceUseDescriptor>& faces,
    EdgeUseDescriptor from, EdgeUseDescriptor to)
{
    nkgraph::Edge edge;
    if (const auto existing = this->edge(a, b)) {
        if (!m_brep) {
            throw std::logic_error("A face graph without a body cannot extend an edge");
        }
        edge = *existing;
        EdgeBlock& block = (*this)[edge];
        const auto& aFaces = (*this)[a].upwardFaces;
        // The stored edge may have been added as (b, a), and its From list then holds the uses on
        // b. The face of the first From use tells which list belongs to a, and the new pair is
        // tested the same way below. In that reversed case, a from that lies on a goes into the To
        // list.
        const bool aOnFrom
            = !block.boundaryEUsFrom.empty() && contains(aFaces, m_brep->faceUseOf(block.boundaryEUsFrom.front()));
        auto& aSide = aOnFrom ? block.boundaryEUsFrom : block.boundaryEUsTo;
        auto& bSide = aOnFrom ? block.boundaryEUsTo : block.boundaryEUsFrom;
        if (contains(aFaces, m_brep->faceUseOf(from))) {
            appendIfMissing(aSide, from);
            appendIfMissing(bSide, to);
        } else {
            appendIfMissing(aSide, to);
            appendIfMissing(bSide, from);
        }
        block.upwardFaces.insert(block.upwardFaces.end(), faces.begin(), faces.end());
        // unique drops equal neighbours only, so the faces must be sorted first.
        std::sort(block.upwardFaces.begin(), block.upwardFaces.end(),
            [](FaceUseDescriptor x, FaceUseDescriptor y) { return x.value() < y.value(); });
        block.upwardFaces.erase(
            std::unique(block.upwardFaces.begin(), block.upwardFaces.end()), block.upwardFaces.end());
    } else {
        edge = FaceGraphBase::addEdge(a, b, EdgeBlock { faces, { from }, { to } }).first;
    }
    for (const auto face : faces) {
        m_faceUseToEdge.insert_or_assign(face, edge);
    }
    return edge;
}

nkgraph::Edge FaceGraph::addEdge(nkgraph::Vertex a, nkgraph::Vertex b, const EdgeBlock& block)
{
    if (block.boundaryEUsFrom.empty() || block.boundaryEUsTo.empty()) {
        throw std::invalid_argument("A face graph edge needs an edge use on either side");
    }
    const auto edge = addEdge(a, b, block.upwardFaces, block.boundaryEUsFrom.front(), block.boundaryEUsTo.front());
    EdgeBlock& stored = (*this)[edge];
    const auto extend = [](const auto& given, auto& list) {
        nkstd::vector<EdgeUseDescriptor> missing;
        for (std::size_t i = 1; i < given.size(); ++i) {
            if (!contains(list, given[i])) {
                missing.push_back(given[i]);
            }
        }
        list.insert(list.end(), missing.begin(), missing.end());
    };
    extend(block.boundaryEUsFrom, stored.boundaryEUsFrom);
    extend(block.boundaryEUsTo, stored.boundaryEUsTo);
    return edge;
}

void FaceGraph::removeEdge(const nkgraph::Edge& given)
{
    // The handle may be an entry of the edge map that is erased below.
    const nkgraph::Edge edge = given;
    // The faces are read from the block, which is gone once the base removes the edge.
    for (const auto face : (*this)[edge].upwardFaces) {
        m_faceUseToEdge.erase(face);
    }
    FaceGraphBase::removeEdge(edge);
}

void FaceGraph::removeVertex(nkgraph::Vertex v)
{
    for (const auto face : (*this)[v].upwardFaces) {
        m_faceUseToVertex.erase(face);
    }
    nkstd::vector<nkgraph::Edge> incident;
    // The edges are gathered first, because removing one while walking outEdges would disturb the
    // walk. An edge from v to itself can appear twice and must not be removed twice.
    for (const nkgraph::Edge e : outEdges(v)) {
        const bool listed = std::any_of(incident.begin(), incident.end(),
            [&](const nkgraph::Edge& other) { return other.dataPosition() == e.dataPosition(); });
        if (!listed) {
            incident.push_back(e);
        }
    }
    for (const auto& e : incident) {
        removeEdge(e);
    }
    FaceGraphBase::removeVertex(v);
    // Removing v shifts higher vertices down by one: with v = 2, vertex 3 becomes 2 and 1 stays.
    // Vertex numbers kept by callers go stale in the same way.
    const auto lowered = [v](nkgraph::Vertex u) { return u > v ? u - 1 : u; };
    for (auto& entry : m_faceUseToVertex) {
        entry.second = lowered(entry.second);
    }
    for (auto& entry : m_faceUseToEdge) {
        const auto& e = entry.second;
        entry.second = nkgraph::Edge(lowered(e.source()), lowered(e.target()), e.dataPosition());
    }
}

std::optional<nkgraph::Vertex> FaceGraph::vertex(FaceDescriptor face) const
{
    // Both uses of the face may have a vertex; the front one is preferred.
    const auto [front, back] = Brep::faceUses(face);
    if (const auto it = m_faceUseToVertex.find(front); it != m_faceUseToVertex.end()) {
        return it->second;
    }
    if (const auto it = m_faceUseToVertex.find(back); it != m_faceUseToVertex.end()) {
        return it->second;
    }
    return std::nullopt;
}

void FaceGraph::indexEdges()
{
    m_faceUseToEdge.clear();
    for (const nkgraph::Edge e : edges()) {
        for (const auto face : (*this)[e].upwardFaces) {
            m_faceUseToEdge.emplace(face, e);
        }
    }
}

// Derives both maps afresh from the blocks, so the blocks decide where maps and graph disagree.
void FaceGraph::rebuildIndex()
{
    indexEdges();
    m_faceUseToVertex.clear();
    for (const auto v : vertices()) {
        for (const auto face : (*this)[v].upwardFaces) {
            m_faceUseToVertex.emplace(face, v);
        }
    }
}

bool operator==(const FaceGraph& a, const FaceGraph& b)
{
    if (a.numVertices() != b.numVertices() || a.numEdges() != b.numEdges()) {
        return false;
    }
    // Ends are compared by their faces and number of edges, not by vertex number, so graphs built
    // in a different order can be equal.
    const auto sameEnd = [&](nkgraph::Vertex u, nkgraph::Vertex w) {
        return a[u].upwardFaces == b[w].upwardFaces && a.outEdges(u).size() == b.outEdges(w).size();
    };
    nkstd::vector<nkgraph::Edge> candidates;
    for (const nkgraph::Edge m : b.edges()) {
        candidates.push_back(m);
    }
    // Matching is an equivalence of edges, so taking the first free match
    // finds a one-to-one matching whenever one exists.
    nkstd::vector<bool> taken(candidates.size(), false);
    for (const nkgraph::Edge e : a.edges()) {
        bool matched = false;
        for (std::size_t i = 0; i < candidates.size() && !matched; ++i) {
            const nkgraph::Edge m = candidates[i];
            if (taken[i] || !(a[e] == b[m])) {
                continue;
            }
            // The second case accepts an edge stored in the opposite direction.
            if ((sameEnd(e.source(), m.source()) && sameEnd(e.target(), m.target()))
                || (sameEnd(e.source(), m.target()) && sameEnd(e.target(), m.source()))) {
                taken[i] = true;
                matched = true;
            }
        }
        if (!matched) {
            return false;
        }
    }
    // Both graphs have the same number of edges, so once each edge of a has its own partner, none
    // of b is left over.
    return true;
}

} // namespace nkgeo::d3::graph
