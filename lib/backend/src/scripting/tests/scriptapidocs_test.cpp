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
#include "jstablesmethods.h"
#include "jsui.h"
#include "jsutilmethods.h"
#include "scriptapitypedocs.h"

#include <kelo/scripting/jstables.h>
#include <kelo/scripting/jsutil.h>
#include <kelo/scripting/scriptapimoduledocs.h>
#include <kelo/scripting/scriptengine.h>

#include <QMetaMethod>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kelo::backend {
namespace {

struct ScriptObjectClass {
    std::string path;
    const QMetaObject* meta;
    // The object's table of native argument types; empty for the root object.
    std::vector<ScriptMethodTypeTexts> table;
};

template <class Object> std::vector<ScriptMethodTypeTexts> tableOf()
{
    if constexpr (requires { typename ScriptMethodsOf<Object>::type; }) {
        return scriptMethodTypeTexts<Object>();
    } else {
        return {};
    }
}

template <class Engine> struct PublishedClasses;

// The classes exactly as the main engine creates them.
template <class... Objects> struct PublishedClasses<ScriptEngine<Objects...>> {
    static std::vector<ScriptObjectClass> get()
    {
        return { { std::string(Objects::scriptPath), &Objects::staticMetaObject, tableOf<Objects>() }... };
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

// The table of native argument types that the bodies read through and the
// help takes its type texts from: one row per script method, in the same
// order and with as many arguments, and every documented parameter has the
// text of its row.
TEST(ScriptApiDocs, EveryScriptMethodDeclaresItsNativeArgumentTypes)
{
    const std::vector<ScriptApiModuleDoc>& modules = scriptApiModuleDocs();
    for (const ScriptObjectClass& object : PublishedClasses<MainScriptEngine>::get()) {
        if (object.path.empty()) {
            continue;
        }
        SCOPED_TRACE(object.path);
        std::vector<Method> declared;
        for (const ScriptMethodTypeTexts& row : object.table) {
            declared.push_back({ std::string(row.name), static_cast<int>(row.argumentTypes.size()) });
        }
        EXPECT_EQ(names(declared), names(scriptMethods(*object.meta)));

        const auto module = std::find_if(
            modules.begin(), modules.end(), [&](const ScriptApiModuleDoc& m) { return m.path == object.path; });
        ASSERT_NE(module, modules.end());
        for (const ScriptApiFunctionDoc& function : module->functions) {
            const auto row = std::find_if(object.table.begin(), object.table.end(),
                [&](const ScriptMethodTypeTexts& r) { return r.name == function.name; });
            ASSERT_NE(row, object.table.end()) << function.name;
            ASSERT_EQ(row->argumentTypes.size(), function.parameters.size()) << function.name;
            for (std::size_t i = 0; i < function.parameters.size(); ++i) {
                EXPECT_FALSE(row->argumentTypes[i].empty()) << function.name << ' ' << i;
                EXPECT_EQ(function.parameters[i].type, row->argumentTypes[i]) << function.name << ' ' << i;
            }
        }
    }
}

struct TypeTextCase {
    std::string text;
    std::string expected;
};

// The composite forms a signature writes, from the native types alone.
TEST(ScriptApiDocs, TypeTextsOfNativeTypes)
{
    const TypeTextCase cases[] = {
        { scriptTypeText<double>(), "number" },
        { scriptTypeText<std::int32_t>(), "number" },
        { scriptTypeText<unsigned int>(), "number" },
        { scriptTypeText<bool>(), "boolean" },
        { scriptTypeText<QString>(), "string" },
        { scriptTypeText<QByteArray>(), "ArrayBuffer" },
        { scriptTypeText<ApiReadonlyVector<std::int32_t>>(), "readonly Readonly<number>[]" },
        { scriptTypeText<ApiReadonlyVector<VertexObject>>(), "readonly Readonly<Vertex>[]" },
        { scriptTypeText<std::vector<cam::WorkStepType>>(), "(WorkStepType)[]" },
        { scriptTypeText<ScriptPaths>(), "((Segment)[])[]" },
        { scriptTypeText<nkcommonqt::renderers::DocumentRows>(), "((DocumentItem)[])[]" },
        { scriptTypeText<ApiVariant<nkgeo::d2::Polygon, nkgeo::d2::InnerOuterPolygon,
              std::shared_ptr<const nkgeo::d3::Assembly>>>(),
            "Polygon|InnerOuterPolygon|Assembly" },
        { scriptTypeText<ApiVariant<nkgeo::d2::Polygon, ApiReadonlyVector<nkgeo::d2::InnerOuterPolygon>>>(),
            "Polygon|readonly Readonly<InnerOuterPolygon>[]" },
        { scriptTypeText<std::optional<QString>>(), "string" },
        { scriptTypeText<WrittenScriptType<"LstCreationParameters">>(), "LstCreationParameters" },
    };
    for (const TypeTextCase& c : cases) {
        EXPECT_EQ(c.text, c.expected);
    }
}

// The bodies read an argument as the type the table declares for it.
TEST(ScriptApiDocs, ArgumentTypesComeFromTheTable)
{
    static_assert(
        std::is_same_v<ScriptArgument<JsCamLaser, "computeSegmentsTime", 0>, ApiReadonlyVector<SegmentContent>>);
    static_assert(std::is_same_v<ScriptArgument<JsCamLaser, "computeSegmentsTime", 2>, double>);
    static_assert(std::is_same_v<ScriptArgument<JsAssembly, "setEntityColors", 1>, std::vector<GeometryEntity>>);
    EXPECT_EQ(ScriptMethodTable<JsCamLaser>::indexOf("computePointsTime"), 2u);
    EXPECT_EQ(ScriptMethodTable<JsCamLaser>::indexOf("noSuchMethod"), ScriptMethodTable<JsCamLaser>::methodCount);
}

// What a user reads in the help works as written: a function the help points
// to as name() is one of the module's (or of the module it names), and the
// lower-case names in backquotes of a function's texts are the arguments it
// takes and the fields and values it reads of them.
TEST(ScriptApiDocs, HelpTextsNameOnlyWhatTheFunctionsTake)
{
    const std::vector<ScriptApiModuleDoc>& modules = scriptApiModuleDocs();
    const auto module = [&](const std::string& path) -> const ScriptApiModuleDoc* {
        const auto found
            = std::find_if(modules.begin(), modules.end(), [&](const ScriptApiModuleDoc& m) { return m.path == path; });
        return found == modules.end() ? nullptr : &*found;
    };
    const auto hasFunction = [](const ScriptApiModuleDoc& m, const std::string& name) {
        return std::any_of(
            m.functions.begin(), m.functions.end(), [&](const ScriptApiFunctionDoc& f) { return f.name == name; });
    };
    const auto texts = [](const ScriptApiFunctionDoc& f) {
        std::string all = f.details + '\n' + f.undefinedIf.value_or("") + '\n';
        for (const auto& p : f.parameters) {
            all += p.description + '\n';
        }
        for (const auto& r : f.result) {
            all += r + '\n';
        }
        return all;
    };
    // The fields and values each function reads of its arguments.
    struct Reads {
        std::string module;
        std::string function;
        std::set<std::string> names;
    };
    const Reads reads[] = {
        { "documentCreator", "renderIntoHtml", { "orientation", "portrait", "landscape" } },
        { "documentCreator", "renderIntoPdf", { "orientation", "portrait", "landscape" } },
        { "geo.assembly", "createFileContent", { "step", "png" } },
    };
    const std::regex call("(?:kelo\\.)?([A-Za-z][A-Za-z.]*\\.)?([A-Za-z][A-Za-z0-9]*)\\(\\)");
    const std::regex quotedName("`([a-z][A-Za-z0-9]*)`");
    for (const std::string path : { "geo.assembly", "documentCreator" }) {
        const ScriptApiModuleDoc* m = module(path);
        ASSERT_TRUE(m) << path;
        for (const ScriptApiFunctionDoc& f : m->functions) {
            SCOPED_TRACE(path + "." + f.name);
            const std::string text = texts(f);
            for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
                std::string owner = (*it)[1].str();
                const ScriptApiModuleDoc* target = owner.empty() ? m : module(owner.substr(0, owner.size() - 1));
                ASSERT_TRUE(target) << it->str();
                EXPECT_TRUE(hasFunction(*target, (*it)[2].str())) << it->str() << " is no script function";
            }
            const auto read = std::find_if(std::begin(reads), std::end(reads),
                [&](const Reads& r) { return r.module == path && r.function == f.name; });
            if (read == std::end(reads)) {
                continue;
            }
            for (auto it = std::sregex_iterator(text.begin(), text.end(), quotedName); it != std::sregex_iterator();
                 ++it) {
                const std::string name = (*it)[1].str();
                const bool parameter = std::any_of(f.parameters.begin(), f.parameters.end(),
                    [&](const ScriptApiParameterDoc& p) { return p.name == name; });
                EXPECT_TRUE(parameter || read->names.count(name) != 0 || name == "string")
                    << "`" << name << "` is nothing the function takes";
            }
        }
    }
}

} // namespace
} // namespace kelo::backend
