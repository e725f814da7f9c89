#include "guards/engineguards.h"

#include <QJSEngine>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4mm_p.h>

#include <algorithm>
#include <cstddef>

namespace kelo::backend {

namespace {

// The engine's least limit (its own constant, private to its collector).
constexpr std::size_t leastLimit = 128 * 1024;

} // namespace

void leaveCollectorRoom(QJSEngine& engine)
{
    QV4::MemoryManager* memory = engine.handle()->memoryManager;
    memory->unmanagedHeapSizeGCLimit
        = std::max(memory->unmanagedHeapSizeGCLimit, memory->unmanagedHeapSize + leastLimit);
}

} // namespace kelo::backend
