#pragma once
// The events of the database machine and the records they carry.

#include <kelo/base/data/usertables/anytable.h>
#include <kelo/storage/storageclient.h>
#include <nkcore/nkstd/vector.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace kelo::backend {

// The service's root information; of it only the EULA version is used.
struct RootInformation {
    bool running = false;
    std::int32_t minVersionMajor = 0;
    std::int32_t minVersionMinor = 0;
    std::int32_t minVersionPatch = 0;
    std::int32_t latestVersionMajor = 0;
    std::int32_t latestVersionMinor = 0;
    std::int32_t latestVersionPatch = 0;
    // 0 when the reply has none.
    std::int32_t eulaVersion = 0;
    std::int32_t dbRevNumber = 0;

    bool operator==(const RootInformation&) const = default;
};

// One entry of a "keyValueStorageEntries" reply: a table type's name and the
// base64 text of its table blob.
struct KeyValueEntry {
    QString key;
    QString value;
    std::int32_t maxVersion = 0;

    bool operator==(const KeyValueEntry&) const = default;
};

namespace databasefsm {

struct Online { };
struct Stop { };
struct KvStoreState {
    nkqtbase::StorageClient::KvStoreState state;
};
struct KvStoreEntry {
    nkqtbase::StorageClient::KvStoreEntryArgs args;
    QByteArray value;
};
struct KvStoreEntryPutSuccessful {
    nkqtbase::StorageClient::KvStoreEntryArgs args;
};
struct CacheReadResult {
    rowapi::AnyTables tables;
};
struct Proceed { };
struct EulaVersionRequested { };
struct EulaAccepted { };
struct SetTables {
    rowapi::AnyTables tables;
};
struct RootInformationReceived {
    RootInformation rootInformation;
};
struct TableBlob {
    // Nothing when the reply held no usable table data.
    std::optional<QByteArray> blob;
};
struct KeyValueEntries {
    nkstd::vector<KeyValueEntry> entries;
};
struct Error { };
struct StorageError {
    nkqtbase::StorageClient::RequestArgs args;
    nkqtbase::StorageClient::Error kind = nkqtbase::StorageClient::Error::networkError;
    QString message;
};

using Event = std::variant<Online, Stop, KvStoreState, KvStoreEntry, KvStoreEntryPutSuccessful, CacheReadResult,
    Proceed, EulaVersionRequested, EulaAccepted, SetTables, RootInformationReceived, TableBlob, KeyValueEntries, Error,
    StorageError>;

} // namespace databasefsm

} // namespace kelo::backend
