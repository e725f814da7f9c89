/*
 * Expands the rule table of a row type at compile time into one loop over the rows per ruled
 * column, and appends an error for each cell that fails. The type of the cell selects the isValid
 * overload, and the rule selects the test inside it. The typed, run-time and all-types entry
 * points all end in this same pass.
 */
#include "data/usertables/valuechecks.h"

#include "api/tubeprofilegeometry.h"
#include "data/usertables/findtable.h"
#include "data/usertables/valuerules.h"

#include <kelo/base/data/usertables/rowmembers.h>
#include <kelo/base/data/usertables/tabletypelist.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>
#include <variant>

namespace kelo {

namespace {

using api::TubeProfileGeometryType;

// The negated forms differ from the plain ones only for NaN: NaN <= 0.0 is false, so positive
// accepts it, while NaN > 0.0 is false and greaterThanZero rejects it. Rewriting one form as the
// other changes which cells are reported. A rule meant for integers or text reaches the default
// and accepts the number.
bool isValid(ValueRule rule, double value)
{
    switch (rule) {
    case ValueRule::positive:
        return !(value <= 0.0);
    case ValueRule::greaterThanZero:
        return value > 0.0;
    case ValueRule::nonNegative:
        return !(value < 0.0);
    case ValueRule::unitInterval:
        return value >= 0.0 && value <= 1.0;
    default:
        return true;
    }
}

bool isValid(ValueRule rule, std::int32_t value)
{
    switch (rule) {
    case ValueRule::positiveInteger:
        return value > 0;
    case ValueRule::nonNegativeInteger:
        return value >= 0;
    default:
        return true;
    }
}

// Comparisons are written so that NaN fails every one of them.
bool isPossibleTubeProfile(const QString& json)
{
    const auto geometry = api::tubeProfileGeometryFromJson(json);
    if (!geometry) {
        return false;
    }
    if (const auto* rect
        = std::get_if<api::TubeProfileGeometryContent<TubeProfileGeometryType::rectangular>>(&*geometry)) {
        // The walls must leave a hollow: with sides 40 and 20 the thickness has to stay below 10,
        // and exactly 10 fails. The sides are tested first, so std::min gets no NaN.
        return rect->dimY > 0.0 && rect->dimZ > 0.0 && rect->thickness > 0.0
            && rect->thickness < 0.5 * std::min(rect->dimY, rect->dimZ);
    }
    // std::get throws on any alternative but the circular one, so a further shape in the variant
    // needs its own branch before this line.
    const auto& circle = std::get<api::TubeProfileGeometryContent<TubeProfileGeometryType::circular>>(*geometry);
    return circle.outerRadius > 0.0 && circle.thickness > 0.0 && circle.thickness < 0.5 * circle.outerRadius;
}

bool isValid(ValueRule rule, const QString& value)
{
    switch (rule) {
    case ValueRule::nonEmptyText:
        return !value.isEmpty();
    case ValueRule::tubeProfileGeometry:
        return isPossibleTubeProfile(value);
    default:
        return true;
    }
}

template <rowapi::Type T, std::size_t... R>
void appendRuledColumns(
    [[maybe_unused]] const rowapi::Rows<T>& rows, [[maybe_unused]] TableErrors& errors, std::index_sequence<R...>)
{
    constexpr auto& ruled = ValueRules<T>::columns;
    // The index arrives as a type, not as a value, because entry.column must be a constant
    // expression to serve as the std::get argument below. With no rules the fold expands to
    // nothing and the lambda stays unused.
    [[maybe_unused]] const auto column = [&](auto ruleIndex) {
        constexpr RuledColumn entry = ruled[decltype(ruleIndex)::value];
        constexpr auto member = std::get<entry.column>(rowapi::RowMembers<T>::members);
        // Rows form the inner loop, which gives the order by column. If bendTime rows 0 and 1 both
        // have mass -1 and row 0 also has unitTime -2, the errors are (row 0, column 0), (row 1,
        // column 0), (row 0, column 3).
        for (std::uint32_t row = 0; row < rows.size(); ++row) {
            if (!isValid(entry.rule, rows[row].*member)) {
                appendTableError(errors, InvalidValueTableError { T, row, entry.column });
            }
        }
    };
    (column(std::integral_constant<std::size_t, R> {}), ...);
}

} // namespace

template <rowapi::Type T> void appendValueErrors(const rowapi::Rows<T>& rows, TableErrors& errors)
{
    appendRuledColumns<T>(rows, errors, std::make_index_sequence<ValueRules<T>::columns.size()> {});
}

template <rowapi::Type T> TableErrors findValueErrors(const rowapi::AnyTables& tables)
{
    TableErrors errors;
    if (const auto table = rowapi::findTable<T>(tables)) {
        appendValueErrors<T>(table->get(), errors);
    }
    return errors;
}

#define KELO_INSTANTIATE_VALUE_CHECKS(TYPE)                                                                            \
    template void appendValueErrors<rowapi::Type::TYPE>(const rowapi::Rows<rowapi::Type::TYPE>&, TableErrors&);        \
    template TableErrors findValueErrors<rowapi::Type::TYPE>(const rowapi::AnyTables&);
KELO_ROWAPI_TABLE_TYPES(KELO_INSTANTIATE_VALUE_CHECKS)
#undef KELO_INSTANTIATE_VALUE_CHECKS

TableErrors findValueErrors(rowapi::Type type, const rowapi::AnyTables& tables)
{
    switch (type) {
#define KELO_DISPATCH_VALUE_CHECKS(TYPE)                                                                               \
    case rowapi::Type::TYPE:                                                                                           \
        return findValueErrors<rowapi::Type::TYPE>(tables);
        KELO_ROWAPI_TABLE_TYPES(KELO_DISPATCH_VALUE_CHECKS)
#undef KELO_DISPATCH_VALUE_CHECKS
    }
    return {};
}

void findAllValueErrors(const rowapi::AnyTables& tables, TableErrors& errors)
{
// The list is moved into the call and assigned back at once, so earlier errors are carried along
// from type to type.
#define KELO_APPEND_VALUE_CHECKS(TYPE)                                                                                 \
    errors = appendTableErrors(std::move(errors), findValueErrors<rowapi::Type::TYPE>(tables));
    KELO_ROWAPI_TABLE_TYPES(KELO_APPEND_VALUE_CHECKS)
#undef KELO_APPEND_VALUE_CHECKS
}

} // namespace kelo
