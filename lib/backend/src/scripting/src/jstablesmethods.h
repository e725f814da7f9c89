#pragma once
// The native argument types of the methods of JsTables (tables), kept out of its
// public header.

#include "apireadonlyvector.h"
#include "scriptmethods.h"

#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/data/usertables/tabletype.h>
#include <kelo/scripting/jstables.h>

#include <QByteArray>
#include <QString>

namespace kelo::backend {

template <> struct ScriptMethodsOf<JsTables> {
    // One row per method, in declaration order.
    // clang-format off
    using type = ScriptMethodList<
        ScriptMethod<"get", rowapi::Type>,
        ScriptMethod<"getDefault", rowapi::Type>,
        ScriptMethod<"setInternalTable", rowapi::AnyTable>,
        ScriptMethod<"setExternalTable", rowapi::AnyTable>,
        ScriptMethod<"removeInternalTable", rowapi::Type>,
        ScriptMethod<"removeExternalTable", rowapi::Type>,
        ScriptMethod<"isInternalTable", rowapi::Type>,
        ScriptMethod<"isExternalTable", rowapi::Type>,
        ScriptMethod<"serialize", ApiReadonlyVector<rowapi::Type>>,
        ScriptMethod<"deserialize", QByteArray>,
        ScriptMethod<"findErrors">,
        ScriptMethod<"commit">,
        ScriptMethod<"name", rowapi::Type>,
        ScriptMethod<"toJson", rowapi::Type>,
        ScriptMethod<"parseJson", rowapi::Type, QString>,
        ScriptMethod<"permissions">>;
    // clang-format on
};

} // namespace kelo::backend
