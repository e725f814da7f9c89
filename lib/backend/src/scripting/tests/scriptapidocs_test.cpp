// The help records against the script objects themselves: every script
// method of every object the main engine publishes has exactly one record,
// with its name, its number of parameters and its place, and every record
// has its method.
#include "jsassembly.h"
#include "jsbend.h"
#include "jsbrep.h"
#include "jscamlaser.h"
#include "jscamutil.h"
#include "jsclassifier.h"
#include "jsdocumentcreator.h"
#include "jsdocumentgraph.h"
#include "jsdocumentgraphmanipulator.h"
#include "jsfilesystem.h"
#include "jsgeometryutil.h"
#include "jsgraphnode.h"
#include "jshttp.h"
#include "jsinternal.h"
#include "jslocale.h"
#include "jsnest2.h"
#include "jsnest3.h"
#include "jssettings.h"
#include "jsshareddata.h"
#include "jssql.h"
#include "jsui.h"

#include <kelo/scripting/jstables.h>
#include <kelo/scripting/jsutil.h>
#include <kelo/scripting/scriptapimoduledocs.h>
#include <kelo/scripting/scriptengine.h>

#include <QMetaMethod>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelo::backend {
namespace {

struct ScriptObjectClass {
    std::string path;
    const QMetaObject* meta;
};

template <class Engine> struct PublishedClasses;

// The classes exactly as the main engine creates them.
template <class... Objects> struct PublishedClasses<ScriptEngine<Objects...>> {
    static std::vector<ScriptObjectClass> get()
    {
        return { { std::string(Objects::scriptPath), &Objects::staticMetaObject }... };
    }
};

struct Method {
    std::string name;
    int parameters;
};

// What scripts can call: the object's own public invokable methods, in
// declaration order.
std::vector<Method> scriptMethods(const QMetaObject& meta)
{
    std::vector<Method> methods;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() == QMetaMethod::Method && method.access() == QMetaMethod::Public) {
            methods.push_back({ method.name().toStdString(), method.parameterCount() });
        }
    }
    return methods;
}

std::string names(const std::vector<Method>& methods)
{
    std::string text;
    for (const Method& method : methods) {
        text += method.name + '/' + std::to_string(method.parameters) + ' ';
    }
    return text;
}

// Records written ahead of their methods, which are being added to the
// script objects. An entry goes when its method arrives; nothing is added.
const std::set<std::pair<std::string, std::string>>& recordsAheadOfTheirMethods()
{
    static const std::set<std::pair<std::string, std::string>> pending {};
    return pending;
}

TEST(ScriptApiDocs, EveryScriptMethodHasItsRecordAndEveryRecordItsMethod)
{
    const std::vector<ScriptApiModuleDoc>& modules = scriptApiModuleDocs();
    const std::vector<ScriptObjectClass> classes = PublishedClasses<MainScriptEngine>::get();
    // The root object publishes no module of its own.
    std::vector<ScriptObjectClass> objects;
    std::copy_if(classes.begin(), classes.end(), std::back_inserter(objects),
        [](const ScriptObjectClass& c) { return !c.path.empty(); });
    ASSERT_EQ(objects.size(), modules.size());

    std::set<std::pair<std::string, std::string>> stillAhead;
    for (const ScriptObjectClass& object : objects) {
        SCOPED_TRACE(object.path);
        const auto module = std::find_if(
            modules.begin(), modules.end(), [&](const ScriptApiModuleDoc& m) { return m.path == object.path; });
        ASSERT_NE(module, modules.end()) << "no documentation for " << object.path;

        const std::vector<Method> methods = scriptMethods(*object.meta);
        std::vector<Method> documented;
        for (const ScriptApiFunctionDoc& function : module->functions) {
            const bool present
                = std::any_of(methods.begin(), methods.end(), [&](const Method& m) { return m.name == function.name; });
            if (!present && recordsAheadOfTheirMethods().count({ object.path, function.name }) != 0) {
                stillAhead.insert({ object.path, function.name });
                continue;
            }
            documented.push_back({ function.name, static_cast<int>(function.parameters.size()) });
        }
        // Names, parameter counts and order at once; an overload or a
        // method without a record shows as a difference as well.
        if (names(documented) != names(methods)) {
            ADD_FAILURE() << "records: " << names(documented) << "\nmethods: " << names(methods);
            continue;
        }
        for (std::size_t i = 0; i < methods.size(); ++i) {
            EXPECT_EQ(documented[i].name, methods[i].name) << "place " << i;
            EXPECT_EQ(documented[i].parameters, methods[i].parameters) << methods[i].name;
        }
    }
    // A method that has arrived takes its record off the list.
    EXPECT_EQ(stillAhead, recordsAheadOfTheirMethods());
}

} // namespace
} // namespace kelo::backend
