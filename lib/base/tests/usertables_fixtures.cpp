/*
 * Builds table sets and compares two tables in one place, so that the 57-way variant code they
 * need is compiled once.
 */
#include "usertables_fixtures.h"

namespace kelo::rowapi::test {

AnyTables tablesOf(std::initializer_list<AnyTable> tables)
{
    return AnyTables(tables);
}

std::string tableDifferences(const AnyTable& actual, const AnyTable& expected)
{
    // Checked first, because std::get below throws when the types differ.
    if (actual.index() != expected.index()) {
        return "type " + std::to_string(actual.index()) + " instead of " + std::to_string(expected.index());
    }
    return std::visit(
        [&]<Type N>(const Rows<N>& rows) { return rowsDifferences<N>(rows, std::get<Rows<N>>(expected)); }, actual);
}

} // namespace kelo::rowapi::test
