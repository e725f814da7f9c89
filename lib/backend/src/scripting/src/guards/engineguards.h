#pragma once
// The guards of the script engine: every place the engine enters native code
// or runs a job is checked where the engine enters it (the call and construct
// entries of its kinds of function and of its built-ins, the operations of
// its kinds of object, its compilers, its job queue), not in front of the
// objects a script reaches it by. This is the one entry by which an engine is
// given them; a new guard is installed here.

#include <QtGlobal>

class QJSEngine;

namespace QV4 {
struct ExecutionEngine;
}

namespace kelo::backend {

struct EngineGuardSettings {
    // The largest string a built-in makes in one step.
    qint64 maxValueBytes = 0;
    // The deepest value handed to a native function or a proxy's operation.
    int maxConversionDepth = 0;
    // The widest source compiled at run time.
    qint64 maxSourceWidth = 0;
};

// Installs every guard, in the order they build on one another. After the
// console extension, before any script runs.
void installEngineGuards(QJSEngine& engine, const EngineGuardSettings& settings);

// Whether an allocation failed in a native step of the engine's run since the
// last call (failedallocation.h): the step then ended the run as an
// interruption that no script catches, and the engine's own state is
// unknown. Read by the run, in the engine's thread.
bool takeFailedAllocation(QJSEngine& engine);

// The last resort (runresume.cpp) against an allocation that fails where no
// checked entry stands between it and a frame of script code: in the
// engine's own helpers that the code of its JIT compiler calls (a
// concatenation made flat, a comparison, a conversion). That code has no
// unwind tables: the exception finds no handler and the C++ runtime would
// end the program. Where the program enters the engine for a run (an
// evaluation, a call, a module's first run) it sets a point to come back
// to; the program's handler of such an exception, for a std::bad_alloc or
// std::length_error while the thread's innermost entry is one of a run's,
// gives the engine back its state of that entry, records the failure
// (takeFailedAllocation) and comes back to the point, which throws
// std::bad_alloc to the run (ScriptEngineBase::guardedRun), which builds
// the engine anew. The frames come back over are the engine's own: nothing
// of the program lies between the point and the engine.

// A link of this thread's chain of entries and runs, innermost first.
struct ResumeLink {
    const ResumeLink* outer;
    // Where the entry comes back to (a sigjmp_buf); null for a run's mark.
    void* point;
};

// Marks a run of an engine in this thread for as long as it lives: a failed
// allocation of the run that no entry of the run set a point for is not
// taken back to an entry of an enclosing run (a hook's run is entered from
// a native step of the enclosing run's engine), whose frames in between
// would be left as they are. Lives in the run's own frame.
class EngineRunMark {
public:
    EngineRunMark();
    ~EngineRunMark();
    EngineRunMark(const EngineRunMark&) = delete;
    EngineRunMark& operator=(const EngineRunMark&) = delete;

private:
    ResumeLink m_link;
};

// Calls `enter(context)`, which enters `engine` and holds nothing that needs
// releasing; throws std::bad_alloc where an allocation fails in it that no
// frame below it could catch.
void enterEngineResumably(QV4::ExecutionEngine& engine, void (*enter)(void*), void* context);

template <class Enter> void enterEngineResumably(QV4::ExecutionEngine& engine, Enter& enter)
{
    enterEngineResumably(
        engine, [](void* context) { (*static_cast<Enter*>(context))(); }, &enter);
}

// The engine counts the text of its strings as memory held outside its heap
// and runs a collection once the count passes a limit, at least 128 KiB,
// which it doubles only where what stays after a collection fills three
// quarters of it. The guards' and the API's own strings (their sources,
// names) stay for the engine's life and fill about two thirds of the least
// limit: the strings a script makes and drops would set a collection off
// every 40 KiB or so, where the engine without them has nearly 128 KiB, and
// each collection marks the whole heap (a script's large array included).
// Raises the limit to the first of the engine's own steps (its least limit
// times a power of two) that leaves the least limit beside what the engine's
// strings hold now, so that a script's strings have the room they have in an
// engine without the program's own, then and after the engine's doublings.
// Likewise the engine's heap of small items, which it collects once used up
// past its least size, is kept at that size plus what the program's own
// objects fill. Once the guards and the API are in place, before any script
// runs.
void leaveCollectorRoom(QJSEngine& engine);

} // namespace kelo::backend
