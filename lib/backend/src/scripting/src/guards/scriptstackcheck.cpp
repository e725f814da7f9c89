/*
 * Sets the limits that the header's inline room checks compare against, and throws the RangeError
 * once such a check fails. The thread's limit is worked out on a thread's first full check and
 * cached per thread; the value stack's limit is set per engine. Refusals look at both stacks again
 * to name the full one.
 */
#include "guards/scriptstackcheck.h"

#include <QtQml/private/qv4functionobject_p.h>
#include <QtQml/private/qv4property_p.h>
#include <QtQml/private/qv4scopedvalue_p.h>

#include <pthread.h>

namespace kelo::backend {

namespace detail {

constinit thread_local std::uintptr_t stackLimit [[gnu::tls_model("initial-exec")]] = UINTPTR_MAX;

std::uintptr_t readStackLimit()
{
    pthread_attr_t attributes;
    void* lowest = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstack(&attributes, &lowest, &size);
        pthread_attr_destroy(&attributes);
    }
    if (lowest == nullptr) {
        // No stack known: 4 MiB of it assumed below this frame.
        size = size_t(4) << 20;
        lowest = static_cast<char*>(__builtin_frame_address(0)) - size;
    }
    // The stack grows downwards, so the limit lies a quarter up from its lowest address: 2 MiB
    // above the end of an 8 MiB stack.
    stackLimit = reinterpret_cast<std::uintptr_t>(lowest) + size / 4;
    return stackLimit;
}

} // namespace detail

void setStackRoom(QV4::ExecutionEngine& engine)
{
    const qint64 below = engine.maxJSStackSize() / static_cast<qint64>(sizeof(QV4::Value));
    // Counted from the base, so a repeated call lowers nothing further. The limit drops 40,960 -
    // 31,744 = 9,216 slots: with 4 MiB of 8-byte values, from 524,288 to 515,072.
    engine.jsStackLimit = engine.jsStackBase + (below + engineRoomSlots - roomSlots);
}

QV4::ReturnedValue refuseStep(QV4::ExecutionEngine& engine, const QString& what)
{
    // The thread's stack is blamed only while the value stack has room even for an inner step.
    if (valueStackHasRoom(engine, innerStepSlots) && detail::stackAddress() <= threadStackLimit()) {
        return engine.throwRangeError(
            QStringLiteral("%1: calls nested deeper than the thread's stack holds").arg(what));
    }
    return engine.throwRangeError(QStringLiteral("%1: more values than the script stack holds").arg(what));
}

QV4::ReturnedValue refuseCall(QV4::ExecutionEngine& engine, const QV4::FunctionObject& function)
{
    // The name as the function holds it, read without running a getter a
    // script may have put in its place.
    QString name;
    {
        // This scope closes before refuseStep reads the value stack's top, so its slots are not
        // counted there.
        QV4::Scope scope(&engine);
        QV4::ScopedProperty property(scope);
        const QV4::PropertyAttributes attributes = function.getOwnProperty(engine.id_name()->propertyKey(), property);
        if (attributes.isData() && property->value.isString()) {
            name = property->value.toQString();
        }
    }
    return refuseStep(engine, QStringLiteral("A call of %1").arg(name.isEmpty() ? QStringLiteral("a function") : name));
}

} // namespace kelo::backend
