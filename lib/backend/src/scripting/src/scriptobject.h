#pragma once
// A script object passed to a script method. ScriptObject<void> is a
// free-form one: any object of script values.

#include <QVariantMap>

namespace kelo {

template <class T> struct ScriptObject;

template <> struct ScriptObject<void> {
    QVariantMap value;
};

} // namespace kelo
