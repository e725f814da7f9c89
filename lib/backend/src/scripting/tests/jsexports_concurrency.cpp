// Eight glTF exports of one assembly on the global pool, started by a script
// before the body's mesh exists, give the bytes of the script's serial export.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>

#include <gtest/gtest.h>

namespace {

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;

const char* script = R"((function () {
    var a3 = kelo.geo.assembly, u = kelo.geo.util;
    var P = function (x, y) { return { entries: [x, y] }; };
    var L = function (a, b, c, d) { return { type: "line", content: { from: P(a, b), to: P(c, d) } }; };
    var a = a3.fromIop(u.createIop([L(0, 0, 10, 0), L(10, 0, 10, 20), L(10, 20, 0, 20), L(0, 20, 0, 0)]), 3, "block");
    var futures = [0, 1, 2, 3, 4, 5, 6, 7].map(function () { return a3.asyncGltf(a); });
    var serial = new Uint8Array(a3.gltf(a));
    var equal = futures.map(function (f) {
        var bytes = new Uint8Array(kelo.util.getFutureResult(f));
        return bytes.length === serial.length && bytes.every(function (b, i) { return b === serial[i]; });
    });
    return JSON.stringify([serial.length > 100, equal]);
})())";

} // namespace

TEST(JsExportsConcurrency, ParallelGltfExportsEqualTheSerialOne)
{
    MainScriptEngine engine { true, false, {}, std::nullopt };
    const ScriptResult result = kelo::testing::runText(engine, "gltf", QString::fromLatin1(script));
    ASSERT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
    EXPECT_EQ(result.returnValue.toString().toStdString(), "[true,[true,true,true,true,true,true,true,true]]");
}
