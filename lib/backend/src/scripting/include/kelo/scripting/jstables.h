#pragma once
// tables: the user tables.

#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/data/usertables/databasepermissions.h>
#include <kelo/base/data/usertables/dbstatemap.h>
#include <kelo/scripting/jsbase.h>
#include <kelo/scripting/scriptenginesignaltypes.h>
#include <nkcore/nkstd/vector.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string_view>

class QEventLoop;

namespace kelo::backend {

class ScriptEngineBase;

class JsTables : public JsBase<JsTables> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "tables";
    // A commit waits for the store differently with and without a script thread.
    static constexpr bool takesThreadedFlag = true;

    JsTables(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsTables() override;

    // The sets as the engine's scripts see them now. Other objects of the
    // engine read them here when they need them, rather than copying every
    // change of a set that may hold megabytes.
    const kelo::rowapi::AnyTables& internalTables() const noexcept { return m_internalTables; }
    const kelo::rowapi::AnyTables& externalTables() const noexcept { return m_externalTables; }
    // The table in force, as scripts read it: the external one, else the
    // internal one, else an empty table of the type.
    kelo::rowapi::AnyTable tableOfType(kelo::rowapi::Type type) const;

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

public:
    Q_INVOKABLE QVariant get(const QVariant& type);
    Q_INVOKABLE QVariant getDefault(const QVariant& type);
    Q_INVOKABLE QVariant setInternalTable(const QVariant& table);
    Q_INVOKABLE QVariant setExternalTable(const QVariant& table);
    Q_INVOKABLE QVariant removeInternalTable(const QVariant& type);
    Q_INVOKABLE QVariant removeExternalTable(const QVariant& type);
    Q_INVOKABLE QVariant isInternalTable(const QVariant& type);
    Q_INVOKABLE QVariant isExternalTable(const QVariant& type);
    Q_INVOKABLE QVariant serialize(const QVariant& types);
    Q_INVOKABLE QVariant deserialize(const QVariant& bytes);
    Q_INVOKABLE QVariant findErrors();
    Q_INVOKABLE QVariant commit();
    Q_INVOKABLE QVariant name(const QVariant& type);
    Q_INVOKABLE QVariant toJson(const QVariant& type);
    Q_INVOKABLE QVariant parseJson(const QVariant& type, const QVariant& json);
    Q_INVOKABLE QVariant permissions();

    // The table store answers every set of tables it is sent, in the order
    // sent: stored, or not stored with the reason. Once the store is attached,
    // a commit waits for that answer, takes the tables as stored only when the
    // store says so, and ends as a script error when it does not. Without a
    // store (a hook engine) a commit sends to nobody and waits for nothing.
    // The three may be called from any thread.
    void setStoreAttached(bool attached) noexcept { m_storeAttached = attached; }
    void onTablesStored(const kelo::rowapi::AnyTables& tables);
    void onTablesNotStored(const kelo::rowapi::AnyTables& tables, const QString& reason);

    // The tables a script sees and the rights it has on them, as bytes;
    // nothing while an external table is set (it belongs to the run, not to
    // the store).
    std::optional<QByteArray> configurationState() const;

private:
    // The script methods' work, apart from reading their arguments and
    // converting their results.
    QByteArray serializeImpl(const nkstd::vector<kelo::rowapi::Type>& types) const;
    static std::optional<kelo::rowapi::AnyTables> deserializeImpl(const QByteArray& bytes);
    QString toJsonImpl(kelo::rowapi::Type type) const;
    static std::optional<kelo::rowapi::AnyTable> parseJsonImpl(kelo::rowapi::Type type, const QString& text);

    // The store's failure text, nothing once the store has taken the tables.
    struct Receipt {
        bool stored = false;
        QString reason;
    };
    void takeReceipt(const kelo::rowapi::AnyTables& tables, Receipt receipt);
    // The receipt of the waiting commit; nothing when the store did not
    // answer in time.
    std::optional<Receipt> awaitReceipt();
    void markStored(const kelo::rowapi::AnyTables& tables);

    kelo::rowapi::AnyTables m_databaseTables;
    kelo::DbStateMap m_databaseState;
    kelo::rowapi::AnyTables m_internalTables;
    kelo::rowapi::AnyTables m_externalTables;
    kelo::DatabasePermissions m_permissions;

    std::atomic<bool> m_storeAttached { false };
    // Standard rather than Qt's: the script thread waits here for the store's
    // thread, and the thread sanitizer sees these (Qt's own it cannot see
    // inside its wait).
    std::mutex m_receiptMutex;
    std::condition_variable m_receiptArrived;
    // What the waiting commit sent; an answer is its answer when it names
    // the same tables.
    std::optional<kelo::rowapi::AnyTables> m_awaitedTables;
    std::optional<Receipt> m_receipt;
    QEventLoop* m_receiptLoop = nullptr;

    friend void wireScriptObject(ScriptEngineBase& engine, JsTables& object);
};

} // namespace kelo::backend
