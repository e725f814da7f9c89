#include "guards/scriptwidthguards.h"

#include "guards/scriptguardfile.h"
#include "guards/scriptstackcheck.h"
#include "guards/scriptstackguards.h"

#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QtQml/private/qv4arrayobject_p.h>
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
    // original and restoreNumbers come from the guard's script.
    GuardedJsonParse(QJSEngine& engine, QJSValue original, QJSValue restoreNumbers)
        : QObject(&engine)
        , m_engine(engine)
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
            if (!valuesFit(*m_engine.handle(), open)) {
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
    static constexpr qsizetype minCheckedLength = stackSlackSlots;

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
    QJSValue m_original;
    QJSValue m_restoreNumbers;
    QJSValue m_toText;
};

// The original JSON.parse, taken before any script can replace it, and the
// step that puts back the numbers out of range.
const QString widthGuardSource = QStringLiteral(R"js((function () {
    var objectKeys = Object.keys;
    var create = Object.create;
    var defineProperty = Object.defineProperty;
    var reflectApply = Reflect.apply;
    var toNumber = Number;
    var indexOf = String.prototype.indexOf;
    var stringSlice = String.prototype.slice;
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
    return { parse: JSON.parse, restoreNumbers: restoreNumbers };
}))js");

// The engine's own entries behind the guards, the same in every engine, kept
// by each engine's first guard.
std::atomic<QV4::VTable::Call> nativeBind { nullptr };
std::atomic<QV4::VTable::Call> nativeReflectApply { nullptr };
std::atomic<QV4::VTable::Call> nativeReflectConstruct { nullptr };

QV4::VTable::Call native(const std::atomic<QV4::VTable::Call>& entry)
{
    return entry.load(std::memory_order_relaxed);
}

QV4::ReturnedValue refuseList(QV4::ExecutionEngine* engine, const QString& what, qint64 length)
{
    return engine->throwRangeError(
        QStringLiteral("%1: a list of %2 arguments, more than the script stack holds").arg(what).arg(length));
}

// A bound function copies its bound arguments and those of each call onto
// the script stack without checking the stack's room: a call of a bound
// function is refused when they do not fit (scriptstackcheck.h). The check
// stands in the call and construct entries of each function that bind
// makes, so that no road to a bound function passes it and no object a
// script can reach stands between the check and the call.
qint64 boundCount(const QV4::FunctionObject* function)
{
    const QV4::Heap::MemberData* bound = static_cast<const QV4::BoundFunction*>(function)->boundArgs();
    return bound ? static_cast<qint64>(bound->values.size) : 0;
}

// Null when the call may go on, else what it answers.
std::optional<QV4::ReturnedValue> refusedBoundCall(const QV4::FunctionObject* function, int argc)
{
    QV4::ExecutionEngine* engine = function->engine();
    if (!stacksHaveRoom(*engine)) {
        return refuseStep(*engine, QStringLiteral("A call of a bound function"));
    }
    const qint64 bound = boundCount(function);
    if (!valuesFit(*engine, bound + argc)) {
        if (bound == 0) {
            return refuseList(engine, QStringLiteral("A bound function"), argc);
        }
        return engine->throwRangeError(QStringLiteral(
            "A bound function: a list of %1 arguments and %2 bound ones, more than the script stack holds")
                                           .arg(argc)
                                           .arg(bound));
    }
    return std::nullopt;
}

QV4::ReturnedValue guardedBoundCall(
    const QV4::FunctionObject* function, const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    if (const std::optional<QV4::ReturnedValue> refused = refusedBoundCall(function, argc)) {
        return *refused;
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
    if (const std::optional<QV4::ReturnedValue> refused = refusedBoundCall(function, argc)) {
        return *refused;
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
QV4::ReturnedValue guardedBind(
    const QV4::FunctionObject* function, const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    QV4::ExecutionEngine* engine = function->engine();
    if (!stacksHaveRoom(*engine)) {
        return refuseCall(*engine, *function);
    }
    QV4::Scope scope(engine);
    const QV4::ScopedValue made(scope, native(nativeBind)(function, thisObject, argv, argc));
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

// Reflect.apply and Reflect.construct copy their list onto the stack without
// checking its length, and take a length above 2^31 for another: a list that
// does not fit (scriptstackcheck.h) is refused. Its length and elements are
// read once, as the engine reads them: an array's own length as it is, any
// other list's into an array that the engine's own function then reads.
// Where the engine refuses the call itself (`valid` false), it reads no list,
// and the call goes to it as it is.
QV4::ReturnedValue listedCall(const QV4::FunctionObject* function, const QV4::Value* thisObject, const QV4::Value* argv,
    int argc, bool valid, int listAt, const std::atomic<QV4::VTable::Call>& engineEntry, const QString& what)
{
    QV4::ExecutionEngine* engine = function->engine();
    if (!stacksHaveRoom(*engine)) {
        return refuseCall(*engine, *function);
    }
    if (!valid) {
        return native(engineEntry)(function, thisObject, argv, argc);
    }
    QV4::Scope scope(engine);
    const QV4::ScopedObject list(scope, argv[listAt]);
    const qint64 length = list->getLength();
    if (scope.hasException()) {
        return QV4::Encode::undefined();
    }
    if (!valuesFit(*engine, length)) {
        return refuseList(engine, what, length);
    }
    if (list->isArrayObject()) {
        return native(engineEntry)(function, thisObject, argv, argc);
    }
    QV4::ScopedArrayObject elements(scope, engine->newArrayObject(static_cast<int>(length)));
    QV4::ScopedValue element(scope);
    for (qint64 i = 0; i < length; ++i) {
        element = list->get(static_cast<uint>(i));
        if (scope.hasException()) {
            return QV4::Encode::undefined();
        }
        elements->arraySet(static_cast<uint>(i), element);
    }
    QV4::Value* arguments = scope.alloc(argc);
    for (int i = 0; i < argc; ++i) {
        arguments[i] = argv[i];
    }
    arguments[listAt] = elements;
    return native(engineEntry)(function, thisObject, arguments, argc);
}

QV4::ReturnedValue guardedReflectApply(
    const QV4::FunctionObject* function, const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    const bool valid = argc >= 3 && argv[0].isFunctionObject() && argv[2].isObject();
    return listedCall(function, thisObject, argv, argc, valid, 2, nativeReflectApply, QStringLiteral("Reflect.apply"));
}

QV4::ReturnedValue guardedReflectConstruct(
    const QV4::FunctionObject* function, const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    const QV4::FunctionObject* target = argc >= 1 ? argv[0].as<QV4::FunctionObject>() : nullptr;
    const QV4::FunctionObject* newTarget = argc == 3 ? argv[2].as<QV4::FunctionObject>() : target;
    const bool valid = argc >= 2 && argv[1].isObject() && target && target->isConstructor() && newTarget
        && newTarget->isConstructor();
    return listedCall(
        function, thisObject, argv, argc, valid, 1, nativeReflectConstruct, QStringLiteral("Reflect.construct"));
}

// The function `owner[name]` of the engine's own; nullptr, logged, when
// there is none.
QV4::Heap::FunctionObject* builtIn(
    QV4::ExecutionEngine* engine, QV4::Object* owner, const char* ownerName, const char* name)
{
    QV4::Scope scope(engine);
    QV4::ScopedString key(scope, engine->newString(QLatin1String(name)));
    const QV4::ScopedFunctionObject function(scope, owner->get(key));
    if (!function) {
        SPDLOG_ERROR("ScriptEngine: {}.{} not found, not guarded", ownerName, name);
        return nullptr;
    }
    return function->d();
}

// Puts `guarded` in the call entry of a built-in, the engine's own entry
// kept in `engineEntry`.
void guardCall(
    QV4::Heap::FunctionObject* function, std::atomic<QV4::VTable::Call>& engineEntry, QV4::VTable::Call guarded)
{
    if (function && function->jsCall != guarded) {
        engineEntry.store(engineCall(function->jsCall), std::memory_order_relaxed);
        function->jsCall = guarded;
    }
}

void guardCalls(QJSEngine& engine)
{
    QV4::ExecutionEngine* v4 = engine.handle();
    QV4::Scope scope(v4);
    QV4::ScopedObject functionPrototype(scope, v4->functionPrototype());
    QV4::ScopedString name(scope, v4->newString(QStringLiteral("Reflect")));
    QV4::ScopedObject reflect(scope, v4->globalObject->get(name));
    guardCall(builtIn(v4, functionPrototype, "Function.prototype", "bind"), nativeBind, guardedBind);
    if (reflect) {
        guardCall(builtIn(v4, reflect, "Reflect", "apply"), nativeReflectApply, guardedReflectApply);
        guardCall(builtIn(v4, reflect, "Reflect", "construct"), nativeReflectConstruct, guardedReflectConstruct);
    }
}

} // namespace

void installWidthGuards(QJSEngine& engine)
{
    guardCalls(engine);
    const QJSValue installed = engine.evaluate(widthGuardSource, guardScriptFile()).call();
    if (installed.isError()) {
        SPDLOG_ERROR("ScriptEngine: width guards not installed: {}", installed.toString().toStdString());
        return;
    }
    auto* parse = new GuardedJsonParse(
        engine, installed.property(QStringLiteral("parse")), installed.property(QStringLiteral("restoreNumbers")));
    const QJSValue native = engine.newQObject(parse);
    engine
        .evaluate(QStringLiteral("(function (parse) { Object.defineProperty(JSON, 'parse', { configurable: true, "
                                 "writable: true, enumerable: false, value: parse }); })"))
        .call({ native.property(QStringLiteral("parse")) });
}

} // namespace kelo::backend

#include "scriptwidthguards.moc"
