/*
 * Checks the display names of work-step types, process types and units, first as bare keys and
 * then through the English catalogue. The fixture creates one QCoreApplication for the whole
 * suite, since translators are installed on the application. Lists are converted to UTF-8 strings
 * and compared in order, so reordering a list fails just as a changed text does. The catalogue is
 * installed and removed within one test, which keeps it from affecting the other.
 */
#include <kelo/base/documentgraph/translater.h>
#include <kelo/js/resourcetrees.h>

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace kelo {
namespace {

using cam::WorkStepType;

class TranslaterNames : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so
        // both are static and outlive this function.
        static int argc = 1;
        static char name[] = "translater";
        static char* argv[] = { name, nullptr };
        application = std::make_unique<QCoreApplication>(argc, argv);
        initResourceTrees();
    }
    // The application is destroyed here, at the end of the suite, and not during the destruction
    // of static objects at program exit.
    static void TearDownTestSuite() { application.reset(); }

    static inline std::unique_ptr<QCoreApplication> application;
};

template <class E> std::vector<std::pair<E, std::string>> utf8(const std::vector<std::pair<E, QString>>& list)
{
    std::vector<std::pair<E, std::string>> out;
    for (const auto& [value, text] : list) {
        out.emplace_back(value, text.toStdString());
    }
    return out;
}

TEST_F(TranslaterNames, EnglishNamesInListOrderAndKeysWithoutCatalogue)
{
    const std::vector<std::pair<WorkStepType, std::string>> english { { WorkStepType::sheet, "Sheet" },
        { WorkStepType::sheetCutting, "Sheet Cutting" }, { WorkStepType::joining, "Joining" },
        { WorkStepType::tubeCutting, "Tube Cutting" }, { WorkStepType::sheetBending, "Bending" },
        { WorkStepType::userDefined, "Userdefined" }, { WorkStepType::userDefinedBase, "Purchased Part" },
        { WorkStepType::undefined, "Undefined" }, { WorkStepType::packaging, "Packaging" },
        { WorkStepType::transform, "Transform" }, { WorkStepType::tube, "Tube" } };
    const std::vector<std::pair<Unit, std::string>> units { { Unit::millimeter, "Millimeter" },
        { Unit::meter, "Meter" }, { Unit::kilogram, "Kilogram" }, { Unit::piece, "Units" }, { Unit::ton, "Tons" },
        { Unit::meterPerSecond, "Meters/Second" }, { Unit::meterPerMinute, "Meters/Minute" }, { Unit::euro, "EUR" },
        { Unit::euroPerHour, "EUR/h" }, { Unit::gramPerCubicCentimeter, "g/cm³" }, { Unit::degree, "°" },
        { Unit::minute, "Minutes" }, { Unit::second, "Seconds" }, { Unit::euroPerTon, "EUR/Ton" },
        { Unit::squareMillimeter, "mm²" } };

    // The keys are read before a catalogue is installed, and serve again at the end as the
    // expected result once it has been removed.
    const auto keys = utf8(Translater::workStepTypeNames());
    ASSERT_EQ(keys.size(), 11u);
    EXPECT_EQ(keys[1].second, "sheetcutting");
    EXPECT_EQ(keys[7], std::make_pair(WorkStepType::undefined, std::string("undefined")));
    const auto unitKeys = utf8(Translater::unitNames());
    EXPECT_EQ(unitKeys[3].second, "units");
    EXPECT_EQ(unitKeys[9].second, "g/cm³") << "literal in every language";

    QTranslator catalogue;
    ASSERT_TRUE(catalogue.load(":/translations/kelo_en.qm"));
    QCoreApplication::installTranslator(&catalogue);
    EXPECT_EQ(utf8(Translater::workStepTypeNames()), english);
    EXPECT_EQ(utf8(Translater::unitNames()), units);
    const Translater translater;
    // Process types have texts of their own: "Tube cutting" here, but "Tube Cutting" for the work
    // step.
    EXPECT_EQ(translater.processTypeName(ProcessType::externalPart), "Purchased Part");
    EXPECT_EQ(translater.processTypeName(ProcessType::tubeCutting), "Tube cutting");
    // The names must fall back to the keys after this, which shows that they are looked up on each
    // call and not cached from the first.
    QCoreApplication::removeTranslator(&catalogue);
    EXPECT_EQ(utf8(Translater::workStepTypeNames()), keys) << "nothing kept from the catalogue";
}

TEST_F(TranslaterNames, SymbolsAndNamesWithUnits)
{
    const auto symbols = utf8(Translater::unitSymbols());
    ASSERT_EQ(symbols.size(), 15u);
    const std::vector<std::string> expected { "mm", "m", "kg", "stk", "t", "m/s", "m/min", "€", "€/h", "g/cm³", "°",
        "min", "s", "€/t", "mm²" };
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        // The position in the list has to equal the unit's enumerator value, so a unit inserted in
        // the enumeration needs its symbol at the same place.
        EXPECT_EQ(symbols[i], std::make_pair(static_cast<Unit>(i), expected[i]));
    }
    EXPECT_EQ(Translater::nameWithUnit("Thickness", "mm"), "Thickness [mm]");
    EXPECT_EQ(Translater::nameWithUnit("Density", QString::fromUtf8("g/cm³")), QString::fromUtf8("Density [g/cm³]"));
    // An empty unit is not treated specially: the brackets stay.
    EXPECT_EQ(Translater::nameWithUnit("Name", ""), "Name []");
}

} // namespace
} // namespace kelo
