/*
 * Bounds the size of texts that repeat, padStart, padEnd and the two join built-ins would produce,
 * by working out the length before the built-in runs. A guard converts the arguments that decide
 * the length, asks the shared check whether that many characters fit the engine's limit, and then
 * either returns with the RangeError pending or calls the engine's own entry. The limit is kept
 * with the engine, so two engines in one process can have different ones. Conversions can run
 * script code, so each is followed by a test for a pending exception before its result is used.
 */
#include "guards/scriptresultsizeguards.h"

#include "guards/scriptstackguards.h"

#include <kelo/scripting/scriptvaluelimits.h>

#include <QJSEngine>
#include <QString>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4functionobject_p.h>
#include <QtQml/private/qv4scopedvalue_p.h>
#include <QtQml/private/qv4string_p.h>
#include <QtQml/private/qv4typedarray_p.h>

#include <cmath>
#include <limits>

namespace kelo::backend {

namespace {

// Each check converts what the built-in converts (the receiver's text, a
// count, a separator) once, in the built-in's order, and hands the built-in
// the converted values, so that a script's valueOf or toString runs once, as
// in the engine, and cannot change what was checked.

struct ResultSizeLimit : QV4::ExecutionEngine::Deletable {
    explicit ResultSizeLimit(QV4::ExecutionEngine*) { }

    // Until the installer sets a limit, this holds the largest value, which no text that could be
    // built reaches.
    qint64 limitBytes = std::numeric_limits<qint64>::max();
};

V4_DEFINE_EXTENSION(ResultSizeLimit, resultSizeLimit)

QV4::Value argument(const QV4::Value* argv, int argc, int i)
{
    // A missing argument reads as undefined, as a script function sees it; converted to a number
    // it gives NaN.
    return i < argc ? argv[i] : QV4::Value::undefinedValue();
}

// True, with the RangeError thrown, where a result of `length` characters is
// above the limit.
bool refused(QV4::ExecutionEngine* engine, const char* name, double length)
{
    const qint64 limitBytes = resultSizeLimit(engine)->limitBytes;
    // A character takes two bytes, so 6 characters need 12: a limit of 12 lets them pass, one of
    // 11 refuses them. The sum is done in doubles, where a huge count cannot wrap round to a small
    // one; a NaN length compares false and is not refused.
    if (!(length * 2 > static_cast<double>(limitBytes))) {
        return false;
    }
    engine->throwRangeError(QStringLiteral("%1: a result of %2 characters is above the limit of %3 bytes (program "
                                           "setting %4)")
                                .arg(QLatin1String(name), QV4::Value::fromDouble(length).toQStringNoThrow())
                                .arg(limitBytes)
                                .arg(QLatin1String(maxValueBytesSettingKey)));
    return true;
}

QV4::ReturnedValue guardedRepeat(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    // The built-in throws its own TypeError for a null or undefined receiver, before any argument
    // is converted.
    if (thisObject->isNullOrUndefined()) {
        return builtin(function, thisObject, argv, argc);
    }
    QV4::ExecutionEngine* engine = function->engine();
    QV4::Scope scope(engine);
    // Held in the scope because converting the count below can run a script and collect garbage.
    QV4::ScopedString text(scope, thisObject->toString(engine));
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    QV4::ScopedValue count(scope, QV4::Value::fromDouble(argument(argv, argc, 0).toNumber()));
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    const double times = std::floor(count->asDouble());
    // "abc" repeated 2.7 times counts as 3 * 2 = 6 characters. Negative, NaN and infinite counts
    // are measured as 0, which leaves the built-in to answer them, with its RangeError where the
    // count is out of range.
    const double length = std::isfinite(times) && times > 0 ? text->d()->length() * times : 0;
    if (refused(engine, "String.prototype.repeat", length)) {
        return QV4::Encode::undefined();
    }
    return builtin(function, text, count, 1);
}

// padStart and padEnd: the result is as long as the length asked for, where
// that is longer than the text.
QV4::ReturnedValue guardedPad(const char* name, QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    if (thisObject->isNullOrUndefined()) {
        return builtin(function, thisObject, argv, argc);
    }
    QV4::ExecutionEngine* engine = function->engine();
    QV4::Scope scope(engine);
    QV4::ScopedString text(scope, thisObject->toString(engine));
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    // The built-in takes its arguments as one array, so both values sit in adjacent slots of the
    // engine's stack, where the garbage collector sees them.
    QV4::Value* converted = scope.alloc(2);
    converted[0] = QV4::Value::fromDouble(argument(argv, argc, 0).toNumber());
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    // The fill text is handed on unconverted: it decides which characters are added, not how long
    // the result gets.
    converted[1] = argument(argv, argc, 1);
    const double length = converted[0].asDouble();
    // A length no greater than the text's adds nothing, so padding a text already above the limit
    // to a shorter length is not refused. An infinite length is.
    if (length > text->d()->length() && refused(engine, name, length)) {
        return QV4::Encode::undefined();
    }
    // The argument count tells the built-in whether a fill was given.
    return builtin(function, text, converted, argc > 1 ? 2 : 1);
}

QV4::ReturnedValue guardedPadStart(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    return guardedPad("String.prototype.padStart", builtin, function, thisObject, argv, argc);
}

QV4::ReturnedValue guardedPadEnd(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    return guardedPad("String.prototype.padEnd", builtin, function, thisObject, argv, argc);
}

// The separators of `elements` joined: the separator converted to a text
// (undefined stands for ","), refused where they alone pass the limit.
QV4::ReturnedValue joinChecked(const char* name, QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* receiver, double elements, const QV4::Value* argv, int argc)
{
    QV4::ExecutionEngine* engine = function->engine();
    QV4::Scope scope(engine);
    QV4::ScopedValue separator(scope, argument(argv, argc, 0));
    // The width of the default ",", used when the separator is undefined. Null is not undefined:
    // it becomes the text "null", of width 4.
    double width = 1;
    if (!separator->isUndefined()) {
        separator = separator->toString(engine);
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        width = separator->stringValue()->d()->length();
    }
    // A lower bound of the result, without the elements' own texts: 1001 elements joined by ", "
    // need 1000 * 2 = 2000 characters, 4000 bytes. With one element or none there is no separator,
    // and the subtraction must not give a negative length.
    if (refused(engine, name, elements > 1 ? (elements - 1) * width : 0)) {
        return QV4::Encode::undefined();
    }
    return builtin(function, receiver, separator, 1);
}

QV4::ReturnedValue guardedArrayJoin(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    if (thisObject->isNullOrUndefined()) {
        return builtin(function, thisObject, argv, argc);
    }
    QV4::ExecutionEngine* engine = function->engine();
    QV4::Scope scope(engine);
    QV4::ScopedObject object(scope, thisObject->toObject(engine));
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    const QV4::ScopedValue length(scope, object->get(engine->id_length()));
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    // The length of an array-like object can be any value, even an object whose valueOf throws,
    // hence the test that follows.
    const double elements = length->toLength();
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    return joinChecked("Array.prototype.join", builtin, function, object, elements, argv, argc);
}

QV4::ReturnedValue guardedTypedArrayJoin(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    const QV4::TypedArray* array = thisObject->as<QV4::TypedArray>();
    if (array == nullptr) {
        // Its TypeError.
        return builtin(function, thisObject, argv, argc);
    }
    // The count comes from the array itself, not from its "length" property, so no script runs to
    // obtain it.
    return joinChecked("TypedArray.prototype.join", builtin, function, thisObject, array->length(), argv, argc);
}

} // namespace

void installResultSizeGuards(QJSEngine& engine, qint64 limitBytes)
{
    QV4::ExecutionEngine* v4 = engine.handle();
    resultSizeLimit(v4)->limitBytes = limitBytes;
    guardBuiltin(*v4, *v4->stringPrototype(), QStringLiteral("repeat"), guardedRepeat);
    guardBuiltin(*v4, *v4->stringPrototype(), QStringLiteral("padStart"), guardedPadStart);
    guardBuiltin(*v4, *v4->stringPrototype(), QStringLiteral("padEnd"), guardedPadEnd);
    guardBuiltin(*v4, *v4->arrayPrototype(), QStringLiteral("join"), guardedArrayJoin);
    // Typed arrays of every element type inherit join from this one prototype, and it is a
    // different function from the one of Array.prototype.
    guardBuiltin(*v4, *v4->intrinsicTypedArrayPrototype(), QStringLiteral("join"), guardedTypedArrayJoin);
}

} // namespace kelo::backend
