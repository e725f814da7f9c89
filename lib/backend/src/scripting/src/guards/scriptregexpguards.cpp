#include "guards/scriptregexpguards.h"

#include "guards/builtinlookup.h"
#include "guards/regexpcaptures.h"
#include "guards/regexpnesting.h"
#include "guards/scriptstackguards.h"

#include <QJSEngine>
#include <QString>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4functionobject_p.h>
#include <QtQml/private/qv4property_p.h>
#include <QtQml/private/qv4scopedvalue_p.h>
#include <QtQml/private/qv4string_p.h>
#include <QtQml/private/qv4symbol_p.h>

#include <algorithm>
#include <optional>

namespace kelo::backend {

namespace {

// The pattern and flags the constructor is to be handed, in `arguments` (two
// values), read as it reads them: an expression object as it is (its source
// was measured when it was made), an object that says it is one by
// Symbol.match by its source (and flags, where none are given), or given
// back as it is where the constructor would give it back, anything else
// converted to a text. An answer to give at once, where there is one: the
// object given back, or undefined with the error pending.
std::optional<QV4::ReturnedValue> readPattern(QV4::ExecutionEngine* engine, const QV4::FunctionObject* function,
    const QV4::Value* argv, int argc, const QV4::Value* newTarget, QV4::Value* arguments)
{
    arguments[0] = argc > 0 ? argv[0] : QV4::Value::undefinedValue();
    arguments[1] = argc > 1 ? argv[1] : QV4::Value::undefinedValue();
    const QV4::Value pattern = arguments[0];
    if (pattern.isUndefined() || pattern.isSymbol() || isRegularExpression(pattern)) {
        return std::nullopt;
    }
    QV4::Scope scope(engine);
    QString text;
    if (pattern.isObject()) {
        const QV4::ScopedObject object(scope, pattern);
        const QV4::ScopedValue match(scope, object->get(engine->symbol_match()));
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        if (match->toBoolean()) {
            if (newTarget != nullptr && newTarget->heapObject() == function->heapObject()
                && arguments[1].isUndefined()) {
                const QV4::ScopedValue constructor(scope, object->get(engine->id_constructor()));
                if (engine->hasException) {
                    return QV4::Encode::undefined();
                }
                if (constructor->sameValue(*newTarget)) {
                    return pattern.asReturnedValue();
                }
            }
            const QV4::ScopedValue source(scope, object->get(engine->id_source()));
            if (engine->hasException) {
                return QV4::Encode::undefined();
            }
            if (arguments[1].isUndefined()) {
                arguments[1] = object->get(engine->id_flags());
                if (engine->hasException) {
                    return QV4::Encode::undefined();
                }
            }
            if (!source->isUndefined()) {
                text = source->toQString();
            }
        } else {
            text = pattern.toQString();
        }
    } else {
        text = pattern.toQString();
    }
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    if (const QString refusal = regExpRefusal(text); !refusal.isEmpty()) {
        return engine->throwRangeError(refusal);
    }
    arguments[0] = engine->newString(text);
    return std::nullopt;
}

QV4::ReturnedValue guardedCall(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    QV4::Scope scope(function->engine());
    QV4::Value* arguments = scope.alloc(2);
    if (const std::optional<QV4::ReturnedValue> answer
        = readPattern(scope.engine, function, argv, argc, function, arguments)) {
        return *answer;
    }
    return builtin(function, thisObject, arguments, 2);
}

QV4::ReturnedValue guardedConstruct(QV4::VTable::CallAsConstructor builtin, const QV4::FunctionObject* function,
    const QV4::Value* argv, int argc, const QV4::Value* newTarget)
{
    QV4::Scope scope(function->engine());
    QV4::Value* arguments = scope.alloc(2);
    if (const std::optional<QV4::ReturnedValue> answer
        = readPattern(scope.engine, function, argv, argc, newTarget, arguments)) {
        return *answer;
    }
    return builtin(function, arguments, 2, newTarget);
}

// String.prototype.match makes the expression of a pattern that is not one,
// and has no Symbol.match of its own, by the constructor's own code, not by
// its entry, handing it all of its arguments: such a pattern is read here as
// the constructor would read it, measured, and handed on as the text
// measured.
QV4::ReturnedValue guardedMatch(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    if (argc < 1 || argv[0].isNullOrUndefined() || argv[0].isSymbol() || isRegularExpression(argv[0])
        || thisObject->isNullOrUndefined()) {
        return builtin(function, thisObject, argv, argc);
    }
    QV4::ExecutionEngine* engine = function->engine();
    QV4::Scope scope(engine);
    // The pattern as an object, as the built-in looks for its Symbol.match.
    QV4::ScopedObject object(scope, argv[0].toObject(engine));
    QV4::ScopedProperty property(scope);
    const std::optional<QV4::PropertyAttributes> attributes
        = findProperty(object, engine->symbol_match()->toPropertyKey(), property);
    if (!attributes || !attributes->isEmpty()) {
        return builtin(function, thisObject, argv, argc);
    }
    const QString text = argv[0].toQString();
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    if (const QString refusal = regExpRefusal(text); !refusal.isEmpty()) {
        return engine->throwRangeError(refusal);
    }
    // The built-in hands the constructor its arguments as they are: the
    // second gives the flags.
    QV4::Value* arguments = scope.alloc(argc);
    std::copy(argv, argv + argc, arguments);
    arguments[0] = engine->newString(text);
    return builtin(function, thisObject, arguments, argc);
}

} // namespace

void installRegExpGuards(QJSEngine& engine)
{
    QV4::ExecutionEngine* v4 = engine.handle();
    guardBuiltin(*v4, *v4->globalObject, QStringLiteral("RegExp"), guardedCall);
    guardConstructor(*v4, *v4->globalObject, QStringLiteral("RegExp"), guardedConstruct);
    guardBuiltin(*v4, *v4->stringPrototype(), QStringLiteral("match"), guardedMatch);
}

} // namespace kelo::backend
