/*
 * Counts the capturing groups of a regular expression object by scanning its source text.
 * keepCaptureCounting has to run first on an engine: it stores the built-in source getter that
 * captureCount later calls.
 */
#include "regexpcaptures.h"

#include "builtinlookup.h"

#include <QtQml/private/qv4functionobject_p.h>
#include <QtQml/private/qv4scopedvalue_p.h>
#include <QtQml/private/qv4string_p.h>

namespace kelo::backend {

namespace {

const char* const sourceGetterName = "_keloRegExpSourceGetter";

} // namespace

bool isRegularExpression(const QV4::Value& value)
{
    const QV4::Managed* managed = value.as<QV4::Managed>();
    // Reads the object's internal type, which no script property can alter; a value that is not
    // managed gives false.
    return managed && managed->vtable()->type == QV4::Managed::Type_RegExpObject;
}

// Named groups count too: (a)(?:b)(?<n>c)[(]\( gives 2.
qint64 capturingGroups(const QString& source)
{
    qint64 groups = 0;
    bool inClass = false;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('\\')) {
            // Skips the escaped character, inside a class as well, so the ] in [\](] does not end
            // the class.
            ++i;
        } else if (inClass) {
            inClass = c != QLatin1Char(']');
        } else if (c == QLatin1Char('[')) {
            inClass = true;
        } else if (c == QLatin1Char('(')) {
            // A group, unless it is one that does not capture: (?: (?= (?!
            // and the lookbehinds (?<= (?<!; a named group (?<name> is one.
            const QStringView rest = QStringView(source).mid(i + 1);
            const bool plain = !rest.startsWith(QLatin1Char('?'));
            const bool named = rest.startsWith(QLatin1String("?<")) && !rest.startsWith(QLatin1String("?<="))
                && !rest.startsWith(QLatin1String("?<!"));
            groups += plain || named ? 1 : 0;
        }
    }
    return groups;
}

// Gives 0 both for no groups and when the source cannot be read.
qint64 captureCount(QV4::ExecutionEngine* engine, const QV4::Value& expression)
{
    QV4::Scope scope(engine);
    const QV4::ScopedFunctionObject source(scope, keptBuiltin(engine, sourceGetterName));
    if (!source) {
        return 0;
    }
    const QV4::ScopedValue text(scope, source->call(&expression, nullptr, 0));
    if (engine->hasException) {
        // Cleared here, or the error would stay pending in the engine.
        engine->catchException();
        return 0;
    }
    return capturingGroups(text->toQString());
}

void keepCaptureCounting(QV4::ExecutionEngine* engine)
{
    QV4::Scope scope(engine);
    const QV4::ScopedString source(scope, engine->newIdentifier(QStringLiteral("source")));
    QV4::ScopedProperty accessor(scope);
    // Fetches the accessor itself; an ordinary read would run the getter.
    engine->regExpPrototype()->getOwnProperty(source->toPropertyKey(), accessor);
    keepBuiltin(engine, sourceGetterName, QV4::Value::fromHeapObject(accessor->getter()));
}

} // namespace kelo::backend
