#pragma once
// The script engine checks its two stacks only where a script function's
// frame is entered. Native code that calls on (a bound function, `call`,
// `apply`, `Reflect`, a proxy, an iterator's `next`, a getter that is a
// built-in) nests without a script frame between, and a loop of native
// steps that keep a value each (a spread) grows the value stack without one:
// both end the program where the stacks run out. The guards check the
// stacks at every such step, with the engine's own condition: the value
// stack's top against its limit, the thread's stack pointer against a limit
// well above the end of the thread's stack.

#include <QString>
#include <QtQml/private/qv4engine_p.h>

#include <cstdint>

namespace kelo::backend {

// The value stack's room past its limit. The engine refuses a frame only
// once it is written onto the stack (its check sees the top past the limit),
// and native code writes past the limit without a check; whatever is written
// between two checks lands in the room the engine keeps past its limit, and
// a write past that room ends the program. So the room holds, with a margin,
// the largest step taken between two checks:
//   - the values a check lets stand past the limit (stackSlackSlots): a
//     native step is refused only once the top is that far past the limit,
//     so that the few values natives keep on a nearly full stack and short
//     lists copied there run as in the bare engine;
//   - a copy made without a check of its own (a bound function's bound and
//     call arguments, a list of Reflect.construct) is refused where it would
//     leave the top more than that slack past the limit;
//   - then one frame, of at most maxFrameSlots by the compiler's count
//     (every function compiled is refused above it);
//   - and what native code keeps between two checks (nativeStepSlots: the
//     values of the calls it makes on the way to the next check, the levels
//     of a plain-data JSON.stringify).
// The engine keeps 31,744 slots writable past its limit (Qt 5.15: 256 KiB
// reserved past a 4 MiB stack, its last pages guard pages); the limit is
// lowered so that the room is roomSlots.
constexpr qint64 maxFrameSlots = 32000;
// A generator's frame is an array of its own, not on the value stack, that
// holds a fixed number of slots (4,083 elements end it).
constexpr qint64 maxGeneratorFrameSlots = 4000;
constexpr qint64 stackSlackSlots = 4096;
constexpr qint64 nativeStepSlots = 4864;
constexpr qint64 roomSlots = stackSlackSlots + maxFrameSlots + nativeStepSlots;
constexpr qint64 engineRoomSlots = 31744;
static_assert(roomSlots == 40960, "320 KiB past the limit");

// Lowers the value stack's limit of a new engine so that the room past it is
// roomSlots; what the stack holds below its limit shrinks by as much.
void setStackRoom(QV4::ExecutionEngine& engine);

namespace detail {
// The current thread's limit (threadStackLimit); the highest address until
// it is read, so that the quick check below fails over to reading it. Read
// as the program's own thread data (the guards are linked into programs,
// not into libraries loaded later), without the call that a library's
// thread data takes and that would make every checked entry save its
// registers first.
extern constinit thread_local std::uintptr_t stackLimit [[gnu::tls_model("initial-exec")]];
std::uintptr_t readStackLimit();

// The stack pointer: where the current native step stands on the thread's
// stack, read without the function keeping a frame of its own.
inline std::uintptr_t stackAddress()
{
#if defined(__x86_64__)
    std::uintptr_t at;
    asm("mov %%rsp, %0" : "=r"(at));
    return at;
#else
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
#endif
}
} // namespace detail

// The lowest stack address the current thread's native steps may reach: a
// quarter of its stack stays below it, for the engine's own recursion
// between two checks (its frames, up to its call depth limit of 1,234 in
// all, and the walks of plain data). Read once a thread.
inline std::uintptr_t threadStackLimit()
{
    const std::uintptr_t limit = detail::stackLimit;
    return limit != UINTPTR_MAX ? limit : detail::readStackLimit();
}

inline bool valueStackHasRoom(const QV4::ExecutionEngine& engine, qint64 beyond)
{
    return engine.jsStackTop <= engine.jsStackLimit + stackSlackSlots + beyond;
}

// Whether the stacks have room for another step: the value stack's top no
// more than the slack past its limit (and `beyond` more, for a step inside a
// native one), and the thread's stack above its limit.
inline bool stacksHaveRoom(const QV4::ExecutionEngine& engine, qint64 beyond = 0)
{
    return valueStackHasRoom(engine, beyond) && detail::stackAddress() > threadStackLimit();
}

// stacksHaveRoom without a call: false, as where the stacks are full, until
// the thread's limit is read, so that a caller taking it for a first test
// makes the full check where it fails. The entries checked at every native
// step take it, their quick path a jump on to the engine's own entry.
inline bool stacksHaveQuickRoom(const QV4::ExecutionEngine& engine, qint64 beyond = 0)
{
    return valueStackHasRoom(engine, beyond) && detail::stackAddress() > detail::stackLimit;
}

// A step a native one takes on its own way (an assignment or a lookup along
// a prototype chain, once for every new member) is let a few values further,
// so that the call that leads to it, refused first, names what filled the
// stack (a spread's step of its iterator, say). Within nativeStepSlots.
constexpr qint64 innerStepSlots = 256;

// The most values a native step may write onto the value stack without a
// check of its own (a built-in keeping a value for each element it walks):
// up to the slack past the limit.
inline qint64 valueRoom(const QV4::ExecutionEngine& engine)
{
    return engine.jsStackLimit + stackSlackSlots - engine.jsStackTop;
}

// Whether `values` more values fit on the value stack, the slack included.
inline bool valuesFit(const QV4::ExecutionEngine& engine, qint64 values)
{
    return values <= valueRoom(engine);
}

// Throws the RangeError of a step `what` (a call of next, a proxy's get) for
// which the stacks have no room, naming the stack that is full.
QV4::ReturnedValue refuseStep(QV4::ExecutionEngine& engine, const QString& what);

// refuseStep for a call of a built-in `function`, named by its own
// name.
QV4::ReturnedValue refuseCall(QV4::ExecutionEngine& engine, const QV4::FunctionObject& function);

} // namespace kelo::backend
