#include "guards/scriptstackguards.h"

#include "guards/builtinwalk.h"
#include "guards/enginetables.h"
#include "guards/failedallocation.h"
#include "guards/scriptstackcheck.h"
#include "guards/sortstop.h"

#include <QHash>
#include <QJSEngine>
#include <QSet>
#include <QVector>
#include <QtQml/private/qjsvalue_p.h>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4function_p.h>
#include <QtQml/private/qv4functionobject_p.h>
#include <QtQml/private/qv4objectiterator_p.h>
#include <QtQml/private/qv4property_p.h>
#include <QtQml/private/qv4scopedvalue_p.h>
#include <QtQml/private/qv4string_p.h>

#include <spdlog/spdlog.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <limits>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace kelo::backend {

namespace {

using Call = QV4::VTable::Call;
using Construct = QV4::VTable::CallAsConstructor;

// A function object keeps one call entry and no room for another, so each
// distinct native entry of the engine gets a checked entry of its own that
// calls it after the check. The entries are the engine library's code, the
// same in every engine of the process: the table is filled as engines are
// made and never changes what a slot holds. Qt 5.15 has about 410 distinct
// call entries and 30 construct entries.
constexpr std::size_t callSlots = 1024;
constexpr std::size_t constructSlots = 128;

std::array<std::atomic<Call>, callSlots> engineCalls {};
// The guards of some built-ins, by the slot of their entry; none for most.
std::array<std::atomic<BuiltinGuard>, callSlots> builtinGuards {};
std::array<std::atomic<Construct>, constructSlots> engineConstructs {};
std::array<std::atomic<ConstructGuard>, constructSlots> constructGuards {};

// The engine's interpreter stops an interrupted run only at its own steps
// that may throw, and its built-ins' loops mostly where a step of theirs
// threw; a loop that asks only for a thrown error (Promise.all and race over
// an iterator whose next() has no such step) would call on past the run's
// time and memory limits. Once the run is interrupted, every native entry
// throws instead of working, so that any loop of the engine's that calls
// one ends.
QV4::ReturnedValue refuseStopped(QV4::ExecutionEngine& engine)
{
    return stoppedRunError(engine);
}

// Each checked entry is a quick check (room on the stacks, the run not
// stopping) and the call of the engine's entry
// (or the built-in's guard), or where the quick check fails the full check
// out of its way: the refusal, or the call as the quick way makes it. The
// call is no jump: an allocation that fails in it ends the run in its frame
// (failedallocation.h), and the frame is the entry's own: a nesting of
// native steps takes no more of the thread's stack a step than the engine's.
[[gnu::always_inline]] inline QV4::ReturnedValue callOn(std::size_t slot, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    const Call builtin = engineCalls[slot].load(std::memory_order_relaxed);
    const BuiltinGuard guard = builtinGuards[slot].load(std::memory_order_relaxed);
    return endingRunOnFailedAllocation(
        *function->engine(), QV4::Encode::undefined(), [&]() __attribute__((always_inline)) {
            return guard != nullptr ? guard(builtin, function, thisObject, argv, argc)
                                    : builtin(function, thisObject, argv, argc);
        });
}

[[gnu::noinline]] QV4::ReturnedValue checkedCallFully(std::size_t slot, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    QV4::ExecutionEngine* engine = function->engine();
    if (!stacksHaveRoom(*engine)) {
        return refuseCall(*engine, *function);
    }
    if (runStopping(engine)) {
        // A long sort's comparison leaves the sort here (sortstop.h).
        SortStop::leaveIfStopped(*engine, *function);
        return refuseStopped(*engine);
    }
    return callOn(slot, function, thisObject, argv, argc);
}

template <std::size_t Slot>
QV4::ReturnedValue checkedCall(
    const QV4::FunctionObject* function, const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    if (Q_LIKELY(stacksHaveQuickRoom(*function->engine()) && !runStopping(function->engine()))) {
        return callOn(Slot, function, thisObject, argv, argc);
    }
    return checkedCallFully(Slot, function, thisObject, argv, argc);
}

[[gnu::always_inline]] inline QV4::ReturnedValue constructOn(std::size_t slot, const QV4::FunctionObject* function,
    const QV4::Value* argv, int argc, const QV4::Value* newTarget)
{
    const Construct builtin = engineConstructs[slot].load(std::memory_order_relaxed);
    const ConstructGuard guard = constructGuards[slot].load(std::memory_order_relaxed);
    return endingRunOnFailedAllocation(
        *function->engine(), QV4::Encode::undefined(), [&]() __attribute__((always_inline)) {
            return guard != nullptr ? guard(builtin, function, argv, argc, newTarget)
                                    : builtin(function, argv, argc, newTarget);
        });
}

[[gnu::noinline]] QV4::ReturnedValue checkedConstructFully(std::size_t slot, const QV4::FunctionObject* function,
    const QV4::Value* argv, int argc, const QV4::Value* newTarget)
{
    QV4::ExecutionEngine* engine = function->engine();
    if (!stacksHaveRoom(*engine)) {
        return refuseCall(*engine, *function);
    }
    if (runStopping(engine)) {
        return refuseStopped(*engine);
    }
    return constructOn(slot, function, argv, argc, newTarget);
}

template <std::size_t Slot>
QV4::ReturnedValue checkedConstruct(
    const QV4::FunctionObject* function, const QV4::Value* argv, int argc, const QV4::Value* newTarget)
{
    if (Q_LIKELY(stacksHaveQuickRoom(*function->engine()) && !runStopping(function->engine()))) {
        return constructOn(Slot, function, argv, argc, newTarget);
    }
    return checkedConstructFully(Slot, function, argv, argc, newTarget);
}

// The entry of each slot: Entry<Slot>::value.
template <template <std::size_t> class Entry, std::size_t Slots> constexpr auto slotEntries()
{
    return []<std::size_t... Slot>(std::index_sequence<Slot...>)
    {
        return std::array { Entry<Slot>::value... };
    }
    (std::make_index_sequence<Slots>());
}

template <std::size_t Slot> using CheckedCall = std::integral_constant<Call, &checkedCall<Slot>>;
template <std::size_t Slot> using CheckedConstruct = std::integral_constant<Construct, &checkedConstruct<Slot>>;
constexpr std::array<Call, callSlots> checkedCalls = slotEntries<CheckedCall, callSlots>();
constexpr std::array<Construct, constructSlots> checkedConstructs = slotEntries<CheckedConstruct, constructSlots>();

// A frame of script code ends at the engine's first check after its run
// was interrupted; where no handler of the frame's catches, the code the
// JIT compiler makes returns whatever its last native step left in the
// register of the result (a step that answers no value: `true`, an
// address), and no error is set. A native caller (a conversion calling
// valueOf, a built-in calling its callback) went on with that as a value
// and crashed. The entries of script functions hand their frame's result
// on only while the run goes on; once it is interrupted, the call throws
// (refuseStopped), so that every native caller sees an error and unwinds.
// A few distinct entries: those of functions, generators, constructors.
constexpr std::size_t scriptSlots = 16;
std::array<std::atomic<Call>, scriptSlots> scriptCalls {};
std::array<std::atomic<Construct>, scriptSlots> scriptConstructs {};

[[gnu::noinline]] QV4::ReturnedValue refusedFrame(QV4::ExecutionEngine& engine, const QV4::FunctionObject& function)
{
    // A long sort's comparator leaves the sort here (sortstop.h).
    SortStop::leaveIfStopped(engine, function);
    return refuseStopped(engine);
}

QV4::ReturnedValue handedOn(
    QV4::ExecutionEngine& engine, const QV4::FunctionObject& function, QV4::ReturnedValue result)
{
    return Q_LIKELY(!runStopping(&engine)) ? result : refusedFrame(engine, function);
}

template <std::size_t Slot>
QV4::ReturnedValue scriptCall(
    const QV4::FunctionObject* function, const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    QV4::ExecutionEngine* engine = function->engine();
    return handedOn(
        *engine, *function, scriptCalls[Slot].load(std::memory_order_relaxed)(function, thisObject, argv, argc));
}

// The engine's construct entry runs the constructor's frame itself and reads
// whether its result is an object before the entry below sees it: a frame of
// compiled code, interrupted, hands it a register's leftover as the object.
// The interpreter's frame returns undefined there, so a constructor's code
// runs in the interpreter while it constructs: its compiled code, made by
// calls, is put aside for the construct, and no code is compiled for it
// meanwhile (the engine compiles a function once its count of interpreted
// calls reaches a threshold). Calls of the same function run its compiled
// code as before.
class InterpretedConstruct {
public:
    explicit InterpretedConstruct(QV4::Function* code)
        : m_code(code)
    {
        if (m_code != nullptr) {
            m_jittedCode = std::exchange(m_code->jittedCode, nullptr);
            m_interpreterCallCount = std::exchange(m_code->interpreterCallCount, std::numeric_limits<int>::min());
        }
    }
    ~InterpretedConstruct()
    {
        if (m_code != nullptr) {
            m_code->jittedCode = m_jittedCode;
            m_code->interpreterCallCount = m_interpreterCallCount;
        }
    }
    InterpretedConstruct(const InterpretedConstruct&) = delete;
    InterpretedConstruct& operator=(const InterpretedConstruct&) = delete;

private:
    QV4::Function* m_code;
    QV4::Function::JittedCode m_jittedCode = nullptr;
    int m_interpreterCallCount = 0;
};

template <std::size_t Slot>
QV4::ReturnedValue scriptConstruct(
    const QV4::FunctionObject* function, const QV4::Value* argv, int argc, const QV4::Value* newTarget)
{
    QV4::ExecutionEngine* engine = function->engine();
    const InterpretedConstruct interpreted(function->function());
    return handedOn(
        *engine, *function, scriptConstructs[Slot].load(std::memory_order_relaxed)(function, argv, argc, newTarget));
}

template <std::size_t Slot> using ScriptCall = std::integral_constant<Call, &scriptCall<Slot>>;
template <std::size_t Slot> using ScriptConstruct = std::integral_constant<Construct, &scriptConstruct<Slot>>;
constexpr std::array<Call, scriptSlots> checkedScriptCalls = slotEntries<ScriptCall, scriptSlots>();
constexpr std::array<Construct, scriptSlots> checkedScriptConstructs = slotEntries<ScriptConstruct, scriptSlots>();

// The slots given out so far, by the engine's entry and by the checked one.
template <class Entry, std::size_t Slots> class EntryTable {
public:
    EntryTable(const std::array<Entry, Slots>& checked, std::array<std::atomic<Entry>, Slots>& engine)
        : m_checked(checked)
        , m_engine(engine)
    {
        for (std::size_t slot = 0; slot < Slots; ++slot) {
            m_slotOfChecked.insert(reinterpret_cast<quintptr>(checked[slot]), slot);
        }
    }

    // The checked entry in front of `entry`; nullptr when no slot is left.
    Entry checkedEntry(Entry entry)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const quintptr key = reinterpret_cast<quintptr>(entry);
        if (m_slotOfChecked.contains(key)) {
            return entry;
        }
        auto found = m_slotOfEngine.constFind(key);
        if (found == m_slotOfEngine.cend()) {
            if (m_used == Slots) {
                return nullptr;
            }
            m_engine[m_used].store(entry, std::memory_order_relaxed);
            found = m_slotOfEngine.insert(key, m_used++);
        }
        return m_checked[*found];
    }

    // The slot of a checked entry; nothing for any other entry.
    std::optional<std::size_t> slotOf(Entry checked) const
    {
        const auto found = m_slotOfChecked.constFind(reinterpret_cast<quintptr>(checked));
        return found == m_slotOfChecked.cend() ? std::nullopt : std::optional<std::size_t>(*found);
    }

    Entry engineEntry(Entry entry) const
    {
        const auto found = m_slotOfChecked.constFind(reinterpret_cast<quintptr>(entry));
        return found == m_slotOfChecked.cend() ? entry : m_engine[*found].load(std::memory_order_relaxed);
    }

private:
    const std::array<Entry, Slots>& m_checked;
    std::array<std::atomic<Entry>, Slots>& m_engine;
    QHash<quintptr, std::size_t> m_slotOfChecked;
    std::mutex m_mutex;
    QHash<quintptr, std::size_t> m_slotOfEngine;
    std::size_t m_used = 0;
};

// The table of the slots of `Checked`, once a process.
template <const auto& Checked, auto& Engine> auto& entryTable()
{
    using Entries = std::decay_t<decltype(Checked)>;
    static EntryTable<typename Entries::value_type, std::tuple_size_v<Entries>> table(Checked, Engine);
    return table;
}

auto& callTable()
{
    return entryTable<checkedCalls, engineCalls>();
}
auto& constructTable()
{
    return entryTable<checkedConstructs, engineConstructs>();
}
auto& scriptCallTable()
{
    return entryTable<checkedScriptCalls, scriptCalls>();
}
auto& scriptConstructTable()
{
    return entryTable<checkedScriptConstructs, scriptConstructs>();
}

// What the engine has made before any script: its built-in functions, every
// function object without code of its own, each of which carries its own
// native entry (a function of a kind made later takes its kind's), reached
// from the engine's roots through the values, getters, setters and
// prototypes of the objects on the way.
QVector<QV4::Heap::FunctionObject*> builtIns(QV4::ExecutionEngine& engine)
{
    QV4::Scope scope(&engine);
    QSet<QV4::Heap::Base*> seen;
    QVector<QV4::Heap::Object*> pending;
    const auto reach = [&](const QV4::Value& value) {
        QV4::Heap::Base* object = value.heapObject();
        if (object != nullptr && value.isObject() && !seen.contains(object)) {
            seen.insert(object);
            pending.append(static_cast<QV4::Heap::Object*>(object));
        }
    };
    reach(*engine.globalObject);
    for (int i = QV4::ExecutionEngine::ObjectProto; i < QV4::ExecutionEngine::NJSObjects; ++i) {
        reach(engine.jsObjects[i]);
    }
    for (int i = 0; i < QV4::ExecutionEngine::NTypedArrayTypes; ++i) {
        reach(engine.typedArrayCtors[i]);
        reach(engine.typedArrayPrototype[i]);
    }
    QVector<QV4::Heap::FunctionObject*> made;
    QV4::ScopedObject object(scope);
    QV4::ScopedProperty property(scope);
    while (!pending.isEmpty()) {
        object = pending.takeLast();
        if (QV4::Heap::Object* prototype = object->d()->prototype()) {
            reach(QV4::Value::fromHeapObject(prototype));
        }
        if (const QV4::FunctionObject* function = object->as<QV4::FunctionObject>();
            function != nullptr && function->function() == nullptr) {
            made.append(function->d());
        }
        QV4::ObjectIterator members(scope, object, QV4::ObjectIterator::WithSymbols);
        for (;;) {
            QV4::PropertyAttributes attributes;
            if (!members.next(property, &attributes).isValid()) {
                break;
            }
            reach(property->value);
            if (attributes.isAccessor()) {
                reach(property->set);
            }
        }
    }
    return made;
}

// A function of every form a script writes: functions, arrows, methods,
// getters, class constructors, generators.
const char* const scriptFunctionForms = R"js([function () {}, () => 0, ({ m() {} }).m,
    Object.getOwnPropertyDescriptor({ get g() { return 0; } }, 'g').get, class { constructor() {} },
    class extends Object { constructor() { super(); } }, function* () {}, ({ *g() {} }).g])js";

// The entries that enter a frame of script code, whose room and stop the
// engine checks itself where the frame is entered: those of the functions
// of a script.
struct ScriptEntries {
    QSet<quintptr> calls;
    QSet<quintptr> constructs;
};

ScriptEntries scriptEntries(QV4::ExecutionEngine& engine)
{
    QV4::Scope scope(&engine);
    const QJSValue forms = engine.jsEngine()->evaluate(QString::fromLatin1(scriptFunctionForms));
    QV4::ScopedObject list(scope, QJSValuePrivate::convertedToValue(&engine, forms));
    ScriptEntries entries;
    if (!list || !list->isArrayObject()) {
        SPDLOG_ERROR(
            "ScriptEngine: the forms of script functions could not be made: {}", forms.toString().toStdString());
        return entries;
    }
    QV4::ScopedFunctionObject function(scope);
    for (qint64 i = 0, n = list->getLength(); i < n; ++i) {
        function = list->get(i);
        if (function && function->function() != nullptr) {
            entries.calls.insert(reinterpret_cast<quintptr>(function->d()->jsCall));
            entries.constructs.insert(reinterpret_cast<quintptr>(function->d()->jsConstruct));
        }
    }
    return entries;
}

// The checked entry of a kind's `entry`: of a native one, the check in
// front; of a script's, the check of its result (scriptCall); none as it
// is; nothing when no slot is left.
template <class Entry, std::size_t Slots>
std::optional<Entry> kindEntry(Entry entry, const QSet<quintptr>& script, EntryTable<Entry, Slots>& table,
    EntryTable<Entry, scriptSlots>& scriptTable)
{
    if (entry == nullptr) {
        return entry;
    }
    const Entry checked = script.contains(reinterpret_cast<quintptr>(entry)) ? scriptTable.checkedEntry(entry)
                                                                             : table.checkedEntry(entry);
    return checked != nullptr ? std::optional<Entry>(checked) : std::nullopt;
}

// Every kind of function the engine makes, whenever it makes one (a
// promise's resolving functions, the element functions of Promise.all, the
// executors of promise capabilities, class constructors without code of
// their own, the methods of objects of the program's API, bound
// functions), takes its call and construct entries from its kind's table:
// each native entry of those tables gets its checked one, once a process.
// A proxy's are its own guards; a script function's enter its frame, and
// throw where the frame ended because the run was interrupted.
bool checkFunctionKinds(QV4::ExecutionEngine& engine)
{
    static std::once_flag checked;
    static bool done = true;
    std::call_once(checked, [&] {
        const ScriptEntries script = scriptEntries(engine);
        for (const QV4::VTable* table : engineObjectTables()) {
            if (!isFunctionTable(table) || table->type == QV4::Managed::Type_ProxyObject) {
                continue;
            }
            const std::optional<Call> call = kindEntry(table->call, script.calls, callTable(), scriptCallTable());
            const std::optional<Construct> construct
                = kindEntry(table->callAsConstructor, script.constructs, constructTable(), scriptConstructTable());
            if (call == table->call && construct == table->callAsConstructor) {
                continue;
            }
            done = call && construct && changeEngineTable(table, [&](QV4::VTable& changed) {
                changed.call = *call;
                changed.callAsConstructor = *construct;
            }) && done;
        }
    });
    return done;
}

// An assignment and `in` go up a prototype chain one native call a link
// (the put and has of each object's table of operations), so that a long
// chain nests as deeply as it is long. Every table of the engine's kinds of
// object (enginetables.h) gets the check in front of its put and has, once a
// process; a proxy's are its own guards. Like the call entries, each
// distinct put and has of the engine gets a checked entry of its own (Qt
// 5.15's kinds have a few of each).
using Put = QV4::VTable::Put;
using Has = QV4::VTable::HasProperty;
constexpr std::size_t stepSlots = 32;
std::array<std::atomic<Put>, stepSlots> enginePuts {};
std::array<std::atomic<Has>, stepSlots> engineHases {};

// An assignment is a step up the chain where it goes on to a prototype: its
// receiver is another object.
bool isStepUp(const QV4::Managed* m, const QV4::Value* receiver)
{
    return receiver != nullptr && receiver->heapObject() != m->heapObject();
}

// The engine's own assignment and `in`, jumped to: a step along a prototype
// chain is one frame, as in the engine, however long the chain (a frame of
// ours at each link would double the depth of calls the processor predicts
// the returns of). An allocation that fails in them ends the run at the
// nearest entry of a call below them (failedallocation.h), or where script
// code made the step, at the run's own entry (its last resort).
bool putOn(std::size_t slot, QV4::Managed* m, QV4::PropertyKey id, const QV4::Value& value, QV4::Value* receiver)
{
    return enginePuts[slot].load(std::memory_order_relaxed)(m, id, value, receiver);
}

bool hasOn(std::size_t slot, const QV4::Managed* m, QV4::PropertyKey id)
{
    return engineHases[slot].load(std::memory_order_relaxed)(m, id);
}

[[gnu::noinline]] bool checkedPutFully(
    std::size_t slot, QV4::Managed* m, QV4::PropertyKey id, const QV4::Value& value, QV4::Value* receiver)
{
    QV4::ExecutionEngine* engine = m->engine();
    if (!stacksHaveRoom(*engine, innerStepSlots)) {
        refuseStep(*engine, QStringLiteral("An assignment along a prototype chain"));
        return false;
    }
    return putOn(slot, m, id, value, receiver);
}

template <std::size_t Slot>
bool checkedPut(QV4::Managed* m, QV4::PropertyKey id, const QV4::Value& value, QV4::Value* receiver)
{
    if (Q_LIKELY(!isStepUp(m, receiver) || stacksHaveQuickRoom(*m->engine(), innerStepSlots))) {
        return putOn(Slot, m, id, value, receiver);
    }
    return checkedPutFully(Slot, m, id, value, receiver);
}

[[gnu::noinline]] bool checkedHasFully(std::size_t slot, const QV4::Managed* m, QV4::PropertyKey id)
{
    QV4::ExecutionEngine* engine = m->engine();
    if (!stacksHaveRoom(*engine, innerStepSlots)) {
        refuseStep(*engine, QStringLiteral("A lookup along a prototype chain"));
        return false;
    }
    return hasOn(slot, m, id);
}

template <std::size_t Slot> bool checkedHas(const QV4::Managed* m, QV4::PropertyKey id)
{
    if (Q_LIKELY(stacksHaveQuickRoom(*m->engine(), innerStepSlots))) {
        return hasOn(Slot, m, id);
    }
    return checkedHasFully(Slot, m, id);
}

template <std::size_t Slot> using CheckedPut = std::integral_constant<Put, &checkedPut<Slot>>;
template <std::size_t Slot> using CheckedHas = std::integral_constant<Has, &checkedHas<Slot>>;
constexpr std::array<Put, stepSlots> checkedPuts = slotEntries<CheckedPut, stepSlots>();
constexpr std::array<Has, stepSlots> checkedHases = slotEntries<CheckedHas, stepSlots>();

bool checkPrototypeSteps()
{
    static std::once_flag checked;
    static bool done = true;
    std::call_once(checked, [&] {
        static EntryTable<Put, stepSlots> puts(checkedPuts, enginePuts);
        static EntryTable<Has, stepSlots> hases(checkedHases, engineHases);
        for (const QV4::VTable* table : engineObjectTables()) {
            if (table->type == QV4::Managed::Type_ProxyObject || table->put == nullptr
                || table->hasProperty == nullptr) {
                continue;
            }
            const Put put = puts.checkedEntry(table->put);
            const Has has = hases.checkedEntry(table->hasProperty);
            done = put != nullptr && has != nullptr && changeEngineTable(table, [&](QV4::VTable& changed) {
                changed.put = put;
                changed.hasProperty = has;
            }) && done;
        }
    });
    return done;
}

} // namespace

void installStackGuards(QJSEngine& engine)
{
    QV4::ExecutionEngine* v4 = engine.handle();
    setStackRoom(*v4);
    if (engineObjectTables().isEmpty() || !checkPrototypeSteps()) {
        SPDLOG_ERROR(
            "ScriptEngine: the engine's operations of objects could not be changed, prototype chains not checked");
    }
    if (!checkFunctionKinds(*v4)) {
        SPDLOG_ERROR("ScriptEngine: the engine's kinds of function could not be changed, some are called unchecked");
    }
    bool complete = true;
    for (QV4::Heap::FunctionObject* function : builtIns(*v4)) {
        complete = checkEntries(*function) && complete;
    }
    if (!complete) {
        SPDLOG_ERROR("ScriptEngine: more built-in functions than checked entries; some are called unchecked");
    }
}

bool checkEntries(QV4::Heap::FunctionObject& function)
{
    bool complete = true;
    if (function.jsCall != nullptr) {
        const Call checked = callTable().checkedEntry(function.jsCall);
        complete = checked != nullptr;
        function.jsCall = checked != nullptr ? checked : function.jsCall;
    }
    if (function.jsConstruct != nullptr) {
        const Construct checked = constructTable().checkedEntry(function.jsConstruct);
        complete = complete && checked != nullptr;
        function.jsConstruct = checked != nullptr ? checked : function.jsConstruct;
    }
    return complete;
}

bool guardBuiltin(QV4::ExecutionEngine& engine, const QV4::Object& holder, QV4::StringOrSymbol* key, BuiltinGuard guard)
{
    QV4::Scope scope(&engine);
    const QV4::ScopedFunctionObject function(scope, holder.get(key));
    const std::optional<std::size_t> slot
        = function ? callTable().slotOf(function->d()->jsCall) : std::optional<std::size_t>();
    if (!slot) {
        SPDLOG_ERROR("ScriptEngine: the built-in {} is not checked, not guarded", key->toQString().toStdString());
        return false;
    }
    builtinGuards[*slot].store(guard, std::memory_order_relaxed);
    return true;
}

bool guardBuiltin(QV4::ExecutionEngine& engine, const QV4::Object& holder, const QString& name, BuiltinGuard guard)
{
    QV4::Scope scope(&engine);
    QV4::ScopedString key(scope, engine.newIdentifier(name));
    return guardBuiltin(engine, holder, key, guard);
}

bool guardConstructor(
    QV4::ExecutionEngine& engine, const QV4::Object& holder, const QString& name, ConstructGuard guard)
{
    QV4::Scope scope(&engine);
    QV4::ScopedString key(scope, engine.newIdentifier(name));
    const QV4::ScopedFunctionObject function(scope, holder.get(key));
    const std::optional<std::size_t> slot
        = function ? constructTable().slotOf(function->d()->jsConstruct) : std::optional<std::size_t>();
    if (!slot) {
        SPDLOG_ERROR("ScriptEngine: the constructor {} is not checked, not guarded", name.toStdString());
        return false;
    }
    constructGuards[*slot].store(guard, std::memory_order_relaxed);
    return true;
}

Call engineCall(Call entry)
{
    return callTable().engineEntry(entry);
}

Construct engineConstruct(Construct entry)
{
    return constructTable().engineEntry(entry);
}

} // namespace kelo::backend
