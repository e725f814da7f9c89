#include "scriptenginewiring.h"

#include "jsdocumentgraph.h"
#include "jsdocumentgraphmanipulator.h"
#include "jsgraphnode.h"
#include "jsinternal.h"
#include "jsshareddata.h"
#include "jsui.h"

#include <kelo/scripting/jstables.h>
#include <kelo/scripting/scriptenginebase.h>

namespace kelo::backend {

void wireScriptObject(ScriptEngineBase& engine, JsDocumentGraph& object)
{
    QObject::connect(
        &engine, &ScriptEngineBase::documentGraphChanged, &object, &JsDocumentGraph::onDocumentGraphChanged);
}

void wireScriptObject(ScriptEngineBase& engine, JsDocumentGraphManipulator& object)
{
    QObject::connect(&object, &JsDocumentGraphManipulator::undoPossible, &engine, &ScriptEngineBase::undoPossible);
    QObject::connect(&object, &JsDocumentGraphManipulator::redoPossible, &engine, &ScriptEngineBase::redoPossible);
    QObject::connect(
        &object, &JsDocumentGraphManipulator::documentGraphChanged, &engine, &ScriptEngineBase::documentGraphChanged);
    QObject::connect(&object, &JsDocumentGraphManipulator::backgroundThreadChange, &engine,
        &ScriptEngineBase::backgroundThreadChange);
    QObject::connect(
        &engine, &ScriptEngineBase::sharedDataChanged, &object, &JsDocumentGraphManipulator::onSharedDataChanged);
    QObject::connect(&engine, &ScriptEngineBase::scriptLocationsChanged, &object,
        &JsDocumentGraphManipulator::onScriptLocationsChanged);
    QObject::connect(&engine, &ScriptEngineBase::graphEditorFactoryChanged, &object,
        &JsDocumentGraphManipulator::onGraphEditorFactoryChanged);
    QObject::connect(
        &engine, &ScriptEngineBase::runBegins, &object, &JsDocumentGraphManipulator::onRunBegins, Qt::DirectConnection);
    QObject::connect(
        &engine, &ScriptEngineBase::runEnded, &object, &JsDocumentGraphManipulator::onRunEnded, Qt::DirectConnection);
    object.setProfileFunctions(engine.profileFunctions());
}

void wireScriptObject(ScriptEngineBase& engine, JsGraphNode& object)
{
    QObject::connect(&engine, &ScriptEngineBase::documentGraphChanged, &object, &JsGraphNode::onDocumentGraphChanged);
    QObject::connect(&engine, &ScriptEngineBase::internalTablesChanged, &object, &JsGraphNode::onInternalTablesChanged);
    QObject::connect(&engine, &ScriptEngineBase::externalTablesChanged, &object, &JsGraphNode::onExternalTablesChanged);
}

void wireScriptObject(ScriptEngineBase& engine, JsInternal& object)
{
    QObject::connect(&object, &JsInternal::guiData, &engine, &ScriptEngineBase::guiData);
}

void wireScriptObject(ScriptEngineBase& engine, JsSharedData& object)
{
    QObject::connect(&object, &JsSharedData::writeSignal, &engine, &ScriptEngineBase::sharedDataChanged);
    QObject::connect(
        &engine, &ScriptEngineBase::setCommandLineArguments, &object, &JsSharedData::onSetCommandLineArguments);
    // Direct: the new data is stored before write() returns to the script.
    QObject::connect(
        &engine, &ScriptEngineBase::sharedDataChanged, &object, &JsSharedData::store, Qt::DirectConnection);
}

void wireScriptObject(ScriptEngineBase& engine, JsTables& object)
{
    QObject::connect(&object, &JsTables::setDatabaseTables, &engine, &ScriptEngineBase::setDatabaseTables);
    QObject::connect(&object, &JsTables::internalTablesChanged, &engine, &ScriptEngineBase::internalTablesChanged);
    QObject::connect(&object, &JsTables::externalTablesChanged, &engine, &ScriptEngineBase::externalTablesChanged);
    QObject::connect(&engine, &ScriptEngineBase::databaseTablesChanged, &object, &JsTables::onDatabaseTablesChanged);
    QObject::connect(&engine, &ScriptEngineBase::internalTablesChanged, &object, &JsTables::onInternalTablesChanged);
    QObject::connect(&engine, &ScriptEngineBase::externalTablesChanged, &object, &JsTables::onExternalTablesChanged);
    QObject::connect(
        &engine, &ScriptEngineBase::databasePermissionsChanged, &object, &JsTables::onDatabasePermissionsChanged);
}

void wireScriptObject(ScriptEngineBase& engine, JsUi& object)
{
    // By signature: the request carries a pointer to an optional of a type this
    // unit only declares, which the typed connect would need complete.
    QObject::connect(&object,
        SIGNAL(userInputRequest(
            kelo::api::ui::WidgetConfig, std::optional<kelo::api::ui::WidgetResult>*, QMutex*, QWaitCondition*)),
        &engine,
        SIGNAL(userInputRequest(
            kelo::api::ui::WidgetConfig, std::optional<kelo::api::ui::WidgetResult>*, QMutex*, QWaitCondition*)));
}

} // namespace kelo::backend
