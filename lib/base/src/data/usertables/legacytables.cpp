/*
 * Converts tables kept as JSON text into the binary table-set blob. legacyTableToTableBlob runs
 * legacyTableFromJson once per table type; that looks up the member named after the type, parses
 * its text with cereal and appends the rows to one shared list, which userTablesToBlob then
 * writes. A table that fails to parse is skipped, so the others still get through.
 */
#include "data/usertables/legacytables.h"

#include "data/usertables/legacytext.h"

#include <kelo/base/data/usertables/rowserialization.h>
#include <kelo/base/data/usertables/tableblob.h>
#include <nkcore/nkexception.h>

#include <QString>

#include <cereal/archives/json.hpp>
#include <cereal/types/vector.hpp>
#include <spdlog/spdlog.h>

#include <cstddef>
#include <exception>
#include <sstream>
#include <string>
#include <utility>
#include <variant>

namespace kelo {

using rowapi::Type;

namespace {

template <Type T> rowapi::Rows<T> readLegacyRows(const std::string& json)
{
    std::istringstream stream(json);
    cereal::JSONInputArchive archive(stream);
    rowapi::Rows<T> rows;
    archive(rows);
    return rows;
}

} // namespace

template <Type T> void legacyTableFromJson(const QJsonObject& data, rowapi::AnyTables& tables)
{
    const std::string_view name = rowapi::typeName(T);
    // The name is a string_view, which need not end in a null character, so its length is passed
    // along.
    const QString key = QString::fromLatin1(name.data(), static_cast<int>(name.size()));
    const auto member = data.constFind(key);
    // An absent table is no error, so nothing is logged.
    if (member == data.constEnd()) {
        return;
    }
    try {
        rowapi::Rows<T> rows = readLegacyRows<T>(member.value().toString().toStdString());
        // Reached only once the whole text has been read, so a failure leaves no half-filled table
        // in the list. The type's number doubles as the variant index.
        tables.emplace_back(std::in_place_index<static_cast<std::size_t>(T)>, std::move(rows));
    } catch (const std::exception& e) {
        // The client then sees no table of this type; say why.
        spdlog::error("Legacy table {} invalid:  {}", name, e.what());
    } catch (const NKexception& e) {
        // The row records' own failures, an out-of-range process type among them.
        spdlog::error("Legacy table {} invalid:  {}", name, e.what());
    } catch (...) {
        spdlog::error("Legacy table {} invalid (unknown exception)", name);
    }
}

QByteArray legacyTableToTableBlob(const QJsonValue& data)
{
    if (!data.isObject()) {
        spdlog::error("GET reply for legacy user table data invalid");
        return {};
    }
    const QJsonObject object = data.toObject();
    rowapi::AnyTables tables;
    // A member yields at most one table, so the member count is an upper bound.
    tables.reserve(static_cast<std::size_t>(object.size()));
#define KELO_READ_LEGACY(name) legacyTableFromJson<Type::name>(object, tables);
    KELO_ROWAPI_TABLE_TYPES(KELO_READ_LEGACY)
#undef KELO_READ_LEGACY
    return userTablesToBlob(tables);
}

// The template's body is visible only here, so callers in other files depend on these explicit
// instances.
#define KELO_INSTANTIATE_LEGACY(name)                                                                                  \
    template void legacyTableFromJson<Type::name>(const QJsonObject&, rowapi::AnyTables&);
KELO_ROWAPI_TABLE_TYPES(KELO_INSTANTIATE_LEGACY)
#undef KELO_INSTANTIATE_LEGACY

} // namespace kelo
