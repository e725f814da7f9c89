#pragma once
// The engine keeps the operations of each kind of object (get, put, has, a
// proxy's traps, a function's call) in a table of its library, read-only
// data shared by every engine of the process; the guards put their checks
// into some of them.

#include <QVector>
#include <QtQml/private/qv4functionobject_p.h>

#include <functional>

namespace kelo::backend {

// Applies `change` to `table`, its pages made writable for the change and
// read-only again; false, with nothing changed, when they cannot be. Before
// any script runs: the tables are read without a lock.
bool changeEngineTable(const QV4::VTable* table, const std::function<void(QV4::VTable&)>& change);

// The tables of every kind of object the engine's library defines: those
// whose chain of parents leads to the table of plain objects (that one
// included), found in the library's loaded data, whether or not an object
// of the kind exists yet. An object takes its kind's table when it is made,
// so a check put into these tables is in every object the engine makes
// later. Read once a process.
const QVector<const QV4::VTable*>& engineObjectTables();

// Whether `table` is that of a kind of function: its chain of parents
// passes the table of function objects.
bool isFunctionTable(const QV4::VTable* table);

} // namespace kelo::backend
