// The command-line configuration on the real engine and tables object: it fills
// the tables a storage lacks with their defaults and migrates older tables,
// without committing anything.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;

namespace {

using Type = ScriptResult::Type;

// Each test gets its own engine with its own tables. A test seeds old rows through setInternal,
// runs configure, then reads the outcome back through content or probe. The seeding has to come
// first, because configure migrates what it finds.
class ScriptConfigurationTest : public ::testing::Test {
protected:
    ScriptConfigurationTest()
    {
        // Counts how often the signal is emitted and ignores which tables it carries. The lambda
        // keeps a bare this, which is fine here because the engine that sends the signal is a
        // member of the same fixture.
        QObject::connect(&engine, &kelo::backend::ScriptEngineBase::setDatabaseTables,
            [this](const kelo::rowapi::AnyTables&) { ++commits; });
    }

    // Hands back the result unchecked, unlike probe, so that a test can stop with an ASSERT when
    // the run itself fails.
    ScriptResult configure() { return engine.runScriptModule("c", ":/js/src/cli_configuration.js", "run", {}); }

    // Calls one function of the probe module on the fixture's engine. A failed call is recorded as
    // a test failure but does not end the test, so the caller goes on with whatever value came
    // back.
    QVariant probe(const QString& function, const QVariantList& arguments = {})
    {
        const ScriptResult result
            = engine.runScriptModule("p", ":/js/kelo_script_tests/configuration_probe.js", function, arguments);
        EXPECT_EQ(result.type, Type::Success) << function.toStdString() << ": " << result.error.toStdString();
        return result.returnValue;
    }

    // The rows travel as a single list argument beside the type; they are not spread into separate
    // arguments.
    void setInternal(const QString& type, const QVariantList& rows) { probe("setInternal", { type, rows }); }

    // An answer that is no list turns into an empty one here, so an empty result alone does not
    // tell a missing table from one without rows.
    QVariantList content(const QString& type) { return probe("content", { type }).toList(); }

    MainScriptEngine engine { false, false, {}, std::nullopt };
    int commits = 0;
};

// Builds one table row. The member names are read as Latin-1, and a name given twice keeps its
// last value.
QVariantMap row(std::initializer_list<std::pair<const char*, QVariant>> members)
{
    QVariantMap result;
    for (const auto& [name, value] : members) {
        result.insert(QString::fromLatin1(name), value);
    }
    return result;
}

// Only tea varies between rows besides the identifier and name; the other numbers are fixed at 1,
// so the tests tell by tea alone whether the packaging times were touched.
QVariantMap packaging(const QString& identifier, const QString& name, double tea)
{
    return row({ { "identifier", identifier }, { "name", name }, { "dimX", 1 }, { "dimY", 1 }, { "dimZ", 1 },
        { "maxWeight", 1 }, { "price", 1 }, { "tr", 1 }, { "tep", 1 }, { "tea", tea }, { "packagingWeight", 1 } });
}

// The packagingId need not name an existing packaging: one test uses such a dangling reference on
// purpose.
QVariantMap transportationCosts(const QString& identifier, const QString& name, const QString& packagingId)
{
    return row({ { "identifier", identifier }, { "name", name }, { "packagingId", packagingId }, { "fixedCosts", 1 },
        { "minCosts", 1 }, { "kmKgFactor", 1 }, { "kmFactor", 1 }, { "minDistance", 0 }, { "maxDistance", 10 } });
}

QVariantMap surcharge(const QString& name, const QString& type, double value)
{
    return row({ { "name", name }, { "type", type }, { "value", value }, { "description", "" } });
}

QVariantMap cuttingMapping(const QString& sheetMaterialId, const QString& sheetCuttingMaterialId)
{
    return row({ { "sheetMaterialId", sheetMaterialId }, { "sheetCuttingMaterialId", sheetCuttingMaterialId } });
}

// The version is an ordinary setting row whose value is text, \"17\" for 17, whereas the probe
// answers it as a number.
QVariantMap versionSetting(int version)
{
    return row({ { "key", "tableMigrationVersion" }, { "value", QString::number(version) } });
}

// Reads one member of each row as text, in row order, so a tea of 2.0 is compared as \"2\". A row
// without the member adds an empty string, which keeps the result as long as the table.
QStringList values(const QVariantList& rows, const char* member)
{
    QStringList result;
    for (const auto& r : rows) {
        result << r.toMap().value(QString::fromLatin1(member)).toString();
    }
    return result;
}

TEST_F(ScriptConfigurationTest, AnEmptyStorageGetsEveryDefaultTableAndTheCurrentVersionWithoutACommit)
{
    const ScriptResult result = configure();
    ASSERT_EQ(result.type, Type::Success) << result.error.toStdString();
    EXPECT_EQ(result.returnValue, QVariant(QVariantMap {}));
    EXPECT_EQ(probe("typesWithoutInternalTable"), QVariant(QVariantList {}));
    EXPECT_EQ(probe("migrationVersion"), QVariant(21));
    // Checks one default table for rows, since a table that exists could still be empty.
    EXPECT_GT(content("bendDeduction").size(), 0);
    EXPECT_EQ(commits, 0) << "the configuration leaves the commit to its caller";

    // A storage at the current version runs no step again: the tables stay as they are.
    const QVariant before = probe("snapshot");
    // Runs on the same engine, so the tables the first run filled are the input of the second.
    ASSERT_EQ(configure().type, Type::Success);
    EXPECT_EQ(probe("snapshot"), before);
}

TEST_F(ScriptConfigurationTest, AStorageAtVersion17RunsOnlyTheLaterSteps)
{
    // The stored version is the number of the first step still to run: at 17, step 16 is skipped
    // while step 17 is carried out.
    setInternal("setting", { versionSetting(17) });
    // Step 16 would remove this surcharge and step 3 would zero these times.
    setInternal("surcharge", { surcharge("g", "globalDelta", 5) });
    // A single row with tea 2 meets the condition for zeroing, so a 2 that survives shows that the
    // step was skipped and not merely that it found nothing to do.
    setInternal("packaging", { packaging("box", "Box", 2) });
    // Step 17 derives the cutting materials from this mapping.
    setInternal("sheetCuttingMaterialMapping",
        { cuttingMapping("a", "x"), cuttingMapping("b", "x"), cuttingMapping("c", "y") });

    ASSERT_EQ(configure().type, Type::Success);
    EXPECT_EQ(values(content("surcharge"), "type"), QStringList { "globalDelta" });
    EXPECT_EQ(values(content("packaging"), "tea"), QStringList { "2" });
    const QVariantList materials = content("sheetCuttingMaterial");
    // Three mappings name two distinct cutting materials: a and b share x, c has y. One row is
    // expected for each, with the identifier doubling as its name.
    EXPECT_EQ(values(materials, "identifier"), (QStringList { "x", "y" }));
    EXPECT_EQ(values(materials, "name"), (QStringList { "x", "y" }));
    EXPECT_EQ(probe("migrationVersion"), QVariant(21));
}

TEST_F(ScriptConfigurationTest, PackagingTimesAreZeroedOnlyWhenEveryRowHoldsTheOldValue)
{
    struct Case {
        std::vector<double> tea;
        QStringList migrated;
    };
    // With 2 and 2 both rows become 0; with 2 and 3 neither changes, not even the row that holds
    // 2.
    for (const Case& c : { Case { { 2, 2 }, { "0", "0" } }, Case { { 2, 3 }, { "2", "3" } } }) {
        // Each case needs a new engine, because a finished run leaves the current version behind
        // and the step would not run again. The fixture's helpers are tied to its own engine, so
        // the calls are spelled out here.
        MainScriptEngine fresh { false, false, {}, std::nullopt };
        QVariantList rows;
        for (std::size_t i = 0; i < c.tea.size(); ++i) {
            rows << packaging(QStringLiteral("p%1").arg(i), "P", c.tea[i]);
        }
        ASSERT_EQ(fresh
                      .runScriptModule(
                          "p", ":/js/kelo_script_tests/configuration_probe.js", "setInternal", { "packaging", rows })
                      .type,
            Type::Success);
        ASSERT_EQ(fresh.runScriptModule("c", ":/js/src/cli_configuration.js", "run", {}).type, Type::Success);
        const ScriptResult migrated
            = fresh.runScriptModule("p", ":/js/kelo_script_tests/configuration_probe.js", "content", { "packaging" });
        EXPECT_EQ(values(migrated.returnValue.toList(), "tea"), c.migrated);
    }
}

TEST_F(ScriptConfigurationTest, AnOldStorageIsMigratedStepByStep)
{
    setInternal("packaging", { packaging("box", "Box", 1) });
    // The first row refers to the packaging \"box\" and is expected to become \"transport-box\"
    // with that packaging's name, \"Box\". The second refers to a packaging that is not there and
    // keeps its own name.
    setInternal("transportationCosts",
        { transportationCosts("t0", "old name", "box"), transportationCosts("t1", "kept name", "gone") });
    // Of these four rows, \"a0\" and \"other\" are expected to stay: the globalDelta row goes, and
    // so does the articleDelta row with value 2, while the one with value 0 remains.
    setInternal("surcharge",
        { surcharge("g", "globalDelta", 5), surcharge("a0", "articleDelta", 0), surcharge("a1", "articleDelta", 2),
            surcharge("other", "piece", 4) });
    // A sheet material without deburring material: all materials are mapped to
    // the first row's deburring material, and only its parameters stay.
    setInternal("sheetMaterial",
        { row({ { "identifier", "st" }, { "name", "St" }, { "description", "" } }),
            row({ { "identifier", "custom" }, { "name", "C" }, { "description", "" } }) });
    setInternal("automaticMechanicalDeburringMaterial",
        { row({ { "sheetMaterialId", "st" }, { "automaticMechanicalDeburringMaterialId", "hard" } }) });
    const auto parameters = [](const char* material) {
        return row({ { "automaticMechanicalDeburringMaterialId", material }, { "maxDimY", 1 }, { "unitTimeBase", 1 },
            { "speed", 1 } });
    };
    // No mapping refers to \"soft\", so its parameters are the ones expected to disappear.
    setInternal("automaticMechanicalDeburringParameters", { parameters("soft"), parameters("hard") });
    // Only one process: the steps add the process types of later versions.
    setInternal("process",
        { row({ { "identifier", "mechanicalDeburring" }, { "parentIdentifier", "" }, { "type", "mechanicalDeburring" },
            { "name", "old" }, { "costCenter", "" }, { "active", true }, { "childrenActive", true },
            { "description", "" } }) });
    // An external table belongs to the running program and is left alone.
    ASSERT_EQ(
        kelo::testing::runText(engine, "x",
            R"(kelo.tables.setExternalTable({type: "sheetBendingMaterial", content: [{identifier: "ext", name: "E"}]}))")
            .type,
        Type::Success);

    const ScriptResult result = configure();
    ASSERT_EQ(result.type, Type::Success) << result.error.toStdString();

    const QVariantList transports = content("transportationCosts");
    EXPECT_EQ(values(transports, "identifier"), (QStringList { "transport-box", "transport-1" }));
    EXPECT_EQ(values(transports, "name"), (QStringList { "Box", "kept name" }));
    EXPECT_EQ(values(content("surcharge"), "name"), (QStringList { "a0", "other" }));
    EXPECT_EQ(
        values(content("automaticMechanicalDeburringMaterial"), "sheetMaterialId"), (QStringList { "st", "custom" }));
    EXPECT_EQ(values(content("automaticMechanicalDeburringMaterial"), "automaticMechanicalDeburringMaterialId"),
        (QStringList { "hard", "hard" }));
    EXPECT_EQ(values(content("automaticMechanicalDeburringParameters"), "automaticMechanicalDeburringMaterialId"),
        QStringList { "hard" });
    // The external row is the only content: no default rows are mixed in.
    EXPECT_EQ(values(content("sheetBendingMaterial"), "identifier"), QStringList { "ext" });
    EXPECT_FALSE(values(content("process"), "identifier").contains("mechanicalDeburring"));

    // Each process type the steps add is there.
    const QVariantList added { "automaticMechanicalDeburring", "manualMechanicalDeburring", "userDefinedMachining",
        "userDefinedThreading", "userDefinedCountersinking", "slideGrinding", "sheetTapping", "tubeCutting", "tube" };
    // The list is wrapped in a QVariant so that it arrives as one argument; bare braces around it
    // could copy the list and pass its nine names separately.
    for (const auto& entry : probe("processTypesPresent", { QVariant(added) }).toList()) {
        const QVariantList fields = entry.toList();
        // Each entry holds the type, whether the tables have it and whether the defaults do.
        // Comparing the last two alone would also pass when both are false, so the defaults are
        // checked first.
        EXPECT_TRUE(fields.at(2).toBool()) << "the defaults lack " << fields.at(0).toString().toStdString();
        EXPECT_EQ(fields.at(1), fields.at(2)) << fields.at(0).toString().toStdString();
    }
    const QVariantList withRates { "automaticMechanicalDeburring", "manualMechanicalDeburring", "slideGrinding",
        "sheetTapping", "tubeCutting" };
    // Five of the added types must also have their rows in these two tables; the probe answers the
    // missing ones, so an empty list means success.
    for (const char* table : { "processRate", "processSetupTimeFallback" }) {
        EXPECT_EQ(probe("missingProcessRows", { table, QVariant(withRates) }), QVariant(QVariantList {})) << table;
    }
    EXPECT_EQ(probe("migrationVersion"), QVariant(21));
    EXPECT_EQ(commits, 0);
}

} // namespace
