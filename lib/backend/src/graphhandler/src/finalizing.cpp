// Finalizing imported bodies: every distinct PreBrep of an assembly is
// prepared, tessellated face by face and completed in pool tasks; the tree is
// touched only after all of its tasks have reported.

#include "pooltask.h"

#include <kelo/graphhandler/documentgraphhandler.h>
#include <nkcore/deadline.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/prebrep.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <set>

namespace kelo::backend {

namespace {

using StepResult = DocumentGraphHandler::FinalizeStepResult;

// Children first: a PreBrep becomes its Brep (none for one given up), and a
// child left with nothing is removed.
void resolvePreBreps(nkgeo::d3::Assembly& node, const std::set<const nkgeo::d3::PreBrep*>& failed)
{
    // The recursion must precede the clean-up below: a child may turn out empty only once its own
    // children are resolved.
    for (const auto& child : node.subAssemblies) {
        resolvePreBreps(*child, failed);
    }
    std::erase_if(node.subAssemblies, [](const auto& child) { return child->isEmpty(); });
    if (node.preBrep()) {
        // Bodies are matched by address, so every node sharing a PreBrep that failed ends up
        // without a body.
        if (failed.count(node.preBrep().get()) == 0) {
            try {
                node.setBrep(node.preBrep()->brep());
            } catch (const std::exception& e) {
                spdlog::error("Finishing an imported body failed: {}", e.what());
            }
        }
        // Done in every case, including failure. A node left with neither body nor children then
        // counts as empty and is removed by its parent's pass.
        node.setPreBrep(nullptr);
    }
}

// A body whose region 0 has no single shell goes when it has siblings.
void purgeInvalidSiblingAssemblies(nkgeo::d3::Assembly& node)
{
    for (const auto& child : node.subAssemblies) {
        purgeInvalidSiblingAssemblies(*child);
    }
    // Counted once, before anything is erased. With two children that are both invalid, both go;
    // the second is not spared for having become the last.
    const bool siblings = node.subAssemblies.size() > 1;
    std::erase_if(node.subAssemblies, [siblings](const auto& child) {
        if (child->isEmpty()) {
            return true;
        }
        if (!child->brep() || !siblings) {
            return false;
        }
        // The region count is tested first, because region 0 may be asked for only if there is
        // one.
        return child->brep()->regionCount() == 0 || child->brep()->regionShells(0).size() != 1;
    });
}

} // namespace

// Calls the continuation at once when there is nothing to convert, otherwise from the last result
// that completes the assembly. The assembly is changed in place, so nobody else may edit it
// meanwhile.
void DocumentGraphHandler::initiateFinalizing(std::shared_ptr<nkgeo::d3::Assembly> assembly,
    std::function<void(std::shared_ptr<const nkgeo::d3::Assembly>)> continuation)
{
    auto preBreps = assembly->collectPreBreps();
    if (preBreps.empty()) {
        continuation(std::move(assembly));
        return;
    }
    // The heaviest bodies first, so that the longest conversions do not start
    // last; bodies of equal weight stay in the order they were collected in.
    std::stable_sort(
        preBreps.begin(), preBreps.end(), [](const auto& a, const auto& b) { return a->weight() > b->weight(); });
    PendingFinalization pending;
    pending.continuation = std::move(continuation);
    pending.assembly = assembly;
    // The entry must be in the queue before the first step starts, as a result that finds no entry
    // is dropped.
    pending.openPreparations = static_cast<std::int64_t>(preBreps.size());
    m_finalizeQueue.push_back(std::move(pending));
    // Announces all preparations at once; each result takes one off again in onDoneFinalizeStep.
    emit backgroundThreadChange(static_cast<int>(preBreps.size()));
    for (const auto& preBrep : preBreps) {
        startFinalizeStep(assembly, preBrep, 0, 0);
    }
}

// Step 0 prepares a body, step 1 handles one face and step 2 completes the body. The face number
// matters for step 1 only; the others pass 0. The task holds shared pointers to the code, assembly
// and PreBrep, so it does not need the handler while it works.
void DocumentGraphHandler::startFinalizeStep(const std::shared_ptr<nkgeo::d3::Assembly>& assembly,
    const std::shared_ptr<nkgeo::d3::PreBrep>& preBrep, int step, unsigned int face)
{
    // A step that throws gives up its body, not the run; a step of a stopped
    // run gives up the run, which must not go on with a body left out.
    auto work = [code = m_workStepCode, assembly, preBrep, step, face]() {
        // Asked again after the work too: a stage that returns normally although its run was
        // stopped meanwhile is still reported as stopped.
        const auto stopped = [] {
            const auto stop = nkcore::currentRunStop();
            return stop && stop->stopRequested();
        };
        try {
            if (!stopped()) {
                code->finalizeBodyStage(*preBrep, step, face);
            }
            return StepResult { assembly, preBrep, step, false, stopped() };
        } catch (const nkcore::DeadlineExceeded& e) {
            spdlog::warn("Finalizing an imported body stopped: {}", e.what());
            // An exceeded deadline counts as stopped whatever the stop object says, so it ends the
            // run instead of costing one body.
            return StepResult { assembly, preBrep, step, true, true };
        } catch (const std::exception& e) {
            spdlog::error("Finalizing an imported body failed: {}", e.what());
        } catch (...) {
            spdlog::error("Finalizing an imported body failed");
        }
        return StepResult { assembly, preBrep, step, true, stopped() };
    };
    detail::runPoolTask<StepResult>(
        m_async, this, m_watchers, std::move(work), [this](StepResult&& result) { onDoneFinalizeStep(result); });
}

void DocumentGraphHandler::onDoneFinalizeStep(const FinalizeStepResult& result)
{
    // Comes before any early return, so the count stays balanced even for results whose assembly
    // is no longer pending.
    emit backgroundThreadChange(-1);
    const auto pending = std::find_if(m_finalizeQueue.begin(), m_finalizeQueue.end(),
        [&](const PendingFinalization& p) { return p.assembly == result.assembly; });
    if (pending == m_finalizeQueue.end()) {
        return;
    }
    if (result.stopped) {
        // The part never enters the graph; the other steps of its bodies
        // find nothing pending.
        m_finalizeQueue.erase(pending);
        // Has no effect if the stop already ended the run through onRunStopped.
        finishRun(false);
        return;
    }
    const auto progress = std::find_if(pending->preBrepProgress.begin(), pending->preBrepProgress.end(),
        [&](const PreBrepProgress& p) { return p.preBrep == result.preBrep; });
    switch (result.step) {
    case 0: {
        // A prepared body enters the progress list here. With 6 faces the thread count rises by 6
        // and openFaces starts at 6. A body that failed or has no faces is done at once and gets
        // no step 2.
        --pending->openPreparations;
        const int faces = result.failed ? 0 : std::max(0, result.preBrep->tessellationFaceCount());
        pending->preBrepProgress.push_back({ result.preBrep, faces, faces == 0, result.failed });
        emit backgroundThreadChange(faces);
        for (int face = 0; face < faces; ++face) {
            startFinalizeStep(result.assembly, result.preBrep, 1, static_cast<unsigned int>(face));
        }
        break;
    }
    case 1:
        if (progress != pending->preBrepProgress.end()) {
            // A failed face marks the body but does not cancel the other faces; the mark stays
            // until the tree is resolved.
            progress->failed = progress->failed || result.failed;
            // Only the result that brings the count to 0 starts step 2: with three faces the count
            // goes 2, 1, 0. The completing step thus runs once and after all faces.
            if (--progress->openFaces == 0) {
                emit backgroundThreadChange(1);
                startFinalizeStep(result.assembly, result.preBrep, 2, 0);
            }
        }
        break;
    case 2:
        if (progress != pending->preBrepProgress.end()) {
            progress->failed = progress->failed || result.failed;
            progress->done = true;
        }
        break;
    default:
        break;
    }
    // The list alone is not enough, as it holds prepared bodies only. With three bodies of which
    // one is done and two are still in preparation, every listed entry is done but
    // openPreparations is 2.
    const bool complete = pending->openPreparations == 0
        && std::all_of(pending->preBrepProgress.begin(), pending->preBrepProgress.end(),
            [](const PreBrepProgress& p) { return p.done; });
    if (!complete) {
        return;
    }
    std::set<const nkgeo::d3::PreBrep*> failed;
    for (const auto& p : pending->preBrepProgress) {
        if (p.failed) {
            failed.insert(p.preBrep.get());
        }
    }
    // The entry is emptied and erased before the tree is touched and the continuation runs, so
    // nothing refers to it when the continuation changes the handler's state.
    auto assembly = std::move(pending->assembly);
    auto continuation = std::move(pending->continuation);
    m_finalizeQueue.erase(pending);
    resolvePreBreps(*assembly, failed);
    // Runs after resolving, because it judges finished bodies.
    purgeInvalidSiblingAssemblies(*assembly);
    continuation(std::move(assembly));
}

void DocumentGraphHandler::onAddAssembly(const std::shared_ptr<nkgeo::d3::Assembly>& assembly, const QString& id)
{
    if (!beginRequest()) {
        return;
    }
    if (!assembly) {
        finishRun(false);
        return;
    }
    const bool pending = std::any_of(m_finalizeQueue.begin(), m_finalizeQueue.end(),
        [&](const PendingFinalization& p) { return p.assembly == assembly; });
    // The same object is already being converted. A second pass would work on the same tree, so
    // the request is left to the one under way.
    if (pending) {
        return;
    }
    initiateFinalizing(assembly, [this, id](std::shared_ptr<const nkgeo::d3::Assembly> finished) {
        // The conversion may outlive its run. If the run has failed by now, the part must not
        // enter the graph.
        if (!m_runFailed) {
            addAssemblyNode(finished, id, std::nullopt);
        }
    });
}

void DocumentGraphHandler::onAddConstAssembly(const std::shared_ptr<const nkgeo::d3::Assembly>& assembly)
{
    if (!beginRequest()) {
        return;
    }
    if (!assembly) {
        finishRun(false);
        return;
    }
    // A const assembly cannot be finalized in place, so it goes into the graph as it is.
    addAssemblyNode(assembly, QString(), std::nullopt);
}

void DocumentGraphHandler::onAddConstAssemblyWithProcess(
    const std::shared_ptr<const nkgeo::d3::Assembly>& assembly, kelo::ProcessType processType, const QString& processId)
{
    if (!beginRequest()) {
        return;
    }
    if (!assembly) {
        finishRun(false);
        return;
    }
    // The process type ends up in the node's attributes, where candidateWorkStepTypes treats it as
    // the forced one.
    addAssemblyNode(assembly, QString(), std::make_pair(processType, processId));
}

void DocumentGraphHandler::addAssemblyNode(const std::shared_ptr<const nkgeo::d3::Assembly>& assembly,
    const QString& id, const std::optional<std::pair<kelo::ProcessType, QString>>& process)
{
    // The project data and the new node both go into this copy, so they become visible together
    // when addInputNode installs it.
    auto copy = std::make_shared<kelo::DocumentGraph>(*m_documentGraph);
    applyProjectNameHook(*copy, QString::fromStdString(assembly->name));
    auto node = kelo::createGraphNode();
    node->workStep.inputAssembly = assembly;
    if (process) {
        node->attributes = { process->first, process->second };
        node->processType = process->first;
        node->processId = process->second;
    }
    addInputNode(std::move(copy), std::move(node), id);
}

void DocumentGraphHandler::applyProjectNameHook(kelo::DocumentGraph& graph, const QString& assemblyName)
{
    const QVariant projectData = runScriptModule(11, { assemblyName });
    // A map replaces the user data as a whole; keys missing from it are gone.
    if (projectData.type() == QVariant::Map) {
        graph.graphData().userData() = projectData.toMap();
    } else {
        // An unusable result must not wipe the job's data.
        spdlog::error("setProjectNameIfEmpty(): No usable hook result. Graph user data left unchanged");
    }
}

// Takes a graph nobody else uses yet and installs it. The node starts as imported once, with empty
// article attributes of its own, in the state that leads to createWorkStepTask.
void DocumentGraphHandler::addInputNode(
    std::shared_ptr<kelo::DocumentGraph> graph, std::shared_ptr<kelo::GraphNode> node, const QString& id)
{
    node->importAttributes = kelo::ImportGraphNodeAttributes { 1 };
    node->articleAttributes = std::make_shared<const kelo::ArticleAttributes>();
    node->processingState = kelo::GraphNodeProcessingState::CreateWorkStep;
    // Read before the node is moved into the graph.
    const auto rootId = node->rootId;
    graph->addVertex(std::move(node));
    setDocumentGraph(std::move(graph));
    // Sent after the graph is installed, so a receiver can look the root id up.
    emit addResult(id, { rootId });
}

} // namespace kelo::backend
