#include "guards/scriptelementguards.h"

#include "guards/builtinlookup.h"
#include "guards/builtinwalk.h"
#include "guards/regexpcaptures.h"
#include "guards/replacebyfunction.h"
#include "guards/scriptstackcheck.h"
#include "guards/scriptstackguards.h"

#include <QJSEngine>
#include <QString>
#include <QtQml/private/qv4arraybuffer_p.h>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4functionobject_p.h>
#include <QtQml/private/qv4scopedvalue_p.h>
#include <QtQml/private/qv4string_p.h>
#include <QtQml/private/qv4stringobject_p.h>
#include <QtQml/private/qv4typedarray_p.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace kelo::backend {

namespace {

// Each check below reads what the built-in would read (a length, the
// arguments converted) once, and hands the built-in the values it read, so
// that nothing a script runs between the check and the built-in (a getter, a
// valueOf) can make the built-in keep more than was checked.

QV4::ReturnedValue refuse(QV4::ExecutionEngine* engine, const QString& what)
{
    return engine->throwRangeError(what + QStringLiteral(", more than the script stack holds"));
}

QV4::Value argument(const QV4::Value* argv, int argc, int i)
{
    return i < argc ? argv[i] : QV4::Value::undefinedValue();
}

// Array.prototype.copyWithin keeps a slot for every element it copies: its
// count from the length and the arguments, as the built-in reckons it. The
// built-in is handed the positions it reckons from them, so that it copies
// no more even where it reads another length.
QV4::ReturnedValue guardedCopyWithin(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    QV4::ExecutionEngine* engine = function->engine();
    if (thisObject->isNullOrUndefined()) {
        return builtin(function, thisObject, argv, argc); // its TypeError
    }
    QV4::Scope scope(engine);
    QV4::ScopedObject instance(scope, thisObject->toObject(engine));
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    const double length = static_cast<double>(instance->getLength());
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    const double target = argument(argv, argc, 0).toInteger();
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    const double start = argument(argv, argc, 1).toInteger();
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    double end = length;
    if (argc > 2 && !argv[2].isUndefined()) {
        end = argv[2].toInteger();
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
    }
    const auto position = [length](double relative) {
        return relative < 0 ? std::max(length + relative, 0.0) : std::min(relative, length);
    };
    const double to = position(target);
    const double from = position(start);
    const double last = position(end);
    const double count = std::min(last - from, length - to);
    if (count > 0 && !valuesFit(*engine, static_cast<qint64>(count))) {
        return refuse(engine,
            QStringLiteral("Array.prototype.copyWithin: a copy of %1 elements").arg(static_cast<qint64>(count)));
    }
    QV4::Value* positions = scope.alloc(3);
    positions[0] = QV4::Value::fromDouble(to);
    positions[1] = QV4::Value::fromDouble(from);
    positions[2] = QV4::Value::fromDouble(last);
    return builtin(function, instance, positions, 3);
}

// Object.assign keeps two slots for every own property of a source. It is
// handed one source at a time, as it takes them, each counted just before:
// a getter of one source or a setter of the target may add properties to a
// later one. The keys of a proxy are its trap's answer, which only the
// built-in asks for; each step on a proxy is a step of the engine that
// checks the stack itself.

qint64 ownKeyCount(const QV4::Object* object)
{
    QV4::Scope scope(object->engine());
    QV4::Value* target = scope.alloc(1);
    const std::unique_ptr<QV4::OwnPropertyKeyIterator> keys(object->ownPropertyKeys(target));
    qint64 count = 0;
    while (keys->next(object).isValid()) {
        ++count;
    }
    return count;
}

QV4::ReturnedValue guardedAssign(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    if (argc < 2) {
        return builtin(function, thisObject, argv, argc);
    }
    QV4::ExecutionEngine* engine = function->engine();
    QV4::Scope scope(engine);
    const QV4::ScopedObject target(scope, argv[0].toObject(engine));
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    QV4::Value* pair = scope.alloc(2);
    pair[0] = target;
    QV4::ScopedObject source(scope);
    for (int i = 1; i < argc; ++i) {
        if (argv[i].isNullOrUndefined()) {
            continue;
        }
        source = argv[i].toObject(engine);
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        if (source->vtable()->type != QV4::Managed::Type_ProxyObject) {
            const qint64 keys = ownKeyCount(source);
            if (!valuesFit(*engine, 2 * keys)) {
                return refuse(engine, QStringLiteral("Object.assign: a source of %1 properties").arg(keys));
            }
        }
        pair[1] = source;
        builtin(function, thisObject, pair, 2);
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
    }
    return target->asReturnedValue();
}

// String.prototype.split by a text makes a piece for every separator it
// finds, in a loop of the engine's that nothing stops: a long text (a
// million empty pieces a megabyte of it) is split here, the same way, and the
// walk stops once the run is interrupted (its time or memory limit, a stop).
constexpr int quickSplitLength = 1 << 16;

QV4::ReturnedValue splitByText(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    QV4::ExecutionEngine* engine = function->engine();
    if (runStopping(engine)) {
        return QV4::Encode::undefined();
    }
    QV4::Scope scope(engine);
    QV4::ScopedString text(scope, thisObject->toString(engine));
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    if (text->d()->length() <= quickSplitLength) {
        return builtin(function, text, argv, argc);
    }
    const uint limit = argc > 1 && !argv[1].isUndefined() ? argv[1].toUInt32() : UINT_MAX;
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    QV4::ScopedArrayObject pieces(scope, engine->newArrayObject());
    if (limit == 0) {
        return pieces->asReturnedValue();
    }
    const QString separator = argv[0].toQString();
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    const QString source = text->toQString();
    QV4::ScopedString piece(scope);
    BuiltinWalk walk(engine);
    uint count = 0;
    if (separator.isEmpty()) {
        for (uint i = 0, n = std::min(limit, static_cast<uint>(source.size())); i < n; ++i) {
            if (walk.stopped()) {
                return QV4::Encode::undefined();
            }
            piece = engine->newString(source.mid(static_cast<int>(i), 1));
            pieces->arraySet(count++, piece);
        }
        return pieces->asReturnedValue();
    }
    int start = 0;
    for (int end = source.indexOf(separator, start); end != -1; end = source.indexOf(separator, start)) {
        if (walk.stopped()) {
            return QV4::Encode::undefined();
        }
        piece = engine->newString(source.mid(start, end - start));
        pieces->arraySet(count++, piece);
        start = end + static_cast<int>(separator.size());
        if (count >= limit) {
            return pieces->asReturnedValue();
        }
    }
    piece = engine->newString(source.mid(start));
    pieces->arraySet(count, piece);
    return pieces->asReturnedValue();
}

// String.prototype.split by a regular expression keeps a slot for every
// match, at most one a piece of the result. Where as many pieces as the text
// could give fit, it runs as it is; else it is handed a limit of as many
// pieces as fit, and a result that reached that limit is refused.
QV4::ReturnedValue guardedSplit(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    if (argc < 1 || argv[0].isUndefined() || thisObject->isNullOrUndefined()) {
        return builtin(function, thisObject, argv, argc);
    }
    if (!isRegularExpression(argv[0])) {
        return splitByText(builtin, function, thisObject, argv, argc);
    }
    QV4::ExecutionEngine* engine = function->engine();
    QV4::Scope scope(engine);
    QV4::ScopedString text(scope, thisObject->toString(engine));
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    const bool limited = argc > 1 && !argv[1].isUndefined();
    const qint64 limit = limited ? argv[1].toUInt32() : UINT_MAX;
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    QV4::Value* arguments = scope.alloc(2);
    arguments[0] = argv[0];
    arguments[1] = limited ? QV4::Value::fromDouble(static_cast<double>(limit)) : QV4::Value::undefinedValue();
    // Each match moves on by a character at least and gives a piece.
    if (valuesFit(*engine, std::min<qint64>(text->d()->length() + 1, limit))) {
        return builtin(function, text, arguments, 2);
    }
    const qint64 most = valueRoom(*engine);
    arguments[1] = QV4::Value::fromDouble(static_cast<double>(most));
    const QV4::ScopedObject pieces(scope, builtin(function, text, arguments, 2));
    if (engine->hasException || !pieces) {
        return QV4::Encode::undefined();
    }
    if (pieces->getLength() >= most) {
        return refuse(engine, QStringLiteral("String.prototype.split: more than %1 pieces").arg(most));
    }
    return pieces->asReturnedValue();
}

// %TypedArray%.prototype.includes keeps a slot for every element it looks at
// until it finds the value. Where the elements after the start do not all
// fit, the value is looked for first, reading the elements as the built-in
// does, which runs no script.
QV4::ReturnedValue guardedTypedIncludes(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    const QV4::TypedArray* array = thisObject->as<QV4::TypedArray>();
    if (!array || array->d()->buffer->isDetachedBuffer() || array->length() == 0) {
        return builtin(function, thisObject, argv, argc);
    }
    QV4::ExecutionEngine* engine = function->engine();
    QV4::Scope scope(engine);
    QV4::Value* arguments = scope.alloc(std::max(argc, 1));
    std::copy(argv, argv + argc, arguments);
    if (argc == 0) {
        arguments[0] = QV4::Value::undefinedValue();
    }
    const double length = array->length();
    double start = 0;
    if (argc > 1 && !argv[1].isUndefined()) {
        start = argv[1].toInteger();
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        arguments[1] = QV4::Value::fromDouble(start);
    }
    const double first = start >= 0 ? start : std::max(length + start, 0.0);
    const double steps = length - first;
    if (steps > 0 && !valuesFit(*engine, static_cast<qint64>(steps))) {
        const double last = first + static_cast<double>(valueRoom(*engine));
        bool found = false;
        QV4::ScopedValue element(scope);
        for (double i = first; i < length && i < last && !found; ++i) {
            element = array->get(static_cast<uint>(i));
            found = element->sameValueZero(arguments[0]);
        }
        if (!found) {
            return refuse(engine,
                QStringLiteral("TypedArray.prototype.includes: a search of %1 elements")
                    .arg(static_cast<qint64>(steps)));
        }
    }
    return builtin(function, thisObject, arguments, argc);
}

// String.prototype.replace by a regular expression and a function keeps the
// function's arguments, one a capture, for all of its calls, once every
// match is found. The text is read here, so that no script runs between the
// count and the built-in.
// By a global regular expression and a text, a text longer than this is
// walked (replacebyfunction.h), unless what the engine makes of it is little
// (makesLittle): a shorter one takes the engine a fraction of a second
// whatever it finds.
constexpr int quickReplaceLength = 1 << 16;

// What the engine's own replace of a long text by a plain replacement text
// makes at most (its matches' places, a few integers a match, and the
// result, the replacement's characters at each place the text has) is
// little beside a run's memory: the engine's loop, which no limit stops,
// ends in a fraction of a second and with little memory. A replacement with
// $ patterns may repeat the text at each match ($', $`), and one that is no
// text converts only once the matches are found: both are walked.
constexpr qint64 littleReplaceBytes = qint64(64) << 20;

bool makesLittle(const QV4::String& text, const QV4::Value& replacement)
{
    const QV4::String* replacementText = replacement.stringValue();
    if (replacementText == nullptr) {
        return false;
    }
    const QString written = replacementText->toQString();
    if (written.contains(QLatin1Char('$'))) {
        return false;
    }
    const qint64 places = qint64(text.d()->length()) + 1;
    return places * (qint64(written.size()) * qint64(sizeof(QChar)) + 16) <= littleReplaceBytes;
}

QV4::ReturnedValue replaceInLongText(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    QV4::ExecutionEngine* engine = function->engine();
    if (runStopping(engine)) {
        return QV4::Encode::undefined();
    }
    QV4::Scope scope(engine);
    // The text of a String object as it holds it, of anything else as it
    // converts, as the engine takes it.
    QV4::ScopedString text(scope);
    if (thisObject->as<QV4::Object>() && thisObject->as<QV4::Object>()->isStringObject()) {
        text = static_cast<const QV4::Heap::StringObject*>(thisObject->as<QV4::Object>()->d())->string;
    } else {
        text = thisObject->toString(engine);
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        thisObject = text;
    }
    if (text->d()->length() > quickReplaceLength && !makesLittle(*text, argument(argv, argc, 1))) {
        QV4::ScopedObject expression(scope, argv[0]);
        if (const std::optional<QV4::ReturnedValue> replaced
            = replaceByText(engine, expression, text, argument(argv, argc, 1))) {
            return *replaced;
        }
    }
    return builtin(function, thisObject, argv, argc);
}

QV4::ReturnedValue guardedStringReplace(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    if (argc < 1 || !isRegularExpression(argv[0]) || thisObject->isNullOrUndefined()) {
        return builtin(function, thisObject, argv, argc);
    }
    if (argc < 2 || !argv[1].as<QV4::FunctionObject>()) {
        return replaceInLongText(builtin, function, thisObject, argv, argc);
    }
    QV4::ExecutionEngine* engine = function->engine();
    QV4::Scope scope(engine);
    QV4::ScopedString text(scope, thisObject->toString(engine));
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    // The match, its captures, its position and the text.
    const qint64 captures = captureCount(engine, argv[0]);
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    const qint64 values = captures + 3;
    if (!valuesFit(*engine, values)) {
        return refuse(
            engine, QStringLiteral("String.prototype.replace: a replacement function of %1 arguments").arg(values));
    }
    QV4::ScopedObject expression(scope, argv[0]);
    if (const std::optional<QV4::ReturnedValue> replaced
        = replaceByFunction(engine, expression, text, argv[1].as<QV4::FunctionObject>())) {
        return *replaced;
    }
    return builtin(function, text, argv, argc);
}

} // namespace

void installElementGuards(QJSEngine& engine)
{
    QV4::ExecutionEngine* v4 = engine.handle();
    keepCaptureCounting(v4);
    keepReplaceByFunction(v4);
    guardBuiltin(*v4, *v4->arrayPrototype(), QStringLiteral("copyWithin"), guardedCopyWithin);
    guardBuiltin(*v4, *v4->objectCtor(), QStringLiteral("assign"), guardedAssign);
    guardBuiltin(*v4, *v4->stringPrototype(), QStringLiteral("split"), guardedSplit);
    guardBuiltin(*v4, *v4->stringPrototype(), QStringLiteral("replace"), guardedStringReplace);
    guardBuiltin(*v4, *v4->intrinsicTypedArrayPrototype(), QStringLiteral("includes"), guardedTypedIncludes);
}

} // namespace kelo::backend
