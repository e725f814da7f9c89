/*
 * Drives the login dialogue with the storage service as a table of transitions: from the start
 * through login, account data and database choice to the online state, or to a stop. Guards read
 * the event and the shared AuxData; actions fill AuxData, emit the Database's signals towards the
 * front end or the storage client, and pass events on to the database machine. That machine gets
 * its Online event only after a listed database has been chosen. Once online, this machine stays
 * there and hands replies and storage errors on.
 */
#include "storageerror.h"

#include <kelo/base/data/usertables/databasepermissions.h>
#include <kelo/storage/auxdata.h>
#include <kelo/storage/clientversionerror.h>
#include <kelo/storage/connectionfsm.h>
#include <kelo/storage/database.h>
#include <kelo/storage/databasefsm.h>
#include <kelo/storage/logindatarequest.h>

#include <QNetworkReply>
#include <QStringList>

#include <array>
#include <tuple>

namespace kelo::backend {

namespace {

using connectionfsm::State;
using Fsm = ConnectionFsmImpl;
using Event = connectionfsm::Event;
using Row = FsmRow<State, Event, Fsm>;

// Turns an event type into its index in the Event variant at compile time, so that a row can name
// its event by type. A type that is not an alternative of the variant does not compile.
template <class E> constexpr std::size_t on = eventIndex<Event, E>();

// Tuples compare part by part as numbers, major first: 2.10.0 is above 2.9.5 because 10 > 9, which
// a comparison of the texts would get wrong.
auto versionTuple(const kelo::ProgramVersion& v)
{
    return std::make_tuple(v.major, v.minor, v.patch);
}

// Throws std::bad_variant_access for any other event. The rows that use it all name
// AccountDataReceived, and process() checks the event's index before it calls a guard. The
// reference points into the event and ends with it.
const AccountData& accountOf(const Event& event)
{
    return std::get<connectionfsm::AccountDataReceived>(event).accountData;
}

// Needs auxData.databases to be filled. Serves both the first question and its repetition after an
// unknown name.
void requestDatabaseSelection(Fsm& fsm)
{
    LoginDataRequest::DatabaseChoice choice;
    for (const DatabaseEntry& entry : fsm.auxData.databases) {
        choice.databaseNames.append(entry.name);
    }
    if (fsm.auxData.selectedDatabase) {
        choice.currentDatabaseName = fsm.auxData.selectedDatabase->name;
    }
    emit fsm.database.loginRequired(LoginDataRequest { std::move(choice) });
}

// The comparison is exact and case-sensitive. As the guard of row 7 it ensures that
// resolveDatabaseName finds a match.
bool isListed(const Fsm& fsm, const QString& name)
{
    for (const DatabaseEntry& entry : fsm.auxData.databases) {
        if (entry.name == name) {
            return true;
        }
    }
    return false;
}

// Row 3: the minimum is tested first; both limits are inclusive.
std::optional<ClientVersionError> versionError(const Fsm& fsm, const AccountData& account)
{
    // With a minimum of 3.2.0, program 3.2.0 passes and 3.1.9 yields belowMinimum. A limit that is
    // not set is not tested.
    const auto program = versionTuple(fsm.database.programVersion());
    const ClientVersionLimits& limits = account.clientVersionLimits;
    if (limits.minimum && program < versionTuple(*limits.minimum)) {
        return ClientVersionError { *limits.minimum, ClientVersionError::Kind::belowMinimum };
    }
    if (limits.maximum && program > versionTuple(*limits.maximum)) {
        return ClientVersionError { *limits.maximum, ClientVersionError::Kind::aboveMaximum };
    }
    return std::nullopt;
}

// The order of the rows is part of the logic: a row without a guard is the "otherwise" of the
// guarded rows before it with the same state and event. So 12 must stand before 1, 3 before 4, 4
// before 5, and 7 before 8. No row leaves Stopped, so that state is final.
constexpr auto rows = std::to_array<Row>({
    // A store without accounts (the embedded local store) needs no login: the
    // empty login goes to it at once, and the front end is only asked to
    // choose the database.
    { 12, State::Idle, on<connectionfsm::Start>,
        [](const Fsm& fsm, const Event&) { return !fsm.database.storageClient()->needsLogin(); },
        State::AwaitingAccountData,
        [](Fsm& fsm, const Event&) {
            fsm.auxData.login.clear();
            emit fsm.database.requestAccountData(fsm.auxData.login);
        } },
    { 1, State::Idle, on<connectionfsm::Start>, nullptr, State::AwaitingLogin,
        [](Fsm& fsm, const Event&) {
            emit fsm.database.loginRequired(LoginDataRequest { LoginDataRequest::Login { fsm.auxData.login } });
        } },
    { 2, State::AwaitingLogin, on<connectionfsm::LoginEntered>, nullptr, State::AwaitingAccountData,
        [](Fsm& fsm, const Event& event) {
            // Stored as well as sent, because the table cache is later read and written under this
            // login.
            fsm.auxData.login = std::get<connectionfsm::LoginEntered>(event).login;
            emit fsm.database.requestAccountData(fsm.auxData.login);
        } },
    { 3, State::AwaitingAccountData, on<connectionfsm::AccountDataReceived>,
        [](const Fsm& fsm, const Event& event) { return versionError(fsm, accountOf(event)).has_value(); },
        State::Stopped,
        [](Fsm& fsm, const Event& event) {
            // The guard has just found an error for the same event, so the optional holds a value.
            // It is worked out again because a guard can only return a bool.
            const ClientVersionError error = *versionError(fsm, accountOf(event));
            fsm.databaseFsm.process(databasefsm::Stop {});
            emit fsm.database.clientVersionError(error);
        } },
    { 4, State::AwaitingAccountData, on<connectionfsm::AccountDataReceived>,
        [](const Fsm&, const Event& event) { return accountOf(event).databases.empty(); }, State::Stopped,
        [](Fsm& fsm, const Event&) { emit fsm.database.accessDenied(); } },
    { 5, State::AwaitingAccountData, on<connectionfsm::AccountDataReceived>, nullptr, State::AwaitingDatabaseSelection,
        [](Fsm& fsm, const Event& event) {
            const AccountData& account = accountOf(event);
            fsm.auxData.credentials = account.credentials;
            fsm.auxData.clientVersionLimits = account.clientVersionLimits;
            fsm.auxData.permissions = account.permissions;
            fsm.auxData.accountDataReceived = true;
            fsm.auxData.databases = account.databases;
            // Comes last, since it builds the question from the databases stored above.
            requestDatabaseSelection(fsm);
        } },
    { 6, State::AwaitingAccountData, on<connectionfsm::ProxyAuthenticationRequired>, nullptr, State::Stopped,
        [](Fsm& fsm, const Event&) {
            fsm.databaseFsm.process(databasefsm::Stop {});
            emit fsm.database.proxyAuthRequired();
        } },
    // The login request failed: no account data will come.
    { 13, State::AwaitingAccountData, on<connectionfsm::StorageError>, nullptr, State::Stopped,
        [](Fsm& fsm, const Event& event) {
            const auto& error = std::get<connectionfsm::StorageError>(event);
            fsm.databaseFsm.process(databasefsm::Stop {});
            logStorageErrorKind(error.kind);
            emit fsm.database.fatalError(storageErrorMessage(error.kind));
        } },
    { 7, State::AwaitingDatabaseSelection, on<connectionfsm::DatabaseNameEntered>,
        [](const Fsm& fsm, const Event& event) {
            return isListed(fsm, std::get<connectionfsm::DatabaseNameEntered>(event).name);
        },
        State::Online,
        [](Fsm& fsm, const Event& event) {
            // The order matters: the name must be resolved first, because permissionValue reads
            // the read-only flag of the selected database. The front end learns its permissions
            // before the database machine starts its work.
            fsm.database.resolveDatabaseName(std::get<connectionfsm::DatabaseNameEntered>(event).name);
            emit fsm.database.permissionsChanged(DatabasePermissions(permissionValue(fsm.auxData)));
            fsm.databaseFsm.process(databasefsm::Online {});
        } },
    { 8, State::AwaitingDatabaseSelection, on<connectionfsm::DatabaseNameEntered>, nullptr,
        State::AwaitingDatabaseSelection, [](Fsm& fsm, const Event&) { requestDatabaseSelection(fsm); } },
    { 9, State::Online, on<connectionfsm::NetworkReply>,
        [](const Fsm&, const Event& event) {
            return std::get<connectionfsm::NetworkReply>(event).reply->error() != QNetworkReply::NoError;
        },
        State::Online,
        [](Fsm& fsm, const Event& event) {
            // The same action as in row 10, as forwardStorageReply tests the reply's error itself;
            // the two rows differ in the number that process() returns.
            fsm.database.forwardStorageReply(std::get<connectionfsm::NetworkReply>(event).reply);
        } },
    { 10, State::Online, on<connectionfsm::NetworkReply>, nullptr, State::Online,
        [](Fsm& fsm, const Event& event) {
            fsm.database.forwardStorageReply(std::get<connectionfsm::NetworkReply>(event).reply);
        } },
    { 11, State::Online, on<connectionfsm::StorageError>, nullptr, State::Online,
        [](Fsm& fsm, const Event& event) {
            const auto& error = std::get<connectionfsm::StorageError>(event);
            // Once online, a storage error does not end the connection: the database machine gets
            // it together with the arguments of the failed request. While account data is awaited,
            // row 13 stops instead.
            fsm.databaseFsm.process(databasefsm::StorageError { error.args, error.kind, error.message });
        } },
});

} // namespace

// Keeps references, so the three objects must outlive this one. The machine holds a span over the
// row table, which has static storage.
ConnectionFsmImpl::ConnectionFsmImpl(Database& database_, AuxData& auxData_, DatabaseFsmImpl& databaseFsm_)
    : database(database_)
    , auxData(auxData_)
    , databaseFsm(databaseFsm_)
    , m_fsm(rows, State::Idle)
{
}

// Returns the number of the row taken, or 0 when the event was dropped. The new state is set
// before the action runs, so an event that a directly connected receiver sends back during the
// action meets the new state.
int ConnectionFsmImpl::process(const Event& event)
{
    return m_fsm.process(*this, event);
}

// The write bit survives only if both the account and the selected database allow writing; without
// a selected database it is cleared. Without account permissions the database alone decides,
// giving 2 or 0.
std::uint32_t permissionValue(const AuxData& auxData)
{
    constexpr std::uint32_t writeBit = 2;
    const bool databaseWritable = auxData.selectedDatabase && !auxData.selectedDatabase->readOnly;
    if (!auxData.permissions) {
        return databaseWritable ? writeBit : 0;
    }
    // Flags 7 on a read-only database give 7 & ~2 = 5, and on a writable one 7. Flags 5 stay 5 in
    // both cases, as the account lacks the bit.
    const std::uint32_t flags = *auxData.permissions;
    const bool accountMayWrite = (flags & writeBit) != 0;
    return (flags & ~writeBit) | (accountMayWrite && databaseWritable ? writeBit : 0);
}

} // namespace kelo::backend
