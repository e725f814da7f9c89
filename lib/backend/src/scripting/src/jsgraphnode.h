/*
 * Declares a script object whose calls take and return QVariant, so native types stay out of the
 * script interface. ScriptMethods maps each call by name to the types its arguments are read as. A
 * query that takes a vertex is built for nodeQuery: it converts the vertex, looks the node up in
 * the held graph with nodeOfVertex and passes it to the query, or reports a text and gives a
 * fallback. The private slots bring in the graph and the two table sets those queries depend on,
 * so an answer holds for the state last delivered, not for the time the vertex was obtained.
 */
#pragma once
// node: queries of one node of the current document graph.

#include "graphnodeidobject.h"
#include "graphnoderootidobject.h"
#include "scriptmethods.h"
#include "vertexobject.h"

#include <kelo/base/cam/worksteptype.h>
#include <kelo/base/data/usertables/anytable.h>
#include <kelo/scripting/jsbase.h>
#include <kelo/scripting/scriptenginesignaltypes.h>

#include <QVariant>

#include <memory>
#include <string_view>
#include <vector>

namespace kelo {
// A forward declaration is enough, as the class only names this type inside a shared_ptr; code
// that looks into a node needs the full definition.
class GraphNode;
}

namespace kelo::backend {

class ScriptEngineBase;

// JsBase is a template, and moc does not support Q_OBJECT in class templates, so the signal, slots
// and invokable methods have to be declared in this concrete class. Passing itself as the template
// argument lets the base reach the constants and the ScriptMethods table at compile time.
class JsGraphNode : public JsBase<JsGraphNode> {
    Q_OBJECT

public:
    // The same word opens the message that fail reports, so a change here has to be matched there.
    static constexpr std::string_view scriptPath = "node";
    static constexpr bool takesThreadedFlag = true;

    // The referencer is a pointer to a pointer that this object may read but not reseat. The outer
    // pointer must therefore stay valid for as long as it is used.
    JsGraphNode(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsGraphNode() override;

    // Q_INVOKABLE puts the method in the meta-object, which makes it callable by name at run time.
    // Renaming it changes what scripts have to write, and the string in its ScriptMethods row must
    // follow.
    Q_INVOKABLE QVariant nodeId(const QVariant& vertex);
    Q_INVOKABLE QVariant rootId(const QVariant& vertex);
    // Goes from an id back to a vertex, so the argument is read as GraphNodeIdObject and
    // nodeQuery, which starts from a vertex, does not fit.
    Q_INVOKABLE QVariant vertexFromNodeId(const QVariant& nodeId);
    // Reads a GraphNodeRootIdObject, a different type from the one vertexFromNodeId takes, so the
    // two kinds of id are not interchangeable.
    Q_INVOKABLE QVariant vertexFromRootId(const QVariant& rootId);
    Q_INVOKABLE QVariant multiplicity(const QVariant& vertex);
    Q_INVOKABLE QVariant processId(const QVariant& vertex);
    Q_INVOKABLE QVariant processType(const QVariant& vertex);
    Q_INVOKABLE QVariant allowedProcessIds(const QVariant& vertex);
    Q_INVOKABLE QVariant userData(const QVariant& vertex);
    Q_INVOKABLE QVariant deducedData(const QVariant& vertex);
    Q_INVOKABLE QVariant isImport(const QVariant& vertex);
    Q_INVOKABLE QVariant importMultiplicity(const QVariant& vertex);
    Q_INVOKABLE QVariant workStepType(const QVariant& vertex);
    Q_INVOKABLE QVariant sheetThickness(const QVariant& vertex);
    Q_INVOKABLE QVariant articleAttributes(const QVariant& vertex);
    Q_INVOKABLE QVariant isInitial(const QVariant& vertex);
    Q_INVOKABLE QVariant flipSide(const QVariant& vertex);
    Q_INVOKABLE QVariant bendCorrection(const QVariant& vertex);
    Q_INVOKABLE QVariant packagingContainerWeights(const QVariant& vertex);
    Q_INVOKABLE QVariant joining(const QVariant& vertex);
    Q_INVOKABLE QVariant dieChoiceMap(const QVariant& vertex);
    Q_INVOKABLE QVariant sheetFilter(const QVariant& vertex);
    // The second argument is one list, not a series of further arguments: position 0 is the
    // VertexObject and position 1 the whole vector of cam::WorkStepType.
    Q_INVOKABLE QVariant checkWorkStepAvailability(const QVariant& vertex, const QVariant& workStepTypes);
    Q_INVOKABLE QVariant twoDimRep(const QVariant& vertex);
    Q_INVOKABLE QVariant assembly(const QVariant& vertex);
    Q_INVOKABLE QVariant inputAssembly(const QVariant& vertex);
    Q_INVOKABLE QVariant computeBendLineData(const QVariant& vertex);
    Q_INVOKABLE QVariant computeBendLineFlangeLengths(const QVariant& vertex);
    // The font size is read as a double, so fractional sizes such as 10.5 keep their fraction.
    Q_INVOKABLE QVariant bendMeasurementScenes(const QVariant& vertex, const QVariant& fontSize);
    Q_INVOKABLE QVariant asyncBendMeasurementScenes(const QVariant& vertex, const QVariant& fontSize);
    Q_INVOKABLE QVariant forcedProcessType(const QVariant& vertex);
    Q_INVOKABLE QVariant dump(const QVariant& vertex);
    Q_INVOKABLE QVariant camReplyStateIndicators(const QVariant& vertex);
    Q_INVOKABLE QVariant commands(const QVariant& vertex);
    Q_INVOKABLE QVariant twoDimRepTransformation(const QVariant& vertex);
    Q_INVOKABLE QVariant hasProblematicGeometries(const QVariant& vertex);
    Q_INVOKABLE QVariant asyncCanForceSheetMetalPart(const QVariant& vertex);
    Q_INVOKABLE QVariant prismBodyCamera(const QVariant& vertex);
    Q_INVOKABLE QVariant tubeProfileGeometry(const QVariant& vertex);
    Q_INVOKABLE QVariant profileExtrusionLength(const QVariant& vertex);
    Q_INVOKABLE QVariant tubeNestingResult(const QVariant& vertex);
    // A method added after this one needs a row at the end of ScriptMethods, spelled exactly like
    // the method, with one type per parameter in parameter order.
    Q_INVOKABLE QVariant layered(const QVariant& vertex);

    // The native types the methods above read their arguments as.
    // One row per method, in declaration order.
    // clang-format off
    using ScriptMethods = ScriptMethodList<
        ScriptMethod<"nodeId", VertexObject>,
        ScriptMethod<"rootId", VertexObject>,
        ScriptMethod<"vertexFromNodeId", kelo::api::GraphNodeIdObject>,
        ScriptMethod<"vertexFromRootId", kelo::api::GraphNodeRootIdObject>,
        ScriptMethod<"multiplicity", VertexObject>,
        ScriptMethod<"processId", VertexObject>,
        ScriptMethod<"processType", VertexObject>,
        ScriptMethod<"allowedProcessIds", VertexObject>,
        ScriptMethod<"userData", VertexObject>,
        ScriptMethod<"deducedData", VertexObject>,
        ScriptMethod<"isImport", VertexObject>,
        ScriptMethod<"importMultiplicity", VertexObject>,
        ScriptMethod<"workStepType", VertexObject>,
        ScriptMethod<"sheetThickness", VertexObject>,
        ScriptMethod<"articleAttributes", VertexObject>,
        ScriptMethod<"isInitial", VertexObject>,
        ScriptMethod<"flipSide", VertexObject>,
        ScriptMethod<"bendCorrection", VertexObject>,
        ScriptMethod<"packagingContainerWeights", VertexObject>,
        ScriptMethod<"joining", VertexObject>,
        ScriptMethod<"dieChoiceMap", VertexObject>,
        ScriptMethod<"sheetFilter", VertexObject>,
        ScriptMethod<"checkWorkStepAvailability", VertexObject, nkstd::vector<cam::WorkStepType>>,
        ScriptMethod<"twoDimRep", VertexObject>,
        ScriptMethod<"assembly", VertexObject>,
        ScriptMethod<"inputAssembly", VertexObject>,
        ScriptMethod<"computeBendLineData", VertexObject>,
        ScriptMethod<"computeBendLineFlangeLengths", VertexObject>,
        ScriptMethod<"bendMeasurementScenes", VertexObject, double>,
        ScriptMethod<"asyncBendMeasurementScenes", VertexObject, double>,
        ScriptMethod<"forcedProcessType", VertexObject>,
        ScriptMethod<"dump", VertexObject>,
        ScriptMethod<"camReplyStateIndicators", VertexObject>,
        ScriptMethod<"commands", VertexObject>,
        ScriptMethod<"twoDimRepTransformation", VertexObject>,
        ScriptMethod<"hasProblematicGeometries", VertexObject>,
        ScriptMethod<"asyncCanForceSheetMetalPart", VertexObject>,
        ScriptMethod<"prismBodyCamera", VertexObject>,
        ScriptMethod<"tubeProfileGeometry", VertexObject>,
        ScriptMethod<"profileExtrusionLength", VertexObject>,
        ScriptMethod<"tubeNestingResult", VertexObject>,
        ScriptMethod<"layered", VertexObject>>;
    // clang-format on

signals:
    void throwErrorSignal(const QString& message);

private slots:
    // The slot parameters carry their full namespaces because moc records type names as written,
    // and string-based connections and queued metatypes compare that text.
    void onDocumentGraphChanged(const std::shared_ptr<const kelo::DocumentGraph>& documentGraph);
    void onInternalTablesChanged(const kelo::rowapi::AnyTables& internalTables);
    void onExternalTablesChanged(const kelo::rowapi::AnyTables& externalTables);

private:
    // Friendship gives this function access to the private slots, which a connect by member
    // pointer needs, without making them public to other callers.
    friend void wireScriptObject(ScriptEngineBase& engine, JsGraphNode& object);

    // The node of a handle of the current graph; null for a handle of another
    // graph or out of range.
    std::shared_ptr<const kelo::GraphNode> nodeOfVertex(const VertexObject& vertex) const;
    // Reports "node<text>" to the script.
    void fail(const QString& text);
    // Converts the vertex, finds its node and runs query(node); a vertex that
    // names no node is reported with invalidText and gives `fallback`.
    template <ScriptMethodName Method, class Query>
    QVariant nodeQuery(const QVariant& vertex, const char* invalidText, const QVariant& fallback, Query&& query);

    // Shared ownership keeps this graph alive while it is held here, even after its sender lets
    // go. Vertex handles are tied to it: if a script keeps a vertex of graph A and graph B then
    // takes its place, nodeOfVertex gives null for that vertex, and nodeQuery answers with its
    // error text and fallback. Scripts must fetch vertices again after a change.
    std::shared_ptr<const kelo::DocumentGraph> m_documentGraph;
    // The process table of each set (or nothing), all that this object reads.
    kelo::rowapi::AnyTables m_internalTables;
    // Held apart from the internal set, and each has its own slot. Between the two calls one set
    // can be newer than the other.
    kelo::rowapi::AnyTables m_externalTables;
};

} // namespace kelo::backend
