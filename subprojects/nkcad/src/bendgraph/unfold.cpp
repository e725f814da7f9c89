/*
 * Turns one side of a sheet part into a bend graph, with flanges as vertices and bends as edges.
 * unfold picks the surface graph of the requested side, keeps the edges that pass the bend test,
 * adds a flange for each surface touching one, and then has createBend fill the edges. Flanges
 * have to come first, because createBend looks up both end surfaces in the map that the flange
 * loop fills. Each bend stores its zone's place twice, as a 2D frame seen from either flange.
 */
#include <nkcad/bendgraph/bendzonearea.h>
#include <nkcad/bendgraph/flangearea.h>
#include <nkcad/bendgraph/unfold.h>
#include <nkcad/sheet/bendframes.h>
#include <nkcad/sheet/bendtests.h>

#include <vector>

namespace nkcad::bendgraph {

namespace {

using nkgeo::Vector3d;

Frame2d fromAxes(double ox, double oy, double xx, double xy, double yx, double yy)
{
    return makeFrame2d(ox, oy, xx, xy, yx, yy);
}

VertexData flange(const SurfaceGraph& graph, nkgraph::Vertex v, const Part& part, bool firstSide)
{
    return VertexData(flangeArea(graph, v, part, std::nullopt), projectFeatures(part, v, firstSide));
}

} // namespace

// Both end surfaces of e must already be in surfaceToBendVertex, since at() throws for a missing
// key. The 3D frames of the two surfaces and of the bend zone are reduced to 2D by dot products
// with each surface's own axes.
Bend createBend(const SurfaceGraph& graph, const nkgraph::Edge& e, double thickness,
    const std::map<nkgraph::Vertex, nkgraph::Vertex>& surfaceToBendVertex)
{
    const nkgraph::Vertex b = e.source();
    const nkgraph::Vertex c = e.target();
    const Frame fb = bendAxis(b, graph, std::nullopt);
    const Frame fc = bendAxis(c, graph, std::nullopt);
    const Frame gb = reversedBendAxis(e, graph, b);
    const Frame gc = reversedBendAxis(e, graph, c);
    const auto [angle, r] = bendAngleAndRadius(e, graph);

    Bend bend;
    // A negative angle stores -r without the thickness, any other angle adds the thickness. With
    // thickness 2, r = 3 at a positive angle stores 5, and r = -5 at a negative angle also stores
    // 5.
    bend.data = BendDataStandard(angle < 0 ? -r : thickness + r, angle, area(e, graph, gb), 0.0);

    const Vector3d ob = fb.origin;
    const Vector3d xb = frameX(fb);
    const Vector3d yb = frameY(fb);
    const Vector3d ogb = gb.origin;
    const Vector3d xgb = frameX(gb);
    const Vector3d ygb = frameY(gb);
    const Vector3d d = ogb - ob;
    const double u = nkgeo::dot(xgb, xb);
    const double v = nkgeo::dot(xgb, yb);
    // The y axis is the x axis (u, v) turned by 90 degrees, not a projection of ygb, so the frame
    // stays right-handed.
    bend.vertexBendData[0] = { surfaceToBendVertex.at(b), fromAxes(nkgeo::dot(d, xb), nkgeo::dot(d, yb), u, v, -v, u) };

    const Vector3d oc = fc.origin;
    const Vector3d xc = frameX(fc);
    const Vector3d yc = frameY(fc);
    const Vector3d ogc = gc.origin;
    const Vector3d xgc = frameX(gc);
    const Vector3d ygc = frameY(gc);
    // b's zone origin seen from c: along the bend line to its height, then
    // across the developed zone.
    const Vector3d p = ogc + nkgeo::dot(ogb - ogc, ygc) * ygc + (angle * r) * xgc;
    const Vector3d pc = p - oc;
    const double py = nkgeo::dot(ygb, xc);
    const double qy = nkgeo::dot(ygb, yc);
    // Seen from c the frame is built from the y axis (py, qy), and x follows as (qy, -py). If ygb
    // runs along yc, py = 0 and qy = 1 give the unrotated axes (1, 0) and (0, 1).
    bend.vertexBendData[1]
        = { surfaceToBendVertex.at(c), fromAxes(nkgeo::dot(pc, xc), nkgeo::dot(pc, yc), qy, -py, py, qy) };
    return bend;
}

BendGraph unfold(const std::shared_ptr<const Part>& part, bool firstSide)
{
    BendGraph result;
    // sheet() is reached only once the part is known to be a sheet. Every other input gives a
    // graph whose data has not been filled in.
    if (!part || part->featureCount() == 0 || !part->isSheet()) {
        return result;
    }
    const Sheet& sheet = part->sheet();
    const SurfaceGraph& graph = firstSide ? sheet.surfaceGraph : sheet.lowerSurfaceGraph;

    // The bend view: every surface, the edges that are developable bends.
    // The bend test asks for fits and frames: each direction of an edge is
    // tested once.
    std::map<std::pair<void*, nkgraph::Vertex>, bool> verdicts;
    const auto isBend = [&](const nkgraph::Edge& edge) {
        // The source belongs to the key so that the two directions of an edge get separate
        // verdicts.
        const auto key = std::make_pair(edge.dataPosition(), edge.source());
        const auto found = verdicts.find(key);
        if (found != verdicts.end()) {
            return found->second;
        }
        return verdicts[key] = isValidBend(edge, graph);
    };
    std::vector<nkgraph::Edge> bends;
    for (const auto& edge : graph.edges()) {
        if (isBend(edge)) {
            bends.push_back(edge);
        }
    }
    std::vector<nkgraph::Vertex> bentSurfaces;
    for (const auto v : graph.vertices()) {
        for (const auto& entry : graph.outEdges(v)) {
            if (isBend(nkgraph::Edge(v, entry.target(), entry.dataPosition()))) {
                bentSurfaces.push_back(v);
                break;
            }
        }
    }

    BendGraphData& data = result.graphData();
    data.part = part;
    // The result shares these two maps through pointers, so entries written further down show up
    // in its data as well.
    auto lists = std::make_shared<std::map<nkgraph::Vertex, nkstd::vector<nkgraph::Vertex>>>();
    auto toFlange = std::make_shared<std::map<nkgraph::Vertex, nkgraph::Vertex>>();
    data.bendToSurfaceVertices = lists;
    data.surfaceToBendVertex = toFlange;
    if (graph.numVertices() > 0) {
        data.coordinateSystem = bendAxis(0, graph, std::nullopt);
    }

    if (!bends.empty()) {
        for (const auto v : bentSurfaces) {
            const auto n = result.addVertex(flange(graph, v, *part, firstSide));
            (*lists)[n] = { v };
            (*toFlange)[v] = n;
        }
        for (const auto& edge : bends) {
            const auto bs = toFlange->at(edge.source());
            const auto bt = toFlange->at(edge.target());
            // A second bend between the same two surfaces (a bend line split
            // by a notch) is an edge of its own, so that its zone and bend
            // line stay in the flat pattern.
            result.addParallelEdge(bs, bt, createBend(graph, edge, sheet.thickness, *toFlange));
        }
    } else if (graph.numVertices() > 0) {
        // Without any bend, surface 0 alone stands for the whole pattern. The maps use index 0
        // directly because this is the first vertex added to an empty graph.
        result.addVertex(flange(graph, 0, *part, firstSide));
        (*lists)[0] = { 0 };
        (*toFlange)[0] = 0;
    }
    return result;
}

} // namespace nkcad::bendgraph
