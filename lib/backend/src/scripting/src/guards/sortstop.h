#pragma once
// A long sort leaves the engine's loop once its run is interrupted. The
// engine's sort makes every comparison of its n log n whatever a comparison
// answers: interrupted, each comparison answered at once, and a sort of
// millions of elements still went on for seconds past the run's limit.
//
// The comparator of a long sort (the script's where it is script code, whose
// entry leaves on its return; else one of the guards', the text order the
// engine compares by or a call of the script's comparator) leaves it: the
// first of its comparisons that finds the run interrupted (on its entry, or
// after the work it called) leaves the engine's sort by an exception caught where the
// sort was entered (SortStop::run), which gives the engine back the frame,
// value stack and call depth the sort found; the sort then throws as every
// native step of an interrupted run does. Between the two lie only the
// engine's own native frames (its sort, the comparison): a comparison leaves
// only where no frame of script code was entered since the sort began, and
// the code the engine's JIT compiler makes has no unwind tables. The engine's
// sort swaps elements in place, each swap after the comparisons that decide
// it: the elements are left as the comparisons answered before the
// interruption put them, each still once.

#include "guards/failedallocation.h"

#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4functionobject_p.h>

namespace kelo::backend {

class SortStop {
public:
    // For a sort `engine` makes with `order` as its comparator; `comparator`
    // is the script's where `order` is the guards' call of it, else nullptr.
    // Both outlive the sort.
    SortStop(QV4::ExecutionEngine& engine, const QV4::Value& order, const QV4::Value* comparator);
    ~SortStop();
    SortStop(const SortStop&) = delete;
    SortStop& operator=(const SortStop&) = delete;

    // `sort()`, or where a comparison left it, the interrupted run's error.
    template <class Sort> QV4::ReturnedValue run(Sort sort)
    {
        try {
            return sort();
        } catch (const Left&) {
            return left();
        }
    }

    // Leaves the innermost sort of `engine` where `order` is its comparator,
    // called by the sort itself, and the run is interrupted; else returns.
    static void leaveIfStopped(const QV4::ExecutionEngine& engine, const QV4::FunctionObject& order);
    // The script's comparator of the innermost sort of `engine`; nullptr
    // where none is.
    static const QV4::FunctionObject* comparator(const QV4::ExecutionEngine& engine);

private:
    struct Left { };
    QV4::ReturnedValue left();

    QV4::ExecutionEngine& m_engine;
    const StepEntry m_entry;
    const QV4::Heap::Base* m_order;
    const QV4::Value* m_comparator;
    SortStop* m_outer;
};

} // namespace kelo::backend
