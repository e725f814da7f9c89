// Flat drawings as graph nodes: adding one with its sheet body, and changing
// the thickness a sheet-cutting node was made with.

#include <kelo/base/cam/twodiminputworkstep.h>
#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/cam/workstepqueries.h>
#include <kelo/base/documentgraph/graphqueries.h>
#include <kelo/graphhandler/documentgraphhandler.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/sheetassembly.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

namespace kelo::backend {

namespace {

// Too many segments to sweep into a body: the node gets none.
bool exceedsSegmentLimit(const kelo::cam::TwoDimRepresentation& twoDimRep)
{
    // Each polygon counts, not only the first, which is the one a body is swept from: a single
    // oversized one later in the list is enough to leave the node without a body.
    return std::any_of(twoDimRep.innerOuterPolygons.begin(), twoDimRep.innerOuterPolygons.end(),
        [](const auto& iop) { return kelo::cam::exceedsSegmentLimit(iop); });
}

// NaN already fails the comparison with zero, while infinity passes it and is stopped only by
// isfinite. So 2.0 is accepted, and 0, -1, NaN and infinity are refused.
bool usableThickness(double thickness)
{
    return thickness > 0. && std::isfinite(thickness);
}

// Occurrences listed on an out-arc stem from the node's input assembly. A node
// rebuilt from its drawing has none, so once finished it would no longer match
// them, and a graph in that state is refused by every later change.
bool listsIndividualSources(const kelo::DocumentGraph& graph, nkgraph::Vertex v)
{
    const auto arcs = graph.outArcs(v);
    return std::any_of(
        arcs.begin(), arcs.end(), [&](const auto& arc) { return !graph[arc].individualSources.empty(); });
}

} // namespace

// The node goes in either directly, without a body, or from the callback once the swept body is
// finalized. The name reaches only the body, so a node without one carries no trace of it.
void DocumentGraphHandler::onAddTwoDimRep(const std::shared_ptr<const kelo::cam::TwoDimRepresentation>& twoDimRep,
    double thickness, const QString& name, const QString& id)
{
    if (!beginRequest()) {
        return;
    }
    // No sheet body can be built without a positive, finite thickness.
    if (!twoDimRep || twoDimRep->innerOuterPolygons.empty() || !usableThickness(thickness)) {
        finishRun(false);
        return;
    }
    if (exceedsSegmentLimit(*twoDimRep)) {
        addTwoDimRepNode(twoDimRep, thickness, id, nullptr);
        return;
    }
    std::shared_ptr<nkgeo::d3::Assembly> body;
    try {
        body = nkgeo::d3::createSheetAssembly(twoDimRep->innerOuterPolygons.front(), thickness, name.toStdString());
    } catch (const std::exception& e) {
        // The drawing still enters the job, without a body.
        spdlog::error("Building the sheet body of a flat drawing failed: {}", e.what());
        addTwoDimRepNode(twoDimRep, thickness, id, nullptr);
        return;
    }
    initiateFinalizing(
        std::move(body), [this, twoDimRep, thickness, id](std::shared_ptr<const nkgeo::d3::Assembly> finished) {
            if (!m_runFailed) {
                addTwoDimRepNode(twoDimRep, thickness, id, std::move(finished));
            }
        });
}

void DocumentGraphHandler::addTwoDimRepNode(const std::shared_ptr<const kelo::cam::TwoDimRepresentation>& twoDimRep,
    double thickness, const QString& id, std::shared_ptr<const nkgeo::d3::Assembly> assembly)
{
    // The change goes into a copy; the installed graph stays as it is for whoever still holds it.
    auto copy = std::make_shared<kelo::DocumentGraph>(*m_documentGraph);
    // Only the first node of a graph offers a project name, and without a body that name is empty.
    // It has to be read here, before the assembly is moved into the work step.
    if (copy->numVertices() == 0) {
        applyProjectNameHook(*copy, assembly ? QString::fromStdString(assembly->name) : QString());
    }
    auto node = kelo::createGraphNode();
    node->workStep = kelo::cam::makeTwoDimInputWorkStep(twoDimRep, thickness, std::move(assembly));
    addInputNode(std::move(copy), std::move(node), id);
}

// Keeps the node's drawing and sweeps it again with the new thickness. A sheet-cutting node with
// no drawing is refused, and so is an unknown id.
void DocumentGraphHandler::onChangeThickness(kelo::GraphNodeId id, double thickness)
{
    if (!beginRequest()) {
        return;
    }
    const auto v = kelo::vertexFromNodeId(*m_documentGraph, id);
    const auto* node = v ? (*m_documentGraph)[*v].get() : nullptr;
    // One arm is an object and the other a temporary, so this is a copy kept alive by the
    // reference; the checks below can read it even without a node, and it does not follow later
    // changes.
    const auto& workStep = node ? node->workStep : kelo::cam::WorkStep {};
    if (!node || workStep.type != kelo::cam::WorkStepType::sheetCutting || !usableThickness(thickness)
        || (!workStep.twoDimInput && !workStep.twoDimRep)) {
        finishRun(false);
        return;
    }
    // An unchanged thickness, such as 2.0 on a 2.0 sheet, succeeds without a new graph. Testing it
    // before the source check lets that request pass even where a real change is refused.
    if (const auto current = kelo::cam::sheetThickness(workStep); current && *current == thickness) {
        finishRun(true);
        return;
    }
    if (listsIndividualSources(*m_documentGraph, *v)) {
        spdlog::error("Changing the thickness refused: the part's occurrences are sources of an assembly, and a part "
                      "rebuilt from its drawing would no longer match them.");
        finishRun(false);
        return;
    }
    const auto twoDimRep = workStep.twoDimInput ? workStep.twoDimInput->twoDimRep : workStep.twoDimRep;
    if (!twoDimRep || twoDimRep->innerOuterPolygons.empty()) {
        finishRun(false);
        return;
    }
    if (exceedsSegmentLimit(*twoDimRep)) {
        applyThicknessChange(twoDimRep, thickness, id, nullptr);
        return;
    }
    // The rebuilt body takes over the old body's name; a node without a body gives an empty one.
    const std::string name = workStep.assembly ? workStep.assembly->name : std::string();
    std::shared_ptr<nkgeo::d3::Assembly> body;
    try {
        body = nkgeo::d3::createSheetAssembly(twoDimRep->innerOuterPolygons.front(), thickness, name);
    } catch (const std::exception& e) {
        spdlog::error("Building the sheet body of a flat drawing failed: {}", e.what());
        applyThicknessChange(twoDimRep, thickness, id, nullptr);
        return;
    }
    // The id is captured rather than the vertex, since the graph can change before the callback
    // looks the node up again.
    initiateFinalizing(
        std::move(body), [this, twoDimRep, thickness, id](std::shared_ptr<const nkgeo::d3::Assembly> finished) {
            if (!m_runFailed) {
                applyThicknessChange(twoDimRep, thickness, id, std::move(finished));
            }
        });
}

void DocumentGraphHandler::applyThicknessChange(const std::shared_ptr<const kelo::cam::TwoDimRepresentation>& twoDimRep,
    double thickness, kelo::GraphNodeId nodeId, std::shared_ptr<const nkgeo::d3::Assembly> assembly)
{
    // Finalizing may have taken a while: the node may be gone by now.
    const auto v = kelo::vertexFromNodeId(*m_documentGraph, nodeId);
    if (!v) {
        finishRun(false);
        return;
    }
    auto clone = kelo::cloneGraphNode(*(*m_documentGraph)[*v]);
    // Whatever the node had reached, it starts over from this state, with a work step that takes
    // nothing from the old one but the drawing.
    clone->processingState = kelo::GraphNodeProcessingState::CreateWorkStep;
    clone->workStep = kelo::cam::makeTwoDimInputWorkStep(twoDimRep, thickness, std::move(assembly));
    auto copy = std::make_shared<kelo::DocumentGraph>(*m_documentGraph);
    (*copy)[*v] = std::move(clone);
    setDocumentGraph(std::move(copy));
}

} // namespace kelo::backend
