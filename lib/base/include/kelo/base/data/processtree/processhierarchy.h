#pragma once
// Whether a process table forms a tree that follows the tree of process types.

#include <kelo/base/data/usertables/processrows.h>
#include <nkcore/nkstd/vector.h>

#include <cstddef>
#include <optional>

namespace kelo {

using ProcessRow = rowapi::Row<rowapi::Type::process>;
using ProcessRows = nkstd::vector<ProcessRow>;

// The position of the row's parent: the first row whose identifier equals the
// row's parentIdentifier, accepted when its type is the parent type of the
// row's type or the row's own type. rows.size() stands for a root, which needs
// an empty parentIdentifier and a root type. No value when neither holds, and
// for a type outside the 57 process types.
std::optional<std::size_t> findParentProcess(const ProcessRow& row, const ProcessRows& rows);

// True for an empty table. False when a row has the type undefined (or no
// process type at all), a parent does not resolve, a row with a parent row has
// an empty parentIdentifier, a root type has two roots, or a type stands twice
// directly under a row of its parent type. Rows under a row of their own type
// are not limited.
bool isValidProcessHierarchy(const ProcessRows& rows);

} // namespace kelo
