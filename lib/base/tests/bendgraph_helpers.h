#pragma once
// Small unfolded parts for the bend tests: flanges and zones as rectangles,
// and a sheet part of a given thickness for the graph data.

#include <nkcad/bendgraph/bendgraph.h>
#include <nkcad/sheet/part.h>
#include <nkcad/sheet/partdetection.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d3/bodybuilder.h>

#include <memory>
#include <numbers>

namespace bendtest {

inline nkgeo::d2::Area rect(double x0, double y0, double x1, double y1)
{
    return nkgeo::d2::createArea(nkgeo::Box2d { { x0, y0 }, { x1, y1 } });
}

// The detected sheet of a 60 x 40 plate of the given thickness.
inline std::shared_ptr<const nkcad::Part> platePart(double thickness)
{
    auto builder = nkgeo::d3::BodyBuilder::box(60, 40, thickness, nkgeo::d3::BuilderFrame {});
    const auto brep = nkgeo::d3::BodyBuilder::toBrep(builder);
    auto parts = nkcad::detectSheetParts(*brep, true);
    if (parts.empty() || !parts.front().isSheet()) {
        return nullptr;
    }
    return std::make_shared<const nkcad::Part>(std::move(parts.front()));
}

// An L unfolded: flange 0 is [0, a] x [0, w], flange 1 is [0, b] x [0, w] in
// its own frame, joined along their edges x = a and x = 0 by a bend of the
// given angle and outer radius whose zone is `zoneWidth` wide (0: no zone).
inline nkcad::bendgraph::BendGraph lGraph(double a, double b, double w, double angle, double radius, double zoneWidth,
    const std::shared_ptr<const nkcad::Part>& part)
{
    using namespace nkcad::bendgraph;
    BendGraph graph;
    graph.addVertex(VertexData(rect(0, 0, a, w), {}));
    graph.addVertex(VertexData(rect(0, 0, b, w), {}));
    Bend bend;
    bend.data = BendDataStandard(radius, angle, zoneWidth > 0 ? rect(0, 0, zoneWidth, w) : nkgeo::d2::Area(), 0.0);
    bend.vertexBendData[0] = { 0, makeFrame2d(a, 0, 1, 0, 0, 1) };
    bend.vertexBendData[1] = { 1, makeFrame2d(-zoneWidth, 0, 1, 0, 0, 1) };
    graph.addEdge(0, 1, std::move(bend));
    graph.graphData().part = part;
    return graph;
}

// A quarter turn of outer radius 2 between flanges 10 and 8 long, 5 wide,
// with a developed zone pi long.
inline nkcad::bendgraph::Bend quarterBend()
{
    using namespace nkcad::bendgraph;
    Bend bend;
    bend.data = BendDataStandard(2.0, -std::numbers::pi / 2, rect(0, 0, std::numbers::pi, 5), 0.0);
    bend.vertexBendData[0] = { 0, makeFrame2d(10, 0, 1, 0, 0, 1) };
    bend.vertexBendData[1] = { 1, makeFrame2d(-std::numbers::pi, 0, 1, 0, 0, 1) };
    return bend;
}

// Those two flanges joined by the quarter turn, without a part.
inline nkcad::bendgraph::BendGraph twoFlanges()
{
    nkcad::bendgraph::BendGraph graph;
    graph.addVertex(nkcad::bendgraph::VertexData(rect(0, 0, 10, 5), {}));
    graph.addVertex(nkcad::bendgraph::VertexData(rect(0, 0, 8, 5), {}));
    graph.addEdge(0, 1, quarterBend());
    return graph;
}

// The same in the legacy model.
inline std::shared_ptr<nkcad::bendgraph::LegacyBendGraph> legacyTwoFlanges()
{
    auto legacy = std::make_shared<nkcad::bendgraph::LegacyBendGraph>();
    legacy->addVertex(rect(0, 0, 10, 5));
    legacy->addVertex(rect(0, 0, 8, 5));
    legacy->addEdge(0, 1, quarterBend());
    return legacy;
}

} // namespace bendtest
