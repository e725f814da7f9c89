#pragma once
// The stack check (scriptstackcheck.h) in the call and construct entries of
// every built-in function of the script engine: whatever calls one (the
// interpreter, a bound function, `call`, `apply`, `Reflect`, a getter, a
// proxy, a spread's or a loop's step of an iterator, another built-in) goes
// through the check first, by whatever name or road it is reached. Once the
// run is interrupted, the entry does nothing and gives undefined, so that a
// native loop that calls built-ins ends with the run.

#include <QString>
#include <QtQml/private/qv4functionobject_p.h>

class QJSEngine;

namespace kelo::backend {

// Sets the room past the value stack's limit and puts the check in front of
// every native function the engine makes: in the call and construct entries
// of the tables of its kinds of function, which every function of a kind
// takes when it is made, whenever that is, and in those of the built-in
// functions, which carry entries of their own (those reached from the global
// object and from the engine's own prototypes and functions, the iterators'
// prototypes among them); and in front of the assignment and `in` of every
// kind of object, which go up a prototype chain a native step a link. An
// allocation that fails behind a call or construct entry ends the run there
// (failedallocation.h). The call and construct entries of script functions
// throw once the run is interrupted, so that no native caller goes on with
// what a frame of script code the interruption ended returns. First of the
// guards, before any script runs.
void installStackGuards(QJSEngine& engine);

// Puts the check in front of the entries of a function the engine makes
// after start with a native entry of its own, not its kind's (the revoke
// function of Proxy.revocable); false, logged by the caller, when no slot
// is left.
bool checkEntries(QV4::Heap::FunctionObject& function);

// A built-in's own guard, behind the check of its entry: it checks what the
// call would keep on the value stack or walk, and hands the call on to
// `builtin`, the engine's own entry, or refuses it.
using BuiltinGuard = QV4::ReturnedValue (*)(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc);

// Puts `guard` behind the checked entry of holder[key], a built-in function
// of the engine: for every function of that entry, in every engine, by
// whatever name or road it is called. After installStackGuards, before any
// script; false, logged, where holder[key] is no checked built-in.
bool guardBuiltin(
    QV4::ExecutionEngine& engine, const QV4::Object& holder, QV4::StringOrSymbol* key, BuiltinGuard guard);
bool guardBuiltin(QV4::ExecutionEngine& engine, const QV4::Object& holder, const QString& name, BuiltinGuard guard);

// A constructor's own guard, behind the check of its construct entry, as
// BuiltinGuard is of a call entry; guardConstructor puts it behind the
// checked construct entry of holder[name], as guardBuiltin does.
using ConstructGuard = QV4::ReturnedValue (*)(QV4::VTable::CallAsConstructor builtin,
    const QV4::FunctionObject* function, const QV4::Value* argv, int argc, const QV4::Value* newTarget);
bool guardConstructor(
    QV4::ExecutionEngine& engine, const QV4::Object& holder, const QString& name, ConstructGuard guard);

// The engine's own entry behind a checked one; any other entry as it is.
QV4::VTable::Call engineCall(QV4::VTable::Call entry);
QV4::VTable::CallAsConstructor engineConstruct(QV4::VTable::CallAsConstructor entry);

} // namespace kelo::backend
