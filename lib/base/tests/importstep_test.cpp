// STEP imports under the limits of the program settings, with a clear error
// for every file that gives no body.

#include <kelo/base/documentgraph/importstep.h>
#include <kelo/testing/fixtures.h>
#include <kelo/testing/logcapture.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelo {
namespace {

QSettings programSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
        QCoreApplication::applicationName());
}

TEST(ImportStep, LimitsComeFromTheSettings)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    const nkgeo::kit::StepReadLimits defaults;
    auto limits = configuredStepReadLimits();
    EXPECT_EQ(limits.memoryBytes, defaults.memoryBytes);
    EXPECT_EQ(limits.cpuSeconds, defaults.cpuSeconds);
    EXPECT_EQ(limits.stackBytes, defaults.stackBytes);
    EXPECT_EQ(limits.maxNumberMagnitude, defaults.maxNumberMagnitude);
    {
        auto settings = programSettings();
        settings.setValue(stepMemorySettingKey, "1073741824");
        settings.setValue(stepCpuSettingKey, 0);
        settings.setValue(stepStackSettingKey, "a lot");
        settings.setValue(stepNumberSettingKey, 10);
    }
    limits = configuredStepReadLimits();
    EXPECT_EQ(limits.memoryBytes, 1073741824u);
    EXPECT_EQ(limits.cpuSeconds, 0u);
    EXPECT_EQ(limits.stackBytes, defaults.stackBytes);
    EXPECT_EQ(limits.maxNumberMagnitude, 10.0);

    const std::string l90 = kelo::testing::readFixture("generated/L90.step");
    if (l90.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/L90.step");
    }
    auto refused = importStep(l90);
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.error, "the file is refused: the number 2000 is out of range (above 10)");
    programSettings().remove(stepNumberSettingKey);
    const auto read = importStep(l90);
    EXPECT_TRUE(read.success);
    EXPECT_EQ(read.status, 0);
    EXPECT_TRUE(read.error.empty());
}

TEST(ImportStep, StoppedAndEmptyImportsAreErrors)
{
    const std::string l90 = kelo::testing::readFixture("generated/L90.step");
    if (l90.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/L90.step");
    }
    nkgeo::kit::StepReadControl stop;
    stop.stopRequested = [] { return true; };
    auto read = importStep(l90, stop);
    EXPECT_FALSE(read.success);
    EXPECT_EQ(read.error, "the STEP reader was stopped");

    std::string noBody = l90;
    noBody.replace(noBody.find("MANIFOLD_SOLID_BREP('',#16)"), 27, "MANIFOLD_SOLID_BREP('',#12)");
    read = importStep(noBody);
    EXPECT_FALSE(read.success);
    EXPECT_FALSE(read.assembly);
    EXPECT_FALSE(read.error.empty());
}

// Why a file is refused is logged where a user sees it, with the input
// that was given: bytes that are no STEP file (none at all, text, a file cut
// short) at warning level, a STEP file that does not read at error level.
TEST(ImportStep, TheReasonsOfARefusedFileAreLoggedAtTheDefaultLevel)
{
    const std::string l90 = kelo::testing::readFixture("generated/L90.step");
    if (l90.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/L90.step");
    }
    std::string lien = l90;
    lien.replace(lien.find("#27 = LINE("), 11, "#27 = LIEN(");
    struct Case {
        std::string text;
        spdlog::level::level_enum level;
        std::string line;
    };
    const Case cases[] = {
        { "", spdlog::level::warn, "the file cannot be read as STEP" },
        { "a text", spdlog::level::warn, "the file cannot be read as STEP" },
        { l90.substr(0, l90.size() / 2), spdlog::level::warn,
            "the file cannot be read as STEP: it has no data section (DATA; ... ENDSEC;)" },
        { lien, spdlog::level::err,
            "the file cannot be read as STEP: entity #26 (line 38) of type SURFACE_CURVE cannot be read: Parameter "
            "n0.2 (curve_3d) : Entity has illegal type; it refers to #27 (line 39), of a type the reader does not "
            "know: LIEN" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const kelo::testing::LogCapture log;
        EXPECT_FALSE(importStep(c.text, {}, "part.step").success);
        EXPECT_EQ(log.messages(c.level), std::vector<std::string> { "importStep(): input \"part.step\": " + c.line });
        EXPECT_FALSE(importStep(c.text).success);
        EXPECT_EQ(log.messages(c.level).back(), "importStep(): " + c.line);
    }
}

// A part whose body reads but gives no faces (its shell is empty) is left
// out and named; one whose body does not read (its solid refers to a product
// for its shell) makes the file no STEP model the reader can read.
TEST(ImportStep, PartsWhoseBodiesFailBesideGoodOnesAreNamedInAWarning)
{
    const std::string text = kelo::testing::readFixture("step/ns_cube_cylinder.step");
    if (text.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("step/ns_cube_cylinder.step");
    }
    const std::string cylinder = "MANIFOLD_SOLID_BREP( 'blue_cylinder', #106 )";
    ASSERT_NE(text.find(cylinder), std::string::npos);
    std::string emptyShell = text;
    emptyShell.replace(emptyShell.find(cylinder), cylinder.size(), "MANIFOLD_SOLID_BREP( 'blue_cylinder', #400 )");
    emptyShell.insert(emptyShell.rfind("ENDSEC;"), "#400 = CLOSED_SHELL('',());\n");
    const kelo::testing::LogCapture log;
    const auto read = importStep(emptyShell);
    EXPECT_TRUE(read.success);
    EXPECT_EQ(log.messages(spdlog::level::warn),
        std::vector<std::string> { "importStep(): no body can be built for these parts: \"blue_cylinder\"" });

    std::string productForShell = text;
    productForShell.replace(
        productForShell.find(cylinder), cylinder.size(), "MANIFOLD_SOLID_BREP( 'blue_cylinder', #55 )");
    const auto refused = importStep(productForShell);
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.error,
        "the file cannot be read as STEP: entity #57 (line 57) of type MANIFOLD_SOLID_BREP cannot be read: "
        "Parameter n0.2 (outer) : Entity has illegal type");
}

} // namespace
} // namespace kelo

// A file that describes a product without a shape is an import of nothing:
// a success with an empty root, not a failure.
TEST(ImportStep, AFileWithoutBodiesIsASuccessWithAnEmptyRoot)
{
    const std::string text
        = "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('no bodies'),'2;1');\n"
          "FILE_NAME('bare.step','2026-01-01T00:00:00',(''),(''),'','','');\n"
          "FILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'));\nENDSEC;\nDATA;\n"
          "#1=APPLICATION_CONTEXT('core data for automotive mechanical design processes');\n"
          "#2=PRODUCT('bare','bare','',(#3));\n#3=PRODUCT_CONTEXT('',#1,'mechanical');\n"
          "#4=PRODUCT_DEFINITION_FORMATION('','',#2);\n#5=PRODUCT_DEFINITION('design','',#4,#6);\n"
          "#6=PRODUCT_DEFINITION_CONTEXT('part definition',#1,'design');\nENDSEC;\nEND-ISO-10303-21;\n";
    const auto read = kelo::importStep(text);
    EXPECT_TRUE(read.success) << read.error;
    EXPECT_EQ(read.status, 0);
    ASSERT_TRUE(read.assembly);
    EXPECT_TRUE(read.assembly->subAssemblies.empty());
    EXPECT_FALSE(read.assembly->brep());
    EXPECT_FALSE(read.assembly->preBrep());
}
