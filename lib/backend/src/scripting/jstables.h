#pragma once
// tables: the user tables.

#include "scriptenginesignaltypes.h"
#include "scripting/jsbase.h"

#include <string_view>

namespace kelo::backend {

class ScriptEngineBase;

class JsTables : public JsBase<JsTables> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "tables";

    JsTables(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsTables() override;

signals:
    void throwErrorSignal(const QString& message);
    void setDatabaseTables(const kelo::rowapi::AnyTables& anyTables);
    void internalTablesChanged(const kelo::rowapi::AnyTables& internalTables);
    void externalTablesChanged(const kelo::rowapi::AnyTables& externalTables);

private slots:
    void onDatabaseTablesChanged(const kelo::rowapi::AnyTables& anyTables, const kelo::DbStateMap& dbStateMap);
    void onInternalTablesChanged(const kelo::rowapi::AnyTables& internalTables);
    void onExternalTablesChanged(const kelo::rowapi::AnyTables& externalTables);
    void onDatabasePermissionsChanged(const kelo::DatabasePermissions& permissions);

private:
    friend void wireScriptObject(ScriptEngineBase& engine, JsTables& object);
};

} // namespace kelo::backend
