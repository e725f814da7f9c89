#include "guards/engineguards.h"
#include "guards/failedallocation.h"

#include <cxxabi.h>

#include <csetjmp>
#include <exception>
#include <new>
#include <stdexcept>

namespace kelo::backend {

namespace {

thread_local const ResumeLink* innermost = nullptr;

std::terminate_handler previousHandler = nullptr;

bool currentIsFailedAllocation()
{
    const std::exception_ptr current = std::current_exception();
    if (!current) {
        return false;
    }
    try {
        std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
        return true;
    } catch (const std::length_error&) {
        return true;
    } catch (...) {
        return false;
    }
}

[[noreturn]] void onTerminate()
{
    const ResumeLink* resume = innermost;
    if (resume != nullptr && resume->point != nullptr && currentIsFailedAllocation()) {
        // The runtime took the exception as caught before it called the
        // handler: released here, as at the end of a catch block.
        abi::__cxa_end_catch();
        siglongjmp(*static_cast<sigjmp_buf*>(resume->point), 1);
    }
    if (previousHandler != nullptr) {
        previousHandler();
    }
    std::abort();
}

void installHandler()
{
    // Once, before the first entry; the handler before it takes every other
    // case.
    static const bool installed = [] {
        previousHandler = std::set_terminate(&onTerminate);
        return true;
    }();
    static_cast<void>(installed);
}

} // namespace

EngineRunMark::EngineRunMark()
    : m_link { innermost, nullptr }
{
    innermost = &m_link;
}

EngineRunMark::~EngineRunMark()
{
    innermost = m_link.outer;
}

void enterEngineResumably(QV4::ExecutionEngine& engine, void (*enter)(void*), void* context)
{
    installHandler();
    sigjmp_buf point;
    const StepEntry entry(engine);
    // In this thread's chain until this frame is left, by a return or an
    // exception; holds nothing else.
    struct Link {
        explicit Link(void* point)
            : link { innermost, point }
        {
            innermost = &link;
        }
        ~Link() { innermost = link.outer; }
        Link(const Link&) = delete;
        Link& operator=(const Link&) = delete;
        const ResumeLink link;
    };
    const Link link(&point);
    // Nothing of this frame changes after the point is set.
    if (sigsetjmp(point, 0) != 0) {
        endStepOutOfMemory(engine, entry);
        throw std::bad_alloc();
    }
    enter(context);
}

} // namespace kelo::backend
