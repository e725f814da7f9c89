/*
 * Keeps the script object's copies of the table sets and declares the signals and slots that move
 * them. Script calls ask for a change by signal, and the private slots replace the members with
 * whole sets, so a member is not edited in place.
 */
#pragma once
// tables: the user tables.

#include "data/usertables/anytable.h"
#include "databasepermissions.h"
#include "dbstatemap.h"
#include "scriptenginesignaltypes.h"
#include "scripting/jsbase.h"

#include <string_view>

namespace kelo::backend {

// The name is enough for the friend declaration below, which takes the engine by reference.
class ScriptEngineBase;

class JsTables : public JsBase<JsTables> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "tables";

    JsTables(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsTables() override;

signals:
    void throwErrorSignal(const QString& message);
    // Carries only the tables that commit found changed, while the two signals below carry a whole
    // set.
    void setDatabaseTables(const kelo::rowapi::AnyTables& anyTables);
    void internalTablesChanged(const kelo::rowapi::AnyTables& internalTables);
    void externalTablesChanged(const kelo::rowapi::AnyTables& externalTables);

private slots:
    void onDatabaseTablesChanged(const kelo::rowapi::AnyTables& anyTables, const kelo::DbStateMap& dbStateMap);
    void onInternalTablesChanged(const kelo::rowapi::AnyTables& internalTables);
    void onExternalTablesChanged(const kelo::rowapi::AnyTables& externalTables);
    void onDatabasePermissionsChanged(const kelo::DatabasePermissions& permissions);

public:
    Q_INVOKABLE QVariant get(const QVariant& type);
    Q_INVOKABLE QVariant getDefault(const QVariant& type);
    Q_INVOKABLE QVariant setInternalTable(const QVariant& table);
    Q_INVOKABLE QVariant setExternalTable(const QVariant& table);
    Q_INVOKABLE QVariant removeInternalTable(const QVariant& type);
    Q_INVOKABLE QVariant removeExternalTable(const QVariant& type);
    Q_INVOKABLE QVariant isInternalTable(const QVariant& type);
    Q_INVOKABLE QVariant isExternalTable(const QVariant& type);
    Q_INVOKABLE QVariant findErrors();
    Q_INVOKABLE QVariant commit();
    Q_INVOKABLE QVariant toJson(const QVariant& type);
    Q_INVOKABLE QVariant parseJson(const QVariant& type, const QVariant& json);
    Q_INVOKABLE QVariant permissions();

private:
    // The table in force: the external one, else the internal one, else an
    // empty table of the type.
    kelo::rowapi::AnyTable effectiveTable(kelo::rowapi::Type type) const;

    // The baseline that commit compares with; script calls leave it alone.
    kelo::rowapi::AnyTables m_databaseTables;
    // Belongs to m_databaseTables; its entries are indexed by the numeric value of Type.
    kelo::DbStateMap m_databaseState;
    // Lookups stop at the first table of a type, so a second one would have no effect.
    kelo::rowapi::AnyTables m_internalTables;
    kelo::rowapi::AnyTables m_externalTables;
    kelo::DatabasePermissions m_permissions;

    // Gives the wiring function access to the private slots.
    friend void wireScriptObject(ScriptEngineBase& engine, JsTables& object);
};

} // namespace kelo::backend
