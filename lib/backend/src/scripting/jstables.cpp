#include "scripting/jstables.h"

namespace kelo::backend {

JsTables::JsTables(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsTables::~JsTables() = default;

void JsTables::onDatabaseTablesChanged(
    const kelo::rowapi::AnyTables& /*anyTables*/, const kelo::DbStateMap& /*dbStateMap*/)
{
}

void JsTables::onInternalTablesChanged(const kelo::rowapi::AnyTables& /*internalTables*/) { }

void JsTables::onExternalTablesChanged(const kelo::rowapi::AnyTables& /*externalTables*/) { }

void JsTables::onDatabasePermissionsChanged(const kelo::DatabasePermissions& /*permissions*/) { }

} // namespace kelo::backend
