#include "guards/builtinlookup.h"
#include "guards/engineguards.h"

#include <QJSEngine>
#include <QSet>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4mm_p.h>
#include <QtQml/private/qv4mmdefs_p.h>
#include <QtQml/private/qv4object_p.h>
#include <QtQml/private/qv4scopedvalue_p.h>

#include <algorithm>
#include <cstddef>

namespace kelo::backend {

namespace {

// The engine's least limit of the memory of its strings, and the least size
// of its heap of small items (sixteen chunks) past which it collects rather
// than grows (its own constants, private to its collector).
constexpr std::size_t leastLimit = 128 * 1024;
constexpr std::size_t leastHeapSlots = 16 * QV4::Chunk::AvailableSlots;

// One object in each of the chunks kept, under a name of the guards'.
const char* const keptChunksName = "_keloCollectorChunks";

// The engine runs a collection where its heap of small items is used up,
// once the heap is past its least size and less than half of it stayed
// after the last collection; a chunk a collection leaves empty goes back.
// What a script makes before a collection is then about the least size less
// what stays: the API's faces and the guards' objects (some ten thousand
// slots, where the engine without them keeps three thousand) would leave a
// script that makes many small objects (the results of an iterator's steps
// in a spread) a third less room and half as many collections more, each
// marking the whole heap. The heap is grown to its least size and what
// stays, and its chunks are kept by one object each, so that it does not
// shrink below that: a script has at least the room it has in the engine
// without the program's own objects.
void leaveHeapRoom(QV4::ExecutionEngine& engine)
{
    QV4::MemoryManager* memory = engine.memoryManager;
    memory->runGC();
    const std::size_t chunks = (leastHeapSlots + memory->usedSlotsAfterLastFullSweep + QV4::Chunk::AvailableSlots - 1)
        / QV4::Chunk::AvailableSlots;
    QV4::Scope scope(&engine);
    {
        // Every object made stays until the heap has its chunks, so that
        // it grows rather than collects.
        QV4::ScopedArrayObject made(scope, engine.newArrayObject());
        QV4::ScopedObject object(scope);
        const std::size_t most = chunks * QV4::Chunk::AvailableSlots;
        for (std::size_t i = 0; memory->blockAllocator.chunks.size() < chunks && i < most; ++i) {
            object = engine.newObject();
            made->push_back(object);
        }
        QSet<const QV4::Chunk*> seen;
        QV4::ScopedArrayObject kept(scope, engine.newArrayObject());
        for (uint i = 0, n = static_cast<uint>(made->getLength()); i < n; ++i) {
            object = made->get(i);
            const QV4::Chunk* chunk = reinterpret_cast<const QV4::HeapItem*>(object->d())->chunk();
            if (!seen.contains(chunk)) {
                seen.insert(chunk);
                kept->push_back(object);
            }
        }
        keepBuiltin(&engine, keptChunksName, kept);
    }
    // What is left of the objects made goes, and the heap's count of what
    // stays is what a script starts with.
    memory->runGC();
}

} // namespace

void leaveCollectorRoom(QJSEngine& engine)
{
    QV4::ExecutionEngine* v4 = engine.handle();
    leaveHeapRoom(*v4);
    QV4::MemoryManager* memory = v4->memoryManager;
    // The engine doubles the limit where its strings fill three quarters of
    // it after a collection and keeps it where they fill between a quarter
    // and three quarters: the limits it reaches are its least limit times a
    // power of two, and so are the program's, the first that leaves a script
    // the least limit beside the program's own strings. Raised by those
    // strings alone, its doublings landed between the engine's own, which
    // can keep a script's strings as little as half the room.
    std::size_t limit = leastLimit;
    while (limit < memory->unmanagedHeapSize + leastLimit) {
        limit *= 2;
    }
    memory->unmanagedHeapSizeGCLimit = std::max(memory->unmanagedHeapSizeGCLimit, limit);
}

} // namespace kelo::backend
