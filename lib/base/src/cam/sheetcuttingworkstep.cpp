/*
 * Builds the cutting step from one of three sources: a 2D drawing, the bend graphs of an earlier
 * step, or a flat sheet part. createFrom picks the path from the source's type, its inputs and the
 * number of flanges in its deduction graph. The whole choice runs inside refusedWhenNotFlat, which
 * turns exceptions from unfolding or layout into a refusal. Replies use status 0 for a refusal, 1
 * for a step without indicators and 2 for a step with some. A finished cutting step is then
 * followed by a raw sheet step that carries only the thickness.
 */
#include <kelo/base/cam/flatsheetassembly.h>
#include <kelo/base/cam/partsides.h>
#include <kelo/base/cam/sheetcuttingworkstep.h>
#include <kelo/base/cam/twodimrepresentationbuilder.h>
#include <kelo/base/cam/workstepqueries.h>
#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkcad/bendgraph/flatlayout.h>
#include <nkcad/bendgraph/unfold.h>
#include <nkcad/sheet/part.h>
#include <nkcad/sheet/sheetvalidity.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d2/segmentedit.h>

#include <spdlog/spdlog.h>

#include <exception>
#include <utility>

namespace kelo::cam {

namespace {

using LaserMap = error::Map<laser::ReplyStateIndicator, laser::ReplyStateContent>;

// An absent map and an empty one stay distinct: nullopt leaves the cutting indicators unset, while
// LaserMap {} sets them with no entries.
WorkStepResult reply(std::int32_t status, std::optional<LaserMap> indicators, WorkStep step = {})
{
    WorkStepResult result;
    result.status = status;
    result.replyStateIndicators.member<WorkStepType::sheetCutting>() = std::move(indicators);
    result.workStep = std::move(step);
    return result;
}

bool sameOptions(const CreateWorkStepOptions& a, const CreateWorkStepOptions& b)
{
    return a.flipSide == b.flipSide && a.bendCorrection == b.bendCorrection && a.workStepType == b.workStepType;
}

// With c = 1 this is the identity; with c = -1 it maps (3, 2) to (-3, 2).
nkgeo::CoordinateSystem2d mirror(double c)
{
    nkgeo::CoordinateSystem2d frame;
    frame.rotationMatrix.entries = { c, 0., 0., 1. };
    return frame;
}

// Requires source.twoDimInput, which createFrom tests before coming here. Flipping mirrors the
// drawing in x and also reverses the normal by which the faces are coloured, so both views show
// the same side.
WorkStepResult fromDrawing(const WorkStep& source, const std::optional<CreateWorkStepOptions>& options)
{
    const auto& drawing = source.twoDimInput->twoDimRep;
    if (!drawing) {
        return {};
    }
    const double c = options && options->flipSide ? -1.0 : 1.0;
    auto rep = std::make_shared<TwoDimRepresentation>(transformRepresentation(*drawing, mirror(c)));
    // The mirror is its own inverse.
    rep->transformation = mirror(c);

    WorkStep step;
    step.type = WorkStepType::sheetCutting;
    step.twoDimInput = source.twoDimInput;
    if (source.assembly) {
        step.assembly = colorFacesByNormal(*source.assembly, nkgeo::Vector3d { 0., 0., c });
    }
    step.twoDimRep = std::move(rep);
    step.content = WorkStepDataContent<WorkStepType::sheetCutting> {};
    step.internalDetails = source.internalDetails;
    return reply(1, LaserMap {}, std::move(step));
}

// Requires a deduction graph; both branches of createFrom that lead here have tested it. An
// existing representation is shared as it is, and one is built from the graph only when the source
// has none.
WorkStepResult reuse(const WorkStep& source)
{
    const auto& graph = source.internalDetails.deductionBendGraph;
    std::shared_ptr<const TwoDimRepresentation> rep = source.twoDimRep;
    if (!rep) {
        rep = std::make_shared<const TwoDimRepresentation>(createTwoDimRepresentation(*graph, std::nullopt, false));
    }
    if (rep->innerOuterPolygons.empty()) {
        // The source goes back unchanged as the reply's step, without indicators.
        return reply(0, std::nullopt, source);
    }
    LaserMap indicators;
    if (rep->innerOuterPolygons.size() > 1) {
        indicators.set(laser::ReplyStateIndicator::multipleOuterContours);
    }
    WorkStep step;
    step.type = WorkStepType::sheetCutting;
    step.part = source.part;
    step.inputAssembly = source.inputAssembly;
    step.twoDimInput = source.twoDimInput;
    step.assembly = flatSheetAssembly(*graph);
    step.twoDimRep = std::move(rep);
    step.content = WorkStepDataContent<WorkStepType::sheetCutting> {};
    step.internalDetails = source.internalDetails;
    // Computed before the call, because the indicators are moved in its arguments and argument
    // order is not fixed.
    const std::int32_t status = indicators.empty() ? 1 : 2;
    return reply(status, std::move(indicators), std::move(step));
}

// A sheet without edges in its surface graph has no bends, so it can be cut without unfolding any
// flange.
bool isFlatConsistentSheet(const nkcad::Part& part)
{
    if (!part.isSheet()) {
        return false;
    }
    const auto& sheet = part.sheet();
    return nkcad::isValidSheet(sheet) && sheet.hasAcyclicSurfaceGraph() && sheet.surfaceGraph.numEdges() == 0;
}

WorkStepResult fromPart(const WorkStep& source, const std::optional<CreateWorkStepOptions>& options)
{
    if (!source.part || !isFlatConsistentSheet(*source.part)) {
        return {};
    }
    const auto& part = source.part;
    const CreateWorkStepOptions effective = options ? *options : defaultFlipSide(*part);
    const std::int32_t side = effective.flipSide ? 0 : 1;

    LaserMap indicators;
    const auto faces = unassignedFaces(*part, side);
    if (!faces.empty()) {
        indicators.set(laser::ReplyStateIndicator::undetectedFeatures, UndetectedFeaturesContent { faces });
    }
    // Asking for cutting by name skips the coverage test. Otherwise the covered area must be
    // exactly 1.0 and each element must lie on the working side.
    if (effective.workStepType != WorkStepType::sheetCutting
        && (part->coveredAreaRatio() != 1.0 || !allElementsOnSide(*part, side))) {
        // Without findings the reply is a default result; with unassigned faces it is a refusal
        // that reports them.
        if (indicators.empty()) {
            return {};
        }
        return reply(0, std::move(indicators));
    }

    // Working side 0 is the sheet's first (upper) surface graph, as for bending
    // and for the side of single-sided features.
    auto graph = std::make_shared<const nkcad::bendgraph::BendGraph>(nkcad::bendgraph::unfold(part, side == 0));
    // An empty unfolding is caught before flattening and ends in the same undefinedError as one
    // that does not flatten.
    const auto flat = graph->numVertices() == 0 ? std::nullopt : nkcad::bendgraph::flatBendGraph(*graph);
    if (!flat) {
        indicators.set(laser::ReplyStateIndicator::undefinedError);
        return reply(0, std::move(indicators));
    }
    // Cutting never corrects bends, whatever the options say.
    auto dbg = std::make_shared<const nkcad::bendgraph::DeductionBendGraph>(*flat, false);
    // A cut part must be one piece without bends, so a graph with any edge or with several
    // components yields a default result.
    if (graph->numEdges() != 0 || graph->connectedComponents().size() != 1) {
        return {};
    }
    auto rep = std::make_shared<const TwoDimRepresentation>(createTwoDimRepresentation(*dbg, std::nullopt, false));
    if (rep->innerOuterPolygons.empty()) {
        // Nothing to cut: refused like an empty earlier representation.
        indicators.set(laser::ReplyStateIndicator::undefinedError);
        return reply(0, std::move(indicators));
    }
    if (rep->innerOuterPolygons.size() > 1) {
        indicators.set(laser::ReplyStateIndicator::multipleOuterContours);
    }

    WorkStep step;
    step.type = WorkStepType::sheetCutting;
    step.part = part;
    step.inputAssembly = source.inputAssembly;
    step.twoDimInput = source.twoDimInput;
    // Needs the deduction graph, so it has to run before dbg is moved into the step below.
    step.assembly = flatSheetAssembly(*dbg);
    step.twoDimRep = std::move(rep);
    step.content = WorkStepDataContent<WorkStepType::sheetCutting> {};
    step.internalDetails.bendGraph = std::move(graph);
    step.internalDetails.deductionBendGraph = std::move(dbg);
    step.internalDetails.createWorkStepOptions = effective;
    const std::int32_t status = indicators.empty() ? 1 : 2;
    return reply(status, std::move(indicators), std::move(step));
}

// An unfolding that cannot be laid flat (flanges closing a ring leave the
// layout without a place for the closing bend) or whose flat pattern cannot be
// built is a part that cannot be unfolded: refused with undefinedError like an
// unfolding that does not flatten, never an exception out of the creation.
template <class Path> WorkStepResult refusedWhenNotFlat(Path&& path)
{
    try {
        // The callable runs inside the try block, so its exceptions are caught here; its normal
        // replies pass through unchanged.
        return std::forward<Path>(path)();
    } catch (const NKexception& e) {
        spdlog::error("Sheet cutting: the unfolded part cannot be laid flat: {}", e.what());
    } catch (const std::exception& e) {
        spdlog::error("Sheet cutting: the unfolded part cannot be laid flat: {}", e.what());
    }
    LaserMap indicators;
    indicators.set(laser::ReplyStateIndicator::undefinedError);
    return reply(0, std::move(indicators));
}

// Without an input assembly, a drawing wins; failing that, two or more flanges mean an earlier
// unfolding that is reused, and anything else is built from the part. With an input assembly,
// reuse needs explicit options equal to the stored ones and exactly one flange. Calling without
// options therefore rebuilds in that case.
WorkStepResult createFrom(const WorkStep& source, const std::optional<CreateWorkStepOptions>& options)
{
    switch (source.type) {
    case WorkStepType::sheet:
    case WorkStepType::userDefined:
    case WorkStepType::packaging:
    case WorkStepType::transform:
        return {};
    default:
        break;
    }
    const auto& dbg = source.internalDetails.deductionBendGraph;
    // A missing deduction graph or a missing inner graph counts as zero flanges, which rules out
    // both kinds of reuse.
    const std::size_t inputFlanges = dbg && dbg->bendGraph() ? dbg->bendGraph()->numVertices() : 0;
    if (!source.inputAssembly) {
        if (source.twoDimInput) {
            return fromDrawing(source, options);
        }
        return dbg && inputFlanges >= 2 ? reuse(source) : fromPart(source, options);
    }
    if (options && sameOptions(*options, source.internalDetails.createWorkStepOptions) && dbg && inputFlanges == 1) {
        return reuse(source);
    }
    return source.twoDimInput ? fromDrawing(source, options) : fromPart(source, options);
}

} // namespace

WorkStepResult createSheetCuttingWorkStep(const WorkStep& source, const std::optional<CreateWorkStepOptions>& options)
{
    return refusedWhenNotFlat([&] { return createFrom(source, options); });
}

AfterProcessingResult updateSheetCuttingAfterProcessing(const WorkStep& workStep)
{
    const auto thickness = sheetThickness(workStep);
    if (!thickness) {
        // A raw sheet without thickness could never be nested or priced.
        return {};
    }
    SourceWorkStep sheet;
    sheet.workStep.type = WorkStepType::sheet;
    sheet.workStep.content = WorkStepDataContent<WorkStepType::sheet> { *thickness };
    AfterProcessingResult result;
    result.status = 1;
    result.sources.push_back(std::move(sheet));
    return result;
}

// Copies only contours and the engravings that are segments. Engravings keep their style but get
// empty object data, and the result's transformation is left for the caller to set, as fromDrawing
// does.
TwoDimRepresentation transformRepresentation(const TwoDimRepresentation& rep, const nkgeo::CoordinateSystem2d& frame)
{
    TwoDimRepresentation result;
    result.innerOuterPolygons.reserve(rep.innerOuterPolygons.size());
    for (const auto& contour : rep.innerOuterPolygons) {
        result.innerOuterPolygons.push_back(nkgeo::d2::normalized(nkgeo::d2::transform(contour, frame)));
    }
    for (const auto& object : rep.engravings.objects<nkgeo::d2::Segment>()) {
        result.engravings.add(
            nkgeo::d2::transform(object.geometry, frame), object.style, nkgeo::d2::scene::ObjectData {});
    }
    return result;
}

} // namespace kelo::cam
