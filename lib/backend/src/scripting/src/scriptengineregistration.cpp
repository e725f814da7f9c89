#include "scriptengineregistration.h"

#include "guards/scriptguardfile.h"

#include <QHash>
#include <QJSEngine>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QStringList>

#include <algorithm>

namespace kelo::backend {

namespace {

// The file name of the face functions' frames.
const QString faceFile = QStringLiteral("kelo-script-face");

// The methods of the engine's wrapper keep the object they were read from,
// whatever object they are called on; properties are read and written
// through the wrapper. A method called with fewer arguments than it takes is
// refused before the engine sees the call, with a message that names it and
// what it takes. An error raised in a method's own frame (a refusal, or one
// the method throws) stands where the call is, as when scripts called the
// method directly: at the first frame of the stack ("function@file:line")
// after the face's frame and those of the guards the call may have gone
// through (Reflect.apply, Reflect.construct, a bound function); the stack
// itself, which the engine keeps, still starts at the face's frame.
const QString faceSource = QStringLiteral(R"js((function (wrapper, methods, properties, faceFile, guardFile) {
    function relocated(error) {
        if (!(error instanceof Error)) {
            return error;
        }
        var frames = String(error.stack).split("\n");
        if (frames.length < 2 || frames[0].indexOf(faceFile + ":") < 0) {
            return error;
        }
        var index = 1;
        while (index + 1 < frames.length && frames[index].indexOf(guardFile + ":") >= 0) {
            ++index;
        }
        var caller = frames[index], at = caller.indexOf("@"), colon = caller.lastIndexOf(":");
        if (at >= 0 && colon > at) {
            error.fileName = caller.slice(at + 1, colon);
            error.lineNumber = Number(caller.slice(colon + 1));
        }
        return error;
    }
    var face = {};
    methods.forEach(function (entry) {
        var method = wrapper[entry.name];
        if (entry.required === 0) {
            face[entry.name] = method;
            return;
        }
        face[entry.name] = function () {
            if (arguments.length < entry.required) {
                throw relocated(new Error(entry.message + ", " + arguments.length + " given"));
            }
            try {
                return method.apply(undefined, arguments);
            } catch (error) {
                throw relocated(error);
            }
        };
    });
    properties.forEach(function (name) {
        Object.defineProperty(face, name, { enumerable: true, configurable: true,
            get: function () { return wrapper[name]; },
            set: function (value) { wrapper[name] = value; } });
    });
    return face;
}))js");

struct Arity {
    int required = 0;
    int most = 0;
    QMetaMethod fewest;
};

// "2 expected (path, data)", or "at least 1 expected (value)" where
// overloads take more.
QString expectation(const Arity& arity)
{
    QStringList names;
    const QList<QByteArray> parameterNames = arity.fewest.parameterNames();
    const QList<QByteArray> parameterTypes = arity.fewest.parameterTypes();
    for (int i = 0; i < arity.fewest.parameterCount(); ++i) {
        names.append(
            QString::fromLatin1(parameterNames.value(i).isEmpty() ? parameterTypes.value(i) : parameterNames.value(i)));
    }
    return (arity.most > arity.required ? QStringLiteral("at least ") : QString()) + QString::number(arity.required)
        + QStringLiteral(" expected (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

QJSValue scriptFace(QJSEngine& engine, QObject* object, const QString& path)
{
    const QMetaObject* meta = object->metaObject();
    QStringList order;
    QHash<QString, Arity> arities;
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Method || method.access() != QMetaMethod::Public) {
            continue;
        }
        const QString name = QString::fromLatin1(method.name());
        const int count = method.parameterCount();
        auto found = arities.find(name);
        if (found == arities.end()) {
            order.append(name);
            arities.insert(name, Arity { count, count, method });
            continue;
        }
        if (count < found->required) {
            found->required = count;
            found->fewest = method;
        }
        found->most = std::max(found->most, count);
    }
    const QString prefix = path.isEmpty() ? QStringLiteral("kelo.") : QStringLiteral("kelo.") + path + QLatin1Char('.');
    QJSValue methods = engine.newArray(static_cast<quint32>(order.size()));
    quint32 methodCount = 0;
    for (const QString& name : order) {
        const Arity& arity = arities[name];
        QJSValue entry = engine.newObject();
        entry.setProperty(QStringLiteral("name"), name);
        entry.setProperty(QStringLiteral("required"), arity.required);
        entry.setProperty(QStringLiteral("message"),
            QStringLiteral("Insufficient arguments for function \"") + prefix + name + QStringLiteral("\": ")
                + expectation(arity));
        methods.setProperty(methodCount++, entry);
    }
    QJSValue properties = engine.newArray();
    quint32 propertyCount = 0;
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.isScriptable()) {
            properties.setProperty(propertyCount++, QString::fromLatin1(property.name()));
        }
    }
    return engine.evaluate(faceSource, faceFile)
        .call({ engine.newQObject(object), methods, properties, faceFile, guardScriptFile() });
}

void registerScriptObject(QJSValue parent, const QString& path, QJSEngine& engine, QObject* object)
{
    QString rest = path;
    for (int dot = rest.indexOf(QLatin1Char('.')); !rest.isEmpty() && dot >= 0; dot = rest.indexOf(QLatin1Char('.'))) {
        const QString head = rest.left(dot);
        QJSValue level;
        if (parent.hasProperty(head)) {
            level = parent.property(head);
        } else {
            level = engine.newObject();
            parent.setProperty(head, level);
        }
        parent = level;
        rest = rest.mid(dot + 1);
    }
    parent.setProperty(rest, scriptFace(engine, object, path));
}

} // namespace kelo::backend
