#pragma once
// Attaching script objects below the root object along dotted paths.

#include <QJSValue>
#include <QString>

class QJSEngine;
class QObject;

namespace kelo::backend {

// Sets the wrapped object as the property at `path` below `parent`, creating
// each missing intermediate level ("io", "io.net") as an empty script object
// once. A property already at the path is replaced. The object keeps its
// QObject parent, which owns it; the script engine never deletes it.
void registerScriptObject(QJSValue parent, const QString& path, QJSEngine& engine, QObject* object);

} // namespace kelo::backend
