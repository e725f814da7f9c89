// Where module paths resolve: custom directory, customer folder, embedded tree.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptenginelocations.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using kelo::findScriptModule;
using kelo::ScriptLocations;

namespace {

TEST(ScriptLocationsTest, ModulesResolveInTheOrderCustomDirectoryCustomerFolderEmbeddedTree)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("kelo_tests"));
    QFile file(dir.filePath("kelo_tests/probe.js"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString custom = dir.path();

    struct Case {
        QString modulePath;
        ScriptLocations locations;
        std::optional<QString> found;
    };
    const std::vector<Case> cases {
        { "kelo_tests/probe.js", {}, ":/js/kelo_tests/probe.js" },
        { "kelo_tests/none.js", {}, std::nullopt },
        { "kelo_tests/probe.js", { "", custom }, custom + "/kelo_tests/probe.js" },
        // The custom directory wins over a customer folder.
        { "kelo_tests/probe.js", { "fenra-blech", custom }, custom + "/kelo_tests/probe.js" },
        { "kelo_tests/module.js", { "", custom }, ":/js/kelo_tests/module.js" },
        { "kelo_tests/probe.js", { "fenra-gruppe", "" }, ":/js/usr/fenra/kelo_tests/probe.js" },
        { "kelo_tests/probe.js", { "fenra-blech", "" }, ":/js/usr/fenra/kelo_tests/probe.js" },
        { "kelo_tests/probe.js", { "lumbo-erp-live", "" }, ":/js/usr/lumbo/kelo_tests/probe.js" },
        { "kelo_tests/probe.js", { "lumbo-erp-test", "" }, ":/js/usr/lumbo/kelo_tests/probe.js" },
        // Names match exactly; other databases have no customer folder.
        { "kelo_tests/probe.js", { "LUMBO-ERP-LIVE", "" }, ":/js/kelo_tests/probe.js" },
        { "kelo_tests/probe.js", { "fenra", "" }, ":/js/kelo_tests/probe.js" },
        // A customer folder falls back to the general module.
        { "kelo_tests/module.js", { "fenra-gruppe", "" }, ":/js/kelo_tests/module.js" },
        // Joined as text: a leading slash makes a double slash.
        { "/kelo_tests/probe.js", { "", custom }, custom + "//kelo_tests/probe.js" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modulePath.toStdString() + " " + c.locations.databaseName.toStdString() + " "
            + c.locations.customScriptDir.toStdString());
        EXPECT_EQ(findScriptModule(c.modulePath, c.locations), c.found);
    }
}

} // namespace
