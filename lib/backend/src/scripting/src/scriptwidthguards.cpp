#include "scriptwidthguards.h"

#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QString>

#include <spdlog/spdlog.h>

#include <algorithm>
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
    // roomFor and original come from the guard's script.
    GuardedJsonParse(QJSEngine& engine, QJSValue roomFor, QJSValue original)
        : QObject(&engine)
        , m_engine(engine)
        , m_roomFor(std::move(roomFor))
        , m_original(std::move(original))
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
    var slack = 4096;
    var checkEvery = 4096;
    var probe = function () { return 0; };
    function roomFor(values) {
        try {
            probe.apply(undefined, new Array(values + slack));
            return true;
        } catch (e) {
            if (e instanceof RangeError) {
                return false;
            }
            throw e;
        }
    }
    function define(owner, key, value) {
        Object.defineProperty(owner, key, { configurable: true, writable: true, enumerable: false, value: value });
    }

    var iteratorPrototype = Object.getPrototypeOf(Object.getPrototypeOf([][Symbol.iterator]()));
    function guarded(iterator) {
        var steps = 0;
        var step = iterator.next;
        var wrapper = Object.create(iteratorPrototype);
        define(wrapper, "next", function next(value) {
            if (++steps % checkEvery === 0 && !roomFor(2 * checkEvery)) {
                throw new RangeError("A spread of more than " + steps + " values, more than the script stack holds");
            }
            return arguments.length === 0 ? step.call(iterator) : step.call(iterator, value);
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
            var iterator = original.apply(this, arguments);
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
    guardIterator(Array.prototype, function (a) { return Array.isArray(a) ? a.length : Infinity; }, ["values"]);
    guardIterator(Object.getPrototypeOf(Uint8Array.prototype), function (a) { return a.length; }, ["values"]);
    guardIterator(String.prototype, function (s) {
        return typeof s === "string" || s instanceof String ? s.length : Infinity;
    }, []);
    guardIterator(Set.prototype, function (s) { return s.size; }, ["values", "keys"]);
    guardIterator(Map.prototype, function (m) { return m.size; }, ["entries"]);
    guardIterator(iteratorPrototype, unknown, []);
    return { roomFor: roomFor, parse: JSON.parse };
}))js");

} // namespace

void installWidthGuards(QJSEngine& engine)
{
    const QJSValue installed = engine.evaluate(widthGuardSource).call();
    if (installed.isError()) {
        SPDLOG_ERROR("ScriptEngine: width guards not installed: {}", installed.toString().toStdString());
        return;
    }
    auto* parse = new GuardedJsonParse(
        engine, installed.property(QStringLiteral("roomFor")), installed.property(QStringLiteral("parse")));
    const QJSValue native = engine.newQObject(parse);
    engine
        .evaluate(QStringLiteral("(function (parse) { Object.defineProperty(JSON, 'parse', { configurable: true, "
                                 "writable: true, enumerable: false, value: parse }); })"))
        .call({ native.property(QStringLiteral("parse")) });
}

} // namespace kelo::backend

#include "scriptwidthguards.moc"
