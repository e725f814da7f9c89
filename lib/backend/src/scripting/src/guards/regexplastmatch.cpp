#include "guards/regexplastmatch.h"

#include <QtGlobal>
#include <QtQml/private/qv4functionobject_p.h>
#include <QtQml/private/qv4string_p.h>

namespace kelo::backend {

namespace {

// The engine keeps the last match in its RegExp constructor, after the
// members of every function object. Its header (qv4regexpobject_p.h) reads
// those of the engine's regular expression compiler, which Qt does not
// install: the members are declared here as it declares them, by the
// engine's own macros, which give the same layout.
static_assert(QT_VERSION >= QT_VERSION_CHECK(5, 15, 0) && QT_VERSION < QT_VERSION_CHECK(5, 16, 0),
    "the members of the engine's RegExp constructor are those of Qt 5.15");

using QV4::HeapValue;
using QV4::Heap::Pointer;

// clang-format off
#define LastMatchHolderMembers(class, Member) \
    Member(class, HeapValue, HeapValue, lastMatch) \
    Member(class, Pointer, QV4::Heap::String*, lastInput) \
    Member(class, NoMark, int, lastMatchStart) \
    Member(class, NoMark, int, lastMatchEnd)
// clang-format on

DECLARE_HEAP_OBJECT(LastMatchHolder, QV4::Heap::FunctionObject) {};

#undef LastMatchHolderMembers

LastMatchHolder* holder(QV4::ExecutionEngine* engine)
{
    return static_cast<LastMatchHolder*>(engine->regExpCtor()->d());
}

} // namespace

KeptLastMatch::KeptLastMatch(QV4::Scope& scope)
    : m_engine(scope.engine)
    , m_values(scope.alloc(2))
{
    const LastMatchHolder* held = holder(m_engine);
    m_values[0] = held->lastMatch;
    m_values[1] = held->lastInput ? QV4::Value::fromHeapObject(held->lastInput.get()) : QV4::Value::undefinedValue();
    m_start = held->lastMatchStart;
    m_end = held->lastMatchEnd;
}

KeptLastMatch::~KeptLastMatch()
{
    LastMatchHolder* held = holder(m_engine);
    held->lastMatch.set(m_engine, m_values[0]);
    held->lastInput.set(
        m_engine, m_values[1].isManaged() ? static_cast<QV4::Heap::String*>(m_values[1].heapObject()) : nullptr);
    held->lastMatchStart = m_start;
    held->lastMatchEnd = m_end;
}

} // namespace kelo::backend
