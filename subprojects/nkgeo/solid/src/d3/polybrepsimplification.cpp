/*
 * Simplifies a triangle mesh by collapsing edges in order of growing quadric error, merging only
 * vertices with the same face labels and the same edge chain. The work runs on one shared
 * CollapseGraph: labelledGraph fills positions, neighbours, labels and links, buildCollapseGraph
 * then derives quadrics from the finished neighbour lists, and collapseEdges consumes the graph
 * through a heap. What comes out of the collapse is a map from each vertex to its survivor.
 * simplifyPolyBrep uses that map to rebuild chains, triangles and normals, leaving the input mesh
 * untouched.
 */
#include <nkgeo/d3/polybrepsimplification.h>

#include <boost/heap/d_ary_heap.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace nkgeo::d3 {

namespace {

// Costs are sums of squared plane distances. A point 0.3 away from a single plane costs 0.09 and
// passes, but on a chain the factor raises it to 0.72 and blocks it; there the raw error may be at
// most 0.1 / 8 = 0.0125.
constexpr double maxCost = 0.1;
constexpr double chainCostFactor = 8.0;
constexpr double smallestDeterminant = 1e-6;
// Both markers are negative, so they cannot equal a face or chain index.
constexpr std::int32_t none = -2;
constexpr std::int32_t several = -1;

using Quadric = std::array<double, 16>;
using Homogeneous = std::array<double, 4>;

// A vertex carries at most two face labels, each with its own normal, and at most one chain;
// beyond that the marker several pins it. The two links are the positions of the gaps before and
// after the vertex in its chain, so they can be joined when neighbours merge.
struct CollapseVertex {
    Homogeneous position {};
    std::int32_t chain = none;
    std::int32_t previousLink = -1;
    std::int32_t nextLink = -1;
    std::int32_t label1 = none;
    std::int32_t label2 = none;
    Vector3d normal1;
    Vector3d normal2;
};

// One collapsible edge with u < v; u is the vertex that survives. The point is where the summed
// quadric is smallest among the places tried, and it serves for cost and normal weights, not as a
// new position.
struct Candidate {
    std::uint32_t u = 0;
    std::uint32_t v = 0;
    Quadric quadric {};
    Homogeneous point {};
    // Not-a-number is kept as infinity so that the heap order stays strict.
    double cost = 0.0;
};

// The heap keeps its largest element on top, so the reversed comparison brings up the cheapest
// candidate.
struct CostAbove {
    bool operator()(const Candidate& a, const Candidate& b) const { return a.cost > b.cost; }
};

using Queue = boost::heap::d_ary_heap<Candidate, boost::heap::arity<2>, boost::heap::mutable_<true>,
    boost::heap::compare<CostAbove>>;

// Evaluates v^T Q v. For the plane z = 0 the quadric has a single 1 at index 10, so a point at z =
// 2 yields 4, its squared distance.
double quadricError(const Quadric& q, const Homogeneous& v)
{
    double sum = 0.0;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            sum += v[r] * q[r * 4 + c] * v[c];
        }
    }
    return sum;
}

Homogeneous midpoint(const Homogeneous& a, const Homogeneous& b)
{
    return { 0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2]), 1.0 };
}

// Minimizes the quadric over x, y, z. The upper left 3x3 block is A and the first three entries of
// the last column are b, so the minimum solves A x = -b.
Homogeneous optimalCollapsePoint(const Homogeneous& a, const Homogeneous& b, const Quadric& q)
{
    const double m00 = q[0], m01 = q[1], m02 = q[2], m10 = q[4], m11 = q[5], m12 = q[6], m20 = q[8], m21 = q[9],
                 m22 = q[10];
    const double det = m00 * (m11 * m22 - m12 * m21) - m01 * (m10 * m22 - m12 * m20) + m02 * (m10 * m21 - m11 * m20);
    // On a flat patch, or where all planes share a direction, A is singular and has no unique
    // minimum; then the better end point or the midpoint is taken instead.
    if (det >= smallestDeterminant) {
        const double b0 = -q[3], b1 = -q[7], b2 = -q[11];
        // Cramer's rule for A x = -b.
        const double x
            = (b0 * (m11 * m22 - m12 * m21) - m01 * (b1 * m22 - m12 * b2) + m02 * (b1 * m21 - m11 * b2)) / det;
        const double y
            = (m00 * (b1 * m22 - m12 * b2) - b0 * (m10 * m22 - m12 * m20) + m02 * (m10 * b2 - b1 * m20)) / det;
        const double z
            = (m00 * (m11 * b2 - b1 * m21) - m01 * (m10 * b2 - b1 * m20) + b0 * (m10 * m21 - m11 * m20)) / det;
        return { x, y, z, 1.0 };
    }
    const double errorA = quadricError(q, a);
    const double errorB = quadricError(q, b);
    // Ties go to a, and the midpoint has to be strictly better than both ends.
    Homogeneous best = errorA <= errorB ? a : b;
    const double bestError = std::min(errorA, errorB);
    const Homogeneous middle = midpoint(a, b);
    if (quadricError(q, middle) < bestError) {
        best = middle;
    }
    return best;
}

Vector3d xyz(const Homogeneous& p)
{
    return Vector3d(p[0], p[1], p[2]);
}

// Positions and collapse points both have 1 as their fourth entry, so this equals the distance in
// space.
double distance4(const Homogeneous& a, const Homogeneous& b)
{
    double sum = 0.0;
    for (int i = 0; i < 4; ++i) {
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    }
    return std::sqrt(sum);
}

bool hasNeighbour(const std::vector<std::uint32_t>& list, std::uint32_t x)
{
    return std::find(list.begin(), list.end(), x) != list.end();
}

// Gives an undirected edge one key whichever way it is named: (7, 3) and (3, 7) both put 3 in the
// high half and 7 in the low half.
std::uint64_t key(std::uint32_t a, std::uint32_t b)
{
    return (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
}

// The three arrays are indexed by the mesh's vertex numbers, and vertices are never erased, so
// indices stay valid during the whole collapse.
struct CollapseGraph {
    std::vector<CollapseVertex> vertices;
    std::vector<std::vector<std::uint32_t>> neighbours;
    std::vector<Quadric> quadrics;

    // Self loops and duplicates are ignored, and both lists change together; the symmetry is what
    // makes the one-sided duplicate test enough.
    void addEdge(std::uint32_t a, std::uint32_t b)
    {
        if (a != b && !hasNeighbour(neighbours[a], b)) {
            neighbours[a].push_back(b);
            neighbours[b].push_back(a);
        }
    }
    void removeEdge(std::uint32_t a, std::uint32_t b)
    {
        std::erase(neighbours[a], b);
        std::erase(neighbours[b], a);
    }
};

// Through the unsigned cast the negative markers become the largest values, so real face labels
// sort first and none comes after them.
bool sortsBefore(std::int32_t a, std::int32_t b)
{
    return static_cast<std::uint32_t>(a) < static_cast<std::uint32_t>(b);
}

// Reads connectivity from triangles as well as from edge polylines, so a polyline without
// triangles still takes part.
CollapseGraph labelledGraph(const PolyBrep& mesh)
{
    CollapseGraph g;
    const std::size_t n = mesh.polyVertices.size();
    g.vertices.resize(n);
    g.neighbours.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Point3d& p = mesh.polyVertices[i].point;
        g.vertices[i].position = { p.x(), p.y(), p.z(), 1.0 };
    }
    for (std::size_t t = 0; t < mesh.polyTriangles.size(); ++t) {
        const PolyTriangle& triangle = mesh.polyTriangles[t];
        const auto f = static_cast<std::int32_t>(mesh.polyTriangleDescriptorToFaceDescriptor[t].value());
        const auto& c = triangle.polyVertexDescriptorTriangle;
        g.addEdge(c[0].value(), c[1].value());
        g.addEdge(c[1].value(), c[2].value());
        g.addEdge(c[2].value(), c[0].value());
        for (int k = 0; k < 3; ++k) {
            CollapseVertex& v = g.vertices[c[k].value()];
            // The first face takes label1, the second label2, and a third turns both into several.
            // Faces 4, 4, 9 leave the labels {4, 9}; a further 6 makes the vertex immovable.
            if (v.label1 == none) {
                v.label1 = f;
            } else if (v.label1 != f && v.label2 == none) {
                v.label2 = f;
            } else if (v.label1 != f && v.label2 != f) {
                v.label1 = several;
                v.label2 = several;
            }
            // If several triangles of one face meet here, the last one read supplies the normal
            // for that face.
            const Vector3d normal = mesh.polyNormals[triangle.polyNormalDescriptorTriangle[k].value()].normal;
            if (f == v.label1) {
                v.normal1 = normal;
            } else if (f == v.label2) {
                v.normal2 = normal;
            }
        }
    }
    for (std::size_t e = 0; e < mesh.polyEdges.size(); ++e) {
        const auto& chain = mesh.polyEdges[e].polyVertexDescriptors;
        for (std::size_t k = 0; k < chain.size(); ++k) {
            CollapseVertex& v = g.vertices[chain[k].value()];
            // A second visit marks the vertex as shared, whether it comes from another chain or
            // from the same one passing twice, as at the repeated end of a closed polyline. Such a
            // vertex can then neither move nor absorb another.
            if (v.chain == none) {
                v.chain = static_cast<std::int32_t>(e);
                v.previousLink = static_cast<std::int32_t>(k);
                v.nextLink = static_cast<std::int32_t>(k + 1);
            } else {
                v.chain = several;
            }
            if (k > 0) {
                g.addEdge(chain[k - 1].value(), chain[k].value());
            }
        }
    }
    // Labels are put in a common order so that vertices on the same two faces compare equal even
    // if they met those faces in opposite order; each normal has to travel with its label.
    for (CollapseVertex& v : g.vertices) {
        if (sortsBefore(v.label2, v.label1)) {
            std::swap(v.label1, v.label2);
            std::swap(v.normal1, v.normal2);
        }
    }
    return g;
}

// Needs complete neighbour lists. Triangles are recognized by connectivity: two neighbours of v
// that are also neighbours of each other span a plane with it.
void buildCollapseGraph(CollapseGraph& g)
{
    g.quadrics.assign(g.vertices.size(), Quadric {});
    for (std::uint32_t v = 0; v < g.vertices.size(); ++v) {
        const Vector3d pv = xyz(g.vertices[v].position);
        const auto& list = g.neighbours[v];
        for (std::size_t i = 0; i < list.size(); ++i) {
            for (std::size_t j = i + 1; j < list.size(); ++j) {
                const std::uint32_t a = list[i];
                const std::uint32_t b = list[j];
                if (!hasNeighbour(g.neighbours[a], b)) {
                    continue;
                }
                Vector3d n = cross(xyz(g.vertices[a].position) - pv, xyz(g.vertices[b].position) - pv);
                const double length = std::sqrt(dot(n, n));
                // A plane through three points on one line is no plane: it would poison the quadric.
                if (!(length > 0.0)) {
                    continue;
                }
                // With a unit normal, p applied to a point gives the distance to the plane, so
                // adding p p^T accumulates squared distances. The plane's orientation drops out
                // because p and -p have the same product.
                n = (1.0 / length) * n;
                const Homogeneous p { n.x(), n.y(), n.z(), -dot(n, pv) };
                for (int r = 0; r < 4; ++r) {
                    for (int c = 0; c < 4; ++c) {
                        g.quadrics[v][r * 4 + c] += p[r] * p[c];
                    }
                }
            }
        }
    }
}

// Equal labels keep a face boundary from being pulled into a face's interior, and equal chain
// numbers keep a chain vertex from merging with one off the chain.
bool qualifies(const CollapseGraph& g, std::uint32_t a, std::uint32_t b)
{
    const CollapseVertex& u = g.vertices[a];
    const CollapseVertex& v = g.vertices[b];
    if (u.chain == several || v.chain == several || u.label1 == several || v.label1 == several) {
        return false;
    }
    if (u.chain != v.chain || u.label1 != v.label1 || u.label2 != v.label2) {
        return false;
    }
    // Two vertices of one chain must also be consecutive in it: position 3 has links 3 and 4,
    // position 4 has 4 and 5, and the shared 4 allows the merge. Without this, a mesh edge cutting
    // across the chain could skip points between them.
    return u.chain == none || u.nextLink == v.previousLink || v.nextLink == u.previousLink;
}

Candidate candidate(const CollapseGraph& g, std::uint32_t a, std::uint32_t b)
{
    Candidate c;
    // Letting the smaller index survive is relied on later, when simplifyPolyBrep resolves the map
    // in one ascending pass.
    c.u = std::min(a, b);
    c.v = std::max(a, b);
    for (int i = 0; i < 16; ++i) {
        c.quadric[i] = g.quadrics[c.u][i] + g.quadrics[c.v][i];
    }
    c.point = optimalCollapsePoint(g.vertices[c.u].position, g.vertices[c.v].position, c.quadric);
    c.cost = quadricError(c.quadric, c.point);
    // Checking u is enough, since qualifies has already demanded equal chains.
    if (g.vertices[c.u].chain != none) {
        c.cost *= chainCostFactor;
    }
    if (std::isnan(c.cost)) {
        c.cost = std::numeric_limits<double>::infinity();
    }
    return c;
}

// Compares the normal of each triangle around u and v before and after its corner moves to p, and
// reports a turn of more than 90 degrees. It has to run before the edges of v are rewired, while
// the old triangles can still be found.
bool foldsOver(const CollapseGraph& g, const Candidate& c, const Vector3d& p)
{
    for (const std::uint32_t x : { c.u, c.v }) {
        const Vector3d px = xyz(g.vertices[x].position);
        const auto& list = g.neighbours[x];
        for (std::size_t i = 0; i < list.size(); ++i) {
            for (std::size_t j = i + 1; j < list.size(); ++j) {
                if (!hasNeighbour(g.neighbours[list[i]], list[j])) {
                    continue;
                }
                const Vector3d a = xyz(g.vertices[list[i]].position);
                const Vector3d b = xyz(g.vertices[list[j]].position);
                // A triangle that contains both u and v shrinks to nothing, so its new cross
                // product is zero and it does not veto the collapse.
                if (dot(cross(a - px, b - px), cross(a - p, b - p)) < 0.0) {
                    return true;
                }
            }
        }
    }
    return false;
}

// The nearer vertex counts more: with du = 1 and dv = 3, the normal of u gets weight 0.75 and that
// of v 0.25. The caller makes sure du + dv is positive; opposite normals that cancel are returned
// without scaling.
Vector3d blend(const Vector3d& ofU, const Vector3d& ofV, double du, double dv)
{
    Vector3d n = (1.0 / (du + dv)) * (du * ofV + dv * ofU);
    const double length = std::sqrt(dot(n, n));
    return length > 0.0 ? (1.0 / length) * n : n;
}

// Returns for every vertex the vertex that now stands for it (itself when none).
std::vector<std::uint32_t> collapseEdges(CollapseGraph& g)
{
    Queue queue;
    // Finds the heap entry of an edge so it can be changed or erased. An edge has an entry here
    // exactly while it is in the heap; a leftover handle would refer to a removed element.
    std::unordered_map<std::uint64_t, Queue::handle_type> queued;
    // Brings the heap in line with the graph for one edge: erase if it no longer qualifies,
    // otherwise change its cost in place or insert it.
    const auto update = [&](std::uint32_t a, std::uint32_t b) {
        const std::uint64_t k = key(a, b);
        const auto it = queued.find(k);
        if (!qualifies(g, a, b)) {
            if (it != queued.end()) {
                queue.erase(it->second);
                queued.erase(it);
            }
            return;
        }
        const Candidate c = candidate(g, a, b);
        if (it != queued.end()) {
            queue.update(it->second, c);
        } else {
            queued.emplace(k, queue.push(c));
        }
    };
    for (std::uint32_t u = 0; u < g.vertices.size(); ++u) {
        for (const std::uint32_t v : g.neighbours[u]) {
            // Each edge is in both neighbour lists; the test visits it once.
            if (u < v) {
                update(u, v);
            }
        }
    }
    std::vector<std::uint32_t> standsFor(g.vertices.size());
    for (std::uint32_t i = 0; i < standsFor.size(); ++i) {
        standsFor[i] = i;
    }
    // The cheapest candidate is on top, so the first one above the limit ends the work; infinite
    // costs never pass.
    while (!queue.empty() && queue.top().cost <= maxCost) {
        // Copied, because pop destroys the element.
        const Candidate c = queue.top();
        queue.pop();
        queued.erase(key(c.u, c.v));
        // The survivor keeps its position, so that is where the fold-over is judged.
        if (foldsOver(g, c, xyz(g.vertices[c.u].position))) {
            // A rejected edge is out of the heap and returns only if a later collapse next to it
            // calls update for it again.
            continue;
        }
        CollapseVertex& u = g.vertices[c.u];
        const CollapseVertex& v = g.vertices[c.v];
        // The survivor inherits the summed planes, so errors keep being measured against the
        // planes of everything merged so far.
        g.quadrics[c.u] = c.quadric;
        const double du = distance4(u.position, c.point);
        const double dv = distance4(v.position, c.point);
        // If both vertices coincide with the collapse point the weights would divide by zero, and
        // u keeps its normals.
        if (du + dv > 0.0) {
            u.normal1 = blend(u.normal1, v.normal1, du, dv);
            u.normal2 = blend(u.normal2, v.normal2, du, dv);
        }
        if (u.chain != none) {
            // Closes the gap left by v. If u has links 4, 5 and v has 3, 4, then v came before u
            // and the result is 3, 5; otherwise v followed and its next link is taken over.
            if (u.previousLink == v.nextLink) {
                u.previousLink = v.previousLink;
            } else {
                u.nextLink = v.nextLink;
            }
        }
        standsFor[c.v] = c.u;
        g.removeEdge(c.u, c.v);
        // Copied because removeEdge shortens this very list during the loop.
        const std::vector<std::uint32_t> moved = g.neighbours[c.v];
        for (const std::uint32_t x : moved) {
            // Queued entries naming v must go before its edges are rewired to u, or the heap could
            // later collapse a vertex that is already gone.
            const auto it = queued.find(key(c.v, x));
            if (it != queued.end()) {
                queue.erase(it->second);
                queued.erase(it);
            }
            g.removeEdge(c.v, x);
            g.addEdge(c.u, x);
        }
        // The quadric of u has changed, which makes the cost of all its edges stale, including
        // those just taken over from v.
        for (const std::uint32_t x : std::vector<std::uint32_t>(g.neighbours[c.u])) {
            update(c.u, x);
        }
    }
    return standsFor;
}

// Output normals deduplicated on exact coordinates, both zeros alike.
class NormalList {
public:
    // Appends straight into the caller's vector, which must outlive this object.
    explicit NormalList(nkstd::vector<PolyNormal>& normals)
        : m_normals(normals)
    {
    }
    PolyNormalDescriptor findOrAddNormal(const Vector3d& n)
    {
        // Adding 0.0 turns -0.0 into 0.0. The hash works on raw bits while keys compare by value,
        // so without this two equal keys could land in different buckets.
        std::array<double, 3> k { n.x() + 0.0, n.y() + 0.0, n.z() + 0.0 };
        const auto it = m_index.find(k);
        if (it != m_index.end()) {
            return PolyNormalDescriptor(it->second);
        }
        const auto index = static_cast<unsigned int>(m_normals.size());
        m_normals.push_back(PolyNormal { n });
        m_index.emplace(k, index);
        return PolyNormalDescriptor(index);
    }

private:
    struct Hash {
        std::size_t operator()(const std::array<double, 3>& a) const
        {
            std::size_t h = 0;
            for (const double d : a) {
                std::uint64_t bits = 0;
                std::memcpy(&bits, &d, sizeof bits);
                h = h * 0x9e3779b97f4a7c15ull ^ (bits + (h << 6) + (h >> 2));
            }
            return h;
        }
    };
    nkstd::vector<PolyNormal>& m_normals;
    std::unordered_map<std::array<double, 3>, unsigned int, Hash> m_index;
};

} // namespace

// Positions come from the surviving input vertices; only their normals may be new.
PolyBrep simplifyPolyBrep(const PolyBrep& mesh)
{
    CollapseGraph g = labelledGraph(mesh);
    buildCollapseGraph(g);
    std::vector<std::uint32_t> target = collapseEdges(g);
    // A vertex always points to a smaller index, so that entry is already final when it is read.
    // With 7 -> 5 and 5 -> 2, vertex 5 keeps 2 and vertex 7 then becomes 2.
    for (std::uint32_t i = 0; i < target.size(); ++i) {
        target[i] = target[i] == i ? i : target[target[i]];
    }
    std::vector<char> usedByChain(g.vertices.size(), 0);
    for (const PolyEdge& chain : mesh.polyEdges) {
        for (const auto v : chain.polyVertexDescriptors) {
            usedByChain[target[v.value()]] = 1;
        }
    }
    PolyBrep result;
    std::vector<std::uint32_t> outputIndex(g.vertices.size(), 0);
    for (std::uint32_t i = 0; i < g.vertices.size(); ++i) {
        // Survivors without any neighbour are dropped unless a chain still runs through them, as
        // when a whole chain shrank to one point.
        if (target[i] == i && (!g.neighbours[i].empty() || usedByChain[i])) {
            outputIndex[i] = static_cast<std::uint32_t>(result.polyVertices.size());
            result.polyVertices.push_back(PolyVertex { Point3d::fromVector(xyz(g.vertices[i].position)) });
        }
    }
    const auto mapped = [&](PolyVertexDescriptor v) { return outputIndex[target[v.value()]]; };
    for (const PolyEdge& chain : mesh.polyEdges) {
        // Exactly one chain is written per input chain, even if it shrinks to a single vertex, so
        // edge numbers keep their meaning. Merged neighbours would repeat a vertex and are written
        // once.
        PolyEdge out;
        for (const auto v : chain.polyVertexDescriptors) {
            const PolyVertexDescriptor m(mapped(v));
            if (out.polyVertexDescriptors.empty() || out.polyVertexDescriptors.back() != m) {
                out.polyVertexDescriptors.push_back(m);
            }
        }
        result.polyEdges.push_back(std::move(out));
    }
    struct Out {
        PolyTriangle triangle;
        FaceDescriptor face;
    };
    std::vector<Out> triangles;
    NormalList normals(result.polyNormals);
    for (std::size_t t = 0; t < mesh.polyTriangles.size(); ++t) {
        const PolyTriangle& in = mesh.polyTriangles[t];
        const FaceDescriptor face = mesh.polyTriangleDescriptorToFaceDescriptor[t];
        std::array<std::uint32_t, 3> corners {};
        for (int k = 0; k < 3; ++k) {
            corners[k] = mapped(in.polyVertexDescriptorTriangle[k]);
        }
        bool degenerate = false;
        for (int k = 0; k < 3; ++k) {
            const Vector3d d = result.polyVertices[corners[k]].point - result.polyVertices[corners[(k + 1) % 3]].point;
            // The limit is on squared length, so a side under 1e-4 drops the triangle even when
            // its corners are distinct.
            degenerate = degenerate || corners[k] == corners[(k + 1) % 3] || dot(d, d) < 1e-8;
        }
        if (degenerate) {
            continue;
        }
        Out out { {}, face };
        for (int k = 0; k < 3; ++k) {
            const CollapseVertex& v = g.vertices[target[in.polyVertexDescriptorTriangle[k].value()]];
            const auto f = static_cast<std::int32_t>(face.value());
            // Merged vertices share their labels, so the survivor has the blended normal for this
            // face. Vertices marked several match neither label, and the triangle keeps its own
            // input normal there.
            const Vector3d normal = f == v.label1 ? v.normal1
                : f == v.label2                   ? v.normal2
                                                  : mesh.polyNormals[in.polyNormalDescriptorTriangle[k].value()].normal;
            out.triangle.polyVertexDescriptorTriangle[k] = PolyVertexDescriptor(corners[k]);
            out.triangle.polyNormalDescriptorTriangle[k] = normals.findOrAddNormal(normal);
        }
        auto& vs = out.triangle.polyVertexDescriptorTriangle;
        auto& ns = out.triangle.polyNormalDescriptorTriangle;
        // Rotating the smallest index to the front gives equal triangles equal keys while
        // preserving the winding: (5, 2, 9) becomes (2, 9, 5). Normals must rotate by the same
        // amount to stay with their corners.
        const auto first
            = std::min_element(vs.begin(), vs.end(), [](auto a, auto b) { return a.value() < b.value(); }) - vs.begin();
        std::rotate(vs.begin(), vs.begin() + first, vs.end());
        std::rotate(ns.begin(), ns.begin() + first, ns.end());
        triangles.push_back(out);
    }
    const auto vertexKey = [](const Out& o) {
        const auto& v = o.triangle.polyVertexDescriptorTriangle;
        return std::array<unsigned int, 3> { v[0].value(), v[1].value(), v[2].value() };
    };
    // Sorting puts duplicates side by side, and stability keeps input order among them, so the
    // first input triangle decides which face and normals survive.
    std::stable_sort(
        triangles.begin(), triangles.end(), [&](const Out& a, const Out& b) { return vertexKey(a) < vertexKey(b); });
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        if (i > 0 && vertexKey(triangles[i]) == vertexKey(triangles[i - 1])) {
            continue;
        }
        result.polyTriangles.push_back(triangles[i].triangle);
        result.polyTriangleDescriptorToFaceDescriptor.push_back(triangles[i].face);
    }
    // Both derived tables are built last, from the finished arrays. The face count comes from the
    // input, so a face that lost all its triangles still has an empty list and face numbers do not
    // shift.
    result.updateBoundingBox();
    result.buildFaceTriangleIndex(static_cast<std::uint32_t>(mesh.faceDescriptorToPolyTriangleDescriptors.size()));
    return result;
}

} // namespace nkgeo::d3
