#include "scriptsourceguards.h"

#include "sourcewidth.h"

#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QString>

#include <spdlog/spdlog.h>

namespace kelo::backend {

namespace {

// The measure in native code: a source of megabytes is read in a fraction
// of a second.
class SourceMeasure : public QObject {
    Q_OBJECT

public:
    SourceMeasure(QJSEngine& engine, qint64 maxWidth)
        : QObject(&engine)
        , m_engine(engine)
        , m_maxWidth(maxWidth)
    {
    }

    // Undefined when the source may be compiled, else the error to throw.
    Q_INVOKABLE QJSValue refusal(const QString& what, const QString& source) const
    {
        return error(sourceRefusal(what, source, m_maxWidth));
    }

    // The same for the text a function constructor compiles.
    Q_INVOKABLE QJSValue functionRefusal(const QString& what, const QString& source) const
    {
        return error(sourceRefusal(what, source, m_maxWidth, SourceForm::function));
    }

private:
    QJSValue error(const SourceRefusal& refusal) const
    {
        switch (refusal.type) {
        case SourceRefusal::Type::none:
            break;
        case SourceRefusal::Type::syntax:
            return m_engine.newErrorObject(QJSValue::SyntaxError, refusal.message);
        case SourceRefusal::Type::range:
            return m_engine.newErrorObject(QJSValue::RangeError, refusal.message);
        }
        return QJSValue();
    }

    QJSEngine& m_engine;
    qint64 m_maxWidth;
};

// eval and the two constructors are replaced by proxies of themselves: name,
// length, `new` and the rest stay theirs. This engine's `instanceof` fails on
// a proxy of a function: the constructors answer it themselves. Function's
// arguments are read once each, as the constructor would, and handed to it
// as texts; the source measured is the one the constructor compiles.
const QString sourceGuardSource = QStringLiteral(R"js((function (global, refusal, functionRefusal) {
    var nativeEval = global.eval;
    var NativeFunction = Function;
    var NativeGeneratorFunction = Object.getPrototypeOf(function* () {}).constructor;
    var reflectApply = Reflect.apply;
    var reflectConstruct = Reflect.construct;
    var defineProperty = Object.defineProperty;
    var getOwnPropertyDescriptor = Object.getOwnPropertyDescriptor;
    var hasInstance = Function.prototype[Symbol.hasInstance];
    var join = Array.prototype.join;
    var slice = Array.prototype.slice;
    var toText = String;
    var NativeProxy = Proxy;
    function check(what, source, measure) {
        var refused = measure(what, source);
        if (refused !== undefined) {
            throw refused;
        }
    }
    // Replaces owner[key], keeping the property's attributes.
    function replace(owner, key, value) {
        var descriptor = getOwnPropertyDescriptor(owner, key);
        descriptor.value = value;
        defineProperty(owner, key, descriptor);
    }
    replace(global, "eval", new NativeProxy(nativeEval, {
        apply: function (target, thisArgument, list) {
            var source = list[0];
            if (typeof source === "string") {
                check("eval", source, refusal);
            }
            return nativeEval(source);
        },
    }));
    function guardConstructor(Native, what, keyword) {
        function checked(list) {
            var texts = [];
            for (var i = 0; i < list.length; ++i) {
                // A symbol is left to the constructor's own TypeError.
                texts[i] = typeof list[i] === "symbol" ? list[i] : toText(list[i]);
                if (typeof texts[i] === "symbol") {
                    return texts;
                }
            }
            var body = texts.length > 0 ? texts[texts.length - 1] : "";
            var last = texts.length > 0 ? texts.length - 1 : 0;
            var parameters = reflectApply(join, reflectApply(slice, texts, [0, last]), [", "]);
            check(what, keyword + " anonymous(" + parameters + "\n) {\n" + body + "\n}", functionRefusal);
            return texts;
        }
        var guarded = new NativeProxy(Native, {
            apply: function (target, thisArgument, list) {
                return reflectApply(Native, thisArgument, checked(list));
            },
            construct: function (target, list, newTarget) {
                return reflectConstruct(Native, checked(list), newTarget === guarded ? Native : newTarget);
            },
        });
        defineProperty(Native, Symbol.hasInstance, { configurable: true, writable: false, enumerable: false,
            value: function (value) { return reflectApply(hasInstance, this === guarded ? Native : this, [value]); } });
        replace(Native.prototype, "constructor", guarded);
        return guarded;
    }
    replace(global, "Function", guardConstructor(NativeFunction, "Function", "function"));
    guardConstructor(NativeGeneratorFunction, "GeneratorFunction", "function*");
}))js");

} // namespace

void installSourceGuards(QJSEngine& engine, qint64 maxWidth)
{
    const QJSValue measure = engine.newQObject(new SourceMeasure(engine, maxWidth));
    const QJSValue installed = engine.evaluate(sourceGuardSource)
                                   .call({ engine.globalObject(), measure.property(QStringLiteral("refusal")),
                                       measure.property(QStringLiteral("functionRefusal")) });
    if (installed.isError()) {
        SPDLOG_ERROR("ScriptEngine: source guards not installed: {}", installed.toString().toStdString());
    }
}

} // namespace kelo::backend

#include "scriptsourceguards.moc"
