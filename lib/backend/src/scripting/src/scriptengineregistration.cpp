#include "scriptengineregistration.h"

#include <QJSEngine>

namespace kelo::backend {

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
    parent.setProperty(rest, engine.newQObject(object));
}

} // namespace kelo::backend
