#include <kelo/base/data/usertables/rowserialization.h>
#include <kelo/base/data/usertables/tablejson.h>
#include <kelo/base/data/usertables/tabletypelist.h>
#include <nkqtbase/archiveconfigurations.h>
#include <nkqtbase/qvariantinputarchive.h>
#include <nkqtbase/qvariantoutputarchive.h>

#include <QJsonDocument>
#include <QVariant>

#include <cereal/types/vector.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <variant>

namespace kelo {

using rowapi::Type;

template <Type T> QString tableToJson(const rowapi::Rows<T>& rows)
{
    QVariant tree;
    {
        // A new archive per document: exactly its first row carries the version.
        nkqtbase::PlainTrue<nkqtbase::QVariantOutputArchive> ar(tree);
        ar(rows);
    }
    return QString::fromUtf8(QJsonDocument::fromVariant(tree).toJson(QJsonDocument::Indented));
}

QString tableToJson(const rowapi::AnyTable& table)
{
    return std::visit([]<Type N>(const rowapi::Rows<N>& rows) { return tableToJson<N>(rows); }, table);
}

template <Type T> std::optional<rowapi::Rows<T>> tableFromJson(const QString& text)
{
    try {
        nkqtbase::PlainTrue<nkqtbase::QVariantInputArchive> ar(QJsonDocument::fromJson(text.toUtf8()).toVariant());
        rowapi::Rows<T> rows;
        ar(rows);
        return rows;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<rowapi::AnyTable> tableFromJson(Type type, const QString& text)
{
    // Tables are built in place: a move of the 57-way variant costs more to
    // compile than all the rest of this file.
    using Reader = std::optional<rowapi::AnyTable> (*)(const QString&);
    static constexpr auto readers = []<std::size_t... N>(std::index_sequence<N...>)
    {
        return std::array<Reader, sizeof...(N)> { +[](const QString& json) -> std::optional<rowapi::AnyTable> {
            auto rows = tableFromJson<static_cast<Type>(N)>(json);
            if (!rows) {
                return std::nullopt;
            }
            return std::optional<rowapi::AnyTable>(std::in_place, std::in_place_index<N>, std::move(*rows));
        }... };
    }
    (std::make_index_sequence<std::variant_size_v<rowapi::AnyTable>>());
    const auto index = static_cast<std::size_t>(static_cast<std::int32_t>(type));
    if (index >= readers.size()) {
        return std::nullopt;
    }
    return readers[index](text);
}

#define KELO_INSTANTIATE_JSON(name)                                                                                    \
    template QString tableToJson<Type::name>(const rowapi::Rows<Type::name>&);                                         \
    template std::optional<rowapi::Rows<Type::name>> tableFromJson<Type::name>(const QString&);
KELO_ROWAPI_TABLE_TYPES(KELO_INSTANTIATE_JSON)
#undef KELO_INSTANTIATE_JSON

} // namespace kelo
