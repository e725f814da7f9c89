// Laser technology from JSON documents: the sheet and material, the laser
// power, the cut technology per contour size, and every error in its order.
#include <kelo/testing/logcapture.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/laser/approachsettings.h>
#include <nkcam/manufacturer/trumpf/laser/cuttechnologychoice.h>
#include <nkcam/manufacturer/trumpf/laser/jsontechnology.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>

namespace {

using namespace nkcam::manufacturer::trumpf::laser;
using boost::property_tree::ptree;

ptree parse(const std::string& json)
{
    std::istringstream in(json);
    ptree tree;
    boost::property_tree::read_json(in, tree);
    return tree;
}

// The extra text is spliced in behind the last member, so it has to bring its own leading comma:
// size("N2", R"(, "laserPower": 4000)") ends in "nozzleRadius": 0.75, "laserPower": 4000}. The gas
// is put between quotes without escaping.
std::string size(const char* gas, const char* extra = "")
{
    return std::string(R"({"gasPressure": 12, "gas": ")") + gas + R"(", "kerf": 0.2, "nozzleRadius": 0.75)" + extra
        + "}";
}

// A valid document; the parts can be replaced one by one.
std::string document(const std::string& material = R"({"materialNumber": "1.4301", "thickness": 3})",
    const std::string& large = size("N2", R"(, "laserPower": 4000)"), const std::string& medium = size("N2"),
    const std::string& small = size("N2"), const std::string& extra = "")
{
    // An empty large or medium drops its key together with the comma behind it, which is how a
    // missing contour size is tested. SMALL closes the list without a comma and is always written,
    // so an empty small gives malformed JSON. The extra text lands at the top level, after the
    // laser object, and needs a leading comma too.
    return R"({"material": )" + material + R"(, "slats": {"xSeparation": 50, "ySeparation": 20}, "laser": {)"
        + (large.empty() ? "" : R"("LARGE": )" + large + ",") + (medium.empty() ? "" : R"("MEDIUM": )" + medium + ",")
        + R"("SMALL": )" + small + "}" + extra + "}";
}

// An empty result stands for a rejected document. Without a power argument the laser power has to
// come from the document or from the assumed value.
std::optional<LaserTechnology> read(const std::string& json, std::optional<std::int32_t> power = std::nullopt)
{
    return laserTechnologyFromJson(parse(json), power);
}

// Compares whole messages, so punctuation and spacing count. Further messages in the log go
// unnoticed here, unlike in ErrorsInTheirOrder, which insists on exactly one error.
bool has(const std::vector<std::string>& messages, const std::string& text)
{
    return std::find(messages.begin(), messages.end(), text) != messages.end();
}

// Gives each contour size its own pressure and kerf, so that a mix-up between the sizes shows up
// in the per-contour arrays.
TEST(JsonTechnology, ValidDocument)
{
    // The thickness is quoted on purpose: a number written as text is accepted. dimY is left out
    // and must come back as 0.
    const auto t = read(document(R"({"materialNumber": "1.4301", "thickness": "2.5", "dimX": 3000})",
        R"({"gasPressure": 10, "gas": "N2", "kerf": 0.3, "nozzleRadius": 0.75, "laserPower": 4000})",
        R"({"gasPressure": 11, "gas": "Ai", "kerf": 0.25, "nozzleRadius": 0.75})",
        R"({"gasPressure": 12, "gas": "N2", "kerf": 0.2, "nozzleRadius": 0.75})", R"(, "nozzle": "EAU30")"));
    // Stops the test here when reading fails, since the lines below dereference the result.
    ASSERT_TRUE(t);
    EXPECT_EQ(t->sheet.material, MaterialClass::stainlessSteel);
    EXPECT_EQ(t->sheet.thickness, 2.5);
    EXPECT_EQ(t->sheet.dimX, 3000);
    EXPECT_EQ(t->sheet.dimY, 0);
    EXPECT_EQ(t->sheet.xSeparation, 50);
    EXPECT_FALSE(t->sheet.hasSheetLoadData);
    EXPECT_EQ(t->machine.name, "");
    EXPECT_EQ(t->machine.laserPower, 4000);
    EXPECT_EQ(t->machine.workAreaZ, 0);
    EXPECT_EQ(t->machine.axisSpeeds, (std::array<double, 3> {}));
    ASSERT_EQ(t->cutTechnologies.size(), 1u);
    const CutTechnology& c = t->cutTechnologies[0];
    // The reference for whatever the document does not supply, taken for the same thickness of
    // 2.5.
    const CutTechnology d = defaultCutTechnology(2.5, "");
    EXPECT_EQ(c.name, "");
    // One gas is kept for the whole technology. The differing "Ai" of MEDIUM neither rejects the
    // document nor replaces N2.
    EXPECT_EQ(c.gas, GasType::N2);
    // The array runs from small to large, opposite to the order in the document: 0.2 is from
    // SMALL, 0.25 from MEDIUM and 0.3 from LARGE. The remaining three entries keep their defaults.
    EXPECT_EQ(c.kerfs, (PerContourType { 0.2, 0.25, 0.3, d.kerfs[3], d.kerfs[4], d.kerfs[5] }));
    EXPECT_EQ(c.gasPressures, (PerContourType { 12, 11, 10, 20, 20, 20 }));
    EXPECT_EQ(c.nozzleRadius, 0.75);
    EXPECT_EQ(c.nozzle, "EAU30");
    EXPECT_EQ(c.cuttingSpeeds, d.cuttingSpeeds);
    // The approach settings follow the nozzle and gas read from the document, not just the
    // thickness.
    EXPECT_EQ(c.approach, approachSettingsFor(2.5, "EAU30", GasType::N2, 1));
}

// The material number takes precedence, and the name is consulted only when the number is absent.
// Each field accepts only its own kind of value.
TEST(JsonTechnology, MaterialChoice)
{
    kelo::testing::LogCapture log;
    // The number settles the material, so the unknown name beside it does no harm.
    EXPECT_EQ(read(document(R"({"materialNumber": "3.3535", "name": "nonsense", "thickness": 3})"))->sheet.material,
        MaterialClass::aluminium);
    // An unknown number rejects the document even though the name beside it is valid; there is no
    // falling back from one to the other.
    EXPECT_FALSE(read(document(R"({"materialNumber": "AlMg3", "name": "AlMg3", "thickness": 3})")));
    EXPECT_FALSE(read(document(R"({"name": "3.3535", "thickness": 3})")));
    EXPECT_EQ(read(document(R"({"name": "AlMg3", "thickness": 3})"))->sheet.material, MaterialClass::aluminium);
    // With neither field present, reading goes on with structural steel and a warning instead of
    // an error.
    EXPECT_EQ(read(document(R"({"thickness": 3})"))->sheet.material, MaterialClass::structuralSteel);
    // The capture spans the whole test, so this list holds the errors of both rejected documents.
    const auto errors = log.messages(spdlog::level::err);
    EXPECT_TRUE(has(errors, "Error: material.materialNumber contains unknown value \"AlMg3\"."));
    EXPECT_TRUE(has(errors, "Error: material.name contains unknown value \"3.3535\"."));
    EXPECT_TRUE(has(log.messages(spdlog::level::warn),
        "Warning: \"materialNumber\" and \"name\" missing from material\nFallback to \"1.0038\"."));
}

TEST(JsonTechnology, LaserPower)
{
    kelo::testing::LogCapture log;
    // A missing power does not override a present one.
    EXPECT_EQ(
        read(document(R"({"thickness": 3})", size("N2"), size("N2", R"(, "laserPower": 4000)")))->machine.laserPower,
        4000);
    // The first power in the order LARGE, MEDIUM, SMALL wins. The 6000 of MEDIUM only causes a
    // warning, and 4000 stays.
    EXPECT_EQ(read(document(R"({"thickness": 3})", size("N2", R"(, "laserPower": 4000)"),
                       size("N2", R"(, "laserPower": 6000)")))
                  ->machine.laserPower,
        4000);
    EXPECT_TRUE(has(
        log.messages(spdlog::level::warn), "Warning: laser power changed from 4000 to 6000 in contour size MEDIUM"));
    // A power passed by the caller beats the one in the document.
    EXPECT_EQ(
        read(document(R"({"thickness": 3})", size("N2", R"(, "laserPower": 4000)")), 6000)->machine.laserPower, 6000);
    // No power anywhere: never 0 W, but the assumed power with a warning.
    EXPECT_EQ(read(document(R"({"thickness": 3})", size("N2"), size("N2"), size("N2")))->machine.laserPower, 3000);
    EXPECT_TRUE(has(log.messages(spdlog::level::warn), "Warning: could not determine laser power.  Assuming 3000W"));
    // A power of 0 counts as absent, so the search moves on from LARGE to the 4000 of MEDIUM.
    EXPECT_EQ(
        read(document(R"({"thickness": 3})", size("N2", R"(, "laserPower": 0)"), size("N2", R"(, "laserPower": 4000)")))
            ->machine.laserPower,
        4000);
    // A power with a fraction is unreadable, hence absent.
    EXPECT_EQ(read(document(R"({"thickness": 3})", size("N2", R"(, "laserPower": 4000.5)"), size("N2"),
                       size("N2", R"(, "laserPower": 5000)")))
                  ->machine.laserPower,
        5000);
}

TEST(JsonTechnology, GasRules)
{
    kelo::testing::LogCapture log;
    // LARGE sets the gas for all sizes: the N2 of SMALL gives way to O2 with a warning, and the
    // document is still accepted.
    const auto mixed = read(document(R"({"thickness": 3})", size("O2"), size("O2"), size("N2")));
    EXPECT_EQ(mixed->cutTechnologies[0].gas, GasType::O2);
    EXPECT_TRUE(has(log.messages(spdlog::level::warn), "Warning: gas type changed to 02 in contour size SMALL."));
    // The warning names the gas that is kept, here N2, and the contour size that deviated from it,
    // here MEDIUM.
    const auto other = read(document(R"({"thickness": 3})", size("N2"), size("O2"), size("N2")));
    EXPECT_EQ(other->cutTechnologies[0].gas, GasType::N2);
    EXPECT_TRUE(has(log.messages(spdlog::level::warn), "Warning: gas type changed to N2 in contour size MEDIUM."));
    // Gas codes are case sensitive: "n2" is refused although "N2" is valid. Unlike a deviating
    // gas, an unknown one rejects the document.
    for (const char* bad : { "Air", "AIR", "n2", "CUSTOM" }) {
        EXPECT_FALSE(read(document(R"({"thickness": 3})", size(bad)))) << bad;
    }
    EXPECT_TRUE(has(log.messages(spdlog::level::err), "Error: \"gas\" set to unknown value \"Air\"."));
    // The nozzle radius follows the same pattern as the gas: the 0.75 of LARGE is kept and the 0.8
    // of MEDIUM only warns.
    const auto radius = read(document(
        R"({"thickness": 3})", size("N2"), R"({"gasPressure": 12, "gas": "N2", "kerf": 0.2, "nozzleRadius": 0.8})"));
    EXPECT_EQ(radius->cutTechnologies[0].nozzleRadius, 0.75);
    EXPECT_TRUE(has(log.messages(spdlog::level::warn), "Warning: nozzle radius changed in contour size MEDIUM."));
}

// Reading stops at the first error, so a document with several defects shows which check comes
// first. "{}" lacks material, slats and laser, yet only the material is reported; a document with
// just a material reports the slats before the laser.
TEST(JsonTechnology, ErrorsInTheirOrder)
{
    struct Case {
        std::string json;
        // Matters for the missing MEDIUM size: the same document gives a message without a final
        // full stop when no power is passed, and one with it when 4000 is passed.
        std::optional<std::int32_t> power;
        const char* error;
    };
    // A complete, valid slats member without commas around it, so that its case gets past the
    // slats and fails on the missing laser.
    const std::string slats = R"("slats": {"xSeparation": 1, "ySeparation": 2})";
    // Unreadable and out of range are told apart: "2.5mm" is not a number as a whole and is
    // reported as missing, while -2 is read and then refused with its value in the message.
    const Case cases[] = {
        { "{}", {}, "Error: no \"material\" present in input." },
        { document(R"({"thickness": "2.5mm"})"), {}, "Error: \"thickness\" missing from technology." },
        { document(R"({"thickness": 0})"), {},
            "Error: \"thickness\" must be a positive number of millimetres, got 0." },
        { document(R"({"thickness": -2})"), {},
            "Error: \"thickness\" must be a positive number of millimetres, got -2." },
        { document(R"({"thickness": "nan"})"), {}, "Error: \"thickness\" missing from technology." },
        { R"({"material": {"thickness": 3}})", {}, "Error: no \"slats\" present in input." },
        { R"({"material": {"thickness": 3}, "slats": {"ySeparation": 2}})", {},
            "Error: \"xSeparation\" missing from technology." },
        { R"({"material": {"thickness": 3}, "slats": {"xSeparation": 2}})", {},
            "Error: \"ySeparation\" missing from technology." },
        { R"({"material": {"thickness": 3}, )" + slats + "}", {}, "Error: no \"laser\" present in input." },
        { document(R"({"thickness": 3})", size("N2"), ""), {}, "Error: laser data missing for contour size MEDIUM" },
        { document(R"({"thickness": 3})", size("N2"), ""), 4000, "Error: laser data missing for contour size MEDIUM." },
        { document(R"({"thickness": 3})", R"({"gas": "N2", "kerf": 0.2, "nozzleRadius": 0.75})"), {},
            "Error: \"gasPressure\" missing in contour size LARGE." },
        { document(R"({"thickness": 3})", R"({"gasPressure": 1, "kerf": 0.2, "nozzleRadius": 0.75})"), {},
            "Error: \"gas\" is missing in contour size LARGE." },
        { document(R"({"thickness": 3})", R"({"gasPressure": 1, "gas": "N2", "nozzleRadius": 0.75})"), {},
            "Error: \"kerf\" missing in contour size LARGE." },
        { document(R"({"thickness": 3})", R"({"gasPressure": 1, "gas": "N2", "kerf": 0.2, "nozzleRadius": "wide"})"),
            {}, "Error: \"nozzleRadius\" missing in contour size LARGE." },
        // Lengths and pressures outside their physical range name the field.
        { R"({"material": {"thickness": 3}, "slats": {"xSeparation": -1, "ySeparation": 2}})", {},
            "Error: \"xSeparation\" must be a positive number of millimetres, got -1." },
        { R"({"material": {"thickness": 3}, "slats": {"xSeparation": 1, "ySeparation": 0}})", {},
            "Error: \"ySeparation\" must be a positive number of millimetres, got 0." },
        { document(R"({"thickness": 3, "dimX": -5})"), {}, "Error: \"dimX\" must not be negative, got -5." },
        { document(R"({"thickness": 3, "dimX": 3000, "dimY": -0.5})"), {},
            "Error: \"dimY\" must not be negative, got -0.5." },
        { document(R"({"thickness": 3})", R"({"gasPressure": -1, "gas": "N2", "kerf": 0.2, "nozzleRadius": 0.75})"), {},
            "Error: \"gasPressure\" must be a positive number of bar in contour size LARGE, got -1." },
        { document(R"({"thickness": 3})", size("N2"), size("N2"),
              R"({"gasPressure": 0, "gas": "N2", "kerf": 0.2, "nozzleRadius": 0.75})"),
            {}, "Error: \"gasPressure\" must be a positive number of bar in contour size SMALL, got 0." },
        { document(R"({"thickness": 3})", size("N2"),
              R"({"gasPressure": 12, "gas": "N2", "kerf": -0.2, "nozzleRadius": 0.75})"),
            {}, "Error: \"kerf\" must be a positive number of millimetres in contour size MEDIUM, got -0.2." },
        { document(R"({"thickness": 3})", R"({"gasPressure": 12, "gas": "N2", "kerf": 0, "nozzleRadius": 0.75})"), {},
            "Error: \"kerf\" must be a positive number of millimetres in contour size LARGE, got 0." },
        { document(R"({"thickness": 3})", R"({"gasPressure": 12, "gas": "N2", "kerf": 0.2, "nozzleRadius": 0})"), {},
            "Error: \"nozzleRadius\" must be a positive number of millimetres in contour size LARGE, got 0." },
        { document(R"({"thickness": 3})", size("N2"), size("N2"),
              R"({"gasPressure": 12, "gas": "N2", "kerf": 0.2, "nozzleRadius": -0.75})"),
            {}, "Error: \"nozzleRadius\" must be a positive number of millimetres in contour size SMALL, got -0.75." },
        // Not finite: unreadable, so missing.
        { document(R"({"thickness": 3})", R"({"gasPressure": "inf", "gas": "N2", "kerf": 0.2, "nozzleRadius": 0.75})"),
            {}, "Error: \"gasPressure\" missing in contour size LARGE." },
        { document(R"({"thickness": 3})", R"({"gasPressure": 12, "gas": "N2", "kerf": "nan", "nozzleRadius": 0.75})"),
            {}, "Error: \"kerf\" missing in contour size LARGE." },
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps the errors of earlier cases out of the count below.
        kelo::testing::LogCapture log;
        EXPECT_FALSE(read(c.json, c.power)) << c.json;
        // Only the error level is counted, because several cases carry no laser power, which is
        // worth a warning but no error.
        const auto errors = log.messages(spdlog::level::err);
        // A wrong count ends the whole test, so errors[0] is not read from an empty list, but the
        // cases after it do not run either.
        ASSERT_EQ(errors.size(), 1u) << c.json;
        EXPECT_EQ(errors[0], c.error) << c.json;
    }
}

} // namespace
