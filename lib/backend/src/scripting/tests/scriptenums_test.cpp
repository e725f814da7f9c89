// The generated script enumerations against the native name tables: values
// cross between scripts and native code by member name, so both sides must
// list the same members in the same order.
#include "color.h"
#include "databasetype.h"
#include "strokestyle.h"

#include <kelo/base/api/tubeprofilegeometrytype.h>
#include <kelo/base/api/ui/filedialogtype.h>
#include <kelo/base/api/ui/messageboxtype.h>
#include <kelo/base/api/ui/widgettype.h>
#include <kelo/base/cam/benddiechoicetype.h>
#include <kelo/base/cam/sheet/lstevaporatemode.h>
#include <kelo/base/cam/sheet/sheetcorner.h>
#include <kelo/base/cam/sheet/trumpfloadingsystem.h>
#include <kelo/base/cam/worksteptype.h>
#include <kelo/base/data/usertables/tabletype.h>
#include <kelo/base/document/documentalignment.h>
#include <kelo/base/document/documentimagetype.h>
#include <kelo/base/document/documentorientation.h>
#include <kelo/base/documentgraph/graphnodeprocessingstate.h>
#include <kelo/base/documentgraph/inputtype.h>
#include <kelo/base/documentgraph/processtype.h>
#include <kelo/base/filetype.h>
#include <kelo/js/resourcetrees.h>

#include <QJSEngine>
#include <QJSValueIterator>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One enumeration to compare: the name the script module exports it under, and the native member
// names in table order.
struct NativeTable {
    const char* scriptName;
    std::vector<std::string> names;
};

// Reads the names from the native enumeration's own table, so a member added there is expected on
// the script side without any change here.
template <nkenum::Named E> NativeTable native(const char* scriptName)
{
    NativeTable table { scriptName, {} };
    for (const auto& entry : nkenum::entries<E>()) {
        table.names.emplace_back(entry.name);
    }
    return table;
}

// The pairing is kept by hand because the script name can differ from the C++ one, as with
// `kelo::rowapi::Type`, which scripts know as `TableType`. An enumeration that is not listed here
// is not compared with native code; the list has 20 entries, while the module exports 44.
std::vector<NativeTable> nativeTables()
{
    return {
        native<kelo::FileType>("FileType"),
        native<kelo::InputType>("InputType"),
        native<kelo::backend::DatabaseType>("DatabaseType"),
        native<kelo::cam::WorkStepType>("WorkStepType"),
        native<kelo::BendDieChoiceType>("BendDieChoiceType"),
        native<kelo::DocumentAlignment>("DocumentAlignment"),
        native<kelo::DocumentImageType>("DocumentImageType"),
        native<kelo::DocumentOrientation>("DocumentOrientation"),
        native<kelo::GraphNodeProcessingState>("GraphNodeProcessingState"),
        native<kelo::ProcessType>("ProcessType"),
        native<kelo::api::TubeProfileGeometryType>("TubeProfileGeometryType"),
        native<kelo::rowapi::Type>("TableType"),
        native<kelo::api::ui::FileDialogType>("FileDialogType"),
        native<kelo::api::ui::MessageBoxType>("MessageBoxType"),
        native<kelo::api::ui::WidgetType>("WidgetType"),
        native<kelo::backend::Color>("Color"),
        native<kelo::backend::StrokeStyle>("StrokeStyle"),
        native<kelo::cam::sheet::TrumpfLoadingSystem>("TrumpfLoadingSystem"),
        native<kelo::cam::sheet::LstEvaporateMode>("LstEvaporateMode"),
        native<kelo::cam::sheet::SheetCorner>("SheetCorner"),
    };
}

class ScriptEnumsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The resource trees have to be registered before the import, since the module path points
        // into them.
        kelo::initResourceTrees();
        module = engine.importModule(QStringLiteral(":/js/lib/generated/enum.js"));
        // A fatal failure in `SetUp` keeps the test body from running, so no test works on a
        // failed import.
        ASSERT_FALSE(module.isError()) << module.toString().toStdString();
    }

    // The members the enumeration's iterator yields, in order.
    std::vector<std::string> iterated(const QString& name)
    {
        // `Array.from` goes through the enumeration's own iterator, the way a script's loop does.
        // For a name the module lacks it throws, the returned error object has no `length`, and
        // the result is an empty list.
        QJSValue toArray = engine.evaluate(QStringLiteral("(function (e) { return Array.from(e); })"));
        const QJSValue array = toArray.call({ module.property(name) });
        std::vector<std::string> names;
        const int length = array.property("length").toInt();
        for (int i = 0; i < length; ++i) {
            names.push_back(array.property(i).toString().toStdString());
        }
        return names;
    }

    // Declared before `module`, so the engine outlives the value that belongs to it.
    QJSEngine engine;
    QJSValue module;
};

TEST_F(ScriptEnumsTest, EveryEnumWithANativeTableListsTheNativeNamesInOrder)
{
    for (const NativeTable& table : nativeTables()) {
        SCOPED_TRACE(table.scriptName);
        // Stops at the first enumeration that is missing, with its name in the trace, instead of
        // reporting a bare list mismatch.
        ASSERT_TRUE(module.property(table.scriptName).isObject());
        EXPECT_EQ(iterated(table.scriptName), table.names);
    }
}

// Members hold their own names, the own string keys are exactly the members
// and the iterator is no enumerable key.
TEST_F(ScriptEnumsTest, MembersHoldTheirNamesAndIterateInDeclarationOrder)
{
    // `Object.keys` sees only enumerable keys, so the count of `getOwnPropertyNames` is compared
    // too: a hidden extra string key would make it larger than the member list. The iterator sits
    // under a symbol and therefore is not in that count.
    QJSValue check = engine.evaluate(QStringLiteral(R"((function (e) {
        const members = Array.from(e);
        const keys = Object.keys(e);
        let loop = [];
        for (const m of e) { loop.push(m); }
        return JSON.stringify(keys) === JSON.stringify(members)
            && JSON.stringify(loop) === JSON.stringify(members)
            && members.every((m) => e[m] === m)
            && Object.getOwnPropertyNames(e).length === members.length
            && !Object.prototype.propertyIsEnumerable.call(e, Symbol.iterator);
    }))"));
    // Walks the module's exports, so enumerations without a native table are checked here as well.
    QJSValueIterator names(module);
    int count = 0;
    while (names.hasNext()) {
        names.next();
        SCOPED_TRACE(names.name().toStdString());
        EXPECT_TRUE(check.call({ names.value() }).toBool());
        ++count;
    }
    // Changes whenever an enumeration is added to or removed from the module. It also proves that
    // the loop above really visited the exports.
    EXPECT_EQ(count, 44);

    const std::vector<std::string> tableTypes = iterated("TableType");
    // Fatal, because the index 26 below needs a list of at least 27 names.
    ASSERT_EQ(tableTypes.size(), 57U);
    EXPECT_EQ(tableTypes.front(), "sheetMaterial");
    EXPECT_EQ(tableTypes[26], "bendDeduction");
    EXPECT_EQ(tableTypes.back(), "tubeMaterialScrapValue");
    EXPECT_EQ(iterated("GraphNodeProcessingState"),
        (std::vector<std::string> { "CreateWorkStep", "UpdateWorkStep", "CreateSources", "FillFromSources",
            "AfterFillFromSources", "Finished" }));
    // This enumeration is not in `nativeTables()`, so the literal list is what fixes its members
    // and their order.
    EXPECT_EQ(iterated("ReplyStateIndicatorSheetCutting"),
        (std::vector<std::string> { "undefinedError", "undetectedFeatures", "multipleOuterContours", "unused0" }));
    EXPECT_TRUE(module.property("ReplyStateIndicatoruserDefinedBase").isObject());
}

} // namespace
