/*
 * Runs the one processing step a graph node is due for and hands back the outcome without touching
 * the graph. runNodeTask checks for a stop, runStep picks the task by the node's processing state,
 * and the task works on a clone that goes back in a Result beside the old node. Most tasks pass
 * the answer of the work-step code to recordWorkStepResult, which sets the next state and the step
 * status: 0 for passed, 1 for a problem, 2 for failed. Exceptions become a failed step, and a
 * stopped run gives a Result without a new node.
 */
#include "nodetasks.h"

#include <kelo/base/documentgraph/graphqueries.h>
#include <kelo/scripting/conversionexception.h>
#include <kelo/scripting/nestorarguments.h>
#include <nkcad/bendgraph/bendgraph.h>
#include <nkcore/deadline.h>

#include <QVariantList>
#include <QVariantMap>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kelo::backend {

namespace {

using cam::WorkStepType;
using kelo::GraphNodeProcessingState;
using Result = DocumentGraphHandler::Result;

const kelo::GraphNode& nodeAt(const kelo::DocumentGraph& graph, nkgraph::Vertex v)
{
    return *graph[v];
}

// Starting point of the tasks below: oldNode shares the graph's own node, newNode is a separate
// clone, and changes go only into newNode. The node passed in has to be the one at v.
Result resultOf(const kelo::GraphNode& oldNode, const kelo::DocumentGraph& graph, nkgraph::Vertex v)
{
    Result result;
    result.oldNode = graph[v];
    result.newNode = kelo::cloneGraphNode(oldNode);
    return result;
}

// Status 0 from the work-step code finishes the node with the step not
// passed; any other value moves it on, with a problem unless it was 1. A
// failed step leaves the node's work step as it was: whatever the code
// answers with, an update happens whole or not at all.
void recordWorkStepResult(kelo::GraphNode& node, GraphNodeProcessingState state, cam::WorkStepResult&& result)
{
    // The numeric value of a state is also the index of its step in the status and indicator
    // tables.
    const int step = static_cast<int>(state);
    // Kept for failed steps too, so that the reason for the failure can be read from the node.
    node.stepReplyStateIndicators(step) = std::move(result.replyStateIndicators);
    if (result.status == 0) {
        node.stepStatus(step) = 2;
        node.processingState = GraphNodeProcessingState::Finished;
        return;
    }
    node.workStep = std::move(result.workStep);
    // Other states move on by one, so this relies on the enum values following the order of
    // processing.
    const auto next = state == GraphNodeProcessingState::FillFromSources
        ? GraphNodeProcessingState::AfterFillFromSources
        : static_cast<GraphNodeProcessingState>(step + 1);
    node.setProcessingState(next);
    // Filling has no problem status: any answer but 0 counts as passed. For the other steps, an
    // answer of 1 gives status 0 and an answer of 3, for example, gives status 1.
    node.stepStatus(step) = (result.status == 1 || state == GraphNodeProcessingState::FillFromSources) ? 0 : 1;
}

// Read in order; the first field that does not read ends the reading.
cam::TubeUpdateInput readTubeInput(const QVariant& value)
{
    cam::TubeUpdateInput input;
    if (value.type() != QVariant::Map) {
        return input;
    }
    const auto map = value.toMap();
    bool ok = false;
    // Reports through ok, which the next call overwrites, so it has to be tested after each call.
    // Strings are refused although QVariant could convert them: "12" does not read as 12.
    const auto number = [&](const char* key) {
        const auto entry = map.value(QString::fromLatin1(key));
        ok = entry.isValid() && entry.canConvert<double>() && entry.type() != QVariant::String;
        return entry.toDouble();
    };
    input.length = number("length");
    if (!ok) {
        input.length = 0.;
        return input;
    }
    const auto multiplicity = number("multiplicity");
    // A count beyond the integers (or not a number) does not read.
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    // Written as a negated range test because comparisons with NaN are false, which sends NaN down
    // this path too. 3e9 is refused as well, and the length already read is kept.
    if (!ok || !(multiplicity >= lowest && multiplicity <= highest)) {
        return input;
    }
    // The range was checked above, so the cast is defined; it cuts off decimals, making 2.9 a 2.
    input.multiplicity = static_cast<std::int32_t>(multiplicity);
    const auto distance = number("nestingDistance");
    if (ok) {
        input.nestingDistance = distance;
    }
    return input;
}

// Once nested, a tube step's assembly is the drawing of its bars, and a step
// without a nesting has none: nesting that again would lay bars on bars. The
// part comes again from the cutting node the tube is cut for, as it did when
// the step was made; without one the step is nested as it stands.
cam::WorkStep tubeStepToNest(
    const cam::WorkStepCode& code, const kelo::DocumentGraph& graph, nkgraph::Vertex v, const cam::WorkStep& step)
{
    // Looks for the single node this tube feeds. With a second outgoing arc there is no telling
    // which part is meant, and the step is returned as it is.
    std::optional<nkgraph::Vertex> target;
    for (const auto& arc : graph.outArcs(v)) {
        if (target) {
            return step;
        }
        target = arc.target();
    }
    if (!target || graph[*target]->workStep.type != WorkStepType::tubeCutting) {
        return step;
    }
    cam::SourceDescription description;
    // Failing to make the part again is no reason to fail the tube's own step, so this is logged
    // and the existing step is used.
    try {
        description = code.sourcesOf(graph[*target]->workStep);
    } catch (const std::exception& e) {
        spdlog::warn("The part of tube node {} could not be made again: {}", nodeAt(graph, v).nodeId.value(), e.what());
        return step;
    }
    // Only a description with exactly one source names the part without doubt; it must also be a
    // tube and have an assembly.
    if (!description.createsSources || description.sources.size() != 1) {
        return step;
    }
    const auto& source = description.sources.front().workStep;
    if (source.type != WorkStepType::tube || !source.assembly) {
        return step;
    }
    cam::WorkStep prepared = step;
    // Only the assembly is exchanged; the rest of the step stays as the node has it.
    prepared.assembly = source.assembly;
    return prepared;
}

// Every entry is there with defaults first; reading stops at the first entry
// that does not read.
kelo::DieChoiceMap loadDieChoiceMap(const QVariant& value)
{
    if (value.type() != QVariant::List) {
        return {};
    }
    const auto list = value.toList();
    kelo::DieChoiceMap map(static_cast<std::size_t>(list.size()));
    for (auto& entry : map) {
        // No bend has this number, so entries the loop below does not reach make namesEachBendOnce
        // refuse the list. With three elements, the second lacking a descriptor, the second and
        // third entries stay at -1.
        entry.bendDescriptor = -1;
    }
    for (int i = 0; i < list.size(); ++i) {
        const auto element = list[i].toMap();
        auto& entry = map[static_cast<std::size_t>(i)];
        bool ok = false;
        const auto descriptor = element.value(QStringLiteral("bendDescriptor")).toUInt(&ok);
        if (!ok) {
            break;
        }
        // Values above the signed range turn negative, 4294967295 into -1 for example, and are
        // refused later like an entry that was not read.
        entry.bendDescriptor = static_cast<std::int32_t>(descriptor);
        const auto choice = element.value(QStringLiteral("bendDieChoice"));
        if (choice.type() != QVariant::Map) {
            break;
        }
        const auto c = choice.toMap();
        const auto base = c.value(QStringLiteral("baseClass")).toMap();
        // From here on, missing values do not end the reading: numbers become 0 and ids empty
        // strings.
        entry.bendDieChoice.roundDeduction = base.value(QStringLiteral("roundDeduction")).toDouble();
        entry.bendDieChoice.innerRadius = base.value(QStringLiteral("innerRadius")).toDouble();
        entry.bendDieChoice.upperDieGroupId = c.value(QStringLiteral("upperDieGroupId")).toString();
        entry.bendDieChoice.lowerDieGroupId = c.value(QStringLiteral("lowerDieGroupId")).toString();
        entry.bendDieChoice.thickness = c.value(QStringLiteral("thickness")).toDouble();
        // An unknown type name counts as database.
        entry.bendDieChoice.type
            = nkenum::tryFromString<kelo::BendDieChoiceType>(c.value(QStringLiteral("type")).toString().toStdString())
                  .value_or(kelo::BendDieChoiceType::database);
        entry.bendDieChoice.sharpDeduction = c.value(QStringLiteral("sharpDeduction")).toDouble();
    }
    return map;
}

// Every choice names a bend of the step, no bend twice. An entry read only
// in part keeps the descriptor of all bits set, which names no bend.
bool namesEachBendOnce(const kelo::DieChoiceMap& choices, std::size_t bendCount)
{
    // The range is tested before the flag is looked up, since a descriptor outside it would index
    // past the vector. With three bends, the descriptors 2, 0, 1 pass, while 0, 0 and a lone 3 are
    // refused. An empty list passes.
    std::vector<bool> named(bendCount, false);
    for (const auto& entry : choices) {
        if (entry.bendDescriptor < 0 || static_cast<std::size_t>(entry.bendDescriptor) >= bendCount
            || named[static_cast<std::size_t>(entry.bendDescriptor)]) {
            return false;
        }
        named[static_cast<std::size_t>(entry.bendDescriptor)] = true;
    }
    return true;
}

// The answer the bending code gives a list that does not fit the bends:
// nothing done, the step unchanged.
cam::WorkStepResult refusedDieChoices(const cam::WorkStep& workStep)
{
    // The status is left at its default, and recordWorkStepResult goes by that value. The work
    // step is filled in so that the answer carries the old step rather than an empty one.
    cam::WorkStepResult result;
    cam::error::Map<cam::bend::ReplyStateIndicator, cam::bend::ReplyStateContent> map;
    map.set(cam::bend::ReplyStateIndicator::undefinedError);
    result.replyStateIndicators.member<WorkStepType::sheetBending>() = std::move(map);
    result.workStep = workStep;
    return result;
}

// Corners beyond the 32-bit range are clamped rather than cast.
std::int32_t toCorner(double value)
{
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    // Has to come before the clamp, which would let NaN through to a cast that is undefined for
    // it. Other values end at the nearest limit: 3e9 becomes 2147483647.
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<std::int32_t>(std::clamp(value, low, high));
}

// A malformed value throws: the task's failure handling makes it a failed step.
cam::PackagingFillInput readPackaging(const QVariant& value)
{
    // No value at all means default input, but a value that is there has to be complete.
    cam::PackagingFillInput input;
    if (!value.isValid() || value.isNull()) {
        return input;
    }
    const auto map = value.toMap();
    // Fetches an entry or throws naming the missing key. A value that is not a map turns into an
    // empty one in toMap, so a box of the wrong type is reported as lacking "lower".
    const auto need = [&map](const QVariantMap& from, const char* key) {
        const auto name = QString::fromLatin1(key);
        if (!from.contains(name)) {
            throw std::runtime_error(
                std::string("Error loading NameValuePair with name \"") + key + "\":(load) no map entry");
        }
        return from.value(name);
    };
    // For other types toMap above gave an empty map; this check comes before the first lookup so
    // that the message says what is really wrong.
    if (value.type() != QVariant::Map) {
        throw std::runtime_error("Error loading NameValuePair with name \"package\": no map");
    }
    const auto box = need(map, "package").toMap();
    const auto lower = need(need(box, "lower").toMap(), "entries").toList();
    const auto upper = need(need(box, "upper").toMap(), "entries").toList();
    if (lower.size() != 3 || upper.size() != 3) {
        throw std::runtime_error("Error loading the packaging box: three coordinates expected");
    }
    for (int axis = 0; axis < 3; ++axis) {
        // Rounds outward so that the whole-number box contains the given one: 0.4 to 9.2 becomes 0
        // to 10.
        const auto a = toCorner(std::floor(lower[axis].toDouble()));
        const auto b = toCorner(std::ceil(upper[axis].toDouble()));
        // Corners given the wrong way round are put in order: lower 5.5 and upper 2.1 round to 5
        // and 3 and are stored as 3 and 5.
        input.lower[static_cast<std::size_t>(axis)] = std::min(a, b);
        input.upper[static_cast<std::size_t>(axis)] = std::max(a, b);
    }
    input.maxWeight = need(map, "maxWeight").toDouble();
    for (const auto& mass : need(map, "masses").toList()) {
        input.masses.push_back(mass.toDouble());
    }
    return input;
}

// Gives one entry per incoming arc, pairing the source's step with the individual sources kept on
// that arc. Step statuses are not looked at, unlike in fillFromSourcesTask.
std::vector<cam::SourceWorkStep> sourceWorkSteps(const kelo::DocumentGraph& graph, nkgraph::Vertex v)
{
    std::vector<cam::SourceWorkStep> sources;
    for (const auto& arc : graph.inArcs(v)) {
        const auto source = arc.source();
        sources.push_back({ graph[source]->workStep, graph[arc].individualSources });
    }
    return sources;
}

} // namespace

// Marks the step the node was due for as failed and ends its processing. The work step and
// everything else stay as in the old node.
Result failedStep(const std::shared_ptr<const kelo::GraphNode>& oldNode)
{
    Result result;
    result.oldNode = oldNode;
    result.newNode = kelo::cloneGraphNode(*oldNode);
    // Finished is not a step and has no status to mark. Such a node comes here from runStep and
    // gets back a plain clone.
    if (oldNode->processingState != GraphNodeProcessingState::Finished) {
        result.newNode->stepStatus(static_cast<int>(oldNode->processingState)) = 2;
    }
    result.newNode->processingState = GraphNodeProcessingState::Finished;
    return result;
}

// Leaves newNode unset, so stopped has to be looked at before newNode is used.
Result stoppedTask(const std::shared_ptr<const kelo::GraphNode>& oldNode)
{
    Result result;
    result.oldNode = oldNode;
    result.stopped = true;
    return result;
}

namespace {

bool runStopped()
{
    // Work that runs without a current stop counts as not stopped.
    const auto stop = nkcore::currentRunStop();
    return stop && stop->stopRequested();
}

// Picks the task by the state of the old node and turns whatever it throws into a Result, so no
// exception from a step reaches the caller of runNodeTask.
Result runStep(const cam::WorkStepCode& code, const std::shared_ptr<const kelo::DocumentGraph>& graph,
    nkgraph::Vertex v, const QVariant& hookValue)
{
    const auto& oldNode = (*graph)[v];
    try {
        switch (oldNode->processingState) {
        case GraphNodeProcessingState::CreateWorkStep:
            return detail::createWorkStepTask(code, *graph, v, hookValue);
        case GraphNodeProcessingState::UpdateWorkStep:
            return detail::updateWorkStepTask(code, *graph, v, hookValue);
        case GraphNodeProcessingState::CreateSources:
            return detail::createSourcesTask(code, *graph, v);
        case GraphNodeProcessingState::FillFromSources:
            return detail::fillFromSourcesTask(code, *graph, v, hookValue);
        case GraphNodeProcessingState::AfterFillFromSources:
            return detail::afterFillFromSourcesTask(code, *graph, v);
        // Nothing is due; the code after the handlers returns the node as finished.
        case GraphNodeProcessingState::Finished:
            break;
        }
    } catch (const nkcore::DeadlineExceeded& e) {
        spdlog::warn("Processing step {} of node {} stopped: {}", toString(oldNode->processingState),
            oldNode->nodeId.value(), e.what());
        return stoppedTask(oldNode);
    } catch (const std::exception& e) {
        spdlog::error("Processing step {} of node {} failed: {}", toString(oldNode->processingState),
            oldNode->nodeId.value(), e.what());
    } catch (...) {
        spdlog::error(
            "Processing step {} of node {} failed", toString(oldNode->processingState), oldNode->nodeId.value());
    }
    return failedStep(oldNode);
}

} // namespace

Result runNodeTask(const cam::WorkStepCode& code, const std::shared_ptr<const kelo::DocumentGraph>& graph,
    nkgraph::Vertex v, const QVariant& hookValue)
{
    // Asked before the work starts, so that tasks still waiting when a run is stopped end without
    // calling the work-step code.
    if (runStopped()) {
        return stoppedTask((*graph)[v]);
    }
    auto result = runStep(code, graph, v, hookValue);
    // The work below may have ended early at the stop and been taken for an
    // answer on the way up (a failed detection, no sources): nothing a
    // stopped run's task made is kept.
    if (!result.stopped && runStopped()) {
        return stoppedTask(result.oldNode);
    }
    return result;
}

namespace detail {

// Has three outcomes: without nesting input the step is skipped with a problem, with unreadable
// input it is refused, and otherwise the sheet is updated by the work-step code.
Result updateSheetWorkStepTask(
    const cam::WorkStepCode& code, const kelo::DocumentGraph& graph, nkgraph::Vertex v, const QVariant& hookValue)
{
    const auto& oldNode = nodeAt(graph, v);
    auto result = resultOf(oldNode, graph, v);
    auto& node = *result.newNode;
    constexpr auto state = GraphNodeProcessingState::UpdateWorkStep;
    // A hook value that is not a map becomes an empty map and so takes the path for missing
    // nesting input.
    const QVariantMap hook = hookValue.type() == QVariant::Map ? hookValue.toMap() : QVariantMap {};
    // No nesting input: no sheet could be chosen; the node skips its
    // sources and filling.
    if (!hook.contains(QStringLiteral("nestorInput")) || !hook.contains(QStringLiteral("nestorConfig"))) {
        // Status 1 marks the three steps as having a problem, not as failed, so
        // fillFromSourcesTask of a following node does not drop this one on their account.
        for (const auto skipped : { GraphNodeProcessingState::UpdateWorkStep, GraphNodeProcessingState::CreateSources,
                 GraphNodeProcessingState::FillFromSources }) {
            node.stepStatus(static_cast<int>(skipped)) = 1;
        }
        node.processingState = GraphNodeProcessingState::AfterFillFromSources;
        return result;
    }
    cam::WorkStepUpdateInput<WorkStepType::sheet> input;
    try {
        input = sheetUpdateInputFromVariant(hookValue);
    } catch (const ConversionException& e) {
        // An input that does not read is the hook's fault, not the
        // nesting's: the step fails and the node keeps its nesting, and so
        // does the request, which would leave the sheet without layouts.
        spdlog::error("The nesting input of node {} does not read (at \"{}\", found {})", oldNode.nodeId.value(),
            e.field(), e.found());
        result.refused = true;
        cam::WorkStepResult refused;
        refused.workStep = oldNode.workStep;
        // The reply for the sheet type has to be created before an indicator can be set on it.
        refused.replyStateIndicators.member<WorkStepType::sheet>().emplace();
        refused.replyStateIndicators.member<WorkStepType::sheet>()->set(
            cam::sheet::ReplyStateIndicator::undefinedError);
        recordWorkStepResult(node, state, std::move(refused));
        return result;
    }
    recordWorkStepResult(node, state, code.updateSheetWorkStep(oldNode.workStep, input));
    return result;
}

// Checks the die choices against the bends, hands the deductions to the bending code inside a copy
// of the step, and keeps the choices on the node only if the update passes.
Result updateSheetBendingWorkStepTask(
    const cam::WorkStepCode& code, const kelo::DocumentGraph& graph, nkgraph::Vertex v, const QVariant& hookValue)
{
    const auto& oldNode = nodeAt(graph, v);
    auto result = resultOf(oldNode, graph, v);
    auto& node = *result.newNode;
    constexpr auto state = GraphNodeProcessingState::UpdateWorkStep;
    auto dieChoices = loadDieChoiceMap(hookValue);
    // A choice for a bend the step does not have is refused before use:
    // the node keeps its earlier step and choices.
    const auto& bends = oldNode.workStep.internalDetails.bendGraph;
    // A step without a bend graph counts as having no bends, so any choice is refused and only an
    // empty list gets through.
    if (!namesEachBendOnce(dieChoices, bends ? bends->numEdges() : 0)) {
        spdlog::error(
            "Die choices of node {} name a bend the step does not have, or one bend twice", oldNode.nodeId.value());
        recordWorkStepResult(node, state, refusedDieChoices(oldNode.workStep));
        return result;
    }
    // The bending code reads the chosen deductions from the step's own
    // details, the one of bend i at position i. The choices and the
    // prepared step become the node's only when the update passes.
    std::vector<std::pair<std::int32_t, cam::BendDeduction>> byBend;
    for (const auto& entry : dieChoices) {
        // Copies only what a BendDeduction takes; the full choices are still needed below for the
        // node.
        byBend.emplace_back(entry.bendDescriptor, entry.bendDieChoice);
    }
    // The hook may send the choices in any order, but the position is what ties a deduction to its
    // bend. Choices for bends 2, 0, 1 end up as deductions for 0, 1, 2.
    std::sort(byBend.begin(), byBend.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<cam::BendDeduction> deductions;
    for (auto& [bend, deduction] : byBend) {
        deductions.push_back(std::move(deduction));
    }
    cam::WorkStep prepared = oldNode.workStep;
    prepared.content = cam::WorkStepDataContent<WorkStepType::sheetBending> { std::move(deductions) };
    auto updated = code.updateSheetBendingWorkStep(prepared);
    // Has to be asked before the answer is moved into recordWorkStepResult. Status 0 means failed,
    // and then the node keeps its earlier choices along with its earlier step.
    if (updated.status != 0) {
        node.workStepSpecificData = kelo::WorkStepSpecificContent<WorkStepType::sheetBending> { std::move(dieChoices) };
    }
    recordWorkStepResult(node, state, std::move(updated));
    return result;
}

// Input that does not read is not refused here: what readTubeInput could not read keeps its
// default, and the update runs with that.
Result updateTubeWorkStepTask(
    const cam::WorkStepCode& code, const kelo::DocumentGraph& graph, nkgraph::Vertex v, const QVariant& hookValue)
{
    const auto& oldNode = nodeAt(graph, v);
    auto result = resultOf(oldNode, graph, v);
    auto& node = *result.newNode;
    constexpr auto state = GraphNodeProcessingState::UpdateWorkStep;
    recordWorkStepResult(node, state,
        code.updateTubeWorkStep(tubeStepToNest(code, graph, v, oldNode.workStep), readTubeInput(hookValue)));
    return result;
}

// Only sheets, bending steps and tubes have something to update. Nodes of other types go straight
// on to CreateSources, and the hook value is not used for them.
Result updateWorkStepTask(
    const cam::WorkStepCode& code, const kelo::DocumentGraph& graph, nkgraph::Vertex v, const QVariant& hookValue)
{
    switch (nodeAt(graph, v).workStep.type) {
    case WorkStepType::sheet:
        return updateSheetWorkStepTask(code, graph, v, hookValue);
    case WorkStepType::sheetBending:
        return updateSheetBendingWorkStepTask(code, graph, v, hookValue);
    case WorkStepType::tube:
        return updateTubeWorkStepTask(code, graph, v, hookValue);
    default: {
        auto result = resultOf(nodeAt(graph, v), graph, v);
        result.newNode->setProcessingState(GraphNodeProcessingState::CreateSources);
        return result;
    }
    }
}

// Describes the nodes this step needs as sources and returns them in createdSources with their arc
// entries. They are not added to the graph here.
Result createSourcesTask(const cam::WorkStepCode& code, const kelo::DocumentGraph& graph, nkgraph::Vertex v)
{
    const auto& oldNode = nodeAt(graph, v);
    auto result = resultOf(oldNode, graph, v);
    cam::SourceDescription description;
    try {
        description = code.sourcesOf(oldNode.workStep);
    } catch (const std::exception& e) {
        spdlog::error("Creating the sources of node {} failed: {}", oldNode.nodeId.value(), e.what());
        // An exception is treated like a description with default values, so the choice by type
        // below still applies instead of runStep failing the node.
        description = {};
    }
    auto& node = *result.newNode;
    const int step = static_cast<int>(GraphNodeProcessingState::CreateSources);
    if (!description.createsSources) {
        const auto type = oldNode.workStep.type;
        // These three types can do without sources made for them and go on to filling as passed.
        // For other types, having none is a failure that ends the node.
        if (type == WorkStepType::userDefined || type == WorkStepType::packaging || type == WorkStepType::transform) {
            node.setProcessingState(GraphNodeProcessingState::FillFromSources);
            node.stepStatus(step) = 0;
        } else {
            node.stepStatus(step) = 2;
            node.processingState = GraphNodeProcessingState::Finished;
        }
        return result;
    }
    // A lone source with at most one arc entry is still the same article as this node and shares
    // its attributes. With two sources, or one source with two arc entries, each new node gets an
    // empty set of its own. Worked out before the loop, which moves the arc entries away.
    const bool shareArticle = description.sources.size() == 1 && description.sources.front().arcEntries.size() <= 1;
    for (auto& source : description.sources) {
        auto created = kelo::createGraphNode();
        // A new source node goes through all steps itself, beginning with the first.
        created->processingState = GraphNodeProcessingState::CreateWorkStep;
        created->articleAttributes
            = shareArticle ? oldNode.articleAttributes : std::make_shared<const kelo::ArticleAttributes>();
        created->workStep = std::move(source.workStep);
        result.createdSources.push_back({ std::move(created), std::move(source.arcEntries) });
    }
    node.setProcessingState(GraphNodeProcessingState::FillFromSources);
    node.stepStatus(step) = 0;
    result.sourcesCreated = true;
    return result;
}

Result fillFromSourcesTask(
    const cam::WorkStepCode& code, const kelo::DocumentGraph& graph, nkgraph::Vertex v, const QVariant& hookValue)
{
    const auto& oldNode = nodeAt(graph, v);
    auto result = resultOf(oldNode, graph, v);
    // Sources whose steps failed take no part.
    std::vector<cam::SourceWorkStep> sources;
    // Runs parallel to sources: both are extended after the check for failed steps, so the same
    // index means the same source in each.
    std::vector<std::int32_t> multiplicities;
    for (const auto& arc : graph.inArcs(v)) {
        const auto source = arc.source();
        if (kelo::worstStepStatus(*graph[source]) == 2) {
            continue;
        }
        sources.push_back({ graph[source]->workStep, graph[arc].individualSources });
        multiplicities.push_back(kelo::multiplicity(graph, source));
    }
    cam::FillFromSourcesInput input { oldNode.workStep.type, std::nullopt };
    if (oldNode.workStep.type == WorkStepType::packaging) {
        // Throws on a malformed value, which runStep turns into a failed step. The hook value is
        // read for packaging only; other types are filled without it.
        input.packaging = readPackaging(hookValue);
        input.packaging->sourceMultiplicities = std::move(multiplicities);
    }
    recordWorkStepResult(*result.newNode, GraphNodeProcessingState::FillFromSources,
        code.fillWorkStepFromSources(oldNode.workStep, sources, input));
    return result;
}

// The last step: the node is Finished whatever the outcome, and only the status tells whether
// there was a problem.
Result afterFillFromSourcesTask(const cam::WorkStepCode& code, const kelo::DocumentGraph& graph, nkgraph::Vertex v)
{
    const auto& oldNode = nodeAt(graph, v);
    auto result = resultOf(oldNode, graph, v);
    auto& node = *result.newNode;
    node.processingState = GraphNodeProcessingState::Finished;
    const int step = static_cast<int>(GraphNodeProcessingState::AfterFillFromSources);
    switch (oldNode.workStep.type) {
    case WorkStepType::userDefined:
        // A userDefined node needs both a process id and a defined process type; lacking either is
        // reported as a problem, not as a failure.
        node.stepStatus(step)
            = (oldNode.processId.isEmpty() || oldNode.processType == kelo::ProcessType::undefined) ? 1 : 0;
        break;
    case WorkStepType::joining: {
        node.stepStatus(step) = 0;
        auto joining = code.createJoining(sourceWorkSteps(graph, v));
        using Content = kelo::WorkStepSpecificContent<WorkStepType::joining>;
        // Finds nothing on the first run, and the new joining is used as it is. Later runs merge
        // it with the one the node already holds instead of simply replacing that.
        if (const auto* previous = std::get_if<Content>(&oldNode.workStepSpecificData)) {
            joining = code.mergeJoining(previous->joining, joining);
        }
        node.workStepSpecificData = Content { std::move(joining) };
        break;
    }
    default:
        node.stepStatus(step) = 0;
        break;
    }
    return result;
}

} // namespace detail

} // namespace kelo::backend
