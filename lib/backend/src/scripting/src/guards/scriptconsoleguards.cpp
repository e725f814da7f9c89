#include "guards/scriptconsoleguards.h"

#include "guards/builtinwalk.h"
#include "guards/scriptstackguards.h"

#include <QJSEngine>
#include <QString>
#include <QtQml/private/qv4arrayobject_p.h>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4functionobject_p.h>
#include <QtQml/private/qv4scopedvalue_p.h>
#include <QtQml/private/qv4string_p.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <unordered_set>
#include <vector>

namespace kelo::backend {

namespace {

std::atomic<int> consoleMaxDepth { 0 };

bool isArrayLike(const QV4::Value& value)
{
    return value.isManaged() && value.managed()->isArrayLike();
}

// The text the engine's console writes for `array`: its elements separated by
// ",", an array among them written the same way unless it is on the way down
// ("[Circular]"), any other element its text. False, with the RangeError
// thrown, where arrays nest deeper than maxDepth or a getter threw (or
// nothing, where the run was stopped).
bool arrayText(QV4::ExecutionEngine* engine, const QV4::Value& array, const QString& name, int maxDepth, QString& text)
{
    QV4::Scope scope(engine);
    // The arrays on the way down, held where the collector sees them: a
    // getter may make the next one and keep it nowhere else.
    QV4::ScopedArrayObject held(scope, engine->newArrayObject());
    QV4::ScopedObject object(scope);
    QV4::ScopedValue element(scope);
    struct Level {
        const QV4::Heap::Object* array;
        uint index;
        uint length;
    };
    std::vector<Level> path;
    std::unordered_set<const QV4::Heap::Object*> onPath;
    BuiltinWalk walk(engine);
    const auto enter = [&](const QV4::Value& value) {
        object = value;
        held->put(static_cast<uint>(path.size()), value);
        path.push_back(Level { object->d(), 0, static_cast<uint>(object->getLength()) });
        onPath.insert(object->d());
        text += QLatin1Char('[');
    };
    enter(array);
    while (!path.empty()) {
        Level& level = path.back();
        if (level.index >= level.length) {
            text += QLatin1Char(']');
            onPath.erase(level.array);
            path.pop_back();
            continue;
        }
        if (level.index != 0) {
            text += QLatin1Char(',');
        }
        object = QV4::Value::fromHeapObject(const_cast<QV4::Heap::Object*>(level.array));
        element = object->get(level.index++);
        if (engine->hasException || walk.stopped()) {
            return false;
        }
        if (!isArrayLike(element)) {
            text += element->toQStringNoThrow();
        } else if (onPath.count(element->objectValue()->d()) != 0) {
            text += QLatin1String("[Circular]");
        } else if (static_cast<int>(path.size()) >= maxDepth) {
            engine->throwRangeError(
                QStringLiteral("console.%1: a value nested deeper than %2 levels").arg(name).arg(maxDepth));
            return false;
        } else {
            enter(element);
        }
    }
    return true;
}

// Where an argument is an array, every argument is handed on as its text,
// made here in the order the engine makes them.
QV4::ReturnedValue guardedConsole(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    if (std::none_of(argv, argv + argc, isArrayLike)) {
        return builtin(function, thisObject, argv, argc);
    }
    QV4::ExecutionEngine* engine = function->engine();
    QV4::Scope scope(engine);
    const QString name = QV4::ScopedValue(scope, function->name())->toQStringNoThrow();
    QV4::Value* texts = scope.alloc(argc);
    for (int i = 0; i < argc; ++i) {
        QString text;
        if (!isArrayLike(argv[i])) {
            text = argv[i].toQStringNoThrow();
        } else if (!arrayText(engine, argv[i], name, consoleMaxDepth.load(std::memory_order_relaxed), text)) {
            return QV4::Encode::undefined();
        }
        texts[i] = engine->newString(text);
    }
    return builtin(function, thisObject, texts, argc);
}

} // namespace

void installConsoleGuards(QJSEngine& engine, int maxDepth)
{
    consoleMaxDepth.store(maxDepth, std::memory_order_relaxed);
    QV4::ExecutionEngine* v4 = engine.handle();
    QV4::Scope scope(v4);
    QV4::ScopedString consoleName(scope, v4->newIdentifier(QStringLiteral("console")));
    QV4::ScopedObject console(scope, v4->globalObject->get(consoleName));
    if (!console) {
        SPDLOG_ERROR("ScriptEngine: no console object, console not guarded");
        return;
    }
    // The functions that write their arguments by the engine's walk of
    // arrays; the others (assert, count, time, ...) write an array's own
    // text, whose join is checked at every call.
    for (const char* name : { "log", "debug", "info", "warn", "error", "exception" }) {
        guardBuiltin(*v4, *console, QString::fromLatin1(name), guardedConsole);
    }
}

} // namespace kelo::backend
