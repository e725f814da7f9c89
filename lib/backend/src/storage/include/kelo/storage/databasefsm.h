#pragma once
// The database machine: brings the 57 tables of the selected database into the
// program (table cache, single entries, a re-check of the store, the bulk
// requests as fallback), hands them on, and then serves uploads, the EULA
// exchange and storage errors.

#include <kelo/storage/databasefsmevents.h>
#include <kelo/storage/tablefsm.h>

#include <cstdint>

namespace kelo::backend {

class Database;
struct AuxData;

namespace databasefsm {

enum class State : std::uint8_t {
    Idle,
    LoadingCache,
    CheckingTables,
    FetchingEntries,
    RecheckingEntries,
    FetchingConfiguredEntries,
    FetchingTableBlob,
    Ready,
    AwaitingRootInformation,
    // Not entered: the announced EULA version is no acceptance and is not stored.
    StoringEulaAcceptance,
    Stopped,
};

} // namespace databasefsm

class DatabaseFsmImpl {
public:
    using State = databasefsm::State;
    using Event = databasefsm::Event;

    DatabaseFsmImpl(Database& database, AuxData& auxData);

    // Handles the event to completion; the number of the transition taken, 0
    // when the state drops the event.
    int process(const Event& event);
    State state() const noexcept { return m_fsm.state(); }

    // A request of the service is under way and only its reply leads on.
    bool awaitsReply() const noexcept;

    Database& database;
    AuxData& auxData;

private:
    TableFsm<State, Event, DatabaseFsmImpl> m_fsm;
};

} // namespace kelo::backend
