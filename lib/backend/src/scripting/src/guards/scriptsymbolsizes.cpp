#include "guards/scriptsymbolsizes.h"

#include "guards/enginetables.h"

#include <QChar>
#include <QJSEngine>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4mm_p.h>
#include <QtQml/private/qv4string_p.h>
#include <QtQml/private/qv4symbol_p.h>

#include <spdlog/spdlog.h>

#include <atomic>
#include <mutex>

namespace kelo::backend {

namespace {

std::atomic<QV4::VTable::Destroy> engineSymbolDestroy { nullptr };

// Gives the count back the description's size, which the engine's own
// destruction of the symbol then takes off.
void symbolDestroy(QV4::Heap::Base* base)
{
    const auto* symbol = static_cast<QV4::Heap::StringOrSymbol*>(base);
    if (symbol->text != nullptr) {
        symbol->internalClass->engine->memoryManager->changeUnmanagedHeapSizeUsage(
            qptrdiff(symbol->text->size) * qptrdiff(sizeof(QChar)));
    }
    engineSymbolDestroy.load(std::memory_order_relaxed)(base);
}

} // namespace

void installSymbolSizes(QJSEngine& engine)
{
    static std::once_flag changed;
    std::call_once(changed, [&engine] {
        // The symbols' table, reached through one the engine has made.
        const QV4::VTable* table = engine.handle()->symbol_iterator()->vtable();
        engineSymbolDestroy.store(table->destroy, std::memory_order_relaxed);
        if (table->destroy == nullptr
            || !changeEngineTable(table, [](QV4::VTable& symbols) { symbols.destroy = symbolDestroy; })) {
            SPDLOG_ERROR("ScriptEngine: the engine's destruction of symbols could not be changed, collected symbols "
                         "lower its count of the memory of strings");
        }
    });
}

} // namespace kelo::backend
