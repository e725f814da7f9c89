#pragma once
// The connection machine: from "started" to "online". It asks for the login,
// sends it to the storage client, takes the account data, has a database
// chosen, reports the permissions and starts the database machine; online, it
// passes the service's replies and the client's errors on to that machine.

#include <kelo/storage/accountdata.h>
#include <kelo/storage/storageclient.h>
#include <kelo/storage/tablefsm.h>

#include <QString>

#include <cstdint>
#include <variant>

class QNetworkReply;

namespace kelo::backend {

class Database;
class DatabaseFsmImpl;
struct AuxData;

namespace connectionfsm {

enum class State : std::uint8_t {
    Idle,
    AwaitingLogin,
    AwaitingAccountData,
    AwaitingDatabaseSelection,
    Online,
    Stopped,
};

struct Start { };
struct LoginEntered {
    QString login;
};
struct DatabaseNameEntered {
    QString name;
};
struct AccountDataReceived {
    AccountData accountData;
};
struct ProxyAuthenticationRequired {
    QString proxyHost;
};
struct NetworkReply {
    QNetworkReply* reply = nullptr;
};
struct StorageError {
    nkqtbase::StorageClient::RequestArgs args;
    nkqtbase::StorageClient::Error kind = nkqtbase::StorageClient::Error::networkError;
    QString message;
};

using Event = std::variant<Start, LoginEntered, DatabaseNameEntered, AccountDataReceived, ProxyAuthenticationRequired,
    NetworkReply, StorageError>;

} // namespace connectionfsm

class ConnectionFsmImpl {
public:
    using State = connectionfsm::State;
    using Event = connectionfsm::Event;

    ConnectionFsmImpl(Database& database, AuxData& auxData, DatabaseFsmImpl& databaseFsm);

    // Handles the event to completion; the number of the transition taken, 0
    // when the state drops the event.
    int process(const Event& event);
    State state() const noexcept { return m_fsm.state(); }

    Database& database;
    AuxData& auxData;
    DatabaseFsmImpl& databaseFsm;

private:
    TableFsm<State, Event, ConnectionFsmImpl> m_fsm;
};

// The permission value reported once a database is selected: the account's
// flags, with write granted only where the account allows writing and the
// database is not read-only. An account without flags restricts nothing.
std::uint32_t permissionValue(const AuxData& auxData);

} // namespace kelo::backend
