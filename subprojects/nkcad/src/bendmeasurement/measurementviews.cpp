/*
 * Turns a group of measured flanges and bends into a 2d drawing. drawView picks a camera, projects
 * the flange end points into a view box, collects the mesh edges near that box, cuts them into
 * pieces by distance from it, and adds the dimensions last. The view box ties the steps together:
 * it has to be complete before edges are selected or cut, and the renderer keeps a pointer to it.
 * The public functions supply the marks buffer, which drawView clears and refills for the sub
 * graph at hand.
 */
#include <nkcad/bendmeasurement/bendangledimensions.h>
#include <nkcad/bendmeasurement/measurementcamera.h>
#include <nkcad/bendmeasurement/measurementgeometry.h>
#include <nkcad/bendmeasurement/measurementgraph.h>
#include <nkcad/bendmeasurement/measurementlabels.h>
#include <nkcad/bendmeasurement/measurementviews.h>
#include <nkcad/bendmeasurement/outlineflanges.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/polybrep.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace nkcad {

using nkgeo::Box2d;
using nkgeo::Point2d;
using nkgeo::d2::Segment;

namespace {

// A stretch of one projected line together with the ring it falls in. The edge number is later
// looked up in marks, which markFaceUse fills by brep edge, so both have to use the same
// numbering.
struct EdgePiece {
    Segment segment;
    std::uint32_t edge = 0;
    int ring = 0;
};

// The factor is halved where the boxes are built, so it measures growth of the whole box rather
// than of one side. For a view box 100 wide the three rings reach 25, 50 and 75 beyond each side,
// and the stroke gets thinner from ring to ring.
struct Ring {
    double factor;
    double width;
};

constexpr std::array<Ring, 3> rings { { { 0.5, 1.0 }, { 1.0, 0.9 }, { 1.5, 0.8 } } };

// Widened by factor x extent on every side; the smaller value is the new minimum,
// so an inverted box becomes the whole plane.
Box2d widened(const Box2d& box, double factor)
{
    Box2d result;
    for (std::size_t i = 0; i < 2; ++i) {
        const double extent = box.upper[i] - box.lower[i];
        const double a = box.lower[i] - extent * factor;
        const double b = box.upper[i] + extent * factor;
        result.lower[i] = std::min(a, b);
        result.upper[i] = std::max(a, b);
    }
    return result;
}

bool isValid(const Box2d& box)
{
    return box.lower.x() <= box.upper.x() && box.lower.y() <= box.upper.y();
}

bool inside(const Box2d& box, const Point2d& p)
{
    return box.lower.x() <= p.x() && p.x() <= box.upper.x() && box.lower.y() <= p.y() && p.y() <= box.upper.y();
}

// Walks the outer loop alone, so the border of a hole in this face is not marked from here. Edge
// numbers beyond the buffer are ignored, because marks is sized by the mesh's poly edges and not
// by the brep.
void markFaceUse(const nkgeo::d3::Brep& brep, nkgeo::d3::FaceUseDescriptor f, std::vector<bool>& marks)
{
    for (const auto k : brep.edgeUses(brep.outerLoopUse(f))) {
        const auto e = brep.edgeOf(k);
        if (e < marks.size()) {
            marks[e] = true;
        }
    }
}

// Tries the rings from the innermost outwards and gives a line, or a part of it, to the first ring
// that holds it. What still lies outside the last ring is dropped. For a view box from 0 to 100
// and a horizontal line through it from x = 50 to 200, the cuts fall at 125, 150 and 175: the
// pieces are 50 to 125, 125 to 150 and 150 to 175, and the rest up to 200 disappears.
std::vector<EdgePiece> ringPieces(const Box2d& viewBox, const std::vector<std::pair<Segment, std::uint32_t>>& lines)
{
    std::array<Box2d, 3> boxes;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        boxes[i] = widened(viewBox, 0.5 * rings[i].factor);
    }
    std::vector<EdgePiece> pieces;
    // Without measured flanges the box is inverted and ring 0 is the whole
    // plane; its infinite sides must not be intersected.
    const bool wholePlane = nkgeo::isEmpty(viewBox);
    for (const auto& [line, edge] : lines) {
        Point2d a = line.from;
        Point2d b = line.to;
        // Lines shorter than 1e-4 in the projection are skipped; the limit is squared because the
        // distance is.
        if (nkgeo::squaredDistance(a, b) < 1e-8) {
            continue;
        }
        if (wholePlane) {
            pieces.push_back({ Segment(a, b), edge, 0 });
            continue;
        }
        for (int ring = 0; ring < 3; ++ring) {
            const Box2d& box = boxes[static_cast<std::size_t>(ring)];
            const auto q = boxEdgeIntersections(box, a, b);
            if (q.empty()) {
                if (inside(box, a) && inside(box, b)) {
                    pieces.push_back({ Segment(a, b), edge, ring });
                    break;
                }
                continue;
            }
            // Two crossings mean that the line passes right through this box. It is kept whole in
            // this ring, including the ends that stick out.
            if (q.size() == 2) {
                pieces.push_back({ Segment(a, b), edge, ring });
                break;
            }
            // With one crossing, the inner part goes to this ring and the outer part is carried on
            // to the next, larger one. A part shorter than 1e-4 is not stored, but the cut still
            // moves the start of the remainder.
            const Point2d cut = q.front();
            if (isValid(box) && inside(box, a)) {
                if (!(nkgeo::squaredDistance(a, cut) < 1e-8)) {
                    pieces.push_back({ Segment(a, cut), edge, ring });
                }
                a = cut;
            } else if (isValid(box) && inside(box, b)) {
                if (!(nkgeo::squaredDistance(b, cut) < 1e-8)) {
                    pieces.push_back({ Segment(b, cut), edge, ring });
                }
                // The inner end was b here, so the remainder runs from the cut to the old a. The
                // old a must be saved in b before a is overwritten.
                b = a;
                a = cut;
            }
        }
    }
    return pieces;
}

std::optional<MeasurementView> drawView(const std::shared_ptr<const nkgeo::d3::Brep>& brep,
    const MeasurementSubGraph& subGraph, double fontSize, std::vector<bool>& marks)
{
    // The buffer is shared between calls, so marks left by the previous sub graph would otherwise
    // show up as strong lines in this view.
    std::fill(marks.begin(), marks.end(), false);
    const auto camera = measurementCamera(*brep, subGraph);
    if (!camera) {
        return std::nullopt;
    }
    Box2d viewBox;
    // The renderer is given the address of viewBox, so the box has to outlive it and is declared
    // first.
    ViewRenderer renderer { &viewBox, nkgeo::d3::orthonormalFrame(*camera), {} };
    const MeasurementGraph graph = measurementGraph(*brep, subGraph);

    for (const nkgraph::Vertex v : graph.vertices()) {
        for (const FlangeExtent* side : { &graph[v].upper, &graph[v].lower }) {
            nkgeo::extend(viewBox, projectPoint(renderer, side->point));
            nkgeo::extend(viewBox, projectPoint(renderer, side->bendLinePoint));
        }
    }
    for (const nkgraph::Vertex v : subGraph.vertices()) {
        for (const auto f : subGraph[v].lowerFaces) {
            markFaceUse(*brep, f, marks);
        }
        for (const auto f : subGraph[v].upperFaces) {
            markFaceUse(*brep, f, marks);
        }
    }
    for (const nkgraph::Edge& e : subGraph.edges()) {
        for (const auto f : subGraph[e].commonNeighbourFaces) {
            markFaceUse(*brep, f, marks);
        }
    }

    const nkgeo::d3::PolyBrep& mesh = nkgeo::d3::polyBrep(*brep);
    const Box2d selection = widened(viewBox, 1.5);
    for (std::uint32_t i = 0; i < mesh.polyEdges.size(); ++i) {
        const auto& chain = mesh.polyEdges[i].polyVertexDescriptors;
        // Poly edges without vertices, or with an end that points outside the vertex list, are
        // passed over before anything is read through them.
        if (chain.empty() || chain.front().value() >= mesh.polyVertices.size()
            || chain.back().value() >= mesh.polyVertices.size()) {
            continue;
        }
        const Point2d a = projectPoint(renderer, mesh.polyVertices[chain.front().value()].point);
        const Point2d b = projectPoint(renderer, mesh.polyVertices[chain.back().value()].point);
        // The choice is made on the chord between the first and last vertex alone. An edge whose
        // ends project onto the same spot, seen end-on or closed on itself, is left out.
        if (nkgeo::squaredDistance(a, b) < 1e-8) {
            continue;
        }
        // Testing the smallest and largest corner of the chord is the same as testing both of its
        // ends. When the view box is empty the selection is the whole plane, so this test succeeds
        // and the infinite sides are never passed to boxEdgeIntersections.
        const bool chordInside = inside(selection, Point2d(std::min(a.x(), b.x()), std::min(a.y(), b.y())))
            && inside(selection, Point2d(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
        if (chordInside || !boxEdgeIntersections(selection, a, b).empty()) {
            addMeshPolyline(renderer, brep, i);
        }
    }
    std::vector<std::pair<Segment, std::uint32_t>> lines;
    lines.reserve(renderer.lines.size());
    for (const ViewLine& line : renderer.lines) {
        lines.emplace_back(Segment(projectPoint(renderer, line.from), projectPoint(renderer, line.to)), line.edge);
    }

    MeasurementView view { *camera, nkgeo::d2::Scene(nkgeo::d2::scene::SceneData()) };
    nkgeo::d2::Scene& scene = view.scene;
    for (EdgePiece& piece : ringPieces(viewBox, lines)) {
        nkgeo::d2::scene::Style style;
        nkgeo::d2::scene::ObjectData data;
        // Borders of the measured faces keep the default colour and a fixed width of 2.0, whatever
        // ring they lie in. The ring affects the other edges alone, which are grey.
        if (piece.edge < marks.size() && marks[piece.edge]) {
            style.strokeWidth = 2.0;
        } else {
            style.strokeColor = nkgeo::d2::scene::Color::lightgrey;
            style.strokeWidth = rings[static_cast<std::size_t>(piece.ring)].width;
            data.zValue = -1.0;
        }
        scene.add(std::move(piece.segment), std::move(style), std::move(data));
    }
    // The scale comes from the bounding box of the scene, so it is taken once the edges are in and
    // before any dimension is added. That way the dimensions share one scale and do not influence
    // it.
    const double scale = drawingScale(scene);
    addBendAngleDimensions(scene, graph, renderer, fontSize, scale);
    addFlangeDimensions(scene, graph, renderer, fontSize, scale);
    addReferenceDimensions(scene, *brep, graph, renderer, fontSize, scale);
    const ViewRenderer copy = renderer;
    addFlangeEndLines(scene, graph, copy);
    return view;
}

} // namespace

// Gives the factor by which the drawing exceeds 1600 by 1200, taking the tighter direction: 3200
// by 1200 gives max(2, 1) = 2. A flat drawing still works, as 800 by 0 gives 0.5. An empty,
// inverted or infinite box falls back to 1.0.
double drawingScale(const nkgeo::d2::Scene& scene)
{
    const Box2d box = scene.boundingBox();
    const double w = box.upper.x() - box.lower.x();
    const double h = box.upper.y() - box.lower.y();
    const double s = std::max(w / 1600.0, h / 1200.0);
    return std::isfinite(s) && s > 0.0 && w >= 0.0 && h >= 0.0 ? s : 1.0;
}

// The brep is dereferenced at once and must not be null. The result is empty when no camera can be
// found for the sub graph.
std::optional<MeasurementView> measurementView(
    const std::shared_ptr<const nkgeo::d3::Brep>& brep, const MeasurementSubGraph& subGraph, double fontSize)
{
    std::vector<bool> marks(nkgeo::d3::polyBrep(*brep).polyEdges.size());
    return drawView(brep, subGraph, fontSize, marks);
}

// A null brep or an empty list gives an empty result. A sub graph for which drawView finds no
// camera adds no view, so the result can be shorter than the input and its positions need not
// match. One marks buffer serves the whole run.
std::vector<MeasurementView> measurementViews(
    const std::shared_ptr<const nkgeo::d3::Brep>& brep, const MeasurementSubGraphs& subGraphs, double fontSize)
{
    std::vector<MeasurementView> views;
    if (!brep || subGraphs.empty()) {
        return views;
    }
    views.reserve(subGraphs.size());
    std::vector<bool> marks(nkgeo::d3::polyBrep(*brep).polyEdges.size());
    for (std::size_t i = 0; i < subGraphs.size(); ++i) {
        // A drawing that cannot be made ends the call: no partial set of drawings.
        if (auto view = drawView(brep, *subGraphs[i], fontSize, marks)) {
            views.push_back(std::move(*view));
        }
    }
    return views;
}

} // namespace nkcad
