#include "guards/scriptproxyguards.h"

#include "guards/builtinwalk.h"
#include "guards/enginetables.h"
#include "guards/scriptstackcheck.h"
#include "guards/scriptstackguards.h"

#include <QJSEngine>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4functionobject_p.h>
#include <QtQml/private/qv4persistent_p.h>
#include <QtQml/private/qv4proxy_p.h>
#include <QtQml/private/qv4scopedvalue_p.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace kelo::backend {

namespace {

// The operations of proxies, checked. The engine tells its proxies by the
// identity of their table of operations (Array.isArray of a proxy of an
// array, say), so the check goes into the engine's own two tables, of plain
// proxies and of proxies of functions, once a process: each entry calls the
// engine's after the check (enginetables.h); every proxy, whoever makes it,
// then has them (a proxy of a function takes its call and construct entries from
// its table when it is made).
enum Kind { plainProxy, functionProxy, kinds };

alignas(QV4::VTable) unsigned char engineTables[kinds][sizeof(QV4::VTable)] {};

template <Kind K> const QV4::VTable& engineTable()
{
    return *reinterpret_cast<const QV4::VTable*>(engineTables[K]);
}

// A proxy whose target and handler are proxies runs both of their
// operations natively, each of theirs two more: a chain of 60 such proxies
// takes 2 ** 60 steps without a script frame, where the engine would see the
// run's interrupt. Once the run is stopping, an operation does nothing, and
// the run ends with the reason it was interrupted.
bool refused(const QV4::Managed* proxy, const char* operation)
{
    QV4::ExecutionEngine* engine = proxy->engine();
    if (Q_LIKELY(stacksHaveRoom(*engine) && !runStopping(engine))) {
        return false;
    }
    if (!runStopping(engine)) {
        refuseStep(*engine, QStringLiteral("A proxy's %1").arg(QLatin1String(operation)));
    }
    return true;
}

template <Kind K>
QV4::ReturnedValue get(const QV4::Managed* m, QV4::PropertyKey id, const QV4::Value* receiver, bool* hasProperty)
{
    return refused(m, "get") ? QV4::Encode::undefined() : engineTable<K>().get(m, id, receiver, hasProperty);
}

template <Kind K> bool put(QV4::Managed* m, QV4::PropertyKey id, const QV4::Value& value, QV4::Value* receiver)
{
    return !refused(m, "set") && engineTable<K>().put(m, id, value, receiver);
}

template <Kind K> bool deleteProperty(QV4::Managed* m, QV4::PropertyKey id)
{
    return !refused(m, "deleteProperty") && engineTable<K>().deleteProperty(m, id);
}

template <Kind K> bool hasProperty(const QV4::Managed* m, QV4::PropertyKey id)
{
    return !refused(m, "has") && engineTable<K>().hasProperty(m, id);
}

template <Kind K> QV4::PropertyAttributes getOwnProperty(const QV4::Managed* m, QV4::PropertyKey id, QV4::Property* p)
{
    return refused(m, "getOwnPropertyDescriptor") ? QV4::Attr_Invalid : engineTable<K>().getOwnProperty(m, id, p);
}

template <Kind K>
bool defineOwnProperty(QV4::Managed* m, QV4::PropertyKey id, const QV4::Property* p, QV4::PropertyAttributes attrs)
{
    return !refused(m, "defineProperty") && engineTable<K>().defineOwnProperty(m, id, p, attrs);
}

template <Kind K> bool isExtensible(const QV4::Managed* m)
{
    return !refused(m, "isExtensible") && engineTable<K>().isExtensible(m);
}

template <Kind K> bool preventExtensions(QV4::Managed* m)
{
    return !refused(m, "preventExtensions") && engineTable<K>().preventExtensions(m);
}

template <Kind K> QV4::Heap::Object* getPrototypeOf(const QV4::Managed* m)
{
    return refused(m, "getPrototypeOf") ? nullptr : engineTable<K>().getPrototypeOf(m);
}

template <Kind K> bool setPrototypeOf(QV4::Managed* m, const QV4::Object* prototype)
{
    return !refused(m, "setPrototypeOf") && engineTable<K>().setPrototypeOf(m, prototype);
}

template <Kind K> QV4::OwnPropertyKeyIterator* ownPropertyKeys(const QV4::Object* m, QV4::Value* target)
{
    return refused(m, "ownKeys") ? nullptr : engineTable<K>().ownPropertyKeys(m, target);
}

QV4::ReturnedValue call(const QV4::FunctionObject* f, const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    return refused(f, "apply") ? QV4::Encode::undefined()
                               : engineTable<functionProxy>().call(f, thisObject, argv, argc);
}

QV4::ReturnedValue construct(
    const QV4::FunctionObject* f, const QV4::Value* argv, int argc, const QV4::Value* newTarget)
{
    return refused(f, "construct") ? QV4::Encode::undefined()
                                   : engineTable<functionProxy>().callAsConstructor(f, argv, argc, newTarget);
}

template <Kind K> void checkTable(QV4::VTable& table)
{
    std::memcpy(engineTables[K], &table, sizeof(QV4::VTable));
    table.get = get<K>;
    table.put = put<K>;
    table.deleteProperty = deleteProperty<K>;
    table.hasProperty = hasProperty<K>;
    table.getOwnProperty = getOwnProperty<K>;
    table.defineOwnProperty = defineOwnProperty<K>;
    table.isExtensible = isExtensible<K>;
    table.preventExtensions = preventExtensions<K>;
    table.getPrototypeOf = getPrototypeOf<K>;
    table.setPrototypeOf = setPrototypeOf<K>;
    table.ownPropertyKeys = ownPropertyKeys<K>;
    if constexpr (K == functionProxy) {
        table.call = call;
        table.callAsConstructor = construct;
    }
}

bool checkTables(QV4::ExecutionEngine& engine)
{
    static std::once_flag checked;
    static bool done = false;
    std::call_once(checked, [&] {
        const QV4::VTable* plain = engine.internalClasses(QV4::EngineBase::Class_ProxyObject)->vtable;
        const QV4::VTable* function = engine.internalClasses(QV4::EngineBase::Class_ProxyFunctionObject)->vtable;
        done = changeEngineTable(plain, checkTable<plainProxy>)
            && changeEngineTable(function, checkTable<functionProxy>);
    });
    return done;
}

// What the guards keep with each engine: the key of the depth each proxy
// keeps, a symbol no script is given, and the engine's own entries.
struct ProxyGuard : QV4::ExecutionEngine::Deletable {
    explicit ProxyGuard(QV4::ExecutionEngine*) { }

    QV4::PersistentValue depthKey;
    int maxDepth = 0;
    QV4::VTable::CallAsConstructor engineConstruct = nullptr;
    QV4::VTable::Call engineRevocable = nullptr;
};

V4_DEFINE_EXTENSION(ProxyGuard, proxyGuard)

bool isProxy(const QV4::Heap::Object* object)
{
    return object->internalClass->vtable->type == QV4::Managed::Type_ProxyObject;
}

// The depth a proxy keeps; one for a proxy made before the guards.
int keptDepth(QV4::Heap::Object* proxy, const ProxyGuard& guard)
{
    const auto* key = static_cast<const QV4::StringOrSymbol*>(guard.depthKey.valueRef());
    const QV4::InternalClassEntry entry = proxy->internalClass->find(key->propertyKey());
    return entry.isValid() ? proxy->propertyData(entry.index)->toInt32() : 1;
}

// A value's depth: a proxy's own, any other object's that of the first proxy
// on its prototype chain, read from the engine's heap (an ordinary object's
// prototype is its class's), not through any property or trap.
int depthOf(const QV4::Value& value, const ProxyGuard& guard)
{
    for (QV4::Heap::Object* object = value.isObject() ? static_cast<QV4::Heap::Object*>(value.heapObject()) : nullptr;
         object != nullptr; object = object->prototype()) {
        if (isProxy(object)) {
            return keptDepth(object, guard);
        }
    }
    return 0;
}

// A proxy just made by the engine keeps its depth.
void keepDepth(QV4::ExecutionEngine& engine, const QV4::Value& made, int depth, const ProxyGuard& guard)
{
    QV4::Scope scope(&engine);
    QV4::ScopedObject proxy(scope, made);
    if (!proxy || !isProxy(proxy->d())) {
        return;
    }
    QV4::ScopedStringOrSymbol key(scope, guard.depthKey.value());
    proxy->insertMember(key, QV4::Value::fromInt32(depth), QV4::Attr_ReadOnly);
}

// The depth of a proxy of `target` and `handler`; -1, with the RangeError
// thrown, past the limit; 0 where the engine refuses them itself.
int newDepth(QV4::ExecutionEngine& engine, const QV4::Value* argv, int argc, const ProxyGuard& guard)
{
    if (argc < 2 || !argv[0].isObject() || !argv[1].isObject()) {
        return 0;
    }
    const int depth = std::max(depthOf(argv[0], guard), depthOf(argv[1], guard)) + 1;
    if (depth > guard.maxDepth) {
        engine.throwRangeError(QStringLiteral("Proxy: a value nested deeper than %1 levels").arg(guard.maxDepth));
        return -1;
    }
    return depth;
}

// The depth of the proxy `maker` is to make; -1, with the RangeError
// thrown, where the stacks have no room for the call or the proxy would nest
// too deeply.
int depthToMake(const QV4::FunctionObject* maker, const QV4::Value* argv, int argc, const ProxyGuard& guard)
{
    QV4::ExecutionEngine* engine = maker->engine();
    if (!stacksHaveRoom(*engine)) {
        refuseCall(*engine, *maker);
        return -1;
    }
    return newDepth(*engine, argv, argc, guard);
}

QV4::ReturnedValue constructProxy(
    const QV4::FunctionObject* constructor, const QV4::Value* argv, int argc, const QV4::Value* newTarget)
{
    QV4::ExecutionEngine* engine = constructor->engine();
    const ProxyGuard& guard = *proxyGuard(engine);
    const int depth = depthToMake(constructor, argv, argc, guard);
    if (depth < 0) {
        return QV4::Encode::undefined();
    }
    QV4::Scope scope(engine);
    const QV4::ScopedValue made(scope, guard.engineConstruct(constructor, argv, argc, newTarget));
    if (!engine->hasException) {
        keepDepth(*engine, made, depth, guard);
    }
    return made->asReturnedValue();
}

// Proxy.revocable makes its proxy past the constructor's entries; the
// proxy is the "proxy" member of the object it answers. Its "revoke" member
// is a function the engine makes with a native entry of its own, which gets
// the check of every native function.
QV4::ReturnedValue revocableProxy(
    const QV4::FunctionObject* revocable, const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    QV4::ExecutionEngine* engine = revocable->engine();
    const ProxyGuard& guard = *proxyGuard(engine);
    const int depth = depthToMake(revocable, argv, argc, guard);
    if (depth < 0) {
        return QV4::Encode::undefined();
    }
    QV4::Scope scope(engine);
    const QV4::ScopedValue made(scope, guard.engineRevocable(revocable, thisObject, argv, argc));
    if (!engine->hasException) {
        if (const QV4::Object* pair = made->as<QV4::Object>()) {
            QV4::ScopedString name(scope, engine->newString(QStringLiteral("proxy")));
            QV4::ScopedProperty member(scope);
            if (pair->getOwnProperty(name->toPropertyKey(), member).isData()) {
                keepDepth(*engine, member->value, depth, guard);
            }
            name = engine->newString(QStringLiteral("revoke"));
            if (pair->getOwnProperty(name->toPropertyKey(), member).isData()) {
                const QV4::FunctionObject* revoke = member->value.as<QV4::FunctionObject>();
                if (revoke != nullptr && !checkEntries(*revoke->d())) {
                    SPDLOG_ERROR("ScriptEngine: no checked entry left for a revoke function; it is called unchecked");
                }
            }
        }
    }
    return made->asReturnedValue();
}

} // namespace

void installProxyGuards(QJSEngine& engine, int maxDepth)
{
    QV4::ExecutionEngine* v4 = engine.handle();
    if (!checkTables(*v4)) {
        SPDLOG_ERROR("ScriptEngine: the engine's proxy operations could not be changed, proxies not checked");
    }
    QV4::Scope scope(v4);
    QV4::ScopedString name(scope, v4->newString(QStringLiteral("Proxy")));
    const QV4::ScopedFunctionObject proxy(scope, v4->globalObject->get(name));
    name = v4->newString(QStringLiteral("revocable"));
    const QV4::ScopedFunctionObject revocable(scope, proxy ? proxy->get(name) : QV4::Encode::undefined());
    if (!proxy || !revocable || !proxy->d()->jsConstruct) {
        SPDLOG_ERROR("ScriptEngine: Proxy not found, proxies not guarded");
        return;
    }
    ProxyGuard& guard = *proxyGuard(v4);
    QV4::ScopedValue description(scope, v4->newString(QStringLiteral("proxy depth")));
    guard.depthKey.set(v4, v4->symbolCtor()->call(nullptr, description, 1));
    guard.maxDepth = maxDepth;
    guard.engineConstruct = engineConstruct(proxy->d()->jsConstruct);
    guard.engineRevocable = engineCall(revocable->d()->jsCall);
    proxy->d()->jsConstruct = constructProxy;
    revocable->d()->jsCall = revocableProxy;
}

} // namespace kelo::backend
