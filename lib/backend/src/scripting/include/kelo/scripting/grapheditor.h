#pragma once
// What the graph manipulator needs of the document graph handler: one editor
// per edit, made by a factory that the program hands the main engine. The
// handler links the scripting library, so the manipulator knows it only
// through this interface; the handler's library implements it.

#include <kelo/base/cam/command.h>
#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/base/documentgraph/graphnode.h>
#include <kelo/base/documentgraph/processtype.h>
#include <kelo/base/documentgraph/workstepspecificdata.h>
#include <kelo/scripting/scriptenginelocations.h>
#include <nkcore/nkstd/vector.h>

#include <QObject>
#include <QString>

#include <memory>
#include <utility>

namespace nkgeo::d3 {
class Assembly;
}

namespace kelo::cam {
class TwoDimRepresentation;
}

namespace kelo::backend {

// Copies of what the manipulator holds when the edit starts.
struct GraphEditorSettings {
    bool threaded = false;
    // Profile the hook engine of this edit.
    bool profile = false;
    kelo::rowapi::AnyTables internalTables;
    kelo::rowapi::AnyTables externalTables;
    kelo::UserData sharedData;
    kelo::ScriptLocations scriptLocations;
};

// One edit of the document graph. start() hands over the graph to edit; every
// request is delivered queued, so that it runs only once the caller waits in
// its event loop. The editor reports each new graph, and ends every request
// and a refused start with finished().
class GraphEditor : public QObject {
    Q_OBJECT

public:
    struct ProcessData {
        QString processId;
        bool forced = false;
    };

    using QObject::QObject;
    ~GraphEditor() override;

    // A null or inconsistent graph ends in finished(false) at once, and every
    // request after it is refused.
    virtual void start(std::shared_ptr<const kelo::DocumentGraph> documentGraph) = 0;
    // Prints the function-call profile of the edit's hook engine.
    virtual void printFunctionCallProfile() = 0;

    // Called in the caller's thread while the parts of an add are still being
    // read: the editor may ready what their processing will need. Changes
    // nothing of the graph and reports nothing; never throws.
    virtual void prepareForAddedParts() { }

    virtual void addDocumentGraph(std::shared_ptr<const kelo::DocumentGraph> documentGraph, const QString& id) = 0;
    virtual void addAssembly(std::shared_ptr<nkgeo::d3::Assembly> assembly, const QString& id) = 0;
    virtual void addConstAssembly(std::shared_ptr<const nkgeo::d3::Assembly> assembly) = 0;
    virtual void addConstAssemblyWithProcess(
        std::shared_ptr<const nkgeo::d3::Assembly> assembly, kelo::ProcessType processType, const QString& processId)
        = 0;
    virtual void addTwoDimRep(std::shared_ptr<const kelo::cam::TwoDimRepresentation> twoDimRep, double thickness,
        const QString& name, const QString& id)
        = 0;
    virtual void changeImportGraphNodeAttributes(
        nkstd::vector<std::pair<kelo::GraphNodeId, kelo::ImportGraphNodeAttributes>> changes)
        = 0;
    virtual void changeInitialGraphNodeAttributes(kelo::GraphNodeId id, kelo::InitialGraphNodeAttributes attributes)
        = 0;
    virtual void changeUserData(nkstd::vector<std::pair<kelo::GraphNodeId, kelo::UserData>> changes) = 0;
    virtual void changeWorkStepSpecificData(
        nkstd::vector<std::pair<kelo::GraphNodeId, kelo::WorkStepSpecificData>> changes)
        = 0;
    virtual void changeArticleAttributes(
        kelo::GraphNodeId id, std::shared_ptr<const kelo::ArticleAttributes> attributes)
        = 0;
    virtual void addGraphNode(std::shared_ptr<kelo::GraphNode> node) = 0;
    virtual void deleteGraphNodes(nkstd::vector<kelo::GraphNodeId> ids) = 0;
    virtual void deleteReducibleComponent(kelo::GraphNodeId id) = 0;
    virtual void changeProcessId(nkstd::vector<std::pair<kelo::GraphNodeId, ProcessData>> nodes) = 0;
    virtual void injectGraphNode(kelo::GraphNodeId source, kelo::GraphNodeId target, kelo::GraphNodeId injection) = 0;
    virtual void addArc(kelo::GraphNodeId source, kelo::GraphNodeId target) = 0;
    virtual void deleteArc(kelo::GraphNodeId source, kelo::GraphNodeId target) = 0;
    virtual void changeGraphData(kelo::GraphData graphData) = 0;
    virtual void setCommands(nkstd::vector<std::pair<kelo::GraphNodeId, nkstd::vector<kelo::cam::Command>>> commands)
        = 0;
    virtual void changeThickness(kelo::GraphNodeId id, double thickness) = 0;

signals:
    void documentGraphChanged(const std::shared_ptr<const kelo::DocumentGraph>& documentGraph);
    void finished(bool success);
    void backgroundThreadChange(int diff);
    // One per piece of added content: the caller's id and the root ids of the
    // nodes made for it.
    void addResult(const QString& id, const nkstd::vector<kelo::GraphNodeRootId>& rootIds);
};

class GraphEditorFactory {
public:
    virtual ~GraphEditorFactory();
    // parent: the caller's event loop, in the caller's thread.
    virtual std::unique_ptr<GraphEditor> create(const GraphEditorSettings& settings, QObject* parent) const = 0;
};

} // namespace kelo::backend

Q_DECLARE_METATYPE(std::shared_ptr<const kelo::backend::GraphEditorFactory>)
