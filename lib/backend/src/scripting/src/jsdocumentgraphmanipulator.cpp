#include "jsdocumentgraphmanipulator.h"

namespace kelo::backend {

JsDocumentGraphManipulator::JsDocumentGraphManipulator(
    ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsDocumentGraphManipulator::~JsDocumentGraphManipulator() = default;

void JsDocumentGraphManipulator::setProfileFunctions(const QStringList& names)
{
    m_profiledOperations.clear();
    for (const QString& name : names) {
        m_profiledOperations.append(name + QStringLiteral("Impl"));
    }
}

void JsDocumentGraphManipulator::onInternalTablesChanged(const kelo::rowapi::AnyTables& /*internalTables*/) { }

void JsDocumentGraphManipulator::onExternalTablesChanged(const kelo::rowapi::AnyTables& /*externalTables*/) { }

void JsDocumentGraphManipulator::onSharedDataChanged(const kelo::UserData& data)
{
    m_sharedData = data;
}

void JsDocumentGraphManipulator::onScriptLocationsChanged(const kelo::ScriptLocations& scriptLocations)
{
    m_scriptLocations = scriptLocations;
}

} // namespace kelo::backend
