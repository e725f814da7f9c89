/*
 * Derives bend data, flange lengths, a camera, available work-step types and bend drawings from a
 * node's work step. The two bend lists number their entries by the edge order of the graph they
 * walk, the deducted one in computeBendLineData and the constructed one in
 * computeBendLineFlangeLengths, and that number becomes the bend descriptor.
 * canForceSheetMetalPart asks workStepAvailability, which tries each type through
 * isWorkStepTypeAvailable.
 */
#include "graphnodecomputations.h"

#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/cam/workstepdispatch.h>
#include <kelo/base/cam/workstepqueries.h>
#include <nkcad/bendgraph/bendgraph.h>
#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkcad/bendgraph/paralleledges.h>
#include <nkcad/bendmeasurement/bendmeasurement.h>
#include <nkcad/nkcadexception.h>
#include <nkcad/sheet/part.h>
#include <nkgeo/d2/areapolygons.h>
#include <nkgeo/d2/pathtransform.h>
#include <nkgeo/d2/polygon.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblypath.h>
#include <nkqtbase/pooltask.h>

#include <QFuture>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

namespace kelo::backend {

namespace {

using nkcad::bendgraph::BendDataStandard;
using nkcad::bendgraph::BendGraph;

// Half of 300 degrees' complement: bends beyond 150 degrees get the setback of 150.
constexpr double maxSetbackAngle = 2.6179938779914944;

// Null when the bend holds another kind of data, so callers have to test the result.
const BendDataStandard* standard(const nkcad::bendgraph::Bend& bend)
{
    return std::get_if<BendDataStandard>(&bend.data);
}

// The first bend of the graph between flanges s and u, in s's adjacency.
const nkcad::bendgraph::Bend* bendBetween(const BendGraph& graph, std::size_t s, std::size_t u)
{
    // The indices may stem from another graph than the one searched, so they are checked before
    // they are used.
    if (s >= graph.numVertices() || u >= graph.numVertices()) {
        return nullptr;
    }
    for (const auto e : graph.outEdges(s)) {
        if (e.target() == u) {
            // Points into the graph and must not outlive it.
            return &graph[e];
        }
    }
    return nullptr;
}

} // namespace

double roundedSheetThickness(double thickness)
{
    // The magnitude is rounded and the sign put back at the end, so negative values mirror
    // positive ones. A remainder from 0.0005 up is made negative, so that subtracting it rounds
    // up: -1.9996 has magnitude 1.9996 and remainder 0.0006, which becomes -0.0004, giving 2 and
    // then -2.
    const double magnitude = std::abs(thickness);
    double remainder = std::fmod(magnitude, 0.001);
    if (remainder >= 0.0005) {
        remainder -= 0.001;
    }
    return std::copysign(magnitude - remainder, thickness);
}

std::vector<BendLineData> computeBendLineData(const cam::WorkStep& workStep, double thickness)
{
    std::vector<BendLineData> result;
    const auto& deduction = workStep.internalDetails.deductionBendGraph;
    const auto& constructed = workStep.internalDetails.bendGraph;
    if (!deduction || !constructed || !workStep.twoDimRep) {
        return result;
    }
    // Holding the pointer keeps the deducted graph alive while the loop refers to its bends.
    const std::shared_ptr<const BendGraph> resulting = deduction->deductedBendGraph();
    if (!resulting) {
        return result;
    }
    const auto& bendLines = workStep.twoDimRep->bendLines;
    std::uint32_t number = 0;
    for (const auto e : resulting->edges()) {
        const auto& bend = (*resulting)[e];
        // Flange indices of the deducted graph are looked up in the constructed one, which relies
        // on both graphs numbering their flanges alike.
        const auto* constructedBend
            = bendBetween(*constructed, bend.vertexBendData[0].vertex, bend.vertexBendData[1].vertex);
        BendLineData entry;
        const auto* b = standard(bend);
        const auto* c = constructedBend != nullptr ? standard(*constructedBend) : nullptr;
        // A bend without standard data is listed as all zero. One without its
        // constructed counterpart or without its line in the flat pattern
        // cannot be described either: it is listed with zeros under the
        // descriptor that names no bend, as the flange lengths list a bend
        // they cannot describe, so that no script takes it for bend 0.
        if (constructedBend == nullptr || number >= bendLines.size()) {
            entry.bendDescriptor = noBendDescriptor;
        } else if (b == nullptr || c == nullptr) {
            entry.bendDescriptor = 0;
        } else {
            // The thickness comes off the absolute radius, and the result is clamped at 0: radius
            // -3 with thickness 2 gives 1, radius 1.5 gives 0.
            entry.constructedInnerRadius = std::max(std::abs(c->radius) - thickness, 0.0);
            entry.resultingInnerRadius = std::max(std::abs(b->radius) - thickness, 0.0);
            entry.bendAngle = b->angle;
            entry.bendDescriptor = static_cast<BendDescriptor>(number);
            // A bend line may consist of several pieces; each becomes a line segment of its own,
            // in the same order.
            for (const auto& piece : bendLines[number]) {
                SegmentContent line;
                line.kind = SegmentContent::Kind::line;
                line.from = piece.from;
                line.to = piece.to;
                entry.segments.push_back(line);
            }
        }
        result.push_back(std::move(entry));
        // Counts bends listed with zeros too, as the number is also the index into bendLines;
        // skipping one would give later bends the wrong line.
        ++number;
    }
    return result;
}

nkgeo::Box2d flangeExtentBox(const nkcad::bendgraph::Bend& bend, std::size_t vertex,
    const std::vector<std::vector<nkgeo::d2::InnerOuterPolygon>>& polygons)
{
    // The vertex must be one of the bend's two flanges: any value other than the first side's
    // vertex selects the second side.
    const auto& side = bend.vertexBendData[0].vertex == vertex ? bend.vertexBendData[0] : bend.vertexBendData[1];
    const auto& frame = side.bendFrame;
    const nkgeo::Vector2d o = frame.origin;
    const double xx = frame.rotationMatrix(0, 0);
    const double xy = frame.rotationMatrix(1, 0);
    const double yx = frame.rotationMatrix(0, 1);
    const double yy = frame.rotationMatrix(1, 1);
    // p -> (x.(p - o), y.(p - o)): the transposed frame, as the axes are orthonormal.
    nkgeo::CoordinateSystem2d local;
    // Example: with origin (5, 0), x axis (0, 1) and y axis (-1, 0) the local origin is (0, 5),
    // and the point (5, 3) maps to (3, 0), three units along the bend frame's x axis.
    local.origin
        = nkgeo::Vector2d { -(xx * o.entries[0] + xy * o.entries[1]), -(yx * o.entries[0] + yy * o.entries[1]) };
    local.rotationMatrix = nkgeo::Matrix2d { xx, yx, xy, yy };

    nkgeo::Box2d box;
    if (vertex >= polygons.size()) {
        return box;
    }
    // Only outer contours are united, since holes lie within them and cannot widen the box.
    for (const auto& iop : polygons[vertex]) {
        const nkgeo::d2::Polygon mapped(nkgeo::d2::transform(iop.outerPolygon.segments, local));
        box = nkgeo::united(box, mapped.boundingBox());
    }
    return box;
}

std::vector<BendLineFlangeLength> computeBendLineFlangeLengths(const cam::WorkStep& workStep, double thickness)
{
    std::vector<BendLineFlangeLength> result;
    const auto& constructed = workStep.internalDetails.bendGraph;
    if (!constructed) {
        return result;
    }
    std::vector<std::vector<nkgeo::d2::InnerOuterPolygon>> polygons;
    // flangeExtentBox indexes this list by vertex, so it is filled in vertex order. Doing it once
    // up front lets a flange with several bends reuse its polygons.
    for (const auto v : constructed->vertices()) {
        polygons.push_back(nkgeo::d2::innerOuterPolygons((*constructed)[v].area, 1e-4, 1e-4, 1e-4));
    }
    std::uint32_t number = 0;
    for (const auto e : constructed->edges()) {
        const auto& bend = (*constructed)[e];
        BendLineFlangeLength entry;
        // A bend without standard data keeps the defaults, zero lengths and noBendDescriptor, but
        // is still listed, so positions in the list match the edge order.
        if (const auto* data = standard(bend)) {
            const double r = data->radius;
            const double a = data->angle;
            const auto left = flangeExtentBox(bend, bend.vertexBendData[0].vertex, polygons);
            const auto right = flangeExtentBox(bend, bend.vertexBendData[1].vertex, polygons);
            // The left flange is measured towards negative x of its bend frame, so its reach is
            // the negated lower bound; a box wholly on the positive side counts as 0.
            const double extentLeft = nkgeo::isEmpty(left) ? 0.0 : std::max(-left.lower.entries[0], 0.0);
            // On the right side the stretch |a| * w is taken off the extent, with w reduced by the
            // thickness for positive angles only. With r = 3, thickness 2 and a 90 degree bend, w
            // is 1 and about 1.571 comes off, so an upper bound of 21.571 leaves 20. At -90
            // degrees w stays 3 and about 4.712 comes off.
            const double w = a > 0 ? std::max(r - thickness, 0.0) : r;
            const double extentRight
                = nkgeo::isEmpty(right) ? 0.0 : std::max(right.upper.entries[0] - std::abs(a) * w, 0.0);
            // The tangent grows without bound as the angle nears 180 degrees, hence the cap. At 90
            // degrees r = 3 gives a setback of 3, so an extent of 20 becomes a length of 23; from
            // 150 degrees up the setback stays at about 3.732 * r.
            const double setback = r * std::tan(std::min(std::abs(a), maxSetbackAngle) / 2.0);
            entry.flangeLengthLhs = extentLeft + setback;
            entry.flangeLengthRhs = setback + extentRight;
            entry.bendDescriptor = static_cast<BendDescriptor>(number);
        }
        result.push_back(entry);
        ++number;
    }
    return result;
}

std::optional<nkgeo::d3::Camera3> prismBodyCamera(const cam::WorkStep& workStep)
{
    if (!workStep.part || !workStep.part->isSheet()) {
        return std::nullopt;
    }
    const auto& sheet = workStep.part->sheet();
    const auto classes = nkcad::parallelEdgeClasses(sheet);
    // No bends give no class and bends in different directions give several; neither has a single
    // axis to look along.
    if (classes.size() != 1 || classes.front().empty() || !workStep.assembly) {
        return std::nullopt;
    }
    nkgeo::Vector3d d;
    try {
        // Any edge of the class would do, as they are all parallel.
        d = nkcad::edgeDirectionAtMiddle(sheet, classes.front().back());
    } catch (const nkcad::Exception& e) {
        // No bend axis to look along: no prism body.
        spdlog::info("No prism body camera: {}", e.what());
        return std::nullopt;
    }
    std::shared_ptr<const nkgeo::d3::Assembly> holder;
    // The first sub-assembly with a brep supplies the frame that turns the sheet's direction into
    // root coordinates.
    for (const auto& node : workStep.assembly->recursiveSubAssemblies()) {
        if (node->brep()) {
            holder = node;
            break;
        }
    }
    if (!holder) {
        return std::nullopt;
    }
    const auto frame = nkgeo::d3::globalFrame(*holder);
    // The bend direction turned into the root frame; the origin does not apply.
    const nkgeo::Vector3d c = frame.rotationMatrix * d;
    nkgeo::d3::Camera3 camera;
    // Only the direction from eye to center carries meaning here; the position is not fitted to
    // the part.
    camera.eye = nkgeo::Point3d {};
    camera.center = nkgeo::Point3d::fromVector(c);
    // The up vector must not be parallel to the view. For c = (0, 1, 0) the x axis is taken, as y
    // would coincide with the view; for c = (1, 0, 0) it is y.
    camera.up = std::abs(c.entries[0]) <= 1e-4 ? nkgeo::Vector3d { 1.0, 0.0, 0.0 } : nkgeo::Vector3d { 0.0, 1.0, 0.0 };
    return camera;
}

bool isWorkStepTypeAvailable(const GraphNode& node, cam::WorkStepType type)
{
    // Only flipSide and bendCorrection are carried over from the node; the other options keep
    // their defaults apart from the type.
    cam::CreateWorkStepOptions options;
    if (node.initialAttributes) {
        options.flipSide = node.initialAttributes->createWorkStepOptions.flipSide;
        options.bendCorrection = node.initialAttributes->createWorkStepOptions.bendCorrection;
    }
    options.workStepType = type;
    try {
        // The work step is really created and then dropped, only its status being looked at, so
        // each check costs a whole creation.
        return cam::createWorkStep(node.workStep, type, options).status != 0;
    } catch (...) {
        return false;
    }
}

nkstd::vector<cam::WorkStepType> workStepAvailability(
    const std::shared_ptr<const GraphNode>& node, const std::vector<cam::WorkStepType>& types, bool multiThreaded)
{
    std::vector<cam::WorkStepType> requested = types;
    if (requested.empty()) {
        for (std::size_t i = 0; i < nkenum::count<cam::WorkStepType>(); ++i) {
            requested.push_back(static_cast<cam::WorkStepType>(i));
        }
    }
    // Only one of the two lists is filled, depending on multiThreaded; either way index i belongs
    // to requested[i].
    std::vector<QFuture<bool>> tasks;
    std::vector<bool> answers;
    for (const auto type : requested) {
        if (multiThreaded) {
            // The task captures the shared pointer by value, so the node outlives the task even if
            // this function is left early. The node must not be null, as both branches dereference
            // it.
            tasks.push_back(nkqtbase::runOnGlobalPool([node, type] { return isWorkStepTypeAvailable(*node, type); }));
        } else {
            answers.push_back(isWorkStepTypeAvailable(*node, type));
        }
    }
    nkstd::vector<cam::WorkStepType> result;
    result.reserve(nkenum::count<cam::WorkStepType>());
    for (std::size_t i = 0; i < requested.size(); ++i) {
        // result() runs a task that no pool thread has started in this thread.
        const bool available = multiThreaded ? tasks[i].result() : answers[i];
        if (available) {
            // A type requested twice is checked twice and listed twice.
            result.push_back(requested[i]);
        }
    }
    return result;
}

bool canForceSheetMetalPart(const std::shared_ptr<const GraphNode>& node, bool multiThreaded)
{
    // The null test has to come first because the availability check dereferences the node, and
    // the type test spares other nodes the costly creations. One available type of the two is
    // enough.
    return node && node->workStep.type == cam::WorkStepType::userDefinedBase
        && !workStepAvailability(
            node, { cam::WorkStepType::sheetCutting, cam::WorkStepType::sheetBending }, multiThreaded)
                .empty();
}

nkstd::vector<MeasurementScene> computeTechnicalDrawings(const std::shared_ptr<const GraphNode>& node, double fontSize)
{
    nkstd::vector<MeasurementScene> result;
    if (!node || !node->workStep.part || !node->workStep.part->isSheet()) {
        return result;
    }
    try {
        for (auto& view : nkcad::bendMeasurementScenes(*node->workStep.part, fontSize)) {
            // The scene is moved into shared const storage, so copies of the result share it.
            result.push_back(
                MeasurementScene { std::make_shared<const nkgeo::d2::Scene>(std::move(view.scene)), view.camera });
        }
    } catch (const nkcad::Exception& e) {
        spdlog::error("JsGraphNode computeTechnicalDrawings():  {}", e.what());
        // Drops drawings already added, so the caller gets all of them or none. Exceptions of
        // other types pass through to the caller.
        result.clear();
    }
    return result;
}

} // namespace kelo::backend
