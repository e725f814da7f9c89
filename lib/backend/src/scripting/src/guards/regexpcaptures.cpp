#include "guards/regexpcaptures.h"

#include "guards/builtinlookup.h"
#include "guards/regexplastmatch.h"

#include <QtQml/private/qv4functionobject_p.h>
#include <QtQml/private/qv4scopedvalue_p.h>
#include <QtQml/private/qv4string_p.h>

namespace kelo::backend {

namespace {

const char* const sourceGetterName = "_keloRegExpSourceGetter";
const char* const execName = "_keloRegExpExecForCaptures";

} // namespace

bool isRegularExpression(const QV4::Value& value)
{
    const QV4::Managed* managed = value.as<QV4::Managed>();
    return managed && managed->vtable()->type == QV4::Managed::Type_RegExpObject;
}

qint64 captureCount(QV4::ExecutionEngine* engine, const QV4::Value& expression)
{
    QV4::Scope scope(engine);
    const QV4::ScopedFunctionObject source(scope, keptBuiltin(engine, sourceGetterName));
    const QV4::ScopedFunctionObject exec(scope, keptBuiltin(engine, execName));
    if (!source || !exec) {
        engine->throwTypeError(QStringLiteral("The groups of a regular expression cannot be counted"));
        return -1;
    }
    // The exec below sets the engine's last match; the built-ins the count
    // is for may run none.
    const KeptLastMatch lastMatch(scope);
    const QV4::ScopedValue text(scope, source->call(&expression, nullptr, 0));
    if (engine->hasException) {
        return -1;
    }
    // The engine's own parser counts the groups: the source with an empty
    // alternative matches the empty text, and the match holds a value for
    // every group. The source is read without the flags, which a script can
    // answer through the expression's own members; the groups are the same
    // with the unicode flag, where a source reads only with it. A source
    // that reads neither way was refused by the stack check: its error stands.
    QV4::Value* arguments = scope.alloc(2);
    arguments[0] = engine->newString(text->toQString() + QLatin1Char('|'));
    QV4::ScopedObject alternative(scope);
    for (const char* flags : { "", "u" }) {
        if (engine->hasException) {
            engine->catchException();
        }
        arguments[1] = engine->newString(QString::fromLatin1(flags));
        alternative = engine->regExpCtor()->callAsConstructor(arguments, 2);
        if (!engine->hasException) {
            break;
        }
    }
    if (engine->hasException) {
        return -1;
    }
    QV4::ScopedString empty(scope, engine->newString());
    const QV4::ScopedObject match(scope, exec->call(alternative, empty, 1));
    if (engine->hasException) {
        return -1;
    }
    return match ? match->getLength() - 1 : 0;
}

void keepCaptureCounting(QV4::ExecutionEngine* engine)
{
    QV4::Scope scope(engine);
    const QV4::ScopedString source(scope, engine->newIdentifier(QStringLiteral("source")));
    QV4::ScopedProperty accessor(scope);
    engine->regExpPrototype()->getOwnProperty(source->toPropertyKey(), accessor);
    keepBuiltin(engine, sourceGetterName, QV4::Value::fromHeapObject(accessor->getter()));
    QV4::ScopedString exec(scope, engine->newIdentifier(QStringLiteral("exec")));
    const QV4::ScopedValue own(scope, engine->regExpPrototype()->get(exec));
    keepBuiltin(engine, execName, own);
}

} // namespace kelo::backend
