#pragma once
// The engine keeps the operations of each kind of object (get, put, has, a
// proxy's traps) in a table of its library, read-only data shared by every
// engine of the process; the guards put their checks into some of them.

#include <QtQml/private/qv4functionobject_p.h>

#include <functional>

namespace kelo::backend {

// Applies `change` to `table`, its pages made writable for the change and
// read-only again; false, with nothing changed, when they cannot be. Before
// any script runs: the tables are read without a lock.
bool changeEngineTable(const QV4::VTable* table, const std::function<void(QV4::VTable&)>& change);

} // namespace kelo::backend
