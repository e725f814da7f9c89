#pragma once
// One consistency error of the user tables, and lists of them. The kind order
// is fixed: scripts see it as the values of TableErrorType.

#include <kelo/base/data/usertables/tabletype.h>

#include <QString>

#include <cstdint>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace kelo {

// The affected table lacks an entry that refers to a row of the related table.
struct ReferringEntryMissingTableError {
    rowapi::Type affectedRowType = rowapi::Type::sheetMaterial;
    std::uint32_t affectedColumnIndex = 0;
    rowapi::Type relatedRowType = rowapi::Type::sheetMaterial;
    std::uint32_t relatedRowIndex = 0;
    std::uint32_t relatedColumnIndex = 0;

    bool operator==(const ReferringEntryMissingTableError&) const = default;
};

// A cell of the affected row names `referredId`, which the related table lacks.
struct ReferredEntryMissingTableError {
    rowapi::Type affectedRowType = rowapi::Type::sheetMaterial;
    std::uint32_t affectedRowIndex = 0;
    std::uint32_t affectedColumnIndex = 0;
    rowapi::Type relatedRowType = rowapi::Type::sheetMaterial;
    std::uint32_t relatedColumnIndex = 0;
    QString referredId;

    bool operator==(const ReferredEntryMissingTableError&) const = default;
};

struct InvalidValueTableError {
    rowapi::Type affectedRowType = rowapi::Type::sheetMaterial;
    std::uint32_t affectedRowIndex = 0;
    std::uint32_t affectedColumnIndex = 0;

    bool operator==(const InvalidValueTableError&) const = default;
};

// Two rows of one table agree in all unique members: the later row is the
// affected one, the earlier the related one.
struct UniqueMemberCollisionTableError {
    rowapi::Type affectedRowType = rowapi::Type::sheetMaterial;
    std::uint32_t affectedRowIndex = 0;
    std::uint32_t affectedColumnIndex = 0;
    std::uint32_t relatedRowIndex = 0;

    bool operator==(const UniqueMemberCollisionTableError&) const = default;
};

using TableError = std::variant<ReferringEntryMissingTableError, ReferredEntryMissingTableError, InvalidValueTableError,
    UniqueMemberCollisionTableError>;

using TableErrors = std::vector<TableError>;

inline void appendTableError(TableErrors& errors, TableError&& error)
{
    errors.push_back(std::move(error));
}

// Builds the error in its place in the list, without a TableError temporary.
template <class Kind>
requires(!std::is_same_v<std::remove_cvref_t<Kind>, TableError>) void appendTableError(
    TableErrors& errors, Kind&& error)
{
    errors.emplace_back(std::in_place_type<std::remove_cvref_t<Kind>>, std::forward<Kind>(error));
}

// Joins two lists in their order; the aggregate checks replace their list by
// the join with the next check's list, so errors keep the order of the checks.
TableErrors appendTableErrors(TableErrors first, TableErrors second);
inline TableErrors concatenate(TableErrors first, TableErrors second)
{
    return appendTableErrors(std::move(first), std::move(second));
}

} // namespace kelo
