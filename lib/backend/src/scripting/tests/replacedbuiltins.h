#pragma once
// Guard cases run while a script has replaced built-ins: the script function
// `replacing(list, body)` sets owner[name] = value for each triple of `list`,
// calls `body` and puts the built-ins back, whatever `body` does; `global` is
// the global object.

#include <kelo/scripting/scriptengineresult.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kelo::testing {

inline const std::string replacingBuiltIns = R"(
var global = (function () { return this; })();
var replacing = function (list, body) {
    var saved = [];
    for (var i = 0; i < list.length; i += 3) { saved[i] = list[i][list[i + 1]]; }
    for (var i = 0; i < list.length; i += 3) { list[i][list[i + 1]] = list[i + 2]; }
    try { return body(); } finally { for (var i = 0; i < list.length; i += 3) { list[i][list[i + 1]] = saved[i]; } }
};
)";

struct ReplacedBuiltInsCase {
    std::string body;
    std::string expected; // the result, or a part of the error
    bool error;
};

// Runs each case's body after `replacingBuiltIns` and `helpers`, then
// `afterwards`, which checks that the built-ins work again.
inline void expectReplacedBuiltInsCases(const std::function<kelo::ScriptResult(const std::string&)>& run,
    const std::string& helpers, const std::vector<ReplacedBuiltInsCase>& cases, const std::function<void()>& afterwards)
{
    for (const ReplacedBuiltInsCase& c : cases) {
        SCOPED_TRACE(c.body);
        const kelo::ScriptResult result = run(replacingBuiltIns + helpers + c.body);
        if (c.error) {
            EXPECT_EQ(result.type, kelo::ScriptResult::Type::Error);
            EXPECT_NE(result.error.toStdString().find(c.expected), std::string::npos) << result.error.toStdString();
        } else {
            EXPECT_EQ(result.type, kelo::ScriptResult::Type::Success) << result.error.toStdString();
            EXPECT_EQ(result.returnValue.toString().toStdString(), c.expected);
        }
        afterwards();
    }
}

} // namespace kelo::testing
