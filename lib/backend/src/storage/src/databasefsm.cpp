/*
 * Loads a user's tables from a key-value store and keeps the stored copies up to date, driven by a
 * table of state transitions. Events enter through process(); guards read the shared AuxData, and
 * actions change it and send requests as Database signals or calls, whose answers return as later
 * events. Loading goes from the local cache through single entries, which are checked against a
 * second reading of the store state, to two older storage forms, and ends in Ready. There the
 * machine serves uploads and EULA requests. Failures while loading from the key-value store end in
 * Stopped, while failures of the older forms do not stop the load.
 */
#include "storageerror.h"
#include "tablekeyselection.h"

#include <kelo/base/data/usertables/databasepermissions.h>
#include <kelo/base/data/usertables/tableblob.h>
#include <kelo/base/data/usertables/tablekeys.h>
#include <kelo/storage/auxdata.h>
#include <kelo/storage/connectionfsm.h>
#include <kelo/storage/database.h>
#include <kelo/storage/databasefsm.h>

#include <QImage>
#include <QStringList>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace kelo::backend {

namespace {

using databasefsm::State;
using Fsm = DatabaseFsmImpl;
using Event = databasefsm::Event;
using Row = FsmRow<State, Event, Fsm>;
using nkqtbase::StorageClient;

// Evaluated at compile time, so that the transition table can be a constant.
template <class E> constexpr std::size_t on = eventIndex<Event, E>();

// Replies and errors are matched to their requests by these exact keys, and the accepted EULA
// version is written under the second one. With another spelling, a version already stored would
// no longer be found.
const QString logoKey = QStringLiteral("splash_screen_logo");
const QString eulaKey = QStringLiteral("accepted_eula_version");

StorageClient::KvStoreArgs storeArgs(const AuxData& aux)
{
    // With no database selected, the request goes out with a default-constructed uuid instead of
    // failing here.
    return { aux.login, aux.selectedDatabase ? aux.selectedDatabase->uuid : QString() };
}

StorageClient::KvStoreEntryArgs entryArgs(const AuxData& aux, const QString& key)
{
    return { storeArgs(aux), key };
}

bool allTablesCurrent(const AuxData& aux)
{
    return std::all_of(
        aux.tableStates.begin(), aux.tableStates.end(), [](const TableState& state) { return state.isCurrent(); });
}

// Dereferences both the credentials and the selected database, so the caller must have checked
// that they are present.
bool hasSelectedDatabaseCredentials(const AuxData& aux)
{
    return std::any_of(aux.credentials->begin(), aux.credentials->end(),
        [&aux](const DatabaseCredentials& c) { return c.uuid == aux.selectedDatabase->uuid; });
}

// The older storage forms (the bulk requests of the service) can be asked.
bool credsAvailable(const AuxData& aux)
{
    // The order matters: the presence checks short-circuit before hasSelectedDatabaseCredentials
    // dereferences the same members.
    return aux.accountDataReceived && aux.credentials && aux.selectedDatabase && hasSelectedDatabaseCredentials(aux);
}

// A failed request of another kind, such as the one for the store state, yields a null pointer
// here and counts as no match. Such an error therefore falls through to the general, fatal row.
bool isEntryRequestFor(const StorageClient::RequestArgs& args, const QString& key)
{
    const auto* entry = std::get_if<StorageClient::KvStoreEntryArgs>(&args.request);
    return entry != nullptr && entry->key == key;
}

// An accepted version of 0 and no accepted version at all are reported alike.
std::uint32_t eulaVersionOrZero(const AuxData& aux)
{
    return aux.eulaVersion.value_or(0);
}

// The object is static so that heldState can return a reference to it that outlives the call.
const StorageClient::KvStoreState& noState()
{
    static const StorageClient::KvStoreState empty;
    return empty;
}

// The reference may point straight into aux.keyValueState, so assigning that member changes what a
// caller sees through it.
const StorageClient::KvStoreState& heldState(const AuxData& aux)
{
    return aux.keyValueState ? *aux.keyValueState : noState();
}

// Actions ask for the Proceed event by signal and do not call process() themselves, which would
// re-enter the machine in the middle of a transition.
void proceedLater(Fsm& fsm)
{
    emit fsm.database.asyncProceedDbFsm();
}

// Shared ending of the paths to Ready that do not write the table cache; row 17 repeats these
// steps with the cache write added. The tables go out before completion is reported.
void finish(Fsm& fsm)
{
    fsm.database.emitInitialTables();
    fsm.database.reportSyncComplete();
    emit fsm.database.working(true);
}

// One entry request per chosen key whose type is not current. When there is
// nothing to ask for, no answer would ever come: a proceed moves the machine
// on as the last answer would.
void requestMissingTables(Fsm& fsm)
{
    bool requested = false;
    for (const QString& key : selectTableKeys(heldState(fsm.auxData))) {
        const auto parsed = rowapi::parseTableKey(key);
        // The parse result is used unchecked, which relies on selectTableKeys returning keys that
        // parse. Types that are already current, from the cache or an earlier round, cost no
        // request.
        if (fsm.auxData.tableState(static_cast<std::size_t>(parsed->type)).isCurrent()) {
            continue;
        }
        // Recorded before the signal goes out, so that the request is already counted when its
        // answer is handled. The size of this list chooses between rows 14 and 15: with three
        // requests, the answers that find 3 and 2 pending stay in FetchingEntries, and the one
        // that finds 1 moves on.
        fsm.auxData.pendingEntryRequests.push_back(entryArgs(fsm.auxData, key));
        emit fsm.database.getKvStoreEntry(fsm.auxData.pendingEntryRequests.back());
        requested = true;
    }
    if (!requested) {
        proceedLater(fsm);
    }
}

// Takes in the answer to a single-entry request. The value is the blob itself, not base64 text as
// in the bulk reply, and the version recorded with the table comes from the key. A key that does
// not parse changes no table, but its request still leaves the pending list.
void deserializeTableForKey(Fsm& fsm, const databasefsm::KvStoreEntry& entry)
{
    if (const auto parsed = rowapi::parseTableKey(entry.args.key)) {
        TableState& state = fsm.auxData.tableState(static_cast<std::size_t>(parsed->type));
        auto& undecodable = fsm.auxData.undecodableTableKeys;
        // The type's earlier answer, whatever it was, is replaced by this one.
        undecodable.erase(std::remove_if(undecodable.begin(), undecodable.end(),
                              [&parsed](const QString& key) {
                                  // Compared by type and not by key, because a type may come back
                                  // under a different key after the store has changed. A failure
                                  // remembered for the old key must not outlive a good answer for
                                  // the new one.
                                  const auto other = rowapi::parseTableKey(key);
                                  return other && other->type == parsed->type;
                              }),
            undecodable.end());
        if (auto table = anyTableFromBlob(parsed->type, entry.value)) {
            state.state = TableState::Current { std::move(*table), parsed->major, parsed->version };
        } else {
            spdlog::error(
                "Database (DatabaseFsm):  failed to de-serialize table for key {}", entry.args.key.toStdString());
            // The type counts as missing, and its key is remembered so that row 38 can fail the
            // load once the store state has been confirmed.
            state.state = TableState::Absent {};
            undecodable.push_back(entry.args.key);
        }
    }
    auto& pending = fsm.auxData.pendingEntryRequests;
    // Done whether or not the blob decoded. An entry left here would keep the list from shrinking
    // to its last request, and FetchingEntries would never be left by way of row 14.
    const auto it = std::find(pending.begin(), pending.end(), entry.args);
    if (it != pending.end()) {
        pending.erase(it);
    }
}

// The load is complete and a stored table did not decode: the store is
// damaged, and the defaults in that table's place would pass for the user's
// data. The load fails naming the tables, as a store that cannot be read does.
bool undecodableTableFound(const Fsm& fsm, const Event& event)
{
    // Both conditions are needed. If a selected entry changed during the fetch, the damaged blob
    // may already have been replaced, so row 20 gets to fetch again before anything is declared
    // broken.
    return !fsm.auxData.undecodableTableKeys.empty()
        && allSelectedEntriesUnchanged(fsm.auxData, std::get<databasefsm::KvStoreState>(event).state);
}

void failOnUndecodableTables(Fsm& fsm, const Event&)
{
    QStringList names;
    for (const QString& key : fsm.auxData.undecodableTableKeys) {
        // deserializeTableForKey adds a key to this list only after parsing it, which is why the
        // result is used unchecked.
        const auto parsed = rowapi::parseTableKey(key);
        const std::string_view name = rowapi::typeName(parsed->type);
        // The length is passed explicitly because a string_view need not end in a zero byte.
        names << QStringLiteral("%1 (key %2)").arg(QLatin1String(name.data(), static_cast<int>(name.size())), key);
    }
    const QString message = QStringLiteral("The table store is damaged: stored table %1 cannot be decoded")
                                .arg(names.join(QStringLiteral(", ")));
    spdlog::error("Database (DatabaseFsm):  {}", message.toStdString());
    emit fsm.database.fatalError(message);
}

// One entry of the key-value entries reply: the blob of the table type that
// the key names, as base64 text.
void deserializeTableOfType(Fsm& fsm, rowapi::Type type, const KeyValueEntry& entry)
{
    TableState& state = fsm.auxData.tableState(static_cast<std::size_t>(type));
    if (auto table = anyTableFromBlob(type, QByteArray::fromBase64(entry.value.toUtf8()))) {
        // Fetched, unlike Current, carries no version: the bulk reply names just the table type.
        state.state = TableState::Fetched { std::move(*table) };
    } else {
        spdlog::error("Database (DatabaseFsm):  failed to de-serialize table of type {}", rowapi::typeName(type));
        // A failure here is logged but not added to undecodableTableKeys, so it does not fail the
        // load. The Absent state lets takeInTableBlob still supply the table from the older blob.
        state.state = TableState::Absent {};
    }
}

// An unknown name is logged and skipped, and the remaining entries are still taken in. If two
// entries name the same type, the later one decides its state.
void takeInBulkEntries(Fsm& fsm, const nkstd::vector<KeyValueEntry>& entries)
{
    for (const KeyValueEntry& entry : entries) {
        const QByteArray name = entry.key.toUtf8();
        const auto type
            = rowapi::typeFromName(std::string_view(name.constData(), static_cast<std::size_t>(name.size())));
        if (!type) {
            spdlog::error("Database (DatabaseFsm):  received get reply with invalid key: {}", entry.key.toStdString());
            continue;
        }
        deserializeTableOfType(fsm, *type, entry);
    }
}

void takeInTableBlob(Fsm& fsm, const std::optional<QByteArray>& blob)
{
    std::optional<rowapi::AnyTables> tables;
    if (blob) {
        tables = blobToUserTables(*blob);
    }
    // A missing blob and one that does not decode end the same way: logged, with the table states
    // left as they were.
    if (!tables) {
        spdlog::error("DatabaseFsm: Cannot read legacy table blob");
        return;
    }
    for (rowapi::AnyTable& table : *tables) {
        // The variant index doubles as the table type number here, in upload and in row 5. The
        // alternatives of AnyTable must therefore stay in the same order as the values of
        // rowapi::Type.
        TableState& state = fsm.auxData.tableState(table.index());
        // The blob has the lowest precedence and just fills gaps: a type already Current or
        // Fetched keeps its table, and an Absent one takes the table from the blob.
        if (state.isAbsent()) {
            state.state = TableState::Fetched { std::move(table) };
        }
    }
}

// The refusal is reported as recoverable, and the machine stays in Ready.
void reportUploadRefused(Fsm& fsm, const char* reason)
{
    const QString message
        = QStringLiteral("%1  Tables are not synchronized with DB server.").arg(QLatin1String(reason));
    spdlog::error("Database (DatabaseFsm):  {}", message.toStdString());
    emit fsm.database.recoverableError(message);
}

// Sends the whole set as one bulk request, or nothing at all when the write permission is missing.
void upload(Fsm& fsm, const rowapi::AnyTables& tables)
{
    // Writing needs the account's write right as well as a writable database.
    if (!DatabasePermissions(permissionValue(fsm.auxData)).test(DatabasePermission::write)) {
        reportUploadRefused(fsm, "Database is read-only.");
        return;
    }
    nkstd::vector<StorageClient::KvStoreBulkEntry> entries;
    entries.reserve(tables.size());
    for (const rowapi::AnyTable& table : tables) {
        entries.push_back({ rowapi::tableKey(static_cast<rowapi::Type>(table.index())), anyTableToStoredBlob(table) });
    }
    emit fsm.database.putKvStoreEntries(storeArgs(fsm.auxData), entries);
}

// The accepted version as stored: decimal text up to the first zero byte.
std::optional<std::uint32_t> readEulaVersion(const QByteArray& value)
{
    // For example, the bytes "12", a zero byte and "xyz" give 12, and without a zero byte the
    // whole value is read. Empty text, "abc", "-1" or a number too large for uint give no version,
    // so the value counts as no acceptance.
    const int end = value.indexOf('\0');
    const QString text = QString::fromUtf8(end < 0 ? value : value.left(end));
    bool ok = false;
    const uint number = text.toUInt(&ok, 10);
    return ok ? std::optional<std::uint32_t>(number) : std::nullopt;
}

// The service announces its current EULA version; that is no acceptance, so
// nothing is stored and the accepted version stays as it is.
void takeAnnouncedEulaVersion(Fsm& fsm, const Event& event)
{
    const auto version = std::get<databasefsm::RootInformationReceived>(event).rootInformation.eulaVersion;
    // The announced number is signed, so a negative one such as -3 is held as 0 instead of
    // wrapping to a huge unsigned value. Row 28 later uses this number as the version being
    // accepted. Since eulaVersion stays empty, another EulaVersionRequested asks the service again
    // while credentials are available.
    fsm.auxData.announcedEulaVersion = static_cast<std::uint32_t>(std::max(version, 0));
    emit fsm.database.eulaVersionInfo(*fsm.auxData.announcedEulaVersion);
}

void reportEulaVersion(Fsm& fsm, const Event&)
{
    // After a failed root information request this reports 0, because row 26 sends that request
    // only while no accepted version is held.
    emit fsm.database.eulaVersionInfo(eulaVersionOrZero(fsm.auxData));
}

bool selectedIsReadOnly(const Fsm& fsm, const Event&)
{
    // With no database selected the answer is false.
    return fsm.auxData.selectedDatabase && fsm.auxData.selectedDatabase->readOnly;
}

// Builds the Stop transition for one state; it has no guard and no action. A new state needs its
// own stopFrom entry at the end of the table, or Stop will have no row there.
constexpr Row stopFrom(State state)
{
    return { 36, state, on<databasefsm::Stop>, nullptr, State::Stopped, nullptr };
}

// Each row holds its number, source state, event, guard, target state and action; a null guard
// accepts the event. Rows sharing a state and an event must stay ordered from special to general.
// In CheckingTables, complete tables come first, then readable table keys, then the older forms if
// credentials allow, and last an unguarded row that finishes with what there is. Moved up, that
// last row would hide the others.
constexpr auto rows = std::to_array<Row>({
    { 1, State::Idle, on<databasefsm::Online>, nullptr, State::LoadingCache,
        [](Fsm& fsm, const Event&) {
            // Up to three requests go out together, and their answers may arrive in any order. The
            // two entry requests are not put in pendingEntryRequests; LoadingCache recognises
            // their answers by key.
            emit fsm.database.getKvStoreState(storeArgs(fsm.auxData));
            if (fsm.auxData.loadSplashScreenLogo) {
                emit fsm.database.getKvStoreEntry(entryArgs(fsm.auxData, logoKey));
            }
            if (fsm.auxData.loadEulaVersion) {
                emit fsm.database.getKvStoreEntry(entryArgs(fsm.auxData, eulaKey));
            }
        } },
    { 2, State::LoadingCache, on<databasefsm::KvStoreState>, nullptr, State::LoadingCache,
        [](Fsm& fsm, const Event& event) {
            // This state becomes the baseline: table keys are selected from it, and the later
            // recheck compares against it.
            fsm.auxData.keyValueState = std::get<databasefsm::KvStoreState>(event).state;
            fsm.database.asyncReadTableCache(*fsm.auxData.keyValueState);
        } },
    { 3, State::LoadingCache, on<databasefsm::KvStoreEntry>,
        [](const Fsm&, const Event& event) { return std::get<databasefsm::KvStoreEntry>(event).args.key == logoKey; },
        State::LoadingCache,
        [](Fsm& fsm, const Event& event) {
            emit fsm.database.logo(QImage::fromData(std::get<databasefsm::KvStoreEntry>(event).value));
            // Set before the Proceed is asked for, because the guard of row 6 reads it.
            fsm.auxData.splashScreenLogoAnswered = true;
            proceedLater(fsm);
        } },
    { 4, State::LoadingCache, on<databasefsm::KvStoreEntry>,
        [](const Fsm&, const Event& event) { return std::get<databasefsm::KvStoreEntry>(event).args.key == eulaKey; },
        State::LoadingCache,
        [](Fsm& fsm, const Event& event) {
            // A value that cannot be read leaves no accepted version but still counts as an
            // answer, so loading goes on.
            fsm.auxData.eulaVersion = readEulaVersion(std::get<databasefsm::KvStoreEntry>(event).value);
            fsm.auxData.eulaVersionAnswered = true;
            proceedLater(fsm);
        } },
    { 5, State::LoadingCache, on<databasefsm::CacheReadResult>, nullptr, State::LoadingCache,
        [](Fsm& fsm, const Event& event) {
            for (const rowapi::AnyTable& table : std::get<databasefsm::CacheReadResult>(event).tables) {
                const auto type = static_cast<rowapi::Type>(table.index());
                // A cached table is taken as current under the version this program has for its
                // type, with major 0. A type missing from the cache keeps its state and is looked
                // for in the store later.
                fsm.auxData.tableState(table.index()).state
                    = TableState::Current { table, 0, static_cast<std::int32_t>(rowapi::tableVersion(type)) };
            }
            fsm.auxData.cachedTablesTaken = true;
            proceedLater(fsm);
        } },
    { 6, State::LoadingCache, on<databasefsm::Proceed>,
        [](const Fsm& fsm, const Event&) {
            const AuxData& aux = fsm.auxData;
            // An answer is waited for only if it was asked for: with loadEulaVersion false,
            // eulaVersionAnswered plays no part. A Proceed that comes too early matches no row
            // here, and each answer still outstanding asks for another when it arrives.
            return aux.cachedTablesTaken && !(aux.loadEulaVersion && !aux.eulaVersionAnswered)
                && !(aux.loadSplashScreenLogo && !aux.splashScreenLogoAnswered);
        },
        State::CheckingTables, [](Fsm& fsm, const Event&) { proceedLater(fsm); } },
    { 7, State::LoadingCache, on<databasefsm::StorageError>,
        [](const Fsm&, const Event& event) {
            const auto& error = std::get<databasefsm::StorageError>(event);
            // A missing entry just means that no version has been stored yet. This row must stay
            // ahead of row 9, which would treat the same error as fatal.
            return error.kind == StorageClient::Error::contentNotFound && isEntryRequestFor(error.args, eulaKey);
        },
        State::LoadingCache,
        [](Fsm& fsm, const Event&) {
            fsm.auxData.eulaVersionAnswered = true;
            proceedLater(fsm);
        } },
    { 8, State::LoadingCache, on<databasefsm::StorageError>,
        [](const Fsm&, const Event& event) {
            const auto& error = std::get<databasefsm::StorageError>(event);
            return error.kind == StorageClient::Error::contentNotFound && isEntryRequestFor(error.args, logoKey);
        },
        State::LoadingCache,
        [](Fsm& fsm, const Event&) {
            // A null image tells listeners that there is no logo to show.
            emit fsm.database.logo(QImage());
            fsm.auxData.splashScreenLogoAnswered = true;
            proceedLater(fsm);
        } },
    { 9, State::LoadingCache, on<databasefsm::StorageError>, nullptr, State::Stopped,
        [](Fsm& fsm, const Event& event) {
            // Takes the errors that rows 7 and 8 let through, such as a failed request for the
            // store state or a logo request that failed for a reason other than missing content.
            const auto kind = std::get<databasefsm::StorageError>(event).kind;
            logStorageErrorKind(kind);
            emit fsm.database.fatalError(storageErrorMessage(kind));
        } },
    { 10, State::CheckingTables, on<databasefsm::Proceed>,
        [](const Fsm& fsm, const Event&) { return allTablesCurrent(fsm.auxData); }, State::Ready,
        [](Fsm& fsm, const Event&) { finish(fsm); } },
    { 11, State::CheckingTables, on<databasefsm::Proceed>,
        [](const Fsm& fsm, const Event&) { return findReadableTableKey(heldState(fsm.auxData)).has_value(); },
        State::FetchingEntries, [](Fsm& fsm, const Event&) { requestMissingTables(fsm); } },
    { 12, State::CheckingTables, on<databasefsm::Proceed>,
        [](const Fsm& fsm, const Event&) { return credsAvailable(fsm.auxData); }, State::FetchingConfiguredEntries,
        [](Fsm& fsm, const Event&) { fsm.database.requestKeyValueEntries(); } },
    { 13, State::CheckingTables, on<databasefsm::Proceed>, nullptr, State::Ready,
        [](Fsm& fsm, const Event&) { finish(fsm); } },
    { 14, State::FetchingEntries, on<databasefsm::KvStoreEntry>,
        [](const Fsm& fsm, const Event&) { return fsm.auxData.pendingEntryRequests.size() == 1; },
        State::RecheckingEntries,
        [](Fsm& fsm, const Event& event) {
            // The guard saw one pending request, which this call removes. The store state is then
            // read again to find out whether any entry changed while the tables were being
            // fetched.
            deserializeTableForKey(fsm, std::get<databasefsm::KvStoreEntry>(event));
            emit fsm.database.getKvStoreState(storeArgs(fsm.auxData));
        } },
    { 15, State::FetchingEntries, on<databasefsm::KvStoreEntry>, nullptr, State::FetchingEntries,
        [](Fsm& fsm, const Event& event) { deserializeTableForKey(fsm, std::get<databasefsm::KvStoreEntry>(event)); } },
    // The failed request will never be answered, so the fetch cannot complete:
    // the error is fatal.
    { 16, State::FetchingEntries, on<databasefsm::StorageError>, nullptr, State::Stopped,
        [](Fsm& fsm, const Event& event) {
            const auto kind = std::get<databasefsm::StorageError>(event).kind;
            logStorageErrorKind(kind);
            emit fsm.database.fatalError(storageErrorMessage(kind));
        } },
    // Entering the fetch with nothing to request.
    { 37, State::FetchingEntries, on<databasefsm::Proceed>,
        [](const Fsm& fsm, const Event&) { return fsm.auxData.pendingEntryRequests.empty(); }, State::RecheckingEntries,
        [](Fsm& fsm, const Event&) { emit fsm.database.getKvStoreState(storeArgs(fsm.auxData)); } },
    { 38, State::RecheckingEntries, on<databasefsm::KvStoreState>, undecodableTableFound, State::Stopped,
        failOnUndecodableTables },
    { 17, State::RecheckingEntries, on<databasefsm::KvStoreState>,
        [](const Fsm& fsm, const Event& event) {
            // Row 38 has already taken the case of a damaged table, so this one requires that the
            // entries are unchanged and that no type is left without a current table.
            return allSelectedEntriesUnchanged(fsm.auxData, std::get<databasefsm::KvStoreState>(event).state)
                && allTablesCurrent(fsm.auxData);
        },
        State::Ready,
        [](Fsm& fsm, const Event&) {
            fsm.database.emitInitialTables();
            // Of all the rows, just this one writes the cache, when every table is current and the
            // second reading has confirmed the entries behind them.
            fsm.database.asyncWriteTableCache();
            fsm.database.reportSyncComplete();
            emit fsm.database.working(true);
        } },
    { 18, State::RecheckingEntries, on<databasefsm::KvStoreState>,
        [](const Fsm& fsm, const Event& event) {
            // The entries are stable, but some type is still not current, so the older forms are
            // asked for the rest.
            return allSelectedEntriesUnchanged(fsm.auxData, std::get<databasefsm::KvStoreState>(event).state)
                && credsAvailable(fsm.auxData);
        },
        State::FetchingConfiguredEntries, [](Fsm& fsm, const Event&) { fsm.database.requestKeyValueEntries(); } },
    { 19, State::RecheckingEntries, on<databasefsm::KvStoreState>,
        [](const Fsm& fsm, const Event& event) {
            // Without credentials for the older forms, the load ends with the tables at hand.
            return allSelectedEntriesUnchanged(fsm.auxData, std::get<databasefsm::KvStoreState>(event).state);
        },
        State::Ready, [](Fsm& fsm, const Event&) { finish(fsm); } },
    { 20, State::RecheckingEntries, on<databasefsm::KvStoreState>, nullptr, State::FetchingEntries,
        [](Fsm& fsm, const Event& event) {
            const auto& next = std::get<databasefsm::KvStoreState>(event).state;
            // Called before the changed tables are dropped below, so it still works on those held
            // so far.
            fsm.database.emitInitialTables();
            // May refer to auxData.keyValueState itself, so all comparisons with the new state
            // must be finished before that member is overwritten below.
            const auto& held = heldState(fsm.auxData);
            for (const QString& key : selectTableKeys(held)) {
                if (!sameEntryValue(held, next, key)) {
                    const auto parsed = rowapi::parseTableKey(key);
                    // Marking the type Absent is what makes requestMissingTables ask for it again.
                    // If one of two entries changed, just that one is requested, and the other
                    // stays current.
                    fsm.auxData.tableState(static_cast<std::size_t>(parsed->type)).state = TableState::Absent {};
                }
            }
            // A changed entry is fetched again and judged by its new blob;
            // one that is gone has nothing left to decode.
            auto& undecodable = fsm.auxData.undecodableTableKeys;
            undecodable.erase(std::remove_if(undecodable.begin(), undecodable.end(),
                                  [&](const QString& key) { return !sameEntryValue(held, next, key); }),
                undecodable.end());
            // The new state is the baseline for the next recheck, and requestMissingTables selects
            // its keys from it, so it must be set first. The round repeats for as long as entries
            // keep changing between fetch and recheck.
            fsm.auxData.keyValueState = next;
            requestMissingTables(fsm);
        } },
    { 21, State::FetchingConfiguredEntries, on<databasefsm::KeyValueEntries>, nullptr, State::FetchingConfiguredEntries,
        [](Fsm& fsm, const Event& event) {
            // The Proceed that follows leads to the blob request whatever the entries contained;
            // an Error reply takes the same path through row 23.
            takeInBulkEntries(fsm, std::get<databasefsm::KeyValueEntries>(event).entries);
            proceedLater(fsm);
        } },
    { 22, State::FetchingConfiguredEntries, on<databasefsm::Proceed>, nullptr, State::FetchingTableBlob,
        [](Fsm& fsm, const Event&) { fsm.database.requestVersionedUserTable(); } },
    { 23, State::FetchingConfiguredEntries, on<databasefsm::Error>, nullptr, State::FetchingTableBlob,
        [](Fsm& fsm, const Event&) { fsm.database.requestVersionedUserTable(); } },
    { 24, State::FetchingTableBlob, on<databasefsm::TableBlob>, nullptr, State::Ready,
        [](Fsm& fsm, const Event& event) {
            // The load finishes even if the blob could not be read, with the table states left as
            // they were.
            takeInTableBlob(fsm, std::get<databasefsm::TableBlob>(event).blob);
            finish(fsm);
        } },
    { 25, State::FetchingTableBlob, on<databasefsm::Error>, nullptr, State::Ready,
        [](Fsm& fsm, const Event&) { finish(fsm); } },
    { 26, State::Ready, on<databasefsm::EulaVersionRequested>,
        [](const Fsm& fsm, const Event&) { return !fsm.auxData.eulaVersion && credsAvailable(fsm.auxData); },
        State::AwaitingRootInformation, [](Fsm& fsm, const Event&) { fsm.database.requestRootInformation(); } },
    { 27, State::Ready, on<databasefsm::EulaVersionRequested>, nullptr, State::Ready, reportEulaVersion },
    // The version accepted is the one the service announced, where known.
    { 28, State::Ready, on<databasefsm::EulaAccepted>, nullptr, State::Ready,
        [](Fsm& fsm, const Event&) {
            // A version is known here only after a root information reply; otherwise 1 is
            // recorded. An announced 3 is stored as the text "3", which readEulaVersion turns back
            // into 3 at the next load.
            const std::uint32_t accepted = fsm.auxData.announcedEulaVersion.value_or(1);
            fsm.auxData.eulaVersion = accepted;
            emit fsm.database.putKvStoreEntry(entryArgs(fsm.auxData, eulaKey), QByteArray::number(accepted));
        } },
    { 29, State::Ready, on<databasefsm::SetTables>, nullptr, State::Ready,
        [](Fsm& fsm, const Event& event) { upload(fsm, std::get<databasefsm::SetTables>(event).tables); } },
    { 30, State::Ready, on<databasefsm::StorageError>, nullptr, State::Ready,
        [](Fsm& fsm, const Event& event) {
            // Once the tables are loaded, a failed storage request is reported as recoverable and
            // the machine stays in Ready, whereas the same event during loading can stop it.
            const auto kind = std::get<databasefsm::StorageError>(event).kind;
            logStorageErrorKind(kind);
            emit fsm.database.recoverableError(storageErrorMessage(kind));
        } },
    // Only a root information request leads here. The version it announces
    // is reported, never stored as accepted: writing it would record an
    // acceptance the user never gave, so nothing is stored and the machine
    // never waits in StoringEulaAcceptance.
    { 31, State::AwaitingRootInformation, on<databasefsm::RootInformationReceived>, selectedIsReadOnly, State::Ready,
        takeAnnouncedEulaVersion },
    { 32, State::AwaitingRootInformation, on<databasefsm::RootInformationReceived>, nullptr, State::Ready,
        takeAnnouncedEulaVersion },
    { 33, State::AwaitingRootInformation, on<databasefsm::Error>, nullptr, State::Ready, reportEulaVersion },
    stopFrom(State::LoadingCache),
    stopFrom(State::CheckingTables),
    stopFrom(State::FetchingEntries),
    stopFrom(State::RecheckingEntries),
    stopFrom(State::FetchingConfiguredEntries),
    stopFrom(State::FetchingTableBlob),
    stopFrom(State::Ready),
    stopFrom(State::AwaitingRootInformation),
});

} // namespace

// The machine starts in Idle, where Online is the one event that has a row.
DatabaseFsmImpl::DatabaseFsmImpl(Database& database_, AuxData& auxData_)
    : database(database_)
    , auxData(auxData_)
    , m_fsm(rows, State::Idle)
{
}

int DatabaseFsmImpl::process(const Event& event)
{
    // Guards and actions receive this object and reach Database and AuxData through it, which lets
    // the transition table itself stay constant.
    return m_fsm.process(*this, event);
}

// True in the states that wait for an answer to one of the Database request calls, which are also
// the states with a row for the Error event. Waiting for key-value store answers, as in
// FetchingEntries, does not count. A new state of this kind has to be added here as well as to the
// table.
bool DatabaseFsmImpl::awaitsReply() const noexcept
{
    const State current = state();
    return current == State::FetchingConfiguredEntries || current == State::FetchingTableBlob
        || current == State::AwaitingRootInformation;
}

} // namespace kelo::backend
