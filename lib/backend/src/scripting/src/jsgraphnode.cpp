/*
 * Answers script questions about one vertex of the current document graph. A call turns its
 * argument into a vertex handle, nodeOfVertex checks that handle against the held graph, and the
 * found node is read or handed to a computation whose result becomes a QVariant. An unusable
 * vertex emits an error signal and, in nearly every method, ends the call with a fallback value.
 * The change handlers replace the graph and the two process tables that the queries share, so
 * handles made for an earlier graph stop resolving once a different one is set. Long computations
 * can run as futures that keep their node alive.
 */
#include "jsgraphnode.h"

#include "benddiechoiceforms.h"
#include "fromqvariant.h"
#include "graphnodecomputations.h"
#include "graphnodeidobject.h"
#include "graphnoderesults.h"
#include "graphnoderootidobject.h"
#include "helper/processhelper.h"
#include "scriptargument.h"
#include "toqvariant.h"

#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/cam/twodimreptransformation.h>
#include <kelo/base/cam/workstepdata.h>
#include <kelo/base/cam/workstepqueries.h>
#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/base/documentgraph/graphnode.h>
#include <kelo/base/documentgraph/graphqueries.h>
#include <kelo/scripting/scriptenginegraphidentity.h>
#include <nkgeo/d3/assembly.h>
#include <nkqtbase/future.h>
#include <nkserialization/d2/layered.h>

#include <QVariantList>
#include <QVariantMap>

#include <spdlog/spdlog.h>

#include <optional>
#include <variant>

namespace kelo::api {
namespace {

// The script form of a tube profile: the shape's measures with the wall thickness.
QVariant makeTubeProfileGeometry(const cam::TubeProfileShape& profile, double thickness)
{
    // The result is a tagged object, so scripts look at type before reading content. A rectangle
    // with dimY 40, dimZ 20 and thickness 2 becomes type "rectangular" with content dimY 40, dimZ
    // 20, thickness 2.
    if (const auto* rectangle = std::get_if<cam::RectangularShape>(&profile)) {
        return QVariant(QVariantMap { { QStringLiteral("type"), QStringLiteral("rectangular") },
            { QStringLiteral("content"),
                QVariantMap { { QStringLiteral("dimY"), rectangle->dimY }, { QStringLiteral("dimZ"), rectangle->dimZ },
                    { QStringLiteral("thickness"), thickness } } } });
    }
    // std::get throws std::bad_variant_access if the variant holds something else, so a further
    // profile shape needs its own branch before this line.
    const auto& circle = std::get<cam::CircularShape>(profile);
    return QVariant(QVariantMap { { QStringLiteral("type"), QStringLiteral("circular") },
        { QStringLiteral("content"),
            QVariantMap { { QStringLiteral("outerRadius"), circle.outerRadius },
                { QStringLiteral("thickness"), thickness } } } });
}

} // namespace
} // namespace kelo::api

namespace kelo::backend {

namespace {

using cam::WorkStepType;
using AssemblyRef = std::shared_ptr<const nkgeo::d3::Assembly>;
using TwoDimRepRef = std::shared_ptr<const cam::TwoDimRepresentation>;
using ScenesFuture = nkqtbase::Future<nkstd::vector<MeasurementScene>>;

// A string_view need not end in a zero byte, so the length is passed along. Each byte becomes one
// character, which suits ASCII names; a two-byte UTF-8 sequence would come out as two characters.
QString text(std::string_view value)
{
    return QString::fromLatin1(value.data(), static_cast<int>(value.size()));
}

// Gives a pointer into the node's own variant, or null when it holds the content of another work
// step type. The pointer is valid only while the node lives, so callers use it inside the query
// and don't keep it.
template <WorkStepType T> const auto* workStepContent(const GraphNode& node)
{
    return std::get_if<cam::WorkStepDataContent<T>>(&node.workStep.content);
}

// Same pattern for the second variant of a node, workStepSpecificData, which is separate from
// workStep.content. Which helper fits depends on where the wanted field is stored: joining and
// sheetFilter come from here, containerWeights and profile from the other.
template <WorkStepType T> const auto* specificContent(const GraphNode& node)
{
    return std::get_if<WorkStepSpecificContent<T>>(&node.workStepSpecificData);
}

} // namespace

// The graph pointer starts non-null, so a call made before the first onDocumentGraphChanged is
// checked against a default graph. Both process tables start out without rows from any
// configuration.
JsGraphNode::JsGraphNode(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
    , m_documentGraph(std::make_shared<const kelo::DocumentGraph>())
{
}

JsGraphNode::~JsGraphNode() = default;

// Only the shared pointer is exchanged. The former graph lives on as long as something else holds
// it, and a null pointer is acceptable because the lookups test for it.
void JsGraphNode::onDocumentGraphChanged(const std::shared_ptr<const kelo::DocumentGraph>& documentGraph)
{
    m_documentGraph = documentGraph;
}

namespace {

// Of a table set, only its process table is read here. The configuration sets
// one table after the other, each change hands on the whole set (megabytes of
// rows), so holding the process table alone spares a full copy per change.
kelo::rowapi::AnyTables processTableOf(const kelo::rowapi::AnyTables& tables)
{
    // Ends up with one element or none, and none means that the set had no process table.
    kelo::rowapi::AnyTables kept;
    for (const auto& table : tables) {
        if (std::holds_alternative<kelo::rowapi::Rows<kelo::rowapi::Type::process>>(table)) {
            kept.push_back(table);
            // The first process table wins; stopping here avoids looking through, and possibly
            // copying, further ones.
            break;
        }
    }
    return kept;
}

} // namespace

// Replaces the held table rather than merging. A set without a process table therefore leaves an
// empty one behind, and the older rows are gone.
void JsGraphNode::onInternalTablesChanged(const kelo::rowapi::AnyTables& internalTables)
{
    m_internalTables = processTableOf(internalTables);
}

// Kept apart from the internal table because allowedProcessIds hands both to
// effectiveProcessTable, which needs to know which is which.
void JsGraphNode::onExternalTablesChanged(const kelo::rowapi::AnyTables& externalTables)
{
    m_externalTables = processTableOf(externalTables);
}

// Resolves a handle to its node, or to null if the handle doesn't belong to the held graph. The
// callers decide what a null means, since no error is raised here.
std::shared_ptr<const kelo::GraphNode> JsGraphNode::nodeOfVertex(const VertexObject& vertex) const
{
    // The identity test matters as much as the range test: index 3 of an earlier graph may well
    // exist in the current one, yet denote a different node. With 5 vertices, index 4 passes and
    // index 5 is refused. The null test has to come first because the other two use the graph.
    if (!m_documentGraph || vertex.documentGraph != documentGraphIdentity(m_documentGraph).toStdString()
        || vertex.vertex >= m_documentGraph->numVertices()) {
        return nullptr;
    }
    // Returning a shared pointer lets the node outlive a later change of the graph, which the
    // asynchronous methods rely on.
    return (*m_documentGraph)[static_cast<nkgraph::Vertex>(vertex.vertex)];
}

// Messages begin with a dot, so ".nodeId(): Invalid Vertex." is sent as "node.nodeId(): Invalid
// Vertex.". Control comes back to the caller, which still has to return a value.
void JsGraphNode::fail(const QString& message)
{
    emit throwErrorSignal(QStringLiteral("node") + message);
}

// Common frame of the queries that need nothing but the node. Method serves both as the call's
// name and as the key for the argument type. Methods that need the vertex index, the shared
// pointer or a second argument write these steps out themselves, because query receives just a
// reference.
template <ScriptMethodName Method, class Query>
QVariant JsGraphNode::nodeQuery(
    const QVariant& vertex, const char* invalidText, const QVariant& fallback, Query&& query)
{
    // The lambda names its return type because its branches return different things: the fallback
    // by reference to const and whatever the query yields.
    return invoke(Method.view(), [&]() -> QVariant {
        const auto node = nodeOfVertex(readScriptArgument<JsGraphNode, Method, 0>(referencer(), vertex));
        if (!node) {
            fail(QString::fromLatin1(invalidText));
            return fallback;
        }
        // The local shared pointer keeps the node alive during the query. A query must not store
        // the reference for later use.
        return query(*node);
    });
}

// An invalid vertex still yields an id object, holding 0xFFFFFFFF, next to the error. The script
// gets the same shape in both cases and has to rely on the error to tell them apart.
QVariant JsGraphNode::nodeId(const QVariant& vertex)
{
    return nodeQuery<"nodeId">(vertex, ".nodeId(): Invalid Vertex.",
        detail::toQVariant(api::GraphNodeIdObject { 0xFFFFFFFFu }),
        [](const GraphNode& node) { return detail::toQVariant(api::GraphNodeIdObject { node.nodeId.value() }); });
}

// Uses its own object type, so a root id and a node id stay distinguishable on the script side
// even when their numbers are equal.
QVariant JsGraphNode::rootId(const QVariant& vertex)
{
    return nodeQuery<"rootId">(vertex, ".rootId(): Invalid Vertex.",
        detail::toQVariant(api::GraphNodeRootIdObject { 0xFFFFFFFFu }),
        [](const GraphNode& node) { return detail::toQVariant(api::GraphNodeRootIdObject { node.rootId.value() }); });
}

// The reverse of nodeId. An id that isn't in the graph is an ordinary outcome here: the script
// receives undefined and no error is raised.
QVariant JsGraphNode::vertexFromNodeId(const QVariant& nodeId)
{
    return invoke("vertexFromNodeId", [&]() -> QVariant {
        const auto id = readScriptArgument<JsGraphNode, "vertexFromNodeId", 0>(referencer(), nodeId);
        if (!m_documentGraph) {
            return QVariant();
        }
        const auto v = kelo::vertexFromNodeId(*m_documentGraph, GraphNodeId { id.graphNodeId });
        if (!v) {
            return QVariant();
        }
        // The handle carries the identity of the graph it was found in. That is what nodeOfVertex
        // compares later, so the handle is good until a graph with another identity is set.
        return detail::toQVariant(VertexObject { *v, documentGraphIdentity(m_documentGraph).toStdString() });
    });
}

// Works like vertexFromNodeId, but searches by root id; a missing graph and an unknown id both
// give undefined without an error.
QVariant JsGraphNode::vertexFromRootId(const QVariant& rootId)
{
    return invoke("vertexFromRootId", [&]() -> QVariant {
        const auto id = readScriptArgument<JsGraphNode, "vertexFromRootId", 0>(referencer(), rootId);
        if (!m_documentGraph) {
            return QVariant();
        }
        const auto v = kelo::vertexFromRootId(*m_documentGraph, GraphNodeRootId { id.graphNodeRootId });
        if (!v) {
            return QVariant();
        }
        return detail::toQVariant(VertexObject { *v, documentGraphIdentity(m_documentGraph).toStdString() });
    });
}

// Counts on the graph, not on the node, so the handle is kept for its index.
QVariant JsGraphNode::multiplicity(const QVariant& vertex)
{
    return invoke("multiplicity", [&]() -> QVariant {
        const auto handle = readScriptArgument<JsGraphNode, "multiplicity", 0>(referencer(), vertex);
        // The node itself isn't used; the lookup serves as the check that the graph is non-null
        // and the index in range. The dereference and the cast below depend on it.
        if (!nodeOfVertex(handle)) {
            fail(QStringLiteral(".multiplicity(): Invalid Vertex."));
            return QVariant(0);
        }
        return QVariant(
            static_cast<int>(kelo::multiplicity(*m_documentGraph, static_cast<nkgraph::Vertex>(handle.vertex))));
    });
}

// The fallback is an empty string, so the result is a string with or without a valid vertex.
QVariant JsGraphNode::processId(const QVariant& vertex)
{
    return nodeQuery<"processId">(vertex, ".processId(): Invalid Vertex.", QVariant(QString()),
        [](const GraphNode& node) { return QVariant(node.processId); });
}

// Gives the type's name rather than a number. For an invalid vertex the text "undefined" is
// returned, which is a string and not the script value undefined.
QVariant JsGraphNode::processType(const QVariant& vertex)
{
    return nodeQuery<"processType">(vertex, ".processType(): Invalid Vertex.", QVariant(QStringLiteral("undefined")),
        [](const GraphNode& node) { return QVariant(text(toString(node.processType))); });
}

// Every call logs a warning. An empty list can mean an invalid vertex, which also raises an error,
// or simply that no process is allowed.
QVariant JsGraphNode::allowedProcessIds(const QVariant& vertex)
{
    return invoke("allowedProcessIds", [&]() -> QVariant {
        SPDLOG_WARN("kelo.node.allowedProcessIds(): function is deprecated.");
        const auto node = nodeOfVertex(readScriptArgument<JsGraphNode, "allowedProcessIds", 0>(referencer(), vertex));
        if (!node) {
            fail(QStringLiteral(".allowedProcesses(): Invalid Vertex."));
            return QVariantList();
        }
        // The same table as a process change checks against, so that every
        // offered process is accepted there.
        QVariantList ids;
        // The external table is passed first and the internal one second; the order tells
        // effectiveProcessTable their roles. Only the identifiers of the resulting rows reach the
        // script.
        for (const auto& row : allowedProcesses(effectiveProcessTable(m_externalTables, m_internalTables), node)) {
            ids.push_back(row.identifier);
        }
        return ids;
    });
}

// Scripts receive an empty map for an invalid vertex, so reading a key from the result gives
// undefined instead of failing.
QVariant JsGraphNode::userData(const QVariant& vertex)
{
    return nodeQuery<"userData">(vertex, ".userData(): Invalid Vertex.", QVariant(QVariantMap()),
        [](const GraphNode& node) { return QVariant(node.userData); });
}

QVariant JsGraphNode::deducedData(const QVariant& vertex)
{
    return nodeQuery<"deducedData">(vertex, ".deducedData(): Invalid Vertex.", QVariant(QVariantMap()),
        [](const GraphNode& node) { return QVariant(node.deducedData); });
}

// A node counts as imported when it has import attributes, whatever they contain.
QVariant JsGraphNode::isImport(const QVariant& vertex)
{
    return nodeQuery<"isImport">(vertex, ".isImport(): Invalid Vertex.", QVariant(false),
        [](const GraphNode& node) { return QVariant(node.importAttributes.has_value()); });
}

QVariant JsGraphNode::importMultiplicity(const QVariant& vertex)
{
    return nodeQuery<"importMultiplicity">(
        vertex, ".importMultiplicity(): Invalid Vertex.", QVariant(), [](const GraphNode& node) {
            // An absent value stays distinct from a number: with import attributes and
            // multiplicity 4 the script gets 4, without import attributes it gets undefined, not
            // 0.
            return detail::toQVariantIntOrUndefined(node.importAttributes
                    ? std::optional<int>(static_cast<int>(node.importAttributes->multiplicity))
                    : std::nullopt);
        });
}

QVariant JsGraphNode::workStepType(const QVariant& vertex)
{
    return nodeQuery<"workStepType">(vertex, ".workStepType(): Invalid Vertex.", QVariant(QStringLiteral("undefined")),
        [](const GraphNode& node) { return QVariant(text(toString(node.workStep.type))); });
}

// Gives undefined for work steps outside the list below and for listed ones without a thickness;
// neither is an error.
QVariant JsGraphNode::sheetThickness(const QVariant& vertex)
{
    return nodeQuery<"sheetThickness">(
        vertex, ".sheetThickness(): Invalid Vertex.", QVariant(), [](const GraphNode& node) {
            // The list decides which types may report a thickness. A work step type added later
            // falls into the default branch and stays undefined until it is named here.
            switch (node.workStep.type) {
            case WorkStepType::sheet:
            case WorkStepType::sheetCutting:
            case WorkStepType::tubeCutting:
            case WorkStepType::sheetBending:
            case WorkStepType::userDefined:
            case WorkStepType::tube:
                break;
            default:
                return QVariant();
            }
            // The script sees a rounded value, while the bend line methods below compute with the
            // unrounded one. Feeding this result back into a calculation can therefore differ
            // slightly from theirs.
            const auto thickness = cam::sheetThickness(node.workStep);
            return thickness ? QVariant(roundedSheetThickness(*thickness)) : QVariant();
        });
}

QVariant JsGraphNode::articleAttributes(const QVariant& vertex)
{
    // Used both for an invalid vertex and for a node without article attributes. Because userData
    // is always present, scripts can read it without testing for it first.
    const QVariant empty(QVariantMap { { QStringLiteral("userData"), QVariantMap() } });
    return nodeQuery<"articleAttributes">(
        vertex, ".articleAttributes(): Invalid Vertex.", empty, [&](const GraphNode& node) {
            if (!node.articleAttributes) {
                return empty;
            }
            return QVariant(QVariantMap { { QStringLiteral("userData"), node.articleAttributes->userData } });
        });
}

// Tests just for the presence of the initial attributes, which flipSide and bendCorrection below
// need in order to give a value.
QVariant JsGraphNode::isInitial(const QVariant& vertex)
{
    return nodeQuery<"isInitial">(vertex, ".isInitial(): Invalid Vertex.", QVariant(false),
        [](const GraphNode& node) { return QVariant(node.initialAttributes.has_value()); });
}

QVariant JsGraphNode::flipSide(const QVariant& vertex)
{
    return nodeQuery<"flipSide">(vertex, ".isInitial(): Invalid Vertex.", QVariant(), [](const GraphNode& node) {
        // Three outcomes are possible: true, false, or undefined when the node has no initial
        // attributes. A script that treats undefined as false loses that difference.
        return node.initialAttributes ? QVariant(node.initialAttributes->createWorkStepOptions.flipSide) : QVariant();
    });
}

QVariant JsGraphNode::bendCorrection(const QVariant& vertex)
{
    return nodeQuery<"bendCorrection">(vertex, ".isInitial(): Invalid Vertex.", QVariant(), [](const GraphNode& node) {
        // The option is reported for sheet bending alone. An initial node of another type gives
        // undefined even though its options are there to read.
        if (!node.initialAttributes || node.workStep.type != WorkStepType::sheetBending) {
            return QVariant();
        }
        return QVariant(node.initialAttributes->createWorkStepOptions.bendCorrection);
    });
}

QVariant JsGraphNode::packagingContainerWeights(const QVariant& vertex)
{
    return nodeQuery<"packagingContainerWeights">(
        vertex, ".packagingContainerWeights(): Invalid Vertex.", QVariant(), [](const GraphNode& node) {
            const auto* content = workStepContent<WorkStepType::packaging>(node);
            // The type and the content are separate fields, so both are tested: the type decides
            // the answer, and the null test protects the access to content. The similar methods
            // below use the same pair.
            if (node.workStep.type != WorkStepType::packaging || content == nullptr) {
                return QVariant();
            }
            return detail::toQVariant(content->containerWeights);
        });
}

// Captures the surroundings because joiningValue needs the referencer to build the script value,
// unlike the plain conversions used by its neighbours.
QVariant JsGraphNode::joining(const QVariant& vertex)
{
    return nodeQuery<"joining">(vertex, ".joining(): Invalid Vertex.", QVariant(), [&](const GraphNode& node) {
        const auto* content = specificContent<WorkStepType::joining>(node);
        if (node.workStep.type != WorkStepType::joining || content == nullptr) {
            return QVariant();
        }
        return joiningValue(content->joining, *referencer());
    });
}

// The map lives in the work step specific data, so a sheet bending node whose variant holds
// something else gives undefined.
QVariant JsGraphNode::dieChoiceMap(const QVariant& vertex)
{
    return nodeQuery<"dieChoiceMap">(
        vertex, ".dieChoiceMap(): Invalid VertexId.", QVariant(), [](const GraphNode& node) {
            const auto* content = specificContent<WorkStepType::sheetBending>(node);
            if (node.workStep.type != WorkStepType::sheetBending || content == nullptr) {
                return QVariant();
            }
            return detail::toQVariant(content->dieChoiceMap);
        });
}

QVariant JsGraphNode::sheetFilter(const QVariant& vertex)
{
    return invoke("sheetFilter", [&]() -> QVariant {
        SPDLOG_WARN("{}.sheetFilter() is deprecated and will be removed in a future version.  Use "
                    "`lib/graph_utils~s` `sheetFilter` instead.",
            "node");
        const auto node = nodeOfVertex(readScriptArgument<JsGraphNode, "sheetFilter", 0>(referencer(), vertex));
        if (!node) {
            fail(QStringLiteral(".shetIdFilter(): Invalid VertexId."));
            return QVariant();
        }
        const auto* content = specificContent<WorkStepType::sheet>(*node);
        if (node->workStep.type != WorkStepType::sheet || content == nullptr) {
            return QVariant();
        }
        // The ids are copied into a list under the key "ids". A sheet node with an empty filter
        // gives an object with an empty list, which differs from the undefined given for other
        // node types.
        return QVariantMap { { QStringLiteral("ids"),
            QStringList(content->sheetFilter.ids.begin(), content->sheetFilter.ids.end()) } };
    });
}

// Takes the types to check and returns the names of those that workStepAvailability yields, in the
// order it yields them. An invalid vertex gives an empty list and an error.
QVariant JsGraphNode::checkWorkStepAvailability(const QVariant& vertex, const QVariant& workStepTypes)
{
    return invoke("checkWorkStepAvailability", [&]() -> QVariant {
        const auto types = readScriptArgument<JsGraphNode, "checkWorkStepAvailability", 1>(referencer(), workStepTypes);
        const auto node
            = nodeOfVertex(readScriptArgument<JsGraphNode, "checkWorkStepAvailability", 0>(referencer(), vertex));
        if (!node) {
            fail(QStringLiteral(".checkWorkStepAvailability(): Invalid Vertex."));
            return QVariantList();
        }
        QVariantList names;
        // The computation runs within this call; threaded() is merely passed on to it, and no
        // future is returned.
        for (const auto type : workStepAvailability(node, types, threaded())) {
            names.push_back(text(toString(type)));
        }
        return names;
    });
}

QVariant JsGraphNode::twoDimRep(const QVariant& vertex)
{
    return nodeQuery<"twoDimRep">(vertex, ".twoDimRep(): Invalid Vertex.", QVariant(), [&](const GraphNode& node) {
        // The null test comes before the conversion, so a node without a 2D representation gives
        // undefined and not a converted null pointer. The assembly methods below do the same.
        return node.workStep.twoDimRep ? detail::toQVariantWithReferencer(*referencer(), node.workStep.twoDimRep)
                                       : QVariant();
    });
}

QVariant JsGraphNode::assembly(const QVariant& vertex)
{
    return nodeQuery<"assembly">(vertex, ".assembly(): Invalid Vertex.", QVariant(), [&](const GraphNode& node) {
        return node.workStep.assembly ? detail::toQVariantWithReferencer(*referencer(), node.workStep.assembly)
                                      : QVariant();
    });
}

// Reads a field of its own on the work step, so this can be undefined while assembly gives a
// value, and the other way round.
QVariant JsGraphNode::inputAssembly(const QVariant& vertex)
{
    return nodeQuery<"inputAssembly">(
        vertex, ".inputAssembly(): Invalid Vertex.", QVariant(), [&](const GraphNode& node) {
            return node.workStep.inputAssembly
                ? detail::toQVariantWithReferencer(*referencer(), node.workStep.inputAssembly)
                : QVariant();
        });
}

QVariant JsGraphNode::computeBendLineData(const QVariant& vertex)
{
    return invoke("computeBendLineData", [&]() -> QVariant {
        // The handle is kept beside the node because the error text below quotes its index.
        const auto handle = readScriptArgument<JsGraphNode, "computeBendLineData", 0>(referencer(), vertex);
        const auto node = nodeOfVertex(handle);
        if (!node) {
            fail(QStringLiteral(".computeBendLineData(): Invalid Vertex."));
            return QVariant();
        }
        const auto type = node->workStep.type;
        // A different work step type is a normal case and silently gives undefined.
        // computeBendLineFlangeLengths, by contrast, reports it as an error.
        if (type != WorkStepType::sheetCutting && type != WorkStepType::sheetBending) {
            return QVariant();
        }
        const auto thickness = cam::sheetThickness(node->workStep);
        // From here on the type is right, so a missing thickness is reported. For vertex 7 the
        // text reads "GraphNode for vertex 7 does not provide sheet thickness."
        if (!thickness) {
            fail(QStringLiteral(".computeBendLineData(): GraphNode for vertex %1 does not provide sheet thickness.")
                     .arg(handle.vertex));
            return QVariant();
        }
        // Without a 2D representation there is nothing to compute from, which is answered with
        // undefined and no error. The test has to precede the computation.
        if (!node->workStep.twoDimRep) {
            return QVariant();
        }
        // The namespace is written out because inside this class the bare name finds the member
        // method, which takes a vertex, and hides the free function.
        auto lines = backend::computeBendLineData(node->workStep, *thickness);
        return detail::toQVariant(nkserialization::listOf(lines));
    });
}

QVariant JsGraphNode::computeBendLineFlangeLengths(const QVariant& vertex)
{
    return invoke("computeBendLineFlangeLengths", [&]() -> QVariant {
        const auto handle = readScriptArgument<JsGraphNode, "computeBendLineFlangeLengths", 0>(referencer(), vertex);
        const auto node = nodeOfVertex(handle);
        if (!node) {
            fail(QStringLiteral(".computeBendLineFlangeLengths(): Invalid Vertex."));
            return QVariant();
        }
        // Accepts sheet bending alone, whereas computeBendLineData also takes sheet cutting.
        // Scripts should check the work step type before calling, since a wrong one raises an
        // error.
        if (node->workStep.type != WorkStepType::sheetBending) {
            fail(QStringLiteral(".computeBendLineFlangeLengths(): GraphNode for vertex %1 is not of type sheetBending.")
                     .arg(handle.vertex));
            return QVariant();
        }
        const auto thickness = cam::sheetThickness(node->workStep);
        if (!thickness) {
            // The same text as the bend-line data's, which name the thickness
            // both read.
            fail(QStringLiteral(".computeBendLineData(): GraphNode for vertex %1 does not provide sheet thickness.")
                     .arg(handle.vertex));
            return QVariant();
        }
        // Again qualified to reach the free function instead of this method, and again given the
        // unrounded thickness.
        auto lengths = backend::computeBendLineFlangeLengths(node->workStep, *thickness);
        return detail::toQVariant(nkserialization::listOf(lengths));
    });
}

// Computes the drawings during the call, so the script waits for them. asyncBendMeasurementScenes
// does the same work behind a future.
QVariant JsGraphNode::bendMeasurementScenes(const QVariant& vertex, const QVariant& fontSize)
{
    return invoke("bendMeasurementScenes", [&]() -> QVariant {
        const double size = readScriptArgument<JsGraphNode, "bendMeasurementScenes", 1>(referencer(), fontSize);
        const auto node
            = nodeOfVertex(readScriptArgument<JsGraphNode, "bendMeasurementScenes", 0>(referencer(), vertex));
        if (!node) {
            fail(QStringLiteral(".bendMeasurementScenes(): Invalid Vertex."));
            return QVariantList();
        }
        return detail::toQVariantWithReferencer(*referencer(), computeTechnicalDrawings(node, size));
    });
}

// Arguments are read before the task starts, and the task captures only the node and the size. It
// touches neither this object nor the referencer, so both may change while it runs.
QVariant JsGraphNode::asyncBendMeasurementScenes(const QVariant& vertex, const QVariant& fontSize)
{
    return invoke("asyncBendMeasurementScenes", [&]() -> QVariant {
        const double size = readScriptArgument<JsGraphNode, "asyncBendMeasurementScenes", 1>(referencer(), fontSize);
        const auto node
            = nodeOfVertex(readScriptArgument<JsGraphNode, "asyncBendMeasurementScenes", 0>(referencer(), vertex));
        if (!node) {
            fail(QStringLiteral(".bendMeasurementScenes(): Invalid Vertex."));
            // An invalid vertex is answered with a null future, converted through the same type as
            // a real one.
            return detail::toQVariantWithReferencer(*referencer(), std::shared_ptr<const ScenesFuture>());
        }
        // The task holds the node: it answers for this graph whatever comes next.
        const auto future
            = ScenesFuture::start(threaded(), [node, size] { return computeTechnicalDrawings(node, size); });
        return detail::toQVariantWithReferencer(*referencer(), future);
    });
}

// Looks at the process type in the node's attributes, not at the one processType returns. A value
// other than undefined there counts as forced.
QVariant JsGraphNode::forcedProcessType(const QVariant& vertex)
{
    return nodeQuery<"forcedProcessType">(vertex, ".forcedProcessType(): Invalid Vertex.", QVariant(false),
        [](const GraphNode& node) { return QVariant(node.attributes.processType != ProcessType::undefined); });
}

// The argument is still read, but its value is dropped; the call then reports an error and returns
// an empty string whatever the vertex.
QVariant JsGraphNode::dump(const QVariant& vertex)
{
    return invoke("dump", [&]() -> QVariant {
        (void)readScriptArgument<JsGraphNode, "dump", 0>(referencer(), vertex);
        fail(QStringLiteral(".dump(): Must not be called in release version."));
        return QVariant(QString());
    });
}

// The indicators are merged per node first and converted afterwards; hasProblematicGeometries
// starts from the same merged map.
QVariant JsGraphNode::camReplyStateIndicators(const QVariant& vertex)
{
    return nodeQuery<"camReplyStateIndicators">(vertex, ".camReplyStateIndicators(): Invalid Vertex.",
        QVariant(QVariantMap()),
        [](const GraphNode& node) { return replyStateMapValue(kelo::mergedReplyStateIndicators(node)); });
}

QVariant JsGraphNode::commands(const QVariant& vertex)
{
    return nodeQuery<"commands">(
        vertex, ".commands(): Invalid Vertex.", QVariant(QVariantList()), [&](const GraphNode& node) -> QVariant {
            const auto* content = workStepContent<WorkStepType::transform>(node);
            // A node that isn't a transform raises an error here, together with an empty list. An
            // empty list without an error means a transform without commands.
            if (content == nullptr) {
                fail(QStringLiteral(".commands(): Node is not of type transform"));
                return QVariantList();
            }
            return commandsValue(content->commands);
        });
}

// The whole work step is passed on, with no test of its type here; what comes back is converted as
// it is.
QVariant JsGraphNode::twoDimRepTransformation(const QVariant& vertex)
{
    return nodeQuery<"twoDimRepTransformation">(vertex, ".twoDimRepTransformation(): Invalid Vertex.", QVariant(),
        [](const GraphNode& node) { return detail::toQVariant(cam::twoDimRepTransformation(node.workStep)); });
}

QVariant JsGraphNode::hasProblematicGeometries(const QVariant& vertex)
{
    return nodeQuery<"hasProblematicGeometries">(
        vertex, ".hasProblematicGeometries(): Invalid Vertex.", QVariant(false), [](const GraphNode& node) {
            const auto map = kelo::mergedReplyStateIndicators(node);
            // The order of the tests matters: the member must exist before it is asked, and the
            // indicator must be present before at() reads it. The indicator parameter is generic
            // because each work step type has its own enum.
            const auto lists = [](const auto& member, auto indicator) {
                return member && member->has(indicator) && !member->at(indicator).unassignedFaceDescriptors.empty();
            };
            // One hit in any of the three work step types is enough. An undetectedFeatures entry
            // with no unassigned faces doesn't count, while one with 2 such faces makes the result
            // true.
            return QVariant(
                lists(map.member<WorkStepType::sheetCutting>(), cam::laser::ReplyStateIndicator::undetectedFeatures)
                || lists(
                    map.member<WorkStepType::tubeCutting>(), cam::tubeCutting::ReplyStateIndicator::undetectedFeatures)
                || lists(map.member<WorkStepType::sheetBending>(), cam::bend::ReplyStateIndicator::undetectedFeatures));
        });
}

// Unlike the other methods, this one goes on after reporting an invalid vertex. The null node
// travels into the task, so canForceSheetMetalPart has to accept null.
QVariant JsGraphNode::asyncCanForceSheetMetalPart(const QVariant& vertex)
{
    return invoke("asyncCanForceSheetMetalPart", [&]() -> QVariant {
        const auto node
            = nodeOfVertex(readScriptArgument<JsGraphNode, "asyncCanForceSheetMetalPart", 0>(referencer(), vertex));
        if (!node) {
            // Reported, and still answered: a future that says no.
            fail(QStringLiteral(".canForceSheetMetalPart(): Invalid Vertex."));
        }
        // Read once and copied into the task, so that starting the future and the work inside it
        // use the same setting, and the task doesn't need this object.
        const bool async = threaded();
        const auto future
            = nkqtbase::Future<bool>::start(async, [node, async] { return canForceSheetMetalPart(node, async); });
        return detail::toQVariantWithReferencer(*referencer(), future);
    });
}

// The free function is named with its namespace because this method has the same name and would
// hide it.
QVariant JsGraphNode::prismBodyCamera(const QVariant& vertex)
{
    return nodeQuery<"prismBodyCamera">(vertex, ".prismNestingImpl(): Invalid Vertex.", QVariant(),
        [](const GraphNode& node) { return detail::toQVariant(backend::prismBodyCamera(node.workStep)); });
}

QVariant JsGraphNode::tubeProfileGeometry(const QVariant& vertex)
{
    return nodeQuery<"tubeProfileGeometry">(
        vertex, ".tubeProfileGeometry(): Vertex invalid", QVariant(), [](const GraphNode& node) {
            const auto thickness = cam::sheetThickness(node.workStep);
            const auto* content = workStepContent<WorkStepType::tubeCutting>(node);
            // Four conditions must hold before the profile and the thickness are dereferenced
            // below. If one fails the script gets undefined, without an error, even for a tube
            // cutting node that has no profile.
            if (!thickness || node.workStep.type != WorkStepType::tubeCutting || content == nullptr
                || !content->profile) {
                return QVariant();
            }
            return api::makeTubeProfileGeometry(*content->profile, *thickness);
        });
}

QVariant JsGraphNode::profileExtrusionLength(const QVariant& vertex)
{
    return nodeQuery<"profileExtrusionLength">(
        vertex, ".profileExtrusionLength(): Vertex invalid", QVariant(0.0), [&](const GraphNode& node) {
            const auto* content = workStepContent<WorkStepType::tubeCutting>(node);
            // A wrong node type is an error here, while tubeProfileGeometry answers it with
            // undefined. Since 0.0 is returned in both failing cases, the number alone doesn't
            // show that something went wrong.
            if (node.workStep.type != WorkStepType::tubeCutting || content == nullptr) {
                fail(QStringLiteral(".profileExtrusionLength(): Vertex has no associated profile extrusion depth"));
                return QVariant(0.0);
            }
            return QVariant(content->extrusionLength);
        });
}

// Applies to the work step type tube, not to tubeCutting: the nesting result is stored with the
// former, the profile, extrusion length and layered drawing with the latter.
QVariant JsGraphNode::tubeNestingResult(const QVariant& vertex)
{
    return nodeQuery<"tubeNestingResult">(
        vertex, ".tubeNestingResult(): Vertex invalid", QVariant(), [](const GraphNode& node) {
            const auto* content = workStepContent<WorkStepType::tube>(node);
            if (node.workStep.type != WorkStepType::tube || content == nullptr) {
                return QVariant();
            }
            return detail::toQVariant(content->tubeNestingResult);
        });
}

// Gives the layered drawing of a tube cutting node in its script form. Other node types give
// undefined without an error.
QVariant JsGraphNode::layered(const QVariant& vertex)
{
    return nodeQuery<"layered">(vertex, ".layered(): Vertex invalid", QVariant(), [](const GraphNode& node) {
        const auto* content = workStepContent<WorkStepType::tubeCutting>(node);
        if (node.workStep.type != WorkStepType::tubeCutting || content == nullptr) {
            return QVariant();
        }
        return detail::toQVariant(content->layered);
    });
}

} // namespace kelo::backend
