#pragma once
// Attaching script objects below the root object along dotted paths.

#include <QJSValue>
#include <QString>

class QJSEngine;
class QObject;

namespace kelo::backend {

// What scripts see of a native object: a plain script object with the
// object's public invokable methods and its properties, and none of its
// signals and slots, which are the program's own wiring. `path` is the
// object's place below kelo (empty for kelo itself); a method called with
// too few arguments fails naming kelo.<path>.<method> and what it takes.
QJSValue scriptFace(QJSEngine& engine, QObject* object, const QString& path);

// Sets the face of the object (scriptFace) as the property at `path` below
// `parent`, creating each missing intermediate level ("io", "io.net") as an
// empty script object once. A property already at the path is replaced. The
// object keeps its QObject parent, which owns it; the script engine never
// deletes it.
void registerScriptObject(QJSValue parent, const QString& path, QJSEngine& engine, QObject* object);

} // namespace kelo::backend
