#include <kelo/base/data/usertables/rowserialization.h>
#include <kelo/base/data/usertables/serializedtables.h>
#include <kelo/base/data/usertables/tableblobarchive.h>
#include <nkcore/classversions.h>

#include <spdlog/spdlog.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace kelo {

namespace {

using rowapi::AnyTable;
using rowapi::AnyTables;
using rowapi::Type;
using OutputArchive = detail::TableBlobOutputArchive;
using InputArchive = detail::TableBlobInputArchive;

constexpr std::size_t typeCount = std::variant_size_v<AnyTable>;

// A table entry holds at least its type number and its row count.
constexpr std::size_t minimumTableBytes = sizeof(std::int32_t) + sizeof(std::uint64_t);

template <Type N> void writeTable(OutputArchive& ar, const rowapi::Rows<N>& rows)
{
    ar(cereal::make_size_tag(static_cast<cereal::size_type>(rows.size())));
    detail::writeRows<N>(ar, rows);
}

// Fills `table` in place: moving the 57-way variant around costs more to
// compile than all the rest of this file.
template <std::size_t N> void readTable(InputArchive& ar, AnyTable& table)
{
    constexpr auto type = static_cast<Type>(N);
    cereal::size_type count = 0;
    ar(cereal::make_size_tag(count));
    // The rows are allocated in one block, so the count must first prove
    // that the bytes left can hold that many rows.
    if (count > ar.remaining() / detail::minimumEncodedRowSize<type>()) {
        throw cereal::Exception(
            "Row count " + std::to_string(count) + " exceeds the " + std::to_string(ar.remaining()) + " bytes left");
    }
    rowapi::Rows<type> rows(static_cast<std::size_t>(count));
    detail::readRows<type>(ar, rows);
    table.template emplace<N>(std::move(rows));
}

using TableReader = void (*)(InputArchive&, AnyTable&);

constexpr auto tableReaders = []<std::size_t... N>(std::index_sequence<N...>)
{
    return std::array<TableReader, sizeof...(N)> { &readTable<N>... };
}
(std::make_index_sequence<typeCount>());

// The root record of the byte form. Writing takes the caller's tables where
// they are; reading fills its own.
struct SerializationContent {
    const AnyTables* written = nullptr;
    AnyTables read;

    template <class Archive> void save(Archive& ar, std::uint32_t) const
    {
        ar(cereal::make_size_tag(static_cast<cereal::size_type>(written->size())));
        for (const auto& table : *written) {
            ar(static_cast<std::int32_t>(table.index()));
            std::visit([&ar]<Type N>(const rowapi::Rows<N>& rows) { writeTable<N>(ar, rows); }, table);
        }
    }

    template <class Archive> void load(Archive& ar, std::uint32_t version)
    {
        // A newer program may have put more into the record than the tables.
        nkcore::refuseNewerClassVersion("kelo::SerializationContent", version);
        cereal::size_type count = 0;
        ar(cereal::make_size_tag(count));
        if (count > ar.remaining() / minimumTableBytes) {
            throw cereal::Exception("Table count " + std::to_string(count) + " exceeds the "
                + std::to_string(ar.remaining()) + " bytes left");
        }
        read = AnyTables(static_cast<std::size_t>(count));
        for (auto& table : read) {
            std::int32_t index = 0;
            ar(index);
            // The texts of cereal's own reader of variants, which the stored
            // form follows.
            if (index >= static_cast<std::int32_t>(typeCount)) {
                throw cereal::Exception("Invalid 'index' selector when deserializing std::variant");
            }
            if (index < 0) {
                throw cereal::Exception("Error traversing variant during load");
            }
            tableReaders[static_cast<std::size_t>(index)](ar, table);
        }
    }
};

} // namespace

} // namespace kelo

NK_CLASS_VERSION(kelo::SerializationContent)

namespace kelo {

QByteArray serializeTables(const AnyTables& tables)
{
    QByteArray bytes;
    {
        OutputArchive ar(bytes);
        SerializationContent content;
        content.written = &tables;
        ar(content);
    }
    return bytes;
}

std::optional<AnyTables> deserializeTables(const QByteArray& bytes)
{
    try {
        InputArchive ar(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        SerializationContent content;
        ar(content);
        // Bytes after the last table are no part of the tables: damage, or
        // two files run together.
        if (ar.remaining() != 0) {
            return std::nullopt;
        }
        return std::move(content.read);
    } catch (const nkcore::NewerClassVersion& e) {
        // Not damaged data but a file of a newer program: the one failure
        // that is told, with the version found and the one this program reads.
        spdlog::warn("Serialized tables refused: {}", e.what());
        return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace kelo
