#pragma once
// The entries of a node's user data that name rows of a user table: the
// sheet material, the laser cutting gas, the packaging, the tube material and
// the tube specification ({identifier: ...}), and the sheet filter (a list of
// sheet identifiers), and a sheet node's own sheet filter. Prices and work
// steps look the rows up by these names, so a name that no table holds is
// refused where it goes in.

#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/documentgraph/graphnode.h>

#include <QString>

#include <functional>
#include <vector>

namespace kelo::backend {

// Why `after` may not replace `before` as a node's user data: the first entry
// whose new value names no row of its table (or has no form that names one,
// null among them), with the identifiers it may name; empty when there is
// none. Entries left as
// they were are not looked at, so that a row removed from a table later does
// not lock the node's other entries. `tableOf` gives the table in force.
QString userDataTableFault(
    const UserData& before, const UserData& after, const std::function<rowapi::AnyTable(rowapi::Type)>& tableOf);

// Why `ids` may not be a sheet node's filter: the first that no row of the
// sheet table `sheets` holds, with the identifiers it may name; empty when
// there is none.
QString sheetFilterFault(const std::vector<QString>& ids, const rowapi::AnyTable& sheets);

} // namespace kelo::backend
