// LST job data for nested sheets: program names, the production order table,
// the programs of the sheets read back by the grammar reader, the cut passes,
// failures and texts that must not reach the program.
#include "lstgrammarreader.h"
#include "lstsheets.h"

#include <kelo/testing/logcapture.h>

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/lst/createlst.h>
#include <nkcam/manufacturer/trumpf/lst/partservices.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace kelo::cam;
using lsttest::Cut;
namespace lst = nkcam::manufacturer::trumpf::lst;

sheet::LstCreationParameters parameters()
{
    sheet::LstCreationParameters p;
    p.programName = "Job 12/A";
    p.lttIdentifier = "LTT-A";
    p.sheetThickness = 2.0;
    p.sheetMaterial = "St37";
    p.sheetMetalStop = lst::SheetCorner::upperLeft;
    p.measuringCorner = lst::SheetCorner::lowerRight;
    return p;
}

// Layout 0: two loose plates; layout 1: a frame with a plate in its hole and
// a plate with three holes beside it.
LstNesting nesting()
{
    LstNesting n;
    n.sheet = lsttest::rectangle(0, 0, 3000, 1500);
    n.parts.push_back(lsttest::plate(100, 50, 3, 10)); // 0: plate with three holes
    n.parts.push_back(lsttest::plate(400, 300, 1, 250)); // 1: frame with one big hole
    n.parts.push_back(lsttest::plate(60, 30, 0, 0)); // 2: small plate
    n.layouts.push_back({ { { 0, lsttest::at(10, 10) }, { 2, lsttest::at(200, 10) } }, 3 });
    n.layouts.push_back(
        { { { 1, lsttest::at(500, 500) }, { 2, lsttest::at(650, 630) }, { 0, lsttest::at(50, 900) } }, 1 });
    return n;
}

const lsttest::ReadSection* section(const lsttest::ReadProgram& p, const std::string& name)
{
    for (const auto& s : p.sections) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

// The written value of field `number` in the first row of a section.
std::string value(const lsttest::ReadSection& s, unsigned number)
{
    for (std::size_t i = 0; i < s.identifiers.size(); ++i) {
        if (s.identifiers[i].number == number) {
            return s.rows.at(0).values.at(i);
        }
    }
    return "<none>";
}

TEST(LstCreation, ProgramNames)
{
    struct Case {
        const char* given;
        const char* name;
    };
    const Case cases[] = {
        { "Job 12/A", "JOB12A" },
        { "", "KELOPROGRAM" },
        { " /-.", "KELOPROGRAM" },
        { "abcdefghij0123456789XYZab", "ABCDEFGHIJ0123456789" },
        { "J\xc3\xb6"
          "b\r\n'x",
            "JBX" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lstProgramName(c.given), c.name) << c.given;
    }
    EXPECT_EQ(sheetProgramName("ABC", 12), "ABC12");
    EXPECT_EQ(sheetProgramName("ABC", 0), "ABC0");
}

TEST(LstCreation, ProductionOrderTable)
{
    LstNesting n;
    EXPECT_EQ(addProductionOrderBlock("JOB", n), "BD\r\nSET_METRIC\r\nED\r\n");
    n.layouts = { { {}, 5 }, { {}, 2 } };
    const lsttest::ReadResult read = lsttest::LstGrammarReader::read(addProductionOrderBlock("JOB", n));
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.programs.size(), 1u);
    ASSERT_EQ(read.programs[0].sections.size(), 1u);
    const lsttest::ReadSection& s = read.programs[0].sections[0];
    EXPECT_EQ(s.name, "FERTIGUNG_AUFTRAG_TMP");
    std::vector<std::string> ids;
    for (const auto& id : s.identifiers) {
        ids.push_back(std::to_string(id.number) + " " + id.name + " " + id.type);
    }
    EXPECT_EQ(ids,
        (std::vector<std::string> { "10 Jobname T", "20 FertAuftrBez T", "40 Programmname T", "50 SollAnzahl Z" }));
    ASSERT_EQ(s.rows.size(), 2u);
    EXPECT_EQ(s.rows[0].values, (std::vector<std::string> { "'JOB'", "'JOB0'", "'JOB0'", "5" }));
    EXPECT_EQ(s.rows[1].values, (std::vector<std::string> { "'JOB'", "'JOB1'", "'JOB1'", "2" }));
}

TEST(LstCreation, JobTextHoldsOneProgramPerSheetLayout)
{
    for (const bool real : { false, true }) {
        SCOPED_TRACE(real ? "real part handler and NC text" : "stand-ins");
        lsttest::Services services;
        services.real = real;
        const LstNesting n = nesting();
        const std::string text = createLst(n, parameters(), services.services());
        ASSERT_FALSE(text.empty());
        const lsttest::ReadResult read = lsttest::LstGrammarReader::read(text);
        ASSERT_EQ(read.error, "");
        ASSERT_EQ(read.programs.size(), 3u);

        const lsttest::ReadSection* order = section(read.programs[0], "FERTIGUNG_AUFTRAG_TMP");
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(order->rows.size(), 2u);

        const std::vector<std::string> blocks { "EINRICHTEPLAN_INFO", "LTT_CALLS", "MICROJOINT", "SHEET_LOAD",
            "SHEET_TECH", "PROGRAMM" };
        const std::vector<std::size_t> contours { 5, 7 };
        for (std::size_t i = 0; i < 2; ++i) {
            const lsttest::ReadProgram& p = read.programs[i + 1];
            EXPECT_TRUE(p.metric);
            std::vector<std::string> names;
            for (const auto& s : p.sections) {
                names.push_back(s.name);
                EXPECT_EQ(s.rows.size(), 1u) << s.name;
            }
            EXPECT_EQ(names, blocks);
            const std::string name = "'JOB12A" + std::to_string(i) + "'";
            EXPECT_EQ(value(*section(p, "EINRICHTEPLAN_INFO"), 60), name);
            EXPECT_EQ(value(*section(p, "EINRICHTEPLAN_INFO"), 10), "'L41'");
            EXPECT_EQ(value(*section(p, "EINRICHTEPLAN_INFO"), 100), i == 0 ? "3" : "1");
            EXPECT_EQ(value(*section(p, "SHEET_TECH"), 20), "3000.0");
            EXPECT_EQ(value(*section(p, "SHEET_TECH"), 30), "1500.0");
            EXPECT_EQ(value(*section(p, "SHEET_TECH"), 40), "2.0");
            EXPECT_EQ(value(*section(p, "SHEET_LOAD"), 620), "3"); // the chosen stop corner, upper left
            EXPECT_EQ(value(*section(p, "SHEET_LOAD"), 700), "1");
            EXPECT_EQ(value(*section(p, "LTT_CALLS"), 10), "'LTT-A'");
            const lsttest::ReadSection& programm = *section(p, "PROGRAMM");
            EXPECT_EQ(programm.rows[0].values, (std::vector<std::string> { name, "'HP'", "''", "0" }));
            ASSERT_TRUE(programm.rows[0].text);
            // One NC line per contour cut, then M30.
            const std::string& nc = *programm.rows[0].text;
            EXPECT_EQ(std::count(nc.begin(), nc.end(), '\n'), static_cast<long>(contours[i] + 1));
            EXPECT_NE(nc.find("M30\r\n"), std::string::npos);
            EXPECT_EQ(services.cuts->at(i).size(), contours[i]);
        }
        // The plate in the frame's hole (contour 2 of layout 1) is cut before the frame's hole and outline.
        const auto& second = services.cuts->at(1);
        auto position = [&](std::uint32_t c) {
            return std::find(second.begin(), second.end(), Cut { c, false }) - second.begin();
        };
        EXPECT_LT(position(2), position(1));
        EXPECT_LT(position(1), position(0));
    }
}

TEST(LstCreation, RealPartHandlerKeepsTheVendorDataAndGivesContourTypes)
{
    kelo::testing::LogCapture log;
    const LstNesting n = nesting();
    // Layout 1: frame 0 with its hole 1 holding plate 2; plate 3 with holes 4 to 6.
    const PartHandlerInput input = partHandlerInput(n.layouts[1], n);
    // The types follow the technology's sheet thickness: 10 x 10 holes are
    // big on 2 mm sheet, small on 20 mm; the 400 x 300 frame and its 250 x 250
    // hole are big on both.
    std::shared_ptr<nkcam::manufacturer::trumpf::laser::PartHandler> handler;
    for (const auto& [thickness, holeType] : { std::pair { 2.0, 100 }, std::pair { 20.0, 300 } }) {
        SCOPED_TRACE(thickness);
        nkcam::manufacturer::trumpf::laser::LaserTechnology technology;
        technology.sheet.thickness = thickness;
        handler = processedPartHandler(input, lst::createSetupProgram({}), technology);
        ASSERT_TRUE(handler);
        ASSERT_EQ(handler->contourData.size(), input.contours.size());
        for (std::size_t c = 0; c < input.contours.size(); ++c) {
            EXPECT_EQ(handler->contourData[c].orientationCode, input.contours[c].data.orientationCode) << c;
            EXPECT_EQ(handler->contourData[c].hint, input.contours[c].data.hint) << c;
            EXPECT_EQ(handler->contourData[c].partNumber, -2) << c;
        }
        std::vector<std::int32_t> types;
        for (const std::size_t c : { 0, 1, 4, 5, 6 }) {
            types.push_back(handler->contourData[c].contourTypeCode);
        }
        EXPECT_EQ(types, (std::vector<std::int32_t> { 100, 100, holeType, holeType, holeType }));
    }
    const CutOrderContours c = cutOrderContours(*handler);
    EXPECT_EQ(c.parts, (std::vector<std::uint32_t> { 0, 2, 3 }));
    EXPECT_EQ(c.children[1], (std::vector<std::uint32_t> { 2 }));
    EXPECT_EQ(c.enclosedParts[0], (std::vector<std::uint32_t> { 2 }));
    EXPECT_EQ(c.children[3], (std::vector<std::uint32_t> { 4, 5, 6 }));
    // The set-up program lists no parts: said, not failed.
    const auto warnings = log.messages(spdlog::level::warn);
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "Warning: no PARTS_IN_PROGRAM block found."), warnings.end())
        << ::testing::PrintToString(warnings);
}

TEST(LstCreation, EvaporationPasses)
{
    LstNesting n;
    n.sheet = lsttest::rectangle(0, 0, 1000, 1000);
    n.parts.push_back(lsttest::plate(100, 50, 2, 10));
    n.layouts.push_back({ { { 0, lsttest::at(10, 10) } }, 1 });
    struct Case {
        LstEvaporateMode mode;
        std::vector<bool> passes; // evaporation flags in call order
    };
    const Case cases[] = {
        { LstEvaporateMode::none, { false, false, false } },
        { LstEvaporateMode::early, { true, true, true, false, false, false } },
        { LstEvaporateMode::beforeEachPart, { true, false, true, false, true, false } },
    };
    for (const Case& c : cases) {
        lsttest::Services services;
        sheet::LstCreationParameters p = parameters();
        p.evaporate = c.mode;
        ASSERT_FALSE(createLst(n, p, services.services()).empty());
        const auto& cuts = services.cuts->at(0);
        ASSERT_EQ(cuts.size(), c.passes.size());
        std::vector<std::uint32_t> evaporated;
        std::vector<std::uint32_t> cut;
        for (std::size_t k = 0; k < cuts.size(); ++k) {
            EXPECT_EQ(cuts[k].evaporation, c.passes[k]) << k;
            (cuts[k].evaporation ? evaporated : cut).push_back(cuts[k].contour);
        }
        EXPECT_EQ(cut.back(), 0u); // the outline after the holes
        if (!evaporated.empty()) {
            EXPECT_EQ(evaporated, cut); // both passes in cut order
        }
    }
}

TEST(LstCreation, AFailingSheetGivesNoTextAndSaysWhy)
{
    kelo::testing::LogCapture log;
    struct Case {
        const char* what;
        int failingSheet;
        double thickness;
        const char* logged;
    };
    const Case cases[] = {
        { "second sheet cannot be cut", 1, 2.0, "Error: the parts of sheet program JOB12A1 cannot be cut." },
        { "thickness not a number", -1, std::numeric_limits<double>::quiet_NaN(), "invalid sheet thickness" },
        { "infinite thickness", -1, std::numeric_limits<double>::infinity(), "invalid sheet thickness" },
        // Beyond the thickest sheet the tables know, and not a length at all.
        { "huge thickness", -1, 1e300,
            "Error: invalid sheet thickness 1e+300mm: the technology tables know sheets above 0 up to 25mm." },
        { "just above the tables", -1, 25.01, "invalid sheet thickness 25.01mm" },
        { "negative thickness", -1, -2.0, "invalid sheet thickness -2mm" },
        { "no thickness", -1, 0.0, "invalid sheet thickness 0mm" },
    };
    for (const Case& c : cases) {
        log.clear();
        lsttest::Services services;
        services.failingSheet = c.failingSheet;
        sheet::LstCreationParameters p = parameters();
        p.sheetThickness = c.thickness;
        std::string failure;
        EXPECT_EQ(createLst(nesting(), p, services.services(), &failure), "") << c.what;
        EXPECT_FALSE(failure.empty()) << c.what;
        if (c.failingSheet < 0) {
            // Refused before any sheet was begun.
            EXPECT_TRUE(services.technologies->empty()) << c.what;
        }
        const auto errors = log.messages(spdlog::level::err);
        EXPECT_TRUE(std::any_of(
            errors.begin(), errors.end(), [&](const std::string& m) { return m.find(c.logged) != std::string::npos; }))
            << c.what << ": " << ::testing::PrintToString(errors);
    }
    // A sheet whose generator gives no program.
    LstServices failing = lsttest::Services().services();
    auto cuts = std::make_shared<std::vector<std::vector<Cut>>>();
    failing.newSheetProgramBuilder
        = [cuts](const PartHandlerInput&, const nkcam::manufacturer::trumpf::laser::LaserTechnology&) {
              return std::make_unique<lsttest::RecordingBuilder>(cuts, true);
          };
    EXPECT_EQ(createLst(nesting(), parameters(), failing), "");

    // The real part handler refuses a sheet with a plate placed twice at the
    // same spot, and its reason reaches the log.
    log.clear();
    LstNesting twice = nesting();
    twice.layouts[1].placements.push_back(twice.layouts[1].placements[2]);
    lsttest::Services real;
    real.real = true;
    EXPECT_EQ(createLst(twice, parameters(), real.services()), "");
    const auto errors = log.messages(spdlog::level::err);
    for (const char* logged :
        { "Error: a polygon is cut twice.", "Error: the parts of sheet program JOB12A1 cannot be cut." }) {
        EXPECT_TRUE(std::any_of(
            errors.begin(), errors.end(), [&](const std::string& m) { return m.find(logged) != std::string::npos; }))
            << logged << ": " << ::testing::PrintToString(errors);
    }
    EXPECT_EQ(real.cuts->size(), 1u); // the first sheet was generated, the second never reached the generator
}

// The set-up program names no technology of its own: every sheet's cut
// technologies take their cutting speeds and pierce times from the built-in
// tables for the sheet's material, gas and thickness, and a sheet the tables
// hold nothing for fails with the reason for the caller.
TEST(LstCreation, CutValuesComeFromTheBuiltInTables)
{
    namespace laser = nkcam::manufacturer::trumpf::laser;
    kelo::testing::LogCapture log;
    auto asked = std::make_shared<std::vector<std::string>>();
    const auto tables = [asked](laser::MaterialClass material, laser::GasType gas,
                            double thickness) -> std::optional<TabulatedCutValues> {
        asked->push_back(std::string(laser::materialNumber(material)) + " " + std::string(laser::gasTypeName(gas)) + " "
            + std::to_string(thickness));
        if (material == laser::MaterialClass::structuralSteel && gas == laser::GasType::N2 && thickness <= 10.0) {
            return TabulatedCutValues { 115.0, 0.35 };
        }
        if (material == laser::MaterialClass::structuralSteel && gas == laser::GasType::O2) {
            return TabulatedCutValues { 90.0, 0.36 };
        }
        return std::nullopt;
    };
    struct Case {
        const char* material;
        const char* identifier;
        double thickness;
        const char* asked;
        double speed; // mm/s; 0: refused
        double pierceTime;
        const char* failure;
    };
    const Case cases[] = {
        { "St37", "ST020MD0-N2H0-30-2", 2.0, "1.0038 N2 2.000000", 115.0, 0.35, "" },
        { "St37", "ST020MD0-O2S0-30-2", 2.0, "1.0038 O2 2.000000", 90.0, 0.36, "" },
        // An identifier that names no gas is cut with N2.
        { "St37", "LTT-A", 2.0, "1.0038 N2 2.000000", 115.0, 0.35, "" },
        { "1.4301", "SS020MD0-O2S0-30-2", 2.0, "1.4301 O2 2.000000", 0, 0,
            "the built-in technology tables hold no cutting speed and pierce time for material 1.4301 cut with O2 "
            "at 2mm (LTT identifier \"SS020MD0-O2S0-30-2\")" },
        { "St37", "ST120MD0-N2S0-30-2", 12.0, "1.0038 N2 12.000000", 0, 0,
            "the built-in technology tables hold no cutting speed and pierce time for material 1.0038 cut with N2 "
            "at 12mm (LTT identifier \"ST120MD0-N2S0-30-2\")" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        log.clear();
        asked->clear();
        lsttest::Services services;
        services.tables = tables;
        sheet::LstCreationParameters p = parameters();
        p.sheetMaterial = c.material;
        p.lttIdentifier = c.identifier;
        p.sheetThickness = c.thickness;
        std::string failure = "left from before";
        const std::string text = createLst(nesting(), p, services.services(), &failure);
        ASSERT_FALSE(asked->empty());
        EXPECT_EQ(asked->front(), c.asked);
        if (c.speed == 0) {
            EXPECT_EQ(text, "");
            EXPECT_EQ(failure, c.failure);
            EXPECT_EQ(log.messages(spdlog::level::err), (std::vector<std::string> { "Error: " + failure + "." }));
            // Nothing of the sheet was generated.
            EXPECT_TRUE(services.technologies->empty());
            continue;
        }
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(failure, "");
        // Both sheets, every cut technology, every contour type.
        ASSERT_EQ(services.technologies->size(), 2u);
        for (const laser::LaserTechnology& t : *services.technologies) {
            ASSERT_EQ(t.cutTechnologies.size(), 1u);
            const laser::CutTechnology& cut = t.cutTechnologies[0];
            EXPECT_EQ(cut.name, c.identifier);
            for (std::size_t k = 0; k < 6; ++k) {
                EXPECT_EQ(cut.cuttingSpeeds[k], c.speed) << k;
                EXPECT_EQ(cut.reducedCuttingSpeeds[k], c.speed) << k;
            }
            EXPECT_EQ(cut.pierceTimes, (std::array<double, 3> { c.pierceTime, c.pierceTime, c.pierceTime }));
        }
    }

    // Without the tables there is nothing to take the values from.
    log.clear();
    lsttest::Services without;
    without.tables = nullptr;
    std::string failure;
    EXPECT_EQ(createLst(nesting(), parameters(), without.services(), &failure), "");
    EXPECT_EQ(failure, "LST creation has no built-in technology tables");

    // The thickest sheet the tables know is still written.
    lsttest::Services thickest;
    sheet::LstCreationParameters p = parameters();
    p.sheetThickness = 25.0;
    const std::string text = createLst(nesting(), p, thickest.services(), &failure);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(failure, "");
    const lsttest::ReadResult read = lsttest::LstGrammarReader::read(text);
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(value(*section(read.programs.at(1), "SHEET_TECH"), 40), "25.0");
}

TEST(LstCreation, ContoursOutsideThePartStructureFailTheSheet)
{
    kelo::testing::LogCapture log;
    // 0: a part with hole 1; 3: another part. 2 is either a contour inside
    // hole 1 that is no part, or 3 is listed as a hole of part 0 as well.
    struct Case {
        const char* what;
        std::vector<std::vector<std::uint32_t>> children;
    };
    const Case cases[] = {
        { "a contour in a hole that is no part", { { 1 }, { 2 }, {}, {} } },
        { "a part that is also a hole", { { 1, 3 }, {}, {}, {} } },
    };
    for (const Case& k : cases) {
        log.clear();
        CutOrderContours contours;
        contours.startPoints = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 50, 50 } };
        contours.parts = { 0, 3 };
        contours.children = k.children;
        contours.enclosedParts = { {}, {}, {}, {} };
        auto cuts = std::make_shared<std::vector<std::vector<Cut>>>();
        lsttest::RecordingBuilder builder(cuts);
        EXPECT_FALSE(createSheetProgram(builder, contours, LstEvaporateMode::none, "")) << k.what;
        EXPECT_TRUE(cuts->at(0).empty()) << k.what;
        EXPECT_EQ(log.messages(spdlog::level::err).size(), 1u) << k.what;
    }
}

// Random texts for every name the user can give: the text either is refused
// as a whole (with the reason logged) or holds exactly the expected programs
// and blocks, whatever bytes the names hold.
TEST(LstCreation, RandomNamesAddNoLines)
{
    kelo::testing::LogCapture log;
    std::mt19937 random(47);
    const std::string safe = "AZaz09 -_./*,";
    const std::string hostile = std::string("'\"\r\n\t") + '\0' + "\x7f\xc3\xa4";
    auto randomText = [&] {
        std::string t;
        const int length = static_cast<int>(random() % 12);
        for (int k = 0; k < length; ++k) {
            const std::string& from = random() % 16 == 0 ? hostile : safe;
            t += from[random() % from.size()];
        }
        return t;
    };
    const LstNesting n = nesting();
    int written = 0;
    int refused = 0;
    for (int run = 0; run < 200; ++run) {
        sheet::LstCreationParameters p = parameters();
        p.programName = randomText();
        p.lttIdentifier = randomText();
        p.sheetMaterial = randomText();
        lsttest::Services services;
        log.clear();
        const std::string text = createLst(n, p, services.services());
        const bool acceptable = lstTextFault(p.lttIdentifier).empty() && lstTextFault(p.sheetMaterial).empty();
        if (!acceptable) {
            ++refused;
            EXPECT_EQ(text, "") << run;
            EXPECT_FALSE(log.messages(spdlog::level::err).empty()) << run;
            continue;
        }
        ++written;
        const lsttest::ReadResult read = lsttest::LstGrammarReader::read(text);
        ASSERT_EQ(read.error, "") << run;
        ASSERT_EQ(read.programs.size(), 3u) << run;
        EXPECT_EQ(read.programs[0].sections.size(), 1u) << run;
        for (std::size_t i = 1; i < 3; ++i) {
            EXPECT_EQ(read.programs[i].sections.size(), 6u) << run;
            EXPECT_EQ(value(*section(read.programs[i], "LTT_CALLS"), 10), "'" + p.lttIdentifier + "'");
            EXPECT_EQ(value(*section(read.programs[i], "SHEET_TECH"), 240), "'" + p.sheetMaterial + "'");
            EXPECT_EQ(value(*section(read.programs[i], "EINRICHTEPLAN_INFO"), 60),
                "'" + lstProgramName(p.programName) + std::to_string(i - 1) + "'");
        }
    }
    // Both outcomes occur, so the test sees both.
    EXPECT_GT(written, 10);
    EXPECT_GT(refused, 10);
}

} // namespace
