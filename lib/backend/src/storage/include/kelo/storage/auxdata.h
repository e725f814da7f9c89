#pragma once
// The record that the connection machine and the database machine share.

#include <kelo/base/data/usertables/anytable.h>
#include <kelo/storage/accountdata.h>
#include <kelo/storage/storageclient.h>
#include <kelo/storage/tablestate.h>
#include <nkcore/nkstd/vector.h>

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kelo::backend {

inline constexpr std::size_t tableTypeCount = rowapi::tableTypeCount;

struct AuxData {
    bool loadSplashScreenLogo = false;
    bool splashScreenLogoAnswered = false;
    bool loadEulaVersion = false;
    bool eulaVersionAnswered = false;
    bool cachedTablesTaken = false;
    // The EULA version the user accepted, as read from its entry or written on
    // acceptance.
    std::optional<std::uint32_t> eulaVersion;
    // The EULA version the service announced last; not an acceptance.
    std::optional<std::uint32_t> announcedEulaVersion;
    QString login;
    nkstd::vector<DatabaseEntry> databases;
    std::optional<DatabaseEntry> selectedDatabase;
    std::optional<nkstd::vector<DatabaseCredentials>> credentials;
    ClientVersionLimits clientVersionLimits;
    std::optional<std::uint8_t> permissions;
    bool accountDataReceived = false;
    std::optional<nkqtbase::StorageClient::KvStoreState> keyValueState;
    nkstd::vector<nkqtbase::StorageClient::KvStoreEntryArgs> pendingEntryRequests;
    // The keys of fetched entries whose blob did not decode: a load that ends
    // with one of them fails instead of using something else in its place.
    nkstd::vector<QString> undecodableTableKeys;
    // Indexed by the table type number: use tableState(), which checks the index.
    std::array<TableState, tableTypeCount> tableStates;

    TableState& tableState(std::size_t type) { return tableStates.at(type); }
    const TableState& tableState(std::size_t type) const { return tableStates.at(type); }
};

} // namespace kelo::backend
