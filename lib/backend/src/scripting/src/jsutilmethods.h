#pragma once
// The native argument types of the methods of JsUtil (util), kept out of its
// public header.

#include "scripthandles.h"
#include "scriptmethods.h"
#include "utilarguments.h"

#include <kelo/base/filetype.h>
#include <kelo/scripting/jsutil.h>

#include <QByteArray>
#include <QString>

#include <memory>

namespace kelo::backend {

template <> struct ScriptMethodsOf<JsUtil> {
    // One row per method, in declaration order.
    // clang-format off
    using type = ScriptMethodList<
        ScriptMethod<"translate", QString>,
        ScriptMethod<"toNumberString", double, int>,
        ScriptMethod<"toCurrencyString", double, int>,
        ScriptMethod<"toXml", QString>,
        ScriptMethod<"toBase64", QByteArray>,
        ScriptMethod<"fromBase64", QByteArray>,
        ScriptMethod<"arrayBufferToString", QByteArray>,
        ScriptMethod<"stringToArrayBuffer", QString>,
        ScriptMethod<"stringToLatin1", QString>,
        ScriptMethod<"compress", QByteArray>,
        ScriptMethod<"uncompress", QByteArray>,
        ScriptMethod<"createFileContentFromScene", SceneHandle, kelo::FileType>,
        ScriptMethod<"toKey", KeyableObject>,
        ScriptMethod<"toNumber", NodeReference>,
        ScriptMethod<"warn", QString>,
        ScriptMethod<"error", QString>,
        ScriptMethod<"info", QString>,
        ScriptMethod<"programInfo">,
        ScriptMethod<"isDebug">,
        ScriptMethod<"setDebug", bool>,
        ScriptMethod<"parseCsv", QString, QString>,
        ScriptMethod<"getFutureResult", FutureHandle>>;
    // clang-format on
};

} // namespace kelo::backend
