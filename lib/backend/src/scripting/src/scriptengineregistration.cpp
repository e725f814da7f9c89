#include "scriptengineregistration.h"

#include <QJSEngine>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QSet>

namespace kelo::backend {

namespace {

// The methods of the engine's wrapper keep the object they were read from,
// whatever object they are called on; properties are read and written
// through the wrapper.
const QString faceSource = QStringLiteral(R"js((function (wrapper, methods, properties) {
    var face = {};
    methods.forEach(function (name) { face[name] = wrapper[name]; });
    properties.forEach(function (name) {
        Object.defineProperty(face, name, { enumerable: true, configurable: true,
            get: function () { return wrapper[name]; },
            set: function (value) { wrapper[name] = value; } });
    });
    return face;
}))js");

} // namespace

QJSValue scriptFace(QJSEngine& engine, QObject* object)
{
    const QMetaObject* meta = object->metaObject();
    QSet<QString> seen;
    QJSValue methods = engine.newArray();
    quint32 methodCount = 0;
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const QString name = QString::fromLatin1(method.name());
        if (method.methodType() == QMetaMethod::Method && method.access() == QMetaMethod::Public
            && !seen.contains(name)) {
            seen.insert(name);
            methods.setProperty(methodCount++, name);
        }
    }
    QJSValue properties = engine.newArray();
    quint32 propertyCount = 0;
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.isScriptable()) {
            properties.setProperty(propertyCount++, QString::fromLatin1(property.name()));
        }
    }
    return engine.evaluate(faceSource).call({ engine.newQObject(object), methods, properties });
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
    parent.setProperty(rest, scriptFace(engine, object));
}

} // namespace kelo::backend
