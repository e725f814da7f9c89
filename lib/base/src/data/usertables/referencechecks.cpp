/*
 * Checks text references between tables, driven by two macro lists: KELO_REFERRED_RELATIONS finds
 * values that point at no row, KELO_REFERRING_RULES finds rows that nothing points at. Each list
 * entry becomes a call of referredEntryErrors or referringEntryErrors with its types and columns
 * fixed at compile time, and the per-type functions chain the results into one TableErrors. The
 * tables are only read. Each check looks its two tables up afresh, so one missing table can be
 * logged by several checks.
 */
#include "data/usertables/referencechecks.h"

#include "data/usertables/findtable.h"
#include "data/usertables/tablereferences.h"

#include <kelo/base/data/usertables/rowmembers.h>
#include <kelo/base/data/usertables/tabletypelist.h>

#include <QSet>
#include <QString>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

namespace kelo {

namespace {

using rowapi::Type;

void logMissing(Type type)
{
    spdlog::error("findReferenceErrors(): Table missing: {}", rowapi::typeName(type));
}

// Column counts in the order of RowMembers<N>::members. The returned reference points into the
// row, so it is valid only while that row stays in place.
template <Type N, std::size_t Column> const QString& text(const rowapi::Row<N>& row)
{
    constexpr auto member = std::get<Column>(rowapi::RowMembers<N>::members);
    // A list entry that names a numeric or boolean column stops the build here.
    static_assert(
        std::is_same_v<std::remove_cvref_t<decltype(row.*member)>, QString>, "references are made by text members");
    return row.*member;
}

// The values of one column, for the referring-entry checks: which row holds a
// value does not matter to them, only whether one does, so a hash set spares
// a scan of the (often large) referring table per referred row. QString
// equality and hash treat a null text like an empty one.
template <Type N, std::size_t Column> QSet<QString> columnValues(const rowapi::Rows<N>& rows)
{
    QSet<QString> values;
    // Reserves for the case that no value repeats; repeated values collapse into one entry.
    values.reserve(static_cast<int>(rows.size()));
    for (const auto& row : rows) {
        values.insert(text<N, Column>(row));
    }
    return values;
}

// Rows of A whose column a names no row of B by its column b. Each value is
// looked for by a scan of B in table order up to its first match: no index of
// B is built and neither table is copied. QString equality treats a null text
// like an empty one.
template <Type A, std::size_t ColumnA, Type B, std::size_t ColumnB>
TableErrors referredEntryErrors(const rowapi::AnyTables& tables)
{
    TableErrors errors;
    const auto referring = rowapi::findTable<A>(tables);
    if (!referring) {
        logMissing(A);
        return errors;
    }
    const auto referred = rowapi::findTable<B>(tables);
    if (!referred) {
        logMissing(B);
        return errors;
    }
    const auto& rows = referring->get();
    // This test follows both lookups, so a missing B is logged even when A has no rows.
    if (rows.empty()) {
        return errors;
    }
    const auto& referredRows = referred->get();
    // With A holding "x", "y", "z" and B holding "x", "z", only row 1 is reported, with the value
    // "y". An empty value is looked up like any other, so it is an error unless B holds an empty
    // one too. If B has no rows, every row of A is reported.
    for (std::uint32_t row = 0; row < rows.size(); ++row) {
        const QString& value = text<A, ColumnA>(rows[row]);
        const bool found = std::any_of(referredRows.begin(), referredRows.end(),
            [&value](const auto& candidate) { return text<B, ColumnB>(candidate) == value; });
        if (!found) {
            appendTableError(errors, ReferredEntryMissingTableError { A, row, ColumnA, B, ColumnB, value });
        }
    }
    return errors;
}

// Rows of the referred table whose column no row of the referring table names.
template <Type Referring, std::size_t ReferringColumn, Type Referred, std::size_t ReferredColumn>
TableErrors referringEntryErrors(const rowapi::AnyTables& tables)
{
    TableErrors errors;
    // The referred table comes first here, so it is the one logged when both are missing.
    const auto referred = rowapi::findTable<Referred>(tables);
    if (!referred) {
        logMissing(Referred);
        return errors;
    }
    const auto referring = rowapi::findTable<Referring>(tables);
    if (!referring) {
        logMissing(Referring);
        return errors;
    }
    const auto& rows = referred->get();
    // Leaving now also spares building the set from the referring table.
    if (rows.empty()) {
        return errors;
    }
    // Built once ahead of the loop, so the work grows with the sum of the two row counts rather
    // than their product.
    const QSet<QString> names = columnValues<Referring, ReferringColumn>(referring->get());
    for (std::uint32_t row = 0; row < rows.size(); ++row) {
        // Rows that share a value are judged one by one: if nothing names "k", two rows holding
        // "k" give two errors. A referring table without rows makes every referred row an error.
        if (!names.contains(text<Referred, ReferredColumn>(rows[row]))) {
            appendTableError(
                errors, ReferringEntryMissingTableError { Referring, ReferringColumn, Referred, row, ReferredColumn });
        }
    }
    return errors;
}

// Expands the whole rule list but keeps only the rules whose referring type is T. The `if
// constexpr` discards the rest, so their checks are not instantiated for this T.
template <Type T> TableErrors referringEntryErrorsOf(const rowapi::AnyTables& tables)
{
    // A type without rules discards every other use of `tables`; this one keeps the compiler from
    // warning about it.
    [[maybe_unused]] const auto& unused = tables;
    TableErrors errors;
#define KELO_RUN_RULE(REFERRING, REFERRING_COLUMN, REFERRED, REFERRED_COLUMN)                                          \
    if constexpr (T == Type::REFERRING) {                                                                              \
        errors = appendTableErrors(std::move(errors),                                                                  \
            referringEntryErrors<Type::REFERRING, REFERRING_COLUMN, Type::REFERRED, REFERRED_COLUMN>(tables));         \
    }
    KELO_REFERRING_RULES(KELO_RUN_RULE)
#undef KELO_RUN_RULE
    return errors;
}

} // namespace

// Each entry becomes an explicit specialization keyed by the pair (A, B) alone. A second entry for
// the same pair would define it twice and not compile, so a pair can have one column relation
// only.
#define KELO_DEFINE_RELATION(A, COLUMN_A, B, COLUMN_B)                                                                 \
    template <> TableErrors findReferenceErrors<Type::A, Type::B>(const rowapi::AnyTables& tables)                     \
    {                                                                                                                  \
        return referredEntryErrors<Type::A, COLUMN_A, Type::B, COLUMN_B>(tables);                                      \
    }
// These must stay ahead of findReferredEntryErrors: a specialization has to be declared before the
// first use that would instantiate it.
KELO_REFERRED_RELATIONS(KELO_DEFINE_RELATION)
#undef KELO_DEFINE_RELATION

template <Type T> TableErrors findReferredEntryErrors(const rowapi::AnyTables& tables)
{
    [[maybe_unused]] const auto& unused = tables;
    TableErrors errors;
#define KELO_RUN_RELATION(A, COLUMN_A, B, COLUMN_B)                                                                    \
    if constexpr (T == Type::A) {                                                                                      \
        errors = appendTableErrors(std::move(errors), findReferenceErrors<Type::A, Type::B>(tables));                  \
    }
    KELO_REFERRED_RELATIONS(KELO_RUN_RELATION)
#undef KELO_RUN_RELATION
    return errors;
}

#define KELO_INSTANTIATE_REFERRED(TYPE)                                                                                \
    template TableErrors findReferredEntryErrors<Type::TYPE>(const rowapi::AnyTables&);
KELO_ROWAPI_TABLE_TYPES(KELO_INSTANTIATE_REFERRED)
#undef KELO_INSTANTIATE_REFERRED

TableErrors findReferringEntryErrors(Type type, const rowapi::AnyTables& tables)
{
    // Turns the run-time type into a template argument; the list supplies one case per table type.
    switch (type) {
#define KELO_DISPATCH_REFERRING(TYPE)                                                                                  \
    case Type::TYPE:                                                                                                   \
        return referringEntryErrorsOf<Type::TYPE>(tables);
        KELO_ROWAPI_TABLE_TYPES(KELO_DISPATCH_REFERRING)
#undef KELO_DISPATCH_REFERRING
    }
    // Reached only for a number that matches no listed type.
    return {};
}

// Calls the templates directly, without the switch, as the list already gives each type at compile
// time.
void collectReferringEntryErrors(const rowapi::AnyTables& tables, TableErrors& errors)
{
#define KELO_COLLECT_REFERRING(TYPE)                                                                                   \
    errors = appendTableErrors(std::move(errors), referringEntryErrorsOf<Type::TYPE>(tables));
    KELO_ROWAPI_TABLE_TYPES(KELO_COLLECT_REFERRING)
#undef KELO_COLLECT_REFERRING
}

} // namespace kelo
