#include "scriptwidthguards.h"

#include "scriptguardfile.h"

#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4functionobject_p.h>
#include <QtQml/private/qv4scopedvalue_p.h>

#include <locale.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace kelo::backend {

namespace {

// JSON.parse itself, in native code: a SyntaxError of the parser then names
// the script's line, not one of a guard's. Walking a long text here costs a
// fraction of the parse itself.
class GuardedJsonParse : public QObject {
    Q_OBJECT

public:
    // roomFor, original and restoreNumbers come from the guard's script.
    GuardedJsonParse(QJSEngine& engine, QJSValue roomFor, QJSValue original, QJSValue restoreNumbers)
        : QObject(&engine)
        , m_engine(engine)
        , m_roomFor(std::move(roomFor))
        , m_original(std::move(original))
        , m_restoreNumbers(std::move(restoreNumbers))
        , m_toText(engine.globalObject().property(QStringLiteral("String")))
    {
    }

    Q_INVOKABLE QJSValue parse(const QJSValue& text) { return parse(text, QJSValue()); }

    Q_INVOKABLE QJSValue parse(const QJSValue& text, const QJSValue& reviver)
    {
        // A thrown value comes back from call(); String() returns only strings
        // and the parser never an error object (this engine ignores revivers).
        QJSValue source = text;
        if (!text.isString()) {
            source = m_toText.call({ text });
            if (!source.isString()) {
                rethrow(source);
                return {};
            }
        }
        const QString string = source.toString();
        if (string.size() > minCheckedLength) {
            const qint64 open = openValues(string);
            if (!m_roomFor.call({ static_cast<double>(open) }).toBool()) {
                m_engine.throwError(QJSValue::RangeError,
                    QStringLiteral("JSON.parse: a text with %1 elements open at once, more than the script stack holds")
                        .arg(open));
                return {};
            }
        }
        QJSValueList arguments { source };
        if (!reviver.isUndefined()) {
            arguments.append(reviver);
        }
        QJSValue result = m_original.call(arguments);
        if (result.isError()) {
            if (std::optional<QJSValue> read = withNumbersOutOfRange(string, result)) {
                return *read;
            }
            rethrow(result);
            return {};
        }
        return result;
    }

private:
    // Throws a value caught by call() again, as an error of its kind with its
    // message (this engine throws no given value from native code).
    void rethrow(const QJSValue& thrown)
    {
        static const std::pair<const char*, QJSValue::ErrorType> kinds[]
            = { { "EvalError", QJSValue::EvalError }, { "RangeError", QJSValue::RangeError },
                  { "ReferenceError", QJSValue::ReferenceError }, { "SyntaxError", QJSValue::SyntaxError },
                  { "TypeError", QJSValue::TypeError }, { "URIError", QJSValue::URIError } };
        if (!thrown.isError()) {
            m_engine.throwError(thrown.toString());
            return;
        }
        const QString name = thrown.property(QStringLiteral("name")).toString();
        QJSValue::ErrorType kind = QJSValue::GenericError;
        for (const auto& [text, type] : kinds) {
            if (name == QLatin1String(text)) {
                kind = type;
            }
        }
        m_engine.throwError(kind, thrown.property(QStringLiteral("message")).toString());
    }

    // The engine's parser refuses numbers beyond the range of a double
    // (1e309, 1e-400), which JSON allows and which read as their nearest
    // double: an infinity or a zero. A text that failed is read again with
    // each such number written as a string of a mark no text can hold, and
    // the marks are then replaced by the numbers. Nothing when the text has
    // no such number or fails for another reason.
    std::optional<QJSValue> withNumbersOutOfRange(const QString& text, const QJSValue& failure)
    {
        if (failure.property(QStringLiteral("name")).toString() != QLatin1String("SyntaxError")) {
            return std::nullopt;
        }
        const QString mark = QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char(':');
        QString written;
        QJSValue numbers = m_engine.newArray();
        quint32 count = 0;
        bool inString = false;
        const QChar* const characters = text.constData();
        const int size = text.size();
        int copied = 0;
        for (int i = 0; i < size; ++i) {
            const char16_t c = characters[i].unicode();
            if (inString) {
                if (c == u'\\') {
                    ++i;
                } else if (c == u'"') {
                    inString = false;
                }
                continue;
            }
            if (c == u'"') {
                inString = true;
                continue;
            }
            if (c != u'-' && (c < u'0' || c > u'9')) {
                continue;
            }
            const int end = numberEnd(characters, size, i);
            if (end == i) {
                continue;
            }
            const QString token = text.mid(i, end - i);
            bool ok = false;
            token.toDouble(&ok);
            if (!ok) {
                written += QStringView(characters + copied, i - copied);
                written += QLatin1Char('"') + mark + QString::number(count) + QLatin1Char('"');
                numbers.setProperty(count++, nearestDouble(token));
                copied = end;
            }
            i = end - 1;
        }
        if (count == 0) {
            return std::nullopt;
        }
        written += QStringView(characters + copied, size - copied);
        const QJSValue read = m_original.call({ written });
        if (read.isError()) {
            return std::nullopt;
        }
        return m_restoreNumbers.call({ read, mark, numbers });
    }

    // The end of the JSON number that starts at `start`: -?(0|[1-9][0-9]*)
    // (.[0-9]+)?([eE][+-]?[0-9]+)?; start itself when none starts there.
    static int numberEnd(const QChar* text, int size, int start)
    {
        const auto digit = [&](int i) { return i < size && text[i] >= u'0' && text[i] <= u'9'; };
        const auto digits = [&](int i) {
            while (digit(i)) {
                ++i;
            }
            return i;
        };
        int i = start;
        if (text[i] == u'-') {
            ++i;
        }
        if (!digit(i)) {
            return start;
        }
        i = text[i] == u'0' ? i + 1 : digits(i);
        if (i < size && text[i] == u'.') {
            if (!digit(i + 1)) {
                return start;
            }
            i = digits(i + 1);
        }
        if (i < size && (text[i] == u'e' || text[i] == u'E')) {
            int exponent = i + 1;
            if (exponent < size && (text[exponent] == u'+' || text[exponent] == u'-')) {
                ++exponent;
            }
            if (!digit(exponent)) {
                return start;
            }
            i = digits(exponent);
        }
        return i;
    }

    // The double nearest to a JSON number, read in the C locale whatever
    // the program's: an infinity above the range, a zero below it.
    static double nearestDouble(const QString& token)
    {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return strtod_l(token.toLatin1().constData(), nullptr, c);
    }

    // A shorter text has fewer elements than the stack's slack.
    static constexpr qsizetype minCheckedLength = 4096;

    // The most array elements open at once while the text is read: those of
    // every array that one point of the text is inside, counted from their
    // commas (an empty one counts one). The parser keeps the members of an
    // object one at a time. Strings are skipped; a text that is no JSON is
    // counted all the same and left to the parser.
    static qint64 openValues(const QString& text)
    {
        std::vector<qint64> counts;
        qint64 open = 0;
        qint64 most = 0;
        bool inString = false;
        const QChar* const characters = text.constData();
        const qsizetype size = text.size();
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = characters[i].unicode();
            if (inString) {
                if (c == u'\\') {
                    ++i;
                } else if (c == u'"') {
                    inString = false;
                }
                continue;
            }
            switch (c) {
            case u'"':
                inString = true;
                break;
            case u'[':
                counts.push_back(1);
                ++open;
                break;
            case u'{':
                counts.push_back(0);
                break;
            case u',':
                // Commas of an object (count 0) count nothing.
                if (!counts.empty() && counts.back() > 0) {
                    ++counts.back();
                    ++open;
                }
                break;
            case u']':
            case u'}':
                if (!counts.empty()) {
                    open -= counts.back();
                    counts.pop_back();
                }
                break;
            default:
                break;
            }
            most = std::max(most, open);
        }
        return most;
    }

    QJSEngine& m_engine;
    QJSValue m_roomFor;
    QJSValue m_original;
    QJSValue m_restoreNumbers;
    QJSValue m_toText;
};

// roomFor(n) asks Function.prototype.apply, which checks the value stack
// before it fills it, whether n more values fit, with some slack for the
// frames of the step itself.
//
// A spread takes its values from the iterator of the value spread: the
// iterators of long arrays, strings, typed arrays, sets and maps, and of
// iterator objects (generators, `a.keys()`), whose length is unknown, ask
// for room every few thousand steps. A loop over such an iterator keeps
// nothing on the stack and always finds room. Returns roomFor and the
// original JSON.parse for the native guard.
const QString widthGuardSource = QStringLiteral(R"js((function () {
    // The built-ins the guards call, taken before any script can replace
    // them: a script's own call, apply or Reflect.apply never runs in a
    // guard, and the probe is the engine's apply, which checks the stack.
    var nativeApply = Function.prototype.apply;
    var reflectApply = Reflect.apply;
    var NativeArray = Array;
    var NativeRangeError = RangeError;
    var toNumber = Number;
    var min = Math.min;
    var floor = Math.floor;
    var maxSafeInteger = Number.MAX_SAFE_INTEGER;
    var objectKeys = Object.keys;
    var create = Object.create;
    var defineProperty = Object.defineProperty;
    var isArray = Array.isArray;
    var indexOf = String.prototype.indexOf;
    var stringSlice = String.prototype.slice;
    var slack = 4096;
    var checkEvery = 4096;
    var probe = function () { return 0; };
    function roomFor(values) {
        try {
            reflectApply(nativeApply, probe, [undefined, new NativeArray(values + slack)]);
            return true;
        } catch (e) {
            if (e instanceof NativeRangeError) {
                return false;
            }
            throw e;
        }
    }
    function define(owner, key, value) {
        defineProperty(owner, key, { configurable: true, writable: true, enumerable: false, value: value });
    }

    var iteratorPrototype = Object.getPrototypeOf(Object.getPrototypeOf([][Symbol.iterator]()));
    // Arguments objects iterate with the array values method the engine
    // keeps for them, whatever Array.prototype holds: the steps of every
    // array iterator count together, and every few thousand of them, of
    // whichever iterators, ask for room for twice as many.
    var arrayIteratorPrototype = Object.getPrototypeOf([][Symbol.iterator]());
    var arrayStep = arrayIteratorPrototype.next;
    var arraySteps = 0;
    var guardedArrayStep = function next() {
        if (++arraySteps === checkEvery) {
            arraySteps = 0;
            if (!roomFor(2 * checkEvery)) {
                throw new NativeRangeError("A spread of more values than the script stack holds");
            }
        }
        return reflectApply(arrayStep, this, []);
    };
    define(arrayIteratorPrototype, "next", guardedArrayStep);
    function guarded(iterator) {
        var steps = 0;
        // The steps of a long array count here alone.
        var step = iterator.next === guardedArrayStep ? arrayStep : iterator.next;
        var wrapper = create(iteratorPrototype);
        define(wrapper, "next", function next(value) {
            if (++steps % checkEvery === 0 && !roomFor(2 * checkEvery)) {
                throw new NativeRangeError("A spread of more than " + steps + " values, more than the script stack holds");
            }
            return reflectApply(step, iterator, arguments.length === 0 ? [] : [value]);
        });
        if (typeof iterator.return === "function") {
            define(wrapper, "return", function (value) { return iterator.return(value); });
        }
        if (typeof iterator.throw === "function") {
            define(wrapper, "throw", function (value) { return iterator.throw(value); });
        }
        define(wrapper, Symbol.iterator, function () { return this; });
        return wrapper;
    }
    // Replaces owner[Symbol.iterator] and the other names of the same method.
    function guardIterator(owner, sizeOf, sameMethods) {
        var original = owner[Symbol.iterator];
        if (typeof original !== "function") {
            return;
        }
        var replacement = function () {
            var iterator = reflectApply(original, this, arguments);
            return sizeOf(this) >= checkEvery ? guarded(iterator) : iterator;
        };
        define(owner, Symbol.iterator, replacement);
        sameMethods.forEach(function (name) {
            if (owner[name] === original) {
                define(owner, name, replacement);
            }
        });
    }
    var unknown = function () { return Infinity; };
    guardIterator(Array.prototype, function (a) { return isArray(a) ? a.length : Infinity; }, ["values"]);
    guardIterator(Object.getPrototypeOf(Uint8Array.prototype), function (a) { return a.length; }, ["values"]);
    guardIterator(String.prototype, function (s) {
        return typeof s === "string" || s instanceof String ? s.length : Infinity;
    }, []);
    guardIterator(Set.prototype, function (s) { return s.size; }, ["values", "keys"]);
    guardIterator(Map.prototype, function (m) { return m.size; }, ["entries"]);
    guardIterator(iteratorPrototype, unknown, []);

    // Calls that copy an argument list onto the stack without checking its
    // length first: Reflect.apply and Reflect.construct take it from an
    // array-like object (a bound function, which copies its bound arguments
    // and those of each call, is checked in native code below).
    // Function.prototype.apply checks the stack before it copies.
    var reflectConstruct = Reflect.construct;
    function isObject(value) {
        return (typeof value === "object" && value !== null) || typeof value === "function";
    }
    function refuseList(name, length) {
        throw new NativeRangeError(name + ": a list of " + length + " arguments, more than the script stack holds");
    }
    function checkRoom(name, values, length) {
        if (values >= checkEvery && !roomFor(values)) {
            refuseList(name, length);
        }
    }
    // The elements of an array-like object, as the engine reads them: its
    // length once, then each element once.
    function listFrom(name, arrayLike) {
        var length = toNumber(arrayLike.length);
        length = length > 0 ? min(floor(length), maxSafeInteger) : 0;
        checkRoom(name, length, length);
        var list = new NativeArray(length);
        for (var i = 0; i < length; ++i) {
            list[i] = arrayLike[i];
        }
        return list;
    }
    define(Reflect, "apply", function apply(target, thisArgument, argumentsList) {
        if (typeof target !== "function" || !isObject(argumentsList)) {
            return reflectApply(target, thisArgument, argumentsList); // the engine's own TypeError
        }
        return reflectApply(nativeApply, target, [thisArgument, argumentsList]);
    });
    define(Reflect, "construct", function construct(target, argumentsList, newTarget) {
        if (!isObject(argumentsList)) {
            return reflectApply(reflectConstruct, undefined, [target, argumentsList, newTarget]);
        }
        var list = listFrom("Reflect.construct", argumentsList);
        return arguments.length < 3 ? reflectConstruct(target, list) : reflectConstruct(target, list, newTarget);
    });
    // The value JSON.parse read from a text whose numbers out of range were
    // written as strings `mark` + index: those strings replaced by
    // numbers[index].
    function restoreNumbers(value, mark, numbers) {
        var holder = { value: value };
        var pending = create(null);
        pending[0] = holder;
        var open = 1;
        while (open > 0) {
            var object = pending[--open];
            var keys = objectKeys(object);
            for (var i = 0; i < keys.length; ++i) {
                var member = object[keys[i]];
                if (typeof member === "object" && member !== null) {
                    pending[open++] = member;
                } else if (typeof member === "string" && reflectApply(indexOf, member, [mark]) === 0) {
                    defineProperty(object, keys[i], { configurable: true, writable: true, enumerable: true,
                        value: numbers[toNumber(reflectApply(stringSlice, member, [mark.length]))] });
                }
            }
        }
        return holder.value;
    }
    return { roomFor: roomFor, parse: JSON.parse, restoreNumbers: restoreNumbers };
}))js");

// A bound function copies its bound arguments and those of each call onto
// the script stack without checking the stack's room: a call of a bound
// function is refused when the stack does not hold them, as
// Function.prototype.apply refuses a list. The check stands in the call and
// construct entries of each function that bind makes, so that no road to a
// bound function passes it and no object a script can reach stands between
// the check and the call.
QV4::ReturnedValue refuseBoundCall(QV4::ExecutionEngine* engine, qint64 argc)
{
    return engine->throwRangeError(
        QStringLiteral("A bound function: a list of %1 arguments, more than the script stack holds").arg(argc));
}

qint64 boundCount(const QV4::FunctionObject* function)
{
    const QV4::Heap::MemberData* bound = static_cast<const QV4::BoundFunction*>(function)->boundArgs();
    return bound ? static_cast<qint64>(bound->values.size) : 0;
}

bool boundCallFits(const QV4::FunctionObject* function, int argc)
{
    // Fewer values than the slack always fit, as a frame of the engine does.
    constexpr qint64 slack = 4096;
    const qint64 values = boundCount(function) + argc;
    const QV4::ExecutionEngine* engine = function->engine();
    return values < slack || values + slack < engine->jsStackLimit - engine->jsStackTop;
}

QV4::ReturnedValue guardedBoundCall(
    const QV4::FunctionObject* function, const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    if (!boundCallFits(function, argc)) {
        return refuseBoundCall(function->engine(), argc);
    }
    return function->vtable()->call(function, thisObject, argv, argc);
}

// `new` of the target with the bound arguments and the call's. A new target
// given with the bound function is kept, as the language has it (the
// engine's own bound functions drop it); the bound function itself stands
// for its target.
QV4::ReturnedValue guardedBoundConstruct(
    const QV4::FunctionObject* function, const QV4::Value* argv, int argc, const QV4::Value* newTarget)
{
    if (!boundCallFits(function, argc)) {
        return refuseBoundCall(function->engine(), argc);
    }
    const auto* bound = static_cast<const QV4::BoundFunction*>(function);
    QV4::Scope scope(function->engine());
    const QV4::ScopedFunctionObject target(scope, bound->target());
    const QV4::Heap::MemberData* boundArguments = bound->boundArgs();
    const int count = static_cast<int>(boundCount(function));
    QV4::Value* arguments = scope.alloc(count + argc);
    for (int i = 0; i < count; ++i) {
        arguments[i] = boundArguments->values.data()[i];
    }
    for (int i = 0; i < argc; ++i) {
        arguments[count + i] = argv[i];
    }
    const bool itself = !newTarget || newTarget->heapObject() == function->d();
    return target->callAsConstructor(arguments, count + argc, itself ? target.getPointer() : newTarget);
}

// Function.prototype.bind as the engine's, each function it makes checked.
// The same entry in every engine, kept by each engine's first guard.
std::atomic<QV4::VTable::Call> nativeBind { nullptr };

QV4::ReturnedValue guardedBind(
    const QV4::FunctionObject* function, const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    QV4::Scope scope(function->engine());
    const QV4::ScopedValue made(scope, nativeBind.load(std::memory_order_relaxed)(function, thisObject, argv, argc));
    if (scope.hasException()) {
        return QV4::Encode::undefined();
    }
    // The engine's bind makes nothing but bound functions.
    if (const QV4::FunctionObject* bound = made->as<QV4::FunctionObject>()) {
        QV4::Heap::FunctionObject* heap = bound->d();
        heap->jsCall = guardedBoundCall;
        // Not a constructor when its target is none.
        if (heap->jsConstruct) {
            heap->jsConstruct = guardedBoundConstruct;
        }
    }
    return made->asReturnedValue();
}

void guardBind(QJSEngine& engine)
{
    QV4::ExecutionEngine* v4 = engine.handle();
    QV4::Scope scope(v4);
    const QV4::ScopedObject prototype(scope, v4->functionPrototype());
    QV4::ScopedString name(scope, v4->newString(QStringLiteral("bind")));
    const QV4::ScopedFunctionObject bind(scope, prototype->get(name));
    if (!bind) {
        SPDLOG_ERROR("ScriptEngine: Function.prototype.bind not found, bound functions not guarded");
        return;
    }
    if (bind->d()->jsCall != guardedBind) {
        nativeBind.store(bind->d()->jsCall, std::memory_order_relaxed);
        bind->d()->jsCall = guardedBind;
    }
}

} // namespace

void installWidthGuards(QJSEngine& engine)
{
    guardBind(engine);
    const QJSValue installed = engine.evaluate(widthGuardSource, guardScriptFile()).call();
    if (installed.isError()) {
        SPDLOG_ERROR("ScriptEngine: width guards not installed: {}", installed.toString().toStdString());
        return;
    }
    auto* parse = new GuardedJsonParse(engine, installed.property(QStringLiteral("roomFor")),
        installed.property(QStringLiteral("parse")), installed.property(QStringLiteral("restoreNumbers")));
    const QJSValue native = engine.newQObject(parse);
    engine
        .evaluate(QStringLiteral("(function (parse) { Object.defineProperty(JSON, 'parse', { configurable: true, "
                                 "writable: true, enumerable: false, value: parse }); })"))
        .call({ native.property(QStringLiteral("parse")) });
}

} // namespace kelo::backend

#include "scriptwidthguards.moc"
