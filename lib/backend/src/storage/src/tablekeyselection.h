#pragma once
// Which storage keys of a store's key-value state the program reads, and
// whether a later state still holds them unchanged.

#include <kelo/storage/storageclient.h>
#include <nkcore/nkstd/vector.h>

#include <QString>

#include <optional>

namespace kelo::backend {

struct AuxData;

// A key this program can read: a table key of major number 0 whose version is
// not above the type's current version.
bool isReadableTableKey(const QString& key);

// Per table type, in type order, the readable key with the highest version; of
// equal keys the first listed. At most one key per type.
nkstd::vector<QString> selectTableKeys(const nkqtbase::StorageClient::KvStoreState& state);

// The first pair whose key is readable; nothing when there is none.
std::optional<nkqtbase::StorageClient::KvStoreStateEntry> findReadableTableKey(
    const nkqtbase::StorageClient::KvStoreState& state);

// The stamp of the first pair with the key, if any.
std::optional<QString> stampOf(const nkqtbase::StorageClient::KvStoreState& state, const QString& key);

// The key is in `next` with the stamp it has in `previous`; false when either lacks it.
bool sameEntryValue(const nkqtbase::StorageClient::KvStoreState& previous,
    const nkqtbase::StorageClient::KvStoreState& next, const QString& key);

// Every key selected from the held key-value state is unchanged in `next`;
// true when nothing is selected.
bool allSelectedEntriesUnchanged(const AuxData& auxData, const nkqtbase::StorageClient::KvStoreState& next);

} // namespace kelo::backend
