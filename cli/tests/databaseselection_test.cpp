// Choosing the database the table storage offers, and the messages that end
// a run when the storage cannot be used.
#include "clioptions.h"
#include "databaseselection.h"

#include <gtest/gtest.h>

namespace kelo::cli {
namespace {

// Checks three helpers against literal results: picking a database name from a requested name and
// the offered list, reading the offered names out of a login request, and wording a version limit.
// In the table-driven test, the same name and list go to the selection and, if that returns
// nothing, to the report, so each failing row pins both the refusal and its message.
TEST(DatabaseSelection, UsableNamesAndReports)
{
    struct Case {
        QString name;
        QStringList offered;
        std::optional<QString> reply;
        QString report;
    };
    // An empty name resolves to "only" when that is the sole offer, but counts as missing with two
    // offers or none. Matching is case-sensitive: "B" fails against a, b. An empty offer prints as
    // "--".
    const std::vector<Case> cases {
        { "", { "only" }, QStringLiteral("only"), {} },
        { "b", { "a", "b" }, QStringLiteral("b"), {} },
        { "B", { "a", "b" }, std::nullopt, "Database name invalid: B.  Possible values: a, b" },
        { "c", {}, std::nullopt, "Database name invalid: c.  Possible values: --" },
        { "", { "a", "b" }, std::nullopt,
            "Database name missing.  Use \"n / db-name\" to submit the target database name.  Possible values: a, b" },
        { "", {}, std::nullopt,
            "Database name missing.  Use \"n / db-name\" to submit the target database name.  Possible values: --" },
        // Placeholders in a name stay as they are.
        { "%2", { "a" }, std::nullopt, "Database name invalid: %2.  Possible values: a" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " of " + c.offered.join(',').toStdString());
        EXPECT_EQ(selectDatabaseName(c.name, c.offered), c.reply);
        // Rows with a reply leave report empty, and it is not compared.
        if (!c.reply) {
            EXPECT_EQ(databaseNameReport(c.name, c.offered, clOptionDisplayName(dbNameOption())), c.report);
        }
    }
}

TEST(DatabaseSelection, OnlyADatabaseChoiceOffersNames)
{
    const kelo::LoginDataRequest login { kelo::LoginDataRequest::Login { QStringLiteral("user") } };
    EXPECT_TRUE(offeredDatabaseNames(login).isEmpty());
    const kelo::LoginDataRequest choice { kelo::LoginDataRequest::DatabaseChoice { { "x", "y" }, QString() } };
    EXPECT_EQ(offeredDatabaseNames(choice), (QStringList { "x", "y" }));
}

TEST(DatabaseSelection, VersionLimitReports)
{
    // The blank at the end belongs to the expected text.
    EXPECT_EQ(clientVersionReport({ kelo::ProgramVersion { 1, 15, 0 }, kelo::ClientVersionError::Kind::aboveMaximum }),
        "Client too new. Max allowed version: 1.15.0 ");
    EXPECT_EQ(clientVersionReport({ kelo::ProgramVersion { 2, 0, 1 }, kelo::ClientVersionError::Kind::belowMinimum }),
        "Client outdated. Min required version: 2.0.1 ");
}

} // namespace
} // namespace kelo::cli
