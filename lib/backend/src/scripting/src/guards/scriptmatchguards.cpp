#include "guards/scriptmatchguards.h"

#include "guards/builtinlookup.h"
#include "guards/builtinwalk.h"
#include "guards/regexpcaptures.h"
#include "guards/scriptstackcheck.h"
#include "guards/scriptstackguards.h"

#include <QJSEngine>
#include <QString>
#include <QtQml/private/qv4arrayobject_p.h>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4functionobject_p.h>
#include <QtQml/private/qv4scopedvalue_p.h>
#include <QtQml/private/qv4string_p.h>
#include <QtQml/private/qv4symbol_p.h>

#include <algorithm>

namespace kelo::backend {

namespace {

// The engine's own RegExp.prototype.exec and getters of `global` and
// `unicode`, kept when the guards are installed.
const char* const execName = "_keloRegExpExec";
const char* const globalName = "_keloRegExpGlobal";
const char* const unicodeName = "_keloRegExpUnicode";

QV4::Value argument(const QV4::Value* argv, int argc, int i)
{
    return i < argc ? argv[i] : QV4::Value::undefinedValue();
}

bool sameObject(const QV4::Value& value, QV4::ReturnedValue kept)
{
    return value.heapObject() && value.heapObject() == QV4::Value::fromReturnedValue(kept).heapObject();
}

// Whether reading the flag `name` of the expression runs none of a
// script's code: a data property, or the engine's own accessor kept as
// `keptName`.
bool readsPlainly(
    QV4::ExecutionEngine* engine, const QV4::Object* expression, const QString& name, const char* keptName)
{
    QV4::Scope scope(engine);
    QV4::ScopedString key(scope, engine->newIdentifier(name));
    QV4::ScopedProperty property(scope);
    const std::optional<QV4::PropertyAttributes> attributes = findProperty(expression, key->toPropertyKey(), property);
    return attributes && (!attributes->isAccessor() || sameObject(property->value, keptBuiltin(engine, keptName)));
}

// A regular expression whose matches the engine's own exec gives, and
// whose flags are read without a script's code.
bool matchesByTheEnginesExec(QV4::ExecutionEngine* engine, const QV4::Object* expression)
{
    if (!isRegularExpression(*expression) || !readsPlainly(engine, expression, QStringLiteral("global"), globalName)
        || !readsPlainly(engine, expression, QStringLiteral("unicode"), unicodeName)) {
        return false;
    }
    QV4::Scope scope(engine);
    QV4::ScopedString key(scope, engine->newIdentifier(QStringLiteral("exec")));
    QV4::ScopedProperty property(scope);
    const std::optional<QV4::PropertyAttributes> attributes = findProperty(expression, key->toPropertyKey(), property);
    return attributes && attributes->isData() && sameObject(property->value, keptBuiltin(engine, execName));
}

// A match of the expression, as the engine asks for one: its own exec where
// it has one that is a function, else the engine's.
QV4::ReturnedValue execute(QV4::ExecutionEngine* engine, const QV4::Object* expression, const QV4::Value& text)
{
    QV4::Scope scope(engine);
    QV4::ScopedString key(scope, engine->newIdentifier(QStringLiteral("exec")));
    const QV4::ScopedFunctionObject exec(scope, expression->get(key));
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    if (exec) {
        const QV4::ScopedValue result(scope, exec->call(expression, &text, 1));
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        if (!result->isNull() && !result->isObject()) {
            return engine->throwTypeError();
        }
        return result->asReturnedValue();
    }
    if (!isRegularExpression(*expression)) {
        return engine->throwTypeError();
    }
    const QV4::ScopedFunctionObject own(scope, keptBuiltin(engine, execName));
    return own->call(expression, &text, 1);
}

int advancedIndex(int index, const QString& text, bool unicode)
{
    if (unicode && index < text.size() - 1 && text.at(index).isHighSurrogate() && text.at(index + 1).isLowSurrogate()) {
        ++index;
    }
    return index + 1;
}

// An empty match moves the expression's lastIndex on by a character.
void advanceOnEmptyMatch(
    QV4::ExecutionEngine* engine, bool unicode, QV4::Object* expression, const QV4::String* match, const QString& text)
{
    if (match->d()->length() != 0) {
        return;
    }
    QV4::Scope scope(engine);
    const QV4::ScopedValue lastIndex(scope, expression->get(engine->id_lastIndex()));
    const int next = advancedIndex(static_cast<int>(lastIndex->toLength()), text, unicode);
    if (!expression->put(engine->id_lastIndex(), QV4::Value::fromInt32(next))) {
        engine->throwTypeError();
    }
}

bool flag(QV4::ExecutionEngine* engine, QV4::Object* expression, const QString& name)
{
    QV4::Scope scope(engine);
    QV4::ScopedString key(scope, engine->newIdentifier(name));
    return QV4::ScopedValue(scope, expression->get(key))->toBoolean();
}

// Each guard: nothing once the run is stopping, the built-in itself for a
// receiver that is no object (its TypeError), else `expression` and `text`,
// the text converted as the built-in converts it.
#define KELO_MATCH_CALL                                                                                                \
    QV4::ExecutionEngine* engine = function->engine();                                                                 \
    if (runStopping(engine)) {                                                                                         \
        return QV4::Encode::undefined();                                                                               \
    }                                                                                                                  \
    if (!thisObject->as<QV4::Object>()) {                                                                              \
        return builtin(function, thisObject, argv, argc);                                                              \
    }                                                                                                                  \
    QV4::Scope scope(engine);                                                                                          \
    QV4::ScopedObject expression(scope, thisObject);                                                                   \
    QV4::ScopedString text(scope, argument(argv, argc, 0).toString(engine));                                           \
    if (engine->hasException) {                                                                                        \
        return QV4::Encode::undefined();                                                                               \
    }

// A text of at most this many characters is matched or replaced in by the
// engine's own loop, which nothing stops: a fraction of a second whatever it
// finds. A longer one (a match for every character of a text of a hundred
// million makes gigabytes of texts) is walked here, the same way, and the walk
// stops once the run is interrupted.
constexpr int quickMatchLength = 1 << 16;

QV4::ReturnedValue guardedMatch(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    KELO_MATCH_CALL
    if (text->d()->length() <= quickMatchLength && matchesByTheEnginesExec(engine, expression)) {
        return builtin(function, expression, text, 1);
    }
    if (!flag(engine, expression, QStringLiteral("global"))) {
        return execute(engine, expression, text);
    }
    const bool unicode = flag(engine, expression, QStringLiteral("unicode"));
    expression->put(engine->id_lastIndex(), QV4::Value::fromInt32(0));
    const QString source = text->toQString();
    QV4::ScopedArrayObject matches(scope, engine->newArrayObject());
    QV4::ScopedValue result(scope);
    QV4::ScopedValue found(scope);
    QV4::ScopedString matchText(scope);
    BuiltinWalk walk(engine);
    for (uint n = 0;; ++n) {
        if (walk.stopped()) {
            return QV4::Encode::undefined();
        }
        result = execute(engine, expression, text);
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        if (result->isNull()) {
            return n > 0 ? matches->asReturnedValue() : QV4::Encode::null();
        }
        found = static_cast<QV4::Object&>(*result).get(QV4::PropertyKey::fromArrayIndex(0));
        matchText = found->toString(engine);
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        matches->arraySet(n, matchText);
        advanceOnEmptyMatch(engine, unicode, expression, matchText, source);
    }
}

// A replacement text with its $ patterns filled in, as the engine fills them
// in for RegExp.prototype[Symbol.replace]: $$, $&, $`, $', and $n or $nn,
// read as two digits where a second follows, of a capture that exists (a
// capture that is not a string gives nothing); anything else as written.
QString substitution(const QString& matched, const QString& text, int position, const QV4::Value* captures,
    int captureCount, const QString& replacement)
{
    QString result;
    const int tail = position + static_cast<int>(matched.size());
    int dollar = -1;
    for (int i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement.at(i);
        if (dollar < 0) {
            if (c == QLatin1Char('$')) {
                dollar = i;
            } else {
                result += c;
            }
            continue;
        }
        if (c == QLatin1Char('$')) {
            result += QLatin1Char('$');
        } else if (c == QLatin1Char('&')) {
            result += matched;
        } else if (c == QLatin1Char('`')) {
            result += text.left(position);
        } else if (c == QLatin1Char('\'')) {
            result += text.mid(tail);
        } else if (c.isDigit() && c.unicode() < 128) {
            int n = c.unicode() - '0';
            if (i + 1 < replacement.size() && replacement.at(i + 1).unicode() >= '0'
                && replacement.at(i + 1).unicode() <= '9') {
                n = n * 10 + replacement.at(i + 1).unicode() - '0';
                ++i;
            }
            if (n > 0 && n <= captureCount) {
                if (const QV4::String* capture = captures[n].stringValue()) {
                    result += capture->toQString();
                }
            } else {
                result += replacement.mid(dollar, i - dollar + 1);
            }
        } else {
            result += QLatin1Char('$');
            result += c;
        }
        dollar = -1;
    }
    if (dollar >= 0) {
        result += QLatin1Char('$');
    }
    return result;
}

QV4::ReturnedValue refuseCaptures(QV4::ExecutionEngine* engine, qint64 captures)
{
    return engine->throwRangeError(
        QStringLiteral("RegExp.prototype[Symbol.replace]: a match of %1 captures, more than the script stack holds")
            .arg(captures));
}

QV4::ReturnedValue guardedReplace(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    KELO_MATCH_CALL
    QV4::ScopedFunctionObject replaceFunction(scope, argument(argv, argc, 1));
    QV4::ScopedString replaceText(scope);
    if (!replaceFunction) {
        replaceText = argument(argv, argc, 1).toString(engine);
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
    }
    if (text->d()->length() <= quickMatchLength && matchesByTheEnginesExec(engine, expression)) {
        // Each match holds the expression's captures; the replacement
        // function's arguments are kept for each.
        const qint64 captures = captureCount(engine, expression);
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        if (!valuesFit(*engine, captures + 3)) {
            return refuseCaptures(engine, captures);
        }
        QV4::Value* arguments = scope.alloc(2);
        arguments[0] = text;
        arguments[1] = replaceFunction ? argument(argv, argc, 1) : QV4::Value::fromHeapObject(replaceText->d());
        return builtin(function, expression, arguments, 2);
    }
    const QString source = text->toQString();
    const int sourceLength = static_cast<int>(source.size());
    const bool global = flag(engine, expression, QStringLiteral("global"));
    bool unicode = false;
    if (global) {
        unicode = flag(engine, expression, QStringLiteral("unicode"));
        if (!expression->put(engine->id_lastIndex(), QV4::Value::fromInt32(0))) {
            return engine->throwTypeError();
        }
    }
    QV4::ScopedArrayObject results(scope, engine->newArrayObject());
    uint count = 0;
    QV4::ScopedValue result(scope);
    QV4::ScopedValue found(scope);
    QV4::ScopedString matchText(scope);
    BuiltinWalk walk(engine);
    for (;;) {
        if (walk.stopped()) {
            return QV4::Encode::undefined();
        }
        result = execute(engine, expression, text);
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        if (result->isNull()) {
            break;
        }
        results->arraySet(count++, result);
        if (!global) {
            break;
        }
        found = static_cast<QV4::Object&>(*result).get(QV4::PropertyKey::fromArrayIndex(0));
        matchText = found->toString(engine);
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        advanceOnEmptyMatch(engine, unicode, expression, matchText, source);
    }
    QString accumulated;
    int nextPosition = 0;
    QV4::ScopedObject matched(scope);
    QV4::ScopedValue value(scope);
    for (uint i = 0; i < count; ++i) {
        if (walk.stopped()) {
            return QV4::Encode::undefined();
        }
        matched = results->get(i);
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        const int captures = std::max(static_cast<int>(matched->getLength()) - 1, 0);
        found = matched->get(QV4::PropertyKey::fromArrayIndex(0));
        matchText = found->toString(engine);
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        const QString matchString = matchText->toQString();
        value = matched->get(engine->id_index());
        const int position = std::max(std::min(value->toInt32(), sourceLength), 0);
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        if (!valuesFit(*engine, qint64(captures) + 3)) {
            return refuseCaptures(engine, captures);
        }
        const QV4::Scope inner(engine);
        QV4::Value* arguments = inner.alloc(captures + 3);
        for (int n = 1; n <= captures; ++n) {
            value = matched->get(QV4::PropertyKey::fromArrayIndex(static_cast<uint>(n)));
            if (!value->isUndefined()) {
                arguments[n] = value->toString(engine);
            }
        }
        QString replacement;
        if (replaceFunction) {
            arguments[0] = matchText;
            arguments[captures + 1] = QV4::Value::fromInt32(position);
            arguments[captures + 2] = text;
            value = replaceFunction->call(nullptr, arguments, captures + 3);
            if (engine->hasException) {
                return QV4::Encode::undefined();
            }
            replacement = value->toQString();
        } else {
            replacement = substitution(matchString, source, position, arguments, captures, replaceText->toQString());
        }
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        if (position >= nextPosition) {
            accumulated += QStringView(source).mid(nextPosition, position - nextPosition);
            accumulated += replacement;
            nextPosition = position + static_cast<int>(matchString.size());
        }
    }
    if (nextPosition < sourceLength) {
        accumulated += QStringView(source).mid(nextPosition);
    }
    return engine->newString(accumulated)->asReturnedValue();
}

void keepAccessor(QV4::ExecutionEngine* engine, const QString& name, const char* keptName)
{
    QV4::Scope scope(engine);
    QV4::ScopedString key(scope, engine->newIdentifier(name));
    QV4::ScopedProperty property(scope);
    engine->regExpPrototype()->getOwnProperty(key->toPropertyKey(), property);
    keepBuiltin(engine, keptName, QV4::Value::fromHeapObject(property->getter()));
}

#undef KELO_MATCH_CALL

} // namespace

void installMatchGuards(QJSEngine& engine)
{
    QV4::ExecutionEngine* v4 = engine.handle();
    {
        QV4::Scope scope(v4);
        QV4::ScopedString exec(scope, v4->newIdentifier(QStringLiteral("exec")));
        const QV4::ScopedValue own(scope, v4->regExpPrototype()->get(exec));
        keepBuiltin(v4, execName, own);
    }
    keepAccessor(v4, QStringLiteral("global"), globalName);
    keepAccessor(v4, QStringLiteral("unicode"), unicodeName);
    keepCaptureCounting(v4);
    guardBuiltin(*v4, *v4->regExpPrototype(), v4->symbol_match(), guardedMatch);
    guardBuiltin(*v4, *v4->regExpPrototype(), v4->symbol_replace(), guardedReplace);
}

} // namespace kelo::backend
