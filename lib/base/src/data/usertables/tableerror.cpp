/*
 * Joins two error lists, with the entries of the first ahead of those of the second.
 */
#include <kelo/base/data/usertables/tableerror.h>

#include <iterator>

namespace kelo {

TableErrors appendTableErrors(TableErrors first, TableErrors second)
{
    first.reserve(first.size() + second.size());
    std::move(second.begin(), second.end(), std::back_inserter(first));
    return first;
}

} // namespace kelo
