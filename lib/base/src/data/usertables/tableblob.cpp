/*
 * Converts tables to and from cereal's binary form, one table at a time or as a whole set. Writers
 * all go through writeBlob. Reading a single table runs from anyTableFromBlob through a function
 * array to tableFromBlob, which checks the blob's size and checksum, reads the rows and demands
 * that no byte is left. A set is read by blobToUserTables without that checksum step. Failed reads
 * give an empty optional; only the set reader logs why.
 */
#include "data/usertables/blobchecksum.h"

#include <kelo/base/data/usertables/rowserialization.h>
#include <kelo/base/data/usertables/tableblob.h>
#include <kelo/base/data/usertables/tableblobarchive.h>

#include <cereal/types/variant.hpp>
#include <spdlog/spdlog.h>

#include <array>
#include <exception>
#include <string>
#include <utility>

namespace kelo {

namespace {

using Input = detail::TableBlobInputArchive;
using Output = detail::TableBlobOutputArchive;

// The static type of the value decides the layout: rows alone, or a list of variants.
template <class Value> QByteArray writeBlob(const Value& value)
{
    QByteArray blob;
    {
        // The inner scope ends the archive, which writes into `blob`, before the blob is returned.
        Output archive(blob);
        archive(value);
    }
    return blob;
}

// Leaves the archive just behind the last row, which lets tableFromBlob test for leftover bytes.
// Throws on bad input, so callers must catch.
template <rowapi::Type T> rowapi::Rows<T> readTable(Input& archive)
{
    cereal::size_type count = 0;
    archive(cereal::make_size_tag(count));
    // All rows are allocated in one block, so the count must first prove that
    // the bytes left can hold that many rows.
    if (count > archive.remaining() / detail::minimumEncodedRowSize<T>()) {
        throw cereal::Exception("Row count " + std::to_string(count) + " exceeds the "
            + std::to_string(archive.remaining()) + " bytes left");
    }
    rowapi::Rows<T> rows(static_cast<std::size_t>(count));
    detail::readRows<T>(archive, rows);
    return rows;
}

// Wraps the typed reader in one signature shared by all types, so that its instances fit into a
// single array.
template <std::size_t N> std::optional<rowapi::AnyTable> anyTableOf(const QByteArray& blob) noexcept
{
    auto rows = tableFromBlob<static_cast<rowapi::Type>(N)>(blob);
    if (!rows) {
        return std::nullopt;
    }
    // The index is given explicitly so that the variant's alternative always matches the type
    // number N.
    return rowapi::AnyTable(std::in_place_index<N>, std::move(*rows));
}

using AnyTableReader = std::optional<rowapi::AnyTable> (*)(const QByteArray&) noexcept;

// Entry N reads type N, because the index sequence runs from 0 to the variant's size in order. The
// array therefore follows the variant when a type is added.
constexpr auto anyTableReaders = []<std::size_t... N>(std::index_sequence<N...>)
{
    return std::array<AnyTableReader, sizeof...(N)> { &anyTableOf<N>... };
}
(std::make_index_sequence<std::variant_size_v<rowapi::AnyTable>>());

} // namespace

template <rowapi::Type T> QByteArray tableToBlob(const nkstd::vector<rowapi::Row<T>>& rows)
{
    return writeBlob(rows);
}

template <rowapi::Type T> std::optional<nkstd::vector<rowapi::Row<T>>> tableFromBlob(const QByteArray& blob) noexcept
{
    try {
        // An empty result means the blob was refused. Otherwise the archive is given this size
        // instead of the blob's own, so reading stops where the checked part ends.
        const auto size = detail::checkedBlobSize(blob);
        if (!size) {
            return std::nullopt;
        }
        Input archive(blob.constData(), *size);
        auto rows = readTable<T>(archive);
        // The checksum covers the rows and nothing else, and a blob written
        // before the checksum ended with its last row. Bytes left over are
        // damage: a checksum whose mark was zeroed or cut, or rows that read
        // shorter where zeros took the place of their sizes.
        if (archive.remaining() != 0) {
            return std::nullopt;
        }
        return rows;
    } catch (...) {
        // Failures of the row records themselves (NKexception) included.
        return std::nullopt;
    }
}

template <rowapi::Type T> std::optional<nkstd::vector<rowapi::Row<T>>> tableFromBase64(const QString& text) noexcept
{
    // The function is noexcept, so an exception from the text conversion or the decoding would end
    // the program if it were not caught here.
    try {
        return tableFromBlob<T>(QByteArray::fromBase64(text.toUtf8()));
    } catch (...) {
        return std::nullopt;
    }
}

// Writes the rows without their type number, giving the same bytes as tableToBlob. The reader must
// therefore be told the type, as anyTableFromBlob is.
QByteArray anyTableToBlob(const rowapi::AnyTable& table)
{
    return std::visit([](const auto& rows) { return writeBlob(rows); }, table);
}

QByteArray anyTableToStoredBlob(const rowapi::AnyTable& table)
{
    // The form for storage: the same rows, passed through the checksum step that tableFromBlob's
    // size check is the counterpart of.
    return detail::withBlobChecksum(anyTableToBlob(table));
}

std::optional<rowapi::AnyTable> anyTableFromBlob(rowapi::Type type, const QByteArray& blob) noexcept
{
    const auto index = static_cast<std::size_t>(type);
    // A negative type turns into a huge unsigned number, so this one comparison refuses both ends
    // of the range.
    if (index >= anyTableReaders.size()) {
        return std::nullopt;
    }
    return anyTableReaders[index](blob);
}

QByteArray userTablesToBlob(const rowapi::AnyTables& tables)
{
    // Here the variants themselves are written, so cereal puts each table's index ahead of its
    // rows and the set can be read back without naming types.
    return writeBlob(tables);
}

std::optional<rowapi::AnyTables> blobToUserTables(const QByteArray& blob)
{
    try {
        Input archive(blob.constData(), static_cast<std::size_t>(blob.size()));
        // Filled by the archive and returned only when the read succeeds; tables read before a
        // failure are dropped.
        rowapi::AnyTables tables;
        archive(tables);
        return tables;
    } catch (const std::exception& e) {
        spdlog::error("Table blob invalid:  {}", e.what());
    } catch (const NKexception& e) {
        // The row records' own failures, a newer class version among them.
        spdlog::error("Table blob invalid:  {}", e.what());
    } catch (...) {
        spdlog::error("Table blob invalid (unknown exception)");
    }
    return std::nullopt;
}

// One instance of each per table type.
#define KELO_TABLE_BLOB_INSTANCES(N)                                                                                   \
    template QByteArray tableToBlob<static_cast<rowapi::Type>(N)>(                                                     \
        const nkstd::vector<rowapi::Row<static_cast<rowapi::Type>(N)>>&);                                              \
    template std::optional<nkstd::vector<rowapi::Row<static_cast<rowapi::Type>(N)>>>                                   \
    tableFromBlob<static_cast<rowapi::Type>(N)>(const QByteArray&) noexcept;                                           \
    template std::optional<nkstd::vector<rowapi::Row<static_cast<rowapi::Type>(N)>>>                                   \
    tableFromBase64<static_cast<rowapi::Type>(N)>(const QString&) noexcept;

// The numbers must cover every type value, 0 to 56 for the 57 alternatives. Unlike the reader
// array, this list does not grow by itself: a new table type needs its own line.
KELO_TABLE_BLOB_INSTANCES(0)
KELO_TABLE_BLOB_INSTANCES(1)
KELO_TABLE_BLOB_INSTANCES(2)
KELO_TABLE_BLOB_INSTANCES(3)
KELO_TABLE_BLOB_INSTANCES(4)
KELO_TABLE_BLOB_INSTANCES(5)
KELO_TABLE_BLOB_INSTANCES(6)
KELO_TABLE_BLOB_INSTANCES(7)
KELO_TABLE_BLOB_INSTANCES(8)
KELO_TABLE_BLOB_INSTANCES(9)
KELO_TABLE_BLOB_INSTANCES(10)
KELO_TABLE_BLOB_INSTANCES(11)
KELO_TABLE_BLOB_INSTANCES(12)
KELO_TABLE_BLOB_INSTANCES(13)
KELO_TABLE_BLOB_INSTANCES(14)
KELO_TABLE_BLOB_INSTANCES(15)
KELO_TABLE_BLOB_INSTANCES(16)
KELO_TABLE_BLOB_INSTANCES(17)
KELO_TABLE_BLOB_INSTANCES(18)
KELO_TABLE_BLOB_INSTANCES(19)
KELO_TABLE_BLOB_INSTANCES(20)
KELO_TABLE_BLOB_INSTANCES(21)
KELO_TABLE_BLOB_INSTANCES(22)
KELO_TABLE_BLOB_INSTANCES(23)
KELO_TABLE_BLOB_INSTANCES(24)
KELO_TABLE_BLOB_INSTANCES(25)
KELO_TABLE_BLOB_INSTANCES(26)
KELO_TABLE_BLOB_INSTANCES(27)
KELO_TABLE_BLOB_INSTANCES(28)
KELO_TABLE_BLOB_INSTANCES(29)
KELO_TABLE_BLOB_INSTANCES(30)
KELO_TABLE_BLOB_INSTANCES(31)
KELO_TABLE_BLOB_INSTANCES(32)
KELO_TABLE_BLOB_INSTANCES(33)
KELO_TABLE_BLOB_INSTANCES(34)
KELO_TABLE_BLOB_INSTANCES(35)
KELO_TABLE_BLOB_INSTANCES(36)
KELO_TABLE_BLOB_INSTANCES(37)
KELO_TABLE_BLOB_INSTANCES(38)
KELO_TABLE_BLOB_INSTANCES(39)
KELO_TABLE_BLOB_INSTANCES(40)
KELO_TABLE_BLOB_INSTANCES(41)
KELO_TABLE_BLOB_INSTANCES(42)
KELO_TABLE_BLOB_INSTANCES(43)
KELO_TABLE_BLOB_INSTANCES(44)
KELO_TABLE_BLOB_INSTANCES(45)
KELO_TABLE_BLOB_INSTANCES(46)
KELO_TABLE_BLOB_INSTANCES(47)
KELO_TABLE_BLOB_INSTANCES(48)
KELO_TABLE_BLOB_INSTANCES(49)
KELO_TABLE_BLOB_INSTANCES(50)
KELO_TABLE_BLOB_INSTANCES(51)
KELO_TABLE_BLOB_INSTANCES(52)
KELO_TABLE_BLOB_INSTANCES(53)
KELO_TABLE_BLOB_INSTANCES(54)
KELO_TABLE_BLOB_INSTANCES(55)
KELO_TABLE_BLOB_INSTANCES(56)
#undef KELO_TABLE_BLOB_INSTANCES

} // namespace kelo
