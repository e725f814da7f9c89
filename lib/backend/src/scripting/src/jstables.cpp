/*
 * Lets scripts read, replace, check, convert and commit the user tables, kept as three sets:
 * external tables, internal tables and the last known database tables. Lookups by type prefer the
 * external table over the internal one and fall back to an empty table. Changes to the sets are
 * announced by signals, and the slots at the end take the sets over. A commit sends the internal
 * tables that differ from the database's and, with a store attached, blocks until the store
 * answers or a timeout passes. The answer may come from another thread, so what the two sides
 * share is guarded by m_receiptMutex.
 */
#include "apireadonlyvector.h"
#include "archiveconfigurations.h"
#include "fromqvariant.h"
#include "jstablesmethods.h"
#include "lazytables.h"
#include "scriptargument.h"
#include "scriptbytes.h"
#include "toqvariant.h"

#include <kelo/base/data/usertables/defaults/defaulttable.h>
#include <kelo/base/data/usertables/rowserialization.h>
#include <kelo/base/data/usertables/serializedtables.h>
#include <kelo/base/data/usertables/sizelimit.h>
#include <kelo/base/data/usertables/tableblob.h>
#include <kelo/base/data/usertables/tablechecks.h>
#include <kelo/base/data/usertables/tablejson.h>
#include <kelo/base/data/usertables/tablekeys.h>
#include <kelo/base/data/usertables/tablescriptvalue.h>
#include <kelo/base/data/usertables/tablevocabulary.h>
#include <kelo/scripting/conversionexception.h>
#include <kelo/scripting/jstables.h>
#include <nkcore/nkenum/nkenum.h>
#include <nkqtbase/qvariantinputarchive.h>
#include <nkqtbase/qvariantoutputarchive.h>

#include <QEventLoop>
#include <QJSEngine>
#include <QThread>
#include <QTimer>

#include <cereal/types/variant.hpp>
#include <cereal/types/vector.hpp>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace kelo::backend {

namespace {

using kelo::rowapi::AnyTable;
using kelo::rowapi::AnyTables;
using kelo::rowapi::Type;

// Turns a script value into a table or throws a ConversionException that names, where known, the
// offending field and the kind of value found there.
AnyTable tableArgument(const QVariant& value, ApiReferencer* referencer, QJSEngine* engine)
{
    // A default table whose rows no script has read goes back as it came.
    if (engine != nullptr) {
        if (std::optional<AnyTable> unread = LazyTables::of(*engine).unread(value)) {
            return std::move(*unread);
        }
    }
    const QVariant plain = detail::plainScriptValue(value);
    if (plain.userType() != QMetaType::QVariantMap) {
        throw detail::ConversionException(typeid(AnyTable), &value, {}, nkqtbase::valueKindName(plain));
    }
    // The archive reads content that is no list as no rows; here that would
    // replace a table by an empty one.
    const QVariantMap map = plain.toMap();
    const auto content = map.constFind(QStringLiteral("content"));
    if (content != map.constEnd() && content->userType() != QMetaType::QVariantList) {
        throw detail::ConversionException(typeid(AnyTable), &value, "content", nkqtbase::valueKindName(*content));
    }
    // Declared outside the try blocks because the archive that knows the position is gone by the
    // time the exception is thrown.
    std::string field;
    std::string found;
    try {
        Api<nkqtbase::QVariantInputArchive> ar(plain, referencer);
        try {
            return kelo::tableFromScriptValue(ar);
        } catch (...) {
            // Caught inside the archive's scope, while it can still tell where reading stopped. If
            // building the archive itself fails, both texts stay empty.
            field = ar.position();
            found = ar.foundKind();
        }
    } catch (...) {
    }
    throw detail::ConversionException(typeid(AnyTable), &value, std::move(field), std::move(found));
}

Type typeOf(const AnyTable& table)
{
    // Relies on the values of Type following the order of AnyTable's alternatives; a type added to
    // one must be added at the same place in the other.
    return static_cast<Type>(table.index());
}

AnyTable emptyTable(Type type)
{
    AnyTable table;
    // Turns the runtime index into a compile-time one by trying each alternative in turn. For
    // index 2, N = 0 and N = 1 give false, N = 2 creates the table and gives true, and the ||
    // skips the rest.
    const auto index = static_cast<std::size_t>(type);
    [&]<std::size_t... N>(std::index_sequence<N...>)
    {
        ((N == index ? (table.emplace<N>(), true) : false) || ...);
    }
    (std::make_index_sequence<std::variant_size_v<AnyTable>>());
    return table;
}

const AnyTable* findFirst(const AnyTables& tables, Type type)
{
    // The result points into the given set, so it must not be used after that set changes; null
    // means the type is absent.
    const auto it = std::find_if(tables.begin(), tables.end(), [type](const AnyTable& t) { return typeOf(t) == type; });
    return it == tables.end() ? nullptr : &*it;
}

// Puts `table` in place of the first of its type in the set, or appends it.
void replaceTable(AnyTables& tables, AnyTable table)
{
    const auto type = typeOf(table);
    const auto it = std::find_if(tables.begin(), tables.end(), [type](const AnyTable& t) { return typeOf(t) == type; });
    if (it != tables.end()) {
        *it = std::move(table);
    } else {
        tables.push_back(std::move(table));
    }
}

// A copy of the set with `table` in place of the first of its type, or appended.
AnyTables withTable(AnyTables tables, AnyTable table)
{
    replaceTable(tables, std::move(table));
    return tables;
}

AnyTables withoutTable(AnyTables tables, Type type)
{
    // Removes at most one table; a set without the type comes back unchanged.
    const auto it = std::find_if(tables.begin(), tables.end(), [type](const AnyTable& t) { return typeOf(t) == type; });
    if (it != tables.end()) {
        tables.erase(it);
    }
    return tables;
}

QString typeText(Type type)
{
    const auto name = kelo::rowapi::typeName(type);
    return QString::fromLatin1(name.data(), static_cast<int>(name.size()));
}

// The overloads of errorContent turn each kind of table error into the map scripts see as
// "content"; findErrors picks one through std::visit. The keys are part of the script interface,
// and each kind carries only the ones that apply to it.
QVariantMap errorContent(const ReferringEntryMissingTableError& e)
{
    return { { "affectedRowType", typeText(e.affectedRowType) }, { "affectedColumnIndex", e.affectedColumnIndex },
        { "relatedRowType", typeText(e.relatedRowType) }, { "relatedRowIndex", e.relatedRowIndex },
        { "relatedColumnIndex", e.relatedColumnIndex } };
}

QVariantMap errorContent(const ReferredEntryMissingTableError& e)
{
    return { { "affectedRowType", typeText(e.affectedRowType) }, { "affectedRowIndex", e.affectedRowIndex },
        { "affectedColumnIndex", e.affectedColumnIndex }, { "relatedRowType", typeText(e.relatedRowType) },
        { "relatedColumnIndex", e.relatedColumnIndex }, { "referredId", e.referredId } };
}

QVariantMap errorContent(const InvalidValueTableError& e)
{
    return { { "affectedRowType", typeText(e.affectedRowType) }, { "affectedRowIndex", e.affectedRowIndex },
        { "affectedColumnIndex", e.affectedColumnIndex } };
}

QVariantMap errorContent(const UniqueMemberCollisionTableError& e)
{
    return { { "affectedRowType", typeText(e.affectedRowType) }, { "affectedRowIndex", e.affectedRowIndex },
        { "affectedColumnIndex", e.affectedColumnIndex }, { "relatedRowIndex", e.relatedRowIndex } };
}

// How long a commit waits for the store. The remote service gives up on a
// request after 30 s; beyond that the answer is not coming.
constexpr int storeAnswerTimeoutMs = 60000;

// Appended to another sentence, hence the leading spaces.
const QString notSynchronized = QStringLiteral("  Tables are not synchronized with DB server.");

// Rows have no equality of their own; their stored form compares every
// member exactly.
bool sameTables(const AnyTables& a, const AnyTables& b)
{
    // Order counts as well: the same tables in another order are not the same set. Size and type
    // are compared first, so tables are only serialized when those agree.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const AnyTable& x, const AnyTable& y) {
        return x.index() == y.index() && kelo::anyTableToBlob(x) == kelo::anyTableToBlob(y);
    });
}

// Indexed by the alternative of the table error.
const char* const errorKinds[]
    = { "referringEntryMissing", "referredEntryMissing", "valueInvalid", "uniqueMemberCollision" };
// Checks the number of names only; their order must be kept in step with the alternatives of
// kelo::TableError by hand.
static_assert(std::size(errorKinds) == std::variant_size_v<kelo::TableError>, "one name per kind of table error");

} // namespace

JsTables::JsTables(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsTables::~JsTables() = default;

// The one lookup behind reading, checking, serializing and JSON output: an external table hides
// the internal one of its type, and a type in neither set gives an empty table. The database
// tables are not consulted. The result is a copy, independent of later changes to the sets.
AnyTable JsTables::tableOfType(Type type) const
{
    if (const auto* external = findFirst(m_externalTables, type)) {
        return *external;
    }
    if (const auto* internal = findFirst(m_internalTables, type)) {
        return *internal;
    }
    return emptyTable(type);
}

// A byte string that differs when the permissions, the internal tables or the database tables
// differ. While any external table is set there is no such state, and callers get nothing.
std::optional<QByteArray> JsTables::configurationState() const
{
    if (!m_externalTables.empty()) {
        return std::nullopt;
    }
    // The space ends the decimal number, so its digits cannot run into the table bytes: permission
    // bits of 3 give "3 " followed by the two blobs.
    QByteArray state = QByteArray::number(m_permissions.bits()) + ' ';
    state += kelo::userTablesToBlob(m_internalTables);
    state += kelo::userTablesToBlob(m_databaseTables);
    return state;
}

QVariant JsTables::get(const QVariant& type)
{
    return invoke("get", [&] {
        AnyTable table = tableOfType(readScriptArgument<JsTables, "get", 0>(type));
        // As the defaults: rows become script values when read, and a table
        // handed on unread is not converted twice.
        if (QJSEngine* engine = qjsEngine(this)) {
            return LazyTables::of(*engine).make(std::move(table));
        }
        // Without a script engine there is nothing to hold lazy rows, so all of them are converted
        // at once.
        return detail::toQVariant(table);
    });
}

QVariant JsTables::getDefault(const QVariant& type)
{
    return invoke("getDefault", [&] {
        AnyTable table = kelo::defaultTable(readScriptArgument<JsTables, "getDefault", 0>(type));
        // Defaults are mostly handed on unread (the configuration makes them
        // internal tables): their rows become script values only when read.
        if (QJSEngine* engine = qjsEngine(this)) {
            return LazyTables::of(*engine).make(std::move(table));
        }
        return detail::toQVariant(table);
    });
}

QVariant JsTables::setInternalTable(const QVariant& table)
{
    // The argument is read by tableArgument instead of readScriptArgument, so this keeps the type
    // declared in ScriptMethods in step with what is really read.
    static_assert(std::is_same_v<ScriptArgument<JsTables, "setInternalTable", 0>, kelo::rowapi::AnyTable>);
    return invoke("setInternalTable", [&] {
        AnyTable value = tableArgument(table, referencer(), qjsEngine(this));
        const Type type = typeOf(value);
        // An external table would hide the internal one in every lookup, so the call is refused
        // and the internal set stays as it was.
        if (findFirst(m_externalTables, type) != nullptr) {
            emit throwErrorSignal(QStringLiteral("Cannot set internal table \"") + typeText(type)
                + QStringLiteral("\" as it is already set as external table."));
            return QVariant();
        }
        // In place: the set holds megabytes, and the configuration sets a
        // table of every type one after the other. The receivers, this
        // object among them, share this thread and take the set as it now is.
        replaceTable(m_internalTables, std::move(value));
        emit internalTablesChanged(m_internalTables);
        return QVariant();
    });
}

QVariant JsTables::setExternalTable(const QVariant& table)
{
    static_assert(std::is_same_v<ScriptArgument<JsTables, "setExternalTable", 0>, kelo::rowapi::AnyTable>);
    return invoke("setExternalTable", [&] {
        // Works on a copy and leaves m_externalTables to the slot that takes the changed set. An
        // internal table of the same type is no obstacle; it is merely hidden from then on.
        emit externalTablesChanged(withTable(m_externalTables, tableArgument(table, referencer(), qjsEngine(this))));
        return QVariant();
    });
}

QVariant JsTables::removeInternalTable(const QVariant& type)
{
    return invoke("removeInternalTable", [&] {
        // The signal goes out even when no table of the type was set; receivers then get an equal
        // set.
        emit internalTablesChanged(
            withoutTable(m_internalTables, readScriptArgument<JsTables, "removeInternalTable", 0>(type)));
        return QVariant();
    });
}

QVariant JsTables::removeExternalTable(const QVariant& type)
{
    return invoke("removeExternalTable", [&] {
        emit externalTablesChanged(
            withoutTable(m_externalTables, readScriptArgument<JsTables, "removeExternalTable", 0>(type)));
        return QVariant();
    });
}

QVariant JsTables::isInternalTable(const QVariant& type)
{
    return invoke("isInternalTable", [&] {
        return QVariant(
            findFirst(m_internalTables, readScriptArgument<JsTables, "isInternalTable", 0>(type)) != nullptr);
    });
}

QVariant JsTables::isExternalTable(const QVariant& type)
{
    return invoke("isExternalTable", [&] {
        return QVariant(
            findFirst(m_externalTables, readScriptArgument<JsTables, "isExternalTable", 0>(type)) != nullptr);
    });
}

QVariant JsTables::findErrors()
{
    return invoke("findErrors", [&] {
        AnyTables tables;
        tables.reserve(std::variant_size_v<AnyTable>);
        for (std::size_t index = 0; index < std::variant_size_v<AnyTable>; ++index) {
            // One table for each type, in the order of Type, so the position in the set equals the
            // type's value. Types without a table take part as empty ones.
            tables.push_back(tableOfType(static_cast<Type>(index)));
        }
        QVariantList errors;
        for (const auto& error : kelo::findErrors(tables)) {
            // The alternative's index selects the kind's name, and the visit selects the matching
            // errorContent, so both always describe the same error.
            errors.push_back(QVariantMap { { "type", QString::fromLatin1(errorKinds[error.index()]) },
                { "content", std::visit([](const auto& e) { return errorContent(e); }, error) } });
        }
        return QVariant(errors);
    });
}

QByteArray JsTables::serializeImpl(const nkstd::vector<Type>& types) const
{
    // Keeps the order and the repetitions of the requested types; a type that is not set is
    // written as an empty table.
    AnyTables tables;
    for (const Type type : types) {
        tables.push_back(tableOfType(type));
    }
    return kelo::serializeTables(tables);
}

std::optional<AnyTables> JsTables::deserializeImpl(const QByteArray& bytes)
{
    return kelo::deserializeTables(bytes);
}

QVariant JsTables::serialize(const QVariant& types)
{
    return invoke("serialize", [&] {
        return QVariant(serializeImpl(readScriptArgument<JsTables, "serialize", 0>(referencer(), types).values()));
    });
}

QVariant JsTables::deserialize(const QVariant& bytes)
{
    static_assert(std::is_same_v<ScriptArgument<JsTables, "deserialize", 0>, QByteArray>);
    return invoke("deserialize", [&] {
        // Read as every byte argument is: a text gives its UTF-8 bytes, a
        // value without a byte form gives none (and reads as no tables).
        const auto tables = deserializeImpl(detail::bytesFromQVariant(bytes));
        // Unreadable bytes give an invalid value, which scripts can tell from the empty array of a
        // readable set without tables.
        if (!tables) {
            return QVariant();
        }
        QVariantList result;
        result.reserve(static_cast<int>(tables->size()));
        for (const AnyTable& table : *tables) {
            result.push_back(detail::toQVariant(table));
        }
        return QVariant(result);
    });
}

// Sends the internal tables that differ from what the database is known to hold. External tables
// are not looked at here, although they win in lookups.
QVariant JsTables::commit()
{
    return invoke("commit", [&] {
        // Rows have no equality of their own; their stored form compares
        // every member exactly.
        AnyTables changed;
        for (const AnyTable& table : m_internalTables) {
            const Type type = typeOf(table);
            const auto& state = m_databaseState.entries.at(static_cast<std::size_t>(type));
            const auto* stored = findFirst(m_databaseTables, type);
            // A table is skipped only if the database has it in the current format with the same
            // content. One stored as version 2 while its type is at version 3 goes out again even
            // with equal rows. The blobs are compared last because making them is the costly part.
            const bool unchanged = state.kind == kelo::DbStateMap::Kind::current
                && static_cast<std::uint32_t>(state.version) >= kelo::rowapi::tableVersion(type) && stored != nullptr
                && stored->index() == table.index() && kelo::anyTableToBlob(*stored) == kelo::anyTableToBlob(table);
            if (!unchanged) {
                changed.push_back(table);
            }
        }
        // All sizes are checked before anything is sent, so a single table over the limit stops
        // the whole commit and no part of it reaches the store.
        for (const AnyTable& table : changed) {
            if (kelo::backend::exceedsSizeLimit(table)) {
                emit throwErrorSignal(kelo::backend::sizeLimitErrorText(typeOf(table)));
                return QVariant();
            }
        }
        if (changed.empty()) {
            return QVariant();
        }
        // With no store attached nobody would answer: the tables are sent without waiting and are
        // not marked as stored.
        if (!m_storeAttached) {
            emit setDatabaseTables(changed);
            return QVariant();
        }
        // The tables count as stored only on the store's word: a write that
        // the store dropped or refused stays changed and goes out again with
        // the next commit.
        {
            // Must come before the signal, since the answer can arrive while it is still being
            // emitted. The reset drops any earlier receipt, which would otherwise pass for this
            // commit's answer.
            const std::lock_guard lock(m_receiptMutex);
            m_awaitedTables = changed;
            m_receipt.reset();
        }
        emit setDatabaseTables(changed);
        const auto receipt = awaitReceipt();
        if (!receipt) {
            emit throwErrorSignal(QStringLiteral("The table storage did not answer.") + notSynchronized);
        } else if (!receipt->stored) {
            emit throwErrorSignal(receipt->reason);
        } else {
            markStored(changed);
        }
        return QVariant();
    });
}

// Waits until takeReceipt has left an answer for the awaited tables and returns it, or returns
// nothing after the timeout. Either way no commit is awaited afterwards.
std::optional<JsTables::Receipt> JsTables::awaitReceipt()
{
    std::optional<Receipt> receipt;
    if (threaded()) {
        // The store lives in another thread and answers through a direct
        // call; blocking here keeps other queued work (run requests, table
        // deliveries) from running inside this script call.
        std::unique_lock lock(m_receiptMutex);
        // The condition is tested before sleeping, so an answer that came during the signal
        // returns at once; it also guards against wake-ups without an answer.
        m_receiptArrived.wait_for(
            lock, std::chrono::milliseconds(storeAnswerTimeoutMs), [this] { return m_receipt.has_value(); });
        receipt = std::move(m_receipt);
    } else {
        // One thread for everything: the store can only answer while the
        // events run.
        QEventLoop loop;
        // The loop is the timer's context, so a timer still pending when the answer comes first
        // goes away with the loop.
        QTimer::singleShot(storeAnswerTimeoutMs, &loop, &QEventLoop::quit);
        {
            const std::lock_guard lock(m_receiptMutex);
            // If the answer already came during the signal, the pointer stays null and the loop is
            // not entered; nothing would end it before the timeout.
            if (!m_receipt) {
                m_receiptLoop = &loop;
            }
        }
        if (m_receiptLoop != nullptr) {
            loop.exec();
        }
        const std::lock_guard lock(m_receiptMutex);
        // Cleared while the loop still exists, so a late answer cannot reach a destroyed loop.
        m_receiptLoop = nullptr;
        receipt = std::move(m_receipt);
    }
    // The locks taken in the branches ended with their scopes, so the mutex is free to be locked
    // again.
    const std::lock_guard lock(m_receiptMutex);
    m_awaitedTables.reset();
    // Moving out of an optional leaves it holding a value; only this reset empties it. With no
    // awaited tables either, takeReceipt turns away anything that still arrives.
    m_receipt.reset();
    return receipt;
}

void JsTables::takeReceipt(const AnyTables& tables, Receipt receipt)
{
    const std::lock_guard lock(m_receiptMutex);
    // Accepts only the first answer, and only for the very tables being awaited. If one commit
    // times out and a second one with other rows is waiting, the late answer to the first does not
    // match and cannot settle the second.
    if (!m_awaitedTables || m_receipt || !sameTables(*m_awaitedTables, tables)) {
        // A commit that gave up waiting: its tables still count as changed.
        spdlog::warn("tables.commit(): late answer of the table storage ignored: {}",
            receipt.stored ? std::string("stored") : receipt.reason.toStdString());
        return;
    }
    m_receipt = std::move(receipt);
    // Set only while a single-threaded commit runs its event loop; a threaded one is woken by the
    // notification below.
    if (m_receiptLoop != nullptr) {
        m_receiptLoop->quit();
    }
    m_receiptArrived.notify_all();
}

void JsTables::onTablesStored(const AnyTables& tables)
{
    takeReceipt(tables, Receipt { true, {} });
}

void JsTables::onTablesNotStored(const AnyTables& tables, const QString& reason)
{
    takeReceipt(tables, Receipt { false, reason });
}

void JsTables::markStored(const AnyTables& tables)
{
    // The store writes each table under the key of the type's current version.
    for (const AnyTable& table : tables) {
        const Type type = typeOf(table);
        // Moving the member through withTable and back avoids copying the whole set for each
        // table.
        m_databaseTables = withTable(std::move(m_databaseTables), table);
        // Recording the current version together with the content is what makes the next commit
        // find the table unchanged.
        m_databaseState.entries.at(static_cast<std::size_t>(type))
            = { 0, static_cast<std::int32_t>(kelo::rowapi::tableVersion(type)), kelo::DbStateMap::Kind::current };
    }
}

QVariant JsTables::name(const QVariant& type)
{
    return invoke("name",
        [&] { return QVariant(kelo::rowapi::tableDisplayName(readScriptArgument<JsTables, "name", 0>(type))); });
}

QString JsTables::toJsonImpl(Type type) const
{
    return kelo::tableToJson(tableOfType(type));
}

std::optional<AnyTable> JsTables::parseJsonImpl(Type type, const QString& text)
{
    return kelo::tableFromJson(type, text);
}

QVariant JsTables::toJson(const QVariant& type)
{
    return invoke("toJson", [&] { return QVariant(toJsonImpl(readScriptArgument<JsTables, "toJson", 0>(type))); });
}

QVariant JsTables::parseJson(const QVariant& type, const QVariant& json)
{
    return invoke("parseJson", [&] {
        // The text converts first: with both arguments bad, its failure is the one reported.
        const QString text = readScriptArgument<JsTables, "parseJson", 1>(json);
        const auto table = parseJsonImpl(readScriptArgument<JsTables, "parseJson", 0>(type), text);
        // Text that gives no table yields an invalid value instead of an error.
        return table ? detail::toQVariant(*table) : QVariant();
    });
}

QVariant JsTables::permissions()
{
    return invoke("permissions", [&] {
        return QVariant(QVariantMap { { "read", m_permissions.test(kelo::DatabasePermission::read) },
            { "write", m_permissions.test(kelo::DatabasePermission::write) } });
    });
}

void JsTables::onDatabaseTablesChanged(const AnyTables& anyTables, const kelo::DbStateMap& dbStateMap)
{
    // The database's tables and state are stored before the signal, so receivers already find them
    // updated. The signal then offers the same tables as the new internal set, replacing internal
    // tables not yet committed.
    m_databaseTables = anyTables;
    m_databaseState = dbStateMap;
    emit internalTablesChanged(anyTables);
}

void JsTables::onInternalTablesChanged(const AnyTables& internalTables)
{
    // setInternalTable changes the member in place and then emits that same member, so here the
    // set may already be the current one and the copy is skipped.
    if (&internalTables != &m_internalTables) {
        m_internalTables = internalTables;
    }
}

void JsTables::onExternalTablesChanged(const AnyTables& externalTables)
{
    // Replaces the whole set; once it is empty again, configurationState gives a state again.
    m_externalTables = externalTables;
}

void JsTables::onDatabasePermissionsChanged(const kelo::DatabasePermissions& permissions)
{
    m_permissions = permissions;
}

} // namespace kelo::backend
