#include "data/processtree/processrowcomparison.h"

#include <cstdint>
#include <tuple>

namespace kelo::rowapi {

bool operator==(const Row<Type::process>& a, const Row<Type::process>& b)
{
    return a.identifier == b.identifier && a.parentIdentifier == b.parentIdentifier && a.type == b.type
        && a.name == b.name && a.active == b.active && a.childrenActive == b.childrenActive
        && a.description == b.description;
}

bool operator<(const Row<Type::process>& a, const Row<Type::process>& b)
{
    const auto key = [](const Row<Type::process>& row) {
        return std::tie(row.identifier, row.parentIdentifier, row.type, row.name, row.costCenter, row.active,
            row.childrenActive, row.description);
    };
    return key(a) < key(b);
}

} // namespace kelo::rowapi
