#include "guards/enginetables.h"

#include <QHash>
#include <QSet>
#include <QtQml/private/qv4object_p.h>

#include <link.h>
#include <spdlog/spdlog.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kelo::backend {

namespace {

struct Range {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;

    bool holds(const void* address) const
    {
        const auto at = reinterpret_cast<std::uintptr_t>(address);
        return at >= start && at < end;
    }
};

// The engine's library as loaded: its segments, those of its code apart,
// and the data it makes read-only after relocation, where constant data
// that holds addresses is (its tables among it).
struct Library {
    const void* anchor = nullptr;
    QVector<Range> segments;
    QVector<Range> code;
    QVector<Range> relocated;
};

bool within(const QVector<Range>& ranges, const void* address)
{
    return std::any_of(ranges.cbegin(), ranges.cend(), [&](const Range& range) { return range.holds(address); });
}

int readLibrary(dl_phdr_info* info, size_t /*size*/, void* data)
{
    auto* library = static_cast<Library*>(data);
    Library found;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        const Range range { info->dlpi_addr + segment.p_vaddr, info->dlpi_addr + segment.p_vaddr + segment.p_memsz };
        if (segment.p_type == PT_LOAD) {
            found.segments.append(range);
            if ((segment.p_flags & PF_X) != 0) {
                found.code.append(range);
            }
        } else if (segment.p_type == PT_GNU_RELRO) {
            found.relocated.append(range);
        }
    }
    if (!within(found.segments, library->anchor)) {
        return 0;
    }
    found.anchor = library->anchor;
    *library = found;
    return 1;
}

// Whether the words at `at` are a table of a kind of object of the
// library: the flags of an object that is no string, context or array
// store, a class name in the library, and every operation an object has
// (each kind has the plain object's where it has none of its own) in its
// code. Nothing it points to is read.
bool isObjectTable(const Library& library, const unsigned char* at)
{
    alignas(QV4::VTable) unsigned char copy[sizeof(QV4::VTable)];
    std::memcpy(copy, at, sizeof(copy));
    const auto& table = *reinterpret_cast<const QV4::VTable*>(copy);
    const auto code = [&](auto entry) { return within(library.code, reinterpret_cast<const void*>(entry)); };
    return table.isObject == 1 && table.isString == 0 && table.isExecutionContext == 0 && table.isArrayData == 0
        && table.isStringOrSymbol == 0 && table.isFunctionObject <= 1 && table.isErrorObject <= 1
        && table.unused[0] == 0 && table.unused[1] == 0 && table.unused[2] == 0 && table.unused[3] == 0
        && within(library.segments, table.className) && code(table.markObjects) && code(table.get) && code(table.put)
        && code(table.deleteProperty) && code(table.hasProperty) && code(table.getOwnProperty)
        && code(table.defineOwnProperty) && code(table.isExtensible) && code(table.preventExtensions)
        && code(table.getPrototypeOf) && code(table.setPrototypeOf) && code(table.getLength)
        && code(table.ownPropertyKeys) && code(table.instanceOf) && (table.call == nullptr || code(table.call))
        && (table.callAsConstructor == nullptr || code(table.callAsConstructor));
}

struct Kinds {
    QVector<const QV4::VTable*> tables;
    QSet<const QV4::VTable*> functions;
};

// Every table of the library. A kind's table names its parent kind's, but
// a direct kind of plain object names none: the tables without a parent,
// then those whose parent is one found, and so on. A kind of function is
// the function objects' or one whose parent is a kind of function.
Kinds findKinds()
{
    const QV4::VTable* functions = QV4::FunctionObject::staticVTable();
    Library library;
    library.anchor = QV4::Object::staticVTable();
    dl_iterate_phdr(readLibrary, &library);
    QHash<const QV4::VTable*, const QV4::VTable*> parents;
    constexpr std::uintptr_t step = alignof(QV4::VTable);
    for (const Range& range : library.relocated) {
        for (std::uintptr_t at = (range.start + step - 1) & ~(step - 1); at + sizeof(QV4::VTable) <= range.end;
             at += step) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(at);
            if (isObjectTable(library, bytes)) {
                const QV4::VTable* parent = nullptr;
                std::memcpy(static_cast<void*>(&parent), bytes, sizeof(parent));
                parents.insert(reinterpret_cast<const QV4::VTable*>(at), parent);
            }
        }
    }
    QHash<const QV4::VTable*, bool> isFunction;
    for (bool grown = true; grown;) {
        grown = false;
        for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
            if (isFunction.contains(it.key())) {
                continue;
            }
            if (it.value() == nullptr) {
                isFunction.insert(it.key(), it.key() == functions);
                grown = true;
            } else if (const auto parent = isFunction.constFind(it.value()); parent != isFunction.cend()) {
                isFunction.insert(it.key(), *parent);
                grown = true;
            }
        }
    }
    Kinds kinds;
    for (auto it = isFunction.cbegin(); it != isFunction.cend(); ++it) {
        kinds.tables.append(it.key());
        if (*it) {
            kinds.functions.insert(it.key());
        }
    }
    SPDLOG_DEBUG("ScriptEngine: {} kinds of object in the engine's library, {} of them functions", kinds.tables.size(),
        kinds.functions.size());
    return kinds;
}

const Kinds& kinds()
{
    static const Kinds found = findKinds();
    return found;
}

} // namespace

bool changeEngineTable(const QV4::VTable* table, const std::function<void(QV4::VTable&)>& change)
{
    const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(table) & ~(pageSize - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(table) + sizeof(QV4::VTable);
    void* pages = reinterpret_cast<void*>(start);
    if (mprotect(pages, end - start, PROT_READ | PROT_WRITE) != 0) {
        return false;
    }
    change(*const_cast<QV4::VTable*>(table));
    mprotect(pages, end - start, PROT_READ);
    return true;
}

const QVector<const QV4::VTable*>& engineObjectTables()
{
    return kinds().tables;
}

bool isFunctionTable(const QV4::VTable* table)
{
    return kinds().functions.contains(table);
}

} // namespace kelo::backend
