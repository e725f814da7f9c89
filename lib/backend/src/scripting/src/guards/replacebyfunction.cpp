#include "guards/replacebyfunction.h"

#include "guards/builtinlookup.h"
#include "guards/builtinwalk.h"
#include "guards/regexplastmatch.h"
#include "guards/scriptstackguards.h"

#include <QString>
#include <QtQml/private/qv4scopedvalue_p.h>

#include <algorithm>
#include <vector>

namespace kelo::backend {

namespace {

const char* const execName = "_keloReplaceExec";
const char* const globalName = "_keloReplaceGlobal";

// The engine's own entry of a kept built-in, behind the stack check of its
// calls: the engine's replace calls its exec and reads the flag without one.
QV4::ReturnedValue callOwn(
    const QV4::FunctionObject* function, const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    return engineCall(function->d()->jsCall)(function, thisObject, argv, argc);
}

bool takesWalk(QV4::ExecutionEngine* engine, QV4::Object* expression)
{
    QV4::Scope scope(engine);
    QV4::ScopedFunctionObject global(scope, keptBuiltin(engine, globalName));
    if (!global || !QV4::ScopedValue(scope, callOwn(global, expression, nullptr, 0))->toBoolean()) {
        return false;
    }
    QV4::ScopedProperty property(scope);
    const QV4::PropertyAttributes attributes
        = expression->getOwnProperty(engine->id_lastIndex()->toPropertyKey(), property);
    return attributes.isData() && attributes.isWritable();
}

} // namespace

void keepReplaceByFunction(QV4::ExecutionEngine* engine)
{
    QV4::Scope scope(engine);
    QV4::ScopedString exec(scope, engine->newIdentifier(QStringLiteral("exec")));
    keepBuiltin(engine, execName, QV4::ScopedValue(scope, engine->regExpPrototype()->get(exec)));
    QV4::ScopedString global(scope, engine->newIdentifier(QStringLiteral("global")));
    QV4::ScopedProperty accessor(scope);
    engine->regExpPrototype()->getOwnProperty(global->toPropertyKey(), accessor);
    keepBuiltin(engine, globalName, QV4::Value::fromHeapObject(accessor->getter()));
}

std::optional<QV4::ReturnedValue> replaceByFunction(QV4::ExecutionEngine* engine, QV4::Object* expression,
    const QV4::String* text, const QV4::FunctionObject* replacement)
{
    QV4::Scope scope(engine);
    QV4::ScopedFunctionObject exec(scope, keptBuiltin(engine, execName));
    if (!exec || !takesWalk(engine, expression)) {
        return std::nullopt;
    }
    const QString source = text->toQString();
    // Every match with its start, its end and its groups' values.
    std::vector<uint> starts;
    std::vector<uint> ends;
    QV4::ScopedArrayObject groups(scope, engine->newArrayObject());
    uint groupCount = 0;
    int values = 1;
    QV4::ScopedObject match(scope);
    QV4::ScopedValue value(scope);
    {
        // The engine's replace finds its matches without exec: the last match
        // that exec keeps is given back before the function is called.
        KeptLastMatch lastMatch(scope);
        BuiltinWalk walk(engine);
        for (uint offset = 0;;) {
            if (walk.stopped()) {
                return QV4::Encode::undefined();
            }
            if (!expression->put(engine->id_lastIndex(), QV4::Value::fromUInt32(offset))) {
                return engine->throwTypeError();
            }
            match = callOwn(exec, expression, text, 1);
            if (engine->hasException) {
                return QV4::Encode::undefined();
            }
            if (!match) {
                break;
            }
            values = static_cast<int>(match->getLength());
            value = match->get(engine->id_index());
            starts.push_back(value->toUInt32());
            value = expression->get(engine->id_lastIndex());
            ends.push_back(value->toUInt32());
            for (int n = 1; n < values; ++n) {
                value = match->get(QV4::PropertyKey::fromArrayIndex(static_cast<uint>(n)));
                groups->arraySet(groupCount++, value);
            }
            offset = std::max(offset + 1, ends.back());
        }
    }
    if (!expression->put(engine->id_lastIndex(), QV4::Value::fromInt32(0))) {
        return engine->throwTypeError();
    }
    QString result;
    QV4::Value* arguments = scope.alloc(values + 2);
    QV4::ScopedValue replaced(scope);
    const QV4::Value receiver = QV4::Value::undefinedValue();
    uint lastEnd = 0;
    uint group = 0;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        arguments[0]
            = engine->newString(source.mid(static_cast<int>(starts[i]), static_cast<int>(ends[i] - starts[i])));
        for (int n = 1; n < values; ++n) {
            arguments[n] = groups->get(QV4::PropertyKey::fromArrayIndex(group++));
        }
        arguments[values] = QV4::Value::fromUInt32(starts[i]);
        arguments[values + 1] = QV4::Value::fromHeapObject(text->d());
        replaced = replacement->call(&receiver, arguments, values + 2);
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        result += source.midRef(static_cast<int>(lastEnd), static_cast<int>(starts[i] - lastEnd));
        result += replaced->toQString();
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        lastEnd = ends[i];
    }
    result += source.midRef(static_cast<int>(lastEnd));
    return engine->newString(result)->asReturnedValue();
}

} // namespace kelo::backend
