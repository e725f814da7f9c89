/*
 * Picks from a key-value state the keys whose tables the program reads, and compares stamps to
 * tell whether a later state still holds the same values. readableKey is the one rule for what can
 * be read, and the selection and the search for a first readable key both rest on it. The check
 * for unchanged entries selects from the held state and looks each key up in the next one.
 */
#include "tablekeyselection.h"

#include <kelo/base/data/usertables/tablekeys.h>
#include <kelo/storage/auxdata.h>

#include <array>
#include <tuple>

namespace kelo::backend {

namespace {

// The cast to unsigned makes a negative version huge, so it is refused like one that is too new.
std::optional<rowapi::ParsedTableKey> readableKey(const QString& key)
{
    const std::optional<rowapi::ParsedTableKey> parsed = rowapi::parseTableKey(key);
    if (!parsed || parsed->major != 0
        || static_cast<std::uint32_t>(parsed->version) > rowapi::tableVersion(parsed->type)) {
        return std::nullopt;
    }
    return parsed;
}

} // namespace

bool isReadableTableKey(const QString& key)
{
    return readableKey(key).has_value();
}

nkstd::vector<QString> selectTableKeys(const nkqtbase::StorageClient::KvStoreState& state)
{
    // key points into the entries of the state, which outlives the loop; the result gets copies.
    struct Candidate {
        const QString* key = nullptr;
        std::uint32_t major = 0;
        std::uint32_t version = 0;
    };
    std::array<Candidate, tableTypeCount> best {};
    for (const auto& entry : state.entries) {
        const std::optional<rowapi::ParsedTableKey> parsed = readableKey(entry.key);
        if (!parsed) {
            continue;
        }
        Candidate& candidate = best[static_cast<std::size_t>(parsed->type)];
        const auto major = static_cast<std::uint32_t>(parsed->major);
        const auto version = static_cast<std::uint32_t>(parsed->version);
        // Strictly greater: of equal keys the first listed stays.
        if (candidate.key == nullptr || std::tie(major, version) > std::tie(candidate.major, candidate.version)) {
            candidate = Candidate { &entry.key, major, version };
        }
    }
    nkstd::vector<QString> keys;
    keys.reserve(tableTypeCount);
    for (const Candidate& candidate : best) {
        if (candidate.key != nullptr) {
            keys.push_back(*candidate.key);
        }
    }
    return keys;
}

std::optional<nkqtbase::StorageClient::KvStoreStateEntry> findReadableTableKey(
    const nkqtbase::StorageClient::KvStoreState& state)
{
    for (const auto& entry : state.entries) {
        if (isReadableTableKey(entry.key)) {
            return entry;
        }
    }
    return std::nullopt;
}

std::optional<QString> stampOf(const nkqtbase::StorageClient::KvStoreState& state, const QString& key)
{
    for (const auto& entry : state.entries) {
        if (entry.key == key) {
            return entry.stamp;
        }
    }
    return std::nullopt;
}

bool sameEntryValue(const nkqtbase::StorageClient::KvStoreState& previous,
    const nkqtbase::StorageClient::KvStoreState& next, const QString& key)
{
    const std::optional<QString> before = stampOf(previous, key);
    const std::optional<QString> after = stampOf(next, key);
    return before && after && *before == *after;
}

bool allSelectedEntriesUnchanged(const AuxData& auxData, const nkqtbase::StorageClient::KvStoreState& next)
{
    // Without a held state there is no selected key that could have changed.
    if (!auxData.keyValueState) {
        return true;
    }
    // Only keys selected from the held state count. If it selected version 2 and `next` adds
    // version 3 beside an unchanged version 2, the answer is still true.
    for (const QString& key : selectTableKeys(*auxData.keyValueState)) {
        if (!sameEntryValue(*auxData.keyValueState, next, key)) {
            return false;
        }
    }
    return true;
}

} // namespace kelo::backend
