/*
 * Gathers the errors of the separate check families into one list. The families run in a fixed
 * order: referring entries, referred entries, values, unique members. A check for one type runs
 * all four for that type, while the check of the whole set finishes each family for all types
 * before the next begins, so the two give their errors in different orders.
 */
#include "data/usertables/referencechecks.h"
#include "data/usertables/uniquemembers.h"
#include "data/usertables/valuechecks.h"

#include <kelo/base/data/usertables/tablechecks.h>
#include <kelo/base/data/usertables/tabletypelist.h>

#include <utility>

namespace kelo {

using rowapi::Type;

template <Type T> TableErrors findErrors(const rowapi::AnyTables& tables)
{
    // The referring check takes the type as a run-time argument, unlike the other three, which are
    // templates.
    TableErrors errors = findReferringEntryErrors(T, tables);
    errors = appendTableErrors(std::move(errors), findReferredEntryErrors<T>(tables));
    errors = appendTableErrors(std::move(errors), findValueErrors<T>(tables));
    return appendTableErrors(std::move(errors), findUniqueMemberCollisions<T>(tables));
}

#define KELO_INSTANTIATE_FIND_ERRORS(TYPE) template TableErrors findErrors<Type::TYPE>(const rowapi::AnyTables&);
KELO_ROWAPI_TABLE_TYPES(KELO_INSTANTIATE_FIND_ERRORS)
#undef KELO_INSTANTIATE_FIND_ERRORS

TableErrors findErrors(const rowapi::AnyTables& tables)
{
    TableErrors errors;
    // Starts the list; the stages below append to it, so moving one changes the order callers
    // receive.
    collectReferringEntryErrors(tables, errors);
#define KELO_REFERRED_STAGE(TYPE)                                                                                      \
    errors = appendTableErrors(std::move(errors), findReferredEntryErrors<Type::TYPE>(tables));
    KELO_ROWAPI_TABLE_TYPES(KELO_REFERRED_STAGE)
#undef KELO_REFERRED_STAGE
    findAllValueErrors(tables, errors);
#define KELO_UNIQUE_STAGE(TYPE)                                                                                        \
    errors = appendTableErrors(std::move(errors), findUniqueMemberCollisions<Type::TYPE>(tables));
    KELO_ROWAPI_TABLE_TYPES(KELO_UNIQUE_STAGE)
#undef KELO_UNIQUE_STAGE
    return errors;
}

// Selects the instance for a type known only at run time.
TableErrors findErrors(Type type, const rowapi::AnyTables& tables)
{
    switch (type) {
#define KELO_DISPATCH_FIND_ERRORS(TYPE)                                                                                \
    case Type::TYPE:                                                                                                   \
        return findErrors<Type::TYPE>(tables);
        KELO_ROWAPI_TABLE_TYPES(KELO_DISPATCH_FIND_ERRORS)
#undef KELO_DISPATCH_FIND_ERRORS
    }
    // A number outside the listed types gives no errors, so an empty result does not prove that a
    // table was checked.
    return {};
}

} // namespace kelo
