// Laser technology read from LST programs: the typed block lookups, the LTT
// value readers with their units, the gas and cut technologies of LTT entries
// and the whole extraction.
#include <kelo/testing/logcapture.h>

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/laser/approachsettings.h>
#include <nkcam/manufacturer/trumpf/laser/cuttechnologychoice.h>
#include <nkcam/manufacturer/trumpf/laser/lstextraction.h>
#include <nkcam/manufacturer/trumpf/laser/lttentry.h>
#include <nkcam/manufacturer/trumpf/laser/nozzledata.h>
#include <nkcam/manufacturer/trumpf/program.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace nkcam::manufacturer::trumpf;
using namespace nkcam::manufacturer::trumpf::laser;
namespace asl = nkcam::manufacturer::trumpf::asl;

using Cells = std::vector<std::pair<std::uint32_t, program::Value>>;
using Units = std::vector<std::pair<std::uint32_t, std::string>>;

// Builds one block instance from short literals: units declares the identifier numbers, rows holds
// the cells. The two are independent, so a cell may use a number that has no declaration, and
// several tests rely on that. Names stay empty and the type is 'Z' even where the cells hold text,
// so tests that look at names or types fill in the identifiers by hand.
ProgramBlock block(const Units& units, const std::vector<Cells>& rows)
{
    ProgramBlock b;
    for (const auto& [number, unit] : units) {
        b.identifiers[number] = { number, "", unit, 'Z' };
    }
    for (const Cells& cells : rows) {
        // An empty Cells list still produces a row, just one without values. That differs from an
        // empty rows list, which leaves the block without any row.
        BlockDatum row;
        for (const auto& [number, value] : cells) {
            row.values[number] = value;
        }
        b.rows.push_back(row);
    }
    return b;
}

// Messages logged at warn level, in the order they were logged. Errors are checked separately
// through spdlog::level::err.
std::vector<std::string> warnings(const kelo::testing::LogCapture& log)
{
    return log.messages(spdlog::level::warn);
}

// Matches a whole message, not a part of it, so a changed unit, number or blank in the wording
// fails the test. Further messages in the list are ignored; tests that must rule them out compare
// the full list instead.
bool has(const std::vector<std::string>& messages, const std::string& text)
{
    return std::find(messages.begin(), messages.end(), text) != messages.end();
}

// An entry that has data, even when cells is empty. This is a different state from LttEntry {
// name, std::nullopt }, which the tests use for an LTT without any data.
LttEntry entry(const std::string& identifier, const Units& units, const Cells& cells)
{
    // Exactly one Cells list goes in, so rows[0] exists. The identifiers and the values are copied
    // out of the local block before it goes away.
    const ProgramBlock b = block(units, { cells });
    return LttEntry { identifier, LttData { b.identifiers, b.rows[0].values } };
}

// A program that extracts: machine L3050, a 2000 × 1000 × 3 mm sheet and one LTT.
Program minimalProgram()
{
    // Each of these names gets one instance with one row. Tests vary the program by replacing
    // front() or erasing a name, so an added instance here would stay behind unnoticed. There is
    // no LTT_STAMM, so anything that would be read from it takes its default.
    Program p;
    p.blocks["EINRICHTEPLAN_INFO"].push_back(block({ { 10, "" } }, { { { 10, std::string("L3050") } } }));
    p.blocks["SHEET_TECH"].push_back(
        block({ { 20, "mm" }, { 30, "mm" }, { 40, "mm" } }, { { { 20, 2000.0 }, { 30, 1000.0 }, { 40, 3.0 } } }));
    p.blocks["LTT_CALLS"].push_back(block({ { 10, "" } }, { { { 10, std::string("ST030N2") } } }));
    return p;
}

// The lookups take block name, identifier number, row and instance, in that order; unit() has no
// row. The test separates a value of the wrong type, which gives nothing and stays silent, from a
// missing instance, row or identifier, which is reported.
TEST(ProgramLookups, TypedValuesAndTheirWarnings)
{
    std::ostringstream out;
    Program p;
    // The program holds a plain pointer to the stream, so the stream must outlive the lookups made
    // through it.
    p.warnings = &out;
    // One filled row and two empty ones. Identifier 20 alone is declared, yet the cells 30 and 40
    // can be read as well: reading a value does not depend on a declaration.
    p.blocks["SHEET_TECH"].push_back(
        block({ { 20, "mm" } }, { { { 20, std::int32_t { 20 } }, { 30, 20.0 }, { 40, std::string("x") } }, {}, {} }));
    // An integer cell also serves as a number, here 20 as 20.0. The reverse does not hold: the
    // cell 30 contains 20.0 and is refused as an integer although it is whole.
    EXPECT_EQ(p.numberValue("SHEET_TECH", 20, 0, 0), 20.0);
    EXPECT_EQ(p.integerValue("SHEET_TECH", 20, 0, 0), 20);
    EXPECT_FALSE(p.integerValue("SHEET_TECH", 30, 0, 0));
    EXPECT_FALSE(p.stringValue("SHEET_TECH", 20, 0, 0));
    EXPECT_EQ(p.stringValue("SHEET_TECH", 40, 0, 0), "x");
    // None of the type mismatches above wrote a warning.
    EXPECT_EQ(out.str(), "");

    // Instance 1 is asked for while only instance 0 exists. The message is the one for a missing
    // block, although the name is present.
    EXPECT_FALSE(p.numberValue("SHEET_TECH", 20, 0, 1));
    EXPECT_EQ(out.str(), "Warning: program block SHEET_TECH does not exist.\n");
    // Emptying the stream lets the next comparison see a single message instead of the accumulated
    // text.
    out.str("");
    // The block has three rows, so row 5 is past the end. The message repeats the index as passed,
    // counted from zero.
    EXPECT_FALSE(p.numberValue("SHEET_TECH", 20, 5, 0));
    EXPECT_EQ(out.str(),
        "Warning: program block SHEET_TECH does not contain data for the identifier number 20 at entry #5.\n");
    out.str("");
    EXPECT_FALSE(p.unit("SHEET_TECH", 99, 0));
    EXPECT_EQ(out.str(), "Warning: program block SHEET_TECH does not contain an identifier number 99.\n");

    // PROGRAMM comes after every other block name, the others in byte order.
    p.blocks["PROGRAMM"];
    // operator[] creates the name with an empty instance list, which is enough to check the order
    // of the keys. Plain byte order would have put PROGRAMM between A and SHEET_TECH.
    p.blocks["Z"];
    p.blocks["A"];
    std::vector<std::string> names;
    for (const auto& [name, instances] : p.blocks) {
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string> { "A", "SHEET_TECH", "Z", "PROGRAMM" }));

    // A block whose instances have no rows counts as missing.
    p.blocks["EMPTY"].push_back(block({ { 10, "" } }, {}));
    // The instance is there, but hasBlock asks for rows, and rowCount gives 0 instead of failing.
    EXPECT_FALSE(p.hasBlock("EMPTY"));
    EXPECT_EQ(p.rowCount("EMPTY", 0), 0u);
}

// identifier() differs from the value lookups in two ways: it needs no rows, and it reports a miss
// by throwing std::out_of_range instead of writing a warning.
TEST(ProgramLookups, DeclaredIdentifiers)
{
    std::ostringstream warningStream;
    std::ostringstream errorStream;
    Program p;
    p.warnings = &warningStream;
    p.errors = &errorStream;
    ProgramBlock sheet;
    sheet.identifiers[90] = { 90, "Tafelgewicht", "kg", 'Z' };
    sheet.identifiers[240] = { 240, "Materialkennung", "", 'T' };
    // One empty row makes SHEET_TECH count as present, in contrast to EMPTY below, while still
    // offering no values.
    sheet.rows.emplace_back();
    p.blocks["SHEET_TECH"].push_back(sheet);
    // A second instance and a name whose only instance has no rows: both
    // still declare their fields.
    ProgramBlock second;
    second.identifiers[10] = { 10, "Tabellenidentifikator", "", 'T' };
    p.blocks["SHEET_TECH"].push_back(second);
    ProgramBlock empty;
    empty.identifiers[10] = { 10, "Leer", "mm", 'Z' };
    p.blocks["EMPTY"].push_back(empty);
    // Guards the premise of the EMPTY case: the block counts as missing, so finding its identifier
    // proves that the lookup does not go through hasBlock.
    ASSERT_FALSE(p.hasBlock("EMPTY"));

    struct Case {
        const char* name;
        std::uint32_t number;
        std::uint32_t instance;
        const char* expected; // number, name, unit and type; empty: out of range
    };
    const Case cases[] = {
        { "SHEET_TECH", 90, 0, "90 Tafelgewicht kg Z" },
        { "SHEET_TECH", 240, 0, "240 Materialkennung  T" },
        { "SHEET_TECH", 10, 1, "10 Tabellenidentifikator  T" },
        { "EMPTY", 10, 0, "10 Leer mm Z" },
        { "SHEET_TECH", 10, 0, "" }, // declared by the other instance only
        { "SHEET_TECH", 90, 2, "" }, // no third instance
        { "MISSING", 10, 0, "" },
        { "PROGRAMM", 10, 0, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.number << " " << c.instance);
        // Compares the first character with the terminator, which is true for the empty string,
        // the mark for a lookup that must throw.
        if (*c.expected == 0) {
            EXPECT_THROW(p.identifier(c.name, c.number, c.instance), std::out_of_range);
            // Without this the same lookup would run again below and its exception would end the
            // test.
            continue;
        }
        const program::Identifier id = p.identifier(c.name, c.number, c.instance);
        // The four parts are joined by single blanks, so an empty unit shows as two blanks in a
        // row, as in "240 Materialkennung  T".
        EXPECT_EQ(std::to_string(id.number) + " " + id.name + " " + id.unit + " " + id.type, c.expected);
    }
    // A copy: changing it leaves the program's field as it was.
    program::Identifier copy = p.identifier("SHEET_TECH", 90, 0);
    copy.unit = "t";
    EXPECT_EQ(p.blocks.at("SHEET_TECH")[0].identifiers.at(90).unit, "kg");
    // Both streams stay empty: the exception is the whole report of a failed lookup.
    EXPECT_EQ(warningStream.str(), "");
    EXPECT_EQ(errorStream.str(), "");
    // SHEET_TECH and EMPTY. A lookup written with operator[] would have inserted MISSING and
    // PROGRAMM, and the count would be 4.
    EXPECT_EQ(p.blocks.size(), 2u); // nothing was added by the failed lookups
}

// The readers return mm, mm/s, mm/s², s and bar. For example 12 m/min is 12 * 1000 / 60 = 200
// mm/s, and 600 in/min is 600 * 25.4 / 60 = 254 mm/s. A value that is out of range, malformed or
// in an unknown unit is replaced by the default, and the warning names that default in the unit
// people read: 50 mm/s appears as 3m/min.
TEST(LttReaders, UnitsConversionsAndRanges)
{
    // The fallback is in the reader's result unit. Rows for acceleration and time carry 0 there
    // because those readers take no fallback.
    struct Case {
        const char* reader;
        const char* unit;
        program::Value value;
        double fallback;
        double expected;
        const char* warning; // empty: none
    };
    // Some neighbouring rows mark fine distinctions. Units are case sensitive, so "M/MIN" and
    // "Bar" are unknown. A time of -1 gives 1 s silently, while -0.5 gives the same 1 s with a
    // warning. A pressure of 0 is a legal value and is kept, while -2 is replaced.
    const Case cases[] = {
        { "speed", "m/min", 12.0, 50, 200, "" },
        { "speed", "in/min", 600.0, 50, 254, "" },
        { "speed", "m/min", 1200.0, 50, 50,
            "Warning: found a value of 1200m/min at entry 1 in \"T\".  Assuming 3m/min." },
        { "speed", "M/MIN", 12.0, 50, 50,
            "Warning: got unknown unit \"M/MIN\" for 1 in \"T\".  Using a speed of 3m/min." },
        { "reduced", "m/min", 6.0, 50, 100, "" },
        { "cut", "in", 0.01, 0.3, 0.254, "" },
        // Inches are checked like millimetres: 0.1 in is 2.54 mm, above 2 mm.
        { "cut", "in", 0.1, 0.3, 0.3, "Warning: received illegal cut size 2.54mm from \"T\".  Using 0.3mm instead." },
        { "cut", "mm", 2.5, 0.3, 0.3, "Warning: received illegal cut size 2.5mm from \"T\".  Using 0.3mm instead." },
        { "cut", "mm", 0.05, 0.3, 0.05, "" },
        { "cut", "cm", 0.05, 0.3, 0.3, "Warning: cut size uses unknown unit \"cm\".  Using 0.3mm as cut size." },
        { "acceleration", "m/s2", 0.005, 0, 10000,
            "Warning: found an illegal value of 0.005m/s^2 at entry 1 in \"T\".  Assuming 10m/s^2." },
        { "acceleration", "m/s2", 100.0, 0, 100000, "" },
        { "acceleration", "in/s2", 1000.0, 0, 25400, "" },
        { "time", "s", -1.0, 0, 1.0, "" },
        { "time", "s", -0.5, 0, 1.0, "Warning: found an illegal value of -0.5s at entry 1 in \"T\".  Assuming 1s." },
        { "time", "s", 1000.0, 0, 1000, "" },
        { "time", "ms", 5.0, 0, 1.0, "Invalid unit \"ms\" for entry 1 in \"T\".  Using 1s." },
        { "pressure", "bar", 25.0, 20, 25, "" },
        { "pressure", "Bar", 25.0, 20, 20, "Invalid unit \"Bar\" for entry 1 in \"T\".  Using 20bar," },
        { "pressure", "bar", 0.0, 20, 0, "" },
        { "pressure", "bar", -2.0, 20, 20,
            "Warning: found an illegal value of -2bar at entry 1 in \"T\".  Assuming 20bar." },
        // Malformed numbers are named, with the entry and the LTT.
        { "speed", "m/min", std::string("fast"), 50, 50,
            "Warning: entry 1 in \"T\" holds \"fast\" instead of a number.  Using 3m/min." },
        { "time", "s", std::numeric_limits<double>::quiet_NaN(), 0, 1.0,
            "Warning: entry 1 in \"T\" holds nan instead of a number.  Using 1s." },
        { "speed", "m/min", std::numeric_limits<double>::infinity(), 50, 50,
            "Warning: entry 1 in \"T\" holds inf instead of a number.  Using 3m/min." },
    };
    for (const Case& c : cases) {
        const LttEntry e = entry("T", { { 1, c.unit } }, { { 1, c.value } });
        // A new capture for each case, so a message from an earlier row cannot satisfy or spoil
        // the check of a later one.
        kelo::testing::LogCapture log;
        double got = 0;
        const std::string reader = c.reader;
        if (reader == "speed") {
            // The last two arguments are the contour index and the identifier number. The index
            // has no effect on these results; it selects the wording when no unit can be found, as
            // the next test shows.
            got = readSpeed(e, c.fallback, 0, 1);
        } else if (reader == "reduced") {
            got = readReducedSpeed(e, c.fallback, 0, 1);
        } else if (reader == "cut") {
            got = readCutSize(e, c.fallback, 0, 1);
        } else if (reader == "acceleration") {
            // No fallback is passed: the defaults of 10 m/s² here and 1 s for times belong to the
            // readers themselves.
            got = readAcceleration(e, 0, 1);
        } else if (reader == "time") {
            got = readTime(e, 0, 1);
        } else {
            // Takes any name not matched above, so a misspelt reader in the table would end up
            // here as a gas pressure.
            got = readGasPressure(e, c.fallback, 0, 1);
        }
        // The tolerance absorbs rounding from the unit conversions, such as the division by 60.
        EXPECT_NEAR(got, c.expected, 1e-9) << c.reader << " " << c.unit;
        const auto lines = warnings(log);
        if (std::string(c.warning).empty()) {
            EXPECT_TRUE(lines.empty()) << c.reader << " " << c.unit << ": " << (lines.empty() ? "" : lines[0]);
        } else {
            EXPECT_TRUE(has(lines, c.warning))
                << c.reader << " " << c.unit << ": " << (lines.empty() ? "(none)" : lines[0]);
        }
    }
}

// With no data there is no unit either, so each reader returns its default and says which quantity
// and which contour it was looking for. The index picks the words: 0 small, 1 medium, 2 big and 4
// engraving for contours, but 2 is high speed for accelerations and 1 is reduced piercing for
// times.
TEST(LttReaders, EntryWithoutDataGivesTheNoUnitMessages)
{
    const LttEntry e { "X", std::nullopt };
    kelo::testing::LogCapture log;
    EXPECT_EQ(readCutSize(e, 0.3, 1, 350), 0.3);
    // The fallback of 100 mm/s comes back unchanged and is shown as 100 * 60 / 1000 = 6 m/min.
    EXPECT_EQ(readSpeed(e, 100, 2, 270), 100);
    EXPECT_EQ(readReducedSpeed(e, 100, 0, 540), 100);
    EXPECT_EQ(readAcceleration(e, 2, 1160), 10000);
    EXPECT_EQ(readGasPressure(e, 20, 4, 860), 20);
    EXPECT_EQ(readTime(e, 1, 2190), 1.0);
    const auto lines = warnings(log);
    // The full list is compared, so each of the six calls must log exactly one warning, in the
    // order of the calls.
    EXPECT_EQ(lines,
        (std::vector<std::string> {
            "Warning: could not determine cutting size of medium contour in \"X\".  Using 0.3mm.",
            "Warning: could not determine speed of big contour in \"X\".  Using 6m/min.",
            "Warning: could not determine reduced speed of small contour in \"X\".  Using 6m/min.",
            "Warning: could not determine high speed acceleration in \"X\", assuming 10m/s^2.",
            "Warning: could not determine gas pressure of engraving in \"X\".  Using 20bar.",
            "Warning: could not determine time for reduced piercing in \"X\", assuming 1s." }));
    // Inch units are case sensitive too, and longer spellings count.
    EXPECT_FALSE(isInchUnit("IN"));
    EXPECT_TRUE(isInchUnit("inches"));
}

// The gas comes from the codes first, 220 for normal and 230 for reduced cutting, then from the
// identifier, and finally from a default. In these rows code 1 is O2, 2 is N2, 3 is CUSTOM and 4
// is AIR; the last two are cut as N2 with a warning.
TEST(LttGas, CodesNamesAndMaterial)
{
    struct Case {
        const char* identifier;
        Cells cells;
        MaterialClass material;
        std::optional<GasType> override;
        GasType expected;
        const char* warning;
    };
    // Stores the code explicitly as a 32-bit integer, so that the variant does not end up holding
    // another number type.
    const auto i = [](int v) { return program::Value(std::int32_t { v }); };
    // Where the codes differ, 1 and 2, the result is N2, the gas of the reduced code. "N2O2" names
    // both gases and gives N2. For "XO2" the unknown code 9 is first announced for all cutting,
    // but then the name decides and gives O2. The override matters only after codes and name have
    // failed, and in these rows it is followed for structural steel but not for aluminium.
    const Case cases[] = {
        { "T", { { 220, i(2) }, { 230, i(2) } }, MaterialClass::stainlessSteel, {}, GasType::N2, "" },
        { "T", { { 220, i(1) }, { 230, i(2) } }, MaterialClass::stainlessSteel, {}, GasType::N2,
            "Warning: LTT_STAMM lists different gas types for normal cutting (1) and reduced cutting (2).  Assuming "
            "N2." },
        { "T", { { 220, i(1) } }, MaterialClass::stainlessSteel, {}, GasType::O2,
            "Warning: \"T\" only specifies the gas type for normal cutting (1).  Using it for all cutting." },
        { "T", { { 230, i(4) } }, MaterialClass::stainlessSteel, {}, GasType::N2,
            "Warning: got gas type AIR, using N2 instead." },
        { "T", { { 220, i(3) }, { 230, i(3) } }, MaterialClass::stainlessSteel, {}, GasType::N2,
            "Warning: got gas type CUSTOM, using N2 instead." },
        // Air named by the identifier is cut as N2, as the codes have it.
        { "X_AIR_3", {}, MaterialClass::stainlessSteel, {}, GasType::N2,
            "Warning: got gas type AIR, using N2 instead." },
        { "N2O2", {}, MaterialClass::stainlessSteel, {}, GasType::N2, "" },
        { "XO2", { { 220, i(9) } }, MaterialClass::stainlessSteel, {}, GasType::O2,
            "Warning: \"XO2\" only specifies the gas type for normal cutting (9).  Using it for all cutting." },
        { "T", {}, MaterialClass::structuralSteel, GasType::O2, GasType::O2,
            "Warning: could not determine gas type.  Assuming O2." },
        { "T", {}, MaterialClass::aluminium, GasType::O2, GasType::N2,
            "Warning: could not determine gas type.  Assuming N2." },
        { "T", {}, MaterialClass::structuralSteel, {}, GasType::N2,
            "Warning: could not determine gas type.  Assuming N2." },
    };
    for (const Case& c : cases) {
        const LttEntry e = entry(c.identifier, {}, c.cells);
        kelo::testing::LogCapture log;
        EXPECT_EQ(getGas(e, c.material, c.override), c.expected) << c.identifier;
        const auto lines = warnings(log);
        if (std::string(c.warning).empty()) {
            EXPECT_TRUE(lines.empty()) << c.identifier;
        } else {
            EXPECT_TRUE(has(lines, c.warning)) << c.identifier << ": " << (lines.empty() ? "(none)" : lines[0]);
        }
    }
}

// When a whole group of values is missing, one warning covers the group instead of one for each
// contour type. The gas is taken from the name "N2LTT", so no gas warning belongs in the list
// below.
TEST(LttCutTechnologies, WithoutDataEveryGroupIsDefaultedAndNamed)
{
    const std::vector<LttEntry> entries { { "N2LTT", std::nullopt } };
    kelo::testing::LogCapture log;
    const auto technologies = nozzleData(Program {}, entries, 3.0, MaterialClass::stainlessSteel, false, {});
    // Stops the test here if the list is empty, since the next line takes a reference to its first
    // element.
    ASSERT_EQ(technologies.size(), 1u);
    const CutTechnology& t = technologies[0];
    EXPECT_EQ(t.name, "N2LTT");
    EXPECT_EQ(t.gas, GasType::N2);
    EXPECT_EQ(t.nozzle, "");
    // Half of the 2 mm diameter that the warning names.
    EXPECT_EQ(t.nozzleRadius, 1.0);
    // The kerf default goes to the first three contour types; the other three stay 0. Speeds and
    // pressures below are defaulted for all six.
    EXPECT_EQ(t.kerfs, (PerContourType { 0.3, 0.3, 0.3, 0, 0, 0 }));
    // 8 m/min is about 133.33 mm/s. The quotient is formed first because the comparison is exact:
    // 8 * 1000 / 60 may round differently in the last bit.
    const double s = 8 * (1000.0 / 60.0);
    EXPECT_EQ(t.reducedCuttingSpeeds, (PerContourType { s, s, s, s, s, s }));
    EXPECT_EQ(t.gasPressures, (PerContourType { 20, 20, 20, 20, 20, 20 }));
    EXPECT_EQ(warnings(log),
        (std::vector<std::string> { "Warning: could not determine nozzle diameter for \"N2LTT\".  Assuming 2mm.",
            "Warning: could not determine cut sizes for \"N2LTT\", using 0.3mm instead.",
            "Warning: could not determine focus diameters in \"N2LTT\".",
            "Warning: could not determine nozzle distance in \"N2LTT\".  Assuming 1mm.",
            "Warning: could not determine cutting speeds for \"N2LTT\", using 8m/min instead.",
            "Warning: could not determine reduced cutting speeds in \"N2LTT\", using 8m/min instead.",
            "Warning: could not determine accelerations in\"N2LTT\", using 10m/s^2 instead.",
            "Warning: could not determine pierce times in \"N2LTT\", using 1s instead.",
            "Warning: could not determine gas pressures in \"N2LTT\", using 20 bar instead." }));
}

// The speed warnings name the default in m/min as the table gives it, not
// the mm/s value converted back (which would read 15.000000000000002).
TEST(LttCutTechnologies, DefaultSpeedsAreNamedAsTheTableGivesThem)
{
    struct Case {
        double thickness;
        const char* speed;
    };
    // Thickness in mm and the default speed as printed in m/min. Cutting and reduced cutting share
    // this default, so one text serves both warnings.
    for (const Case& c : std::vector<Case> { { 1.0, "15" }, { 3.0, "8" }, { 6.0, "3.5" }, { 15.0, "0.8" } }) {
        SCOPED_TRACE(c.thickness);
        const std::vector<LttEntry> entries { { "N2LTT", std::nullopt } };
        kelo::testing::LogCapture log;
        const auto technologies
            = nozzleData(Program {}, entries, c.thickness, MaterialClass::stainlessSteel, false, {});
        ASSERT_EQ(technologies.size(), 1u);
        const auto lines = warnings(log);
        EXPECT_TRUE(has(lines,
            std::string("Warning: could not determine cutting speeds for \"N2LTT\", using ") + c.speed
                + "m/min instead."));
        EXPECT_TRUE(has(lines,
            std::string("Warning: could not determine reduced cutting speeds in \"N2LTT\", using ") + c.speed
                + "m/min instead."));
        // Uses the same factor as the expected value in the test above, which is what makes the
        // exact comparisons below possible.
        const double mmPerS = defaultCuttingSpeed(c.thickness) * (1000.0 / 60.0);
        // Checking the first contour type here and the last one for the reduced speeds covers both
        // ends of the arrays.
        EXPECT_EQ(technologies[0].cuttingSpeeds[0], mmPerS);
        EXPECT_EQ(technologies[0].reducedCuttingSpeeds[5], mmPerS);
    }
}

// The digits in a designation are tenths of a millimetre: "EAU30" gives a diameter of 3.0 mm and
// so a radius of 1.5. "EAU240" gives 24 mm, which is refused. "0.5" is reported as 0.5, thus not
// divided by ten. After a refusal the radius falls back to 1.0.
TEST(LttCutTechnologies, NozzleDesignationsAndGasPressureDefaults)
{
    struct Case {
        const char* designation;
        double radius;
        const char* warning;
    };
    // r0 is 1.0 mm for N2 at 3 mm on a machine that is not class 2.
    const Case cases[] = {
        { "EAU30", 1.5, "" },
        { "EAU240", 1.0, "Warning: illegal nozzle diameter 24 in \"N2T\".  Assuming 2mm." },
        { "XYZ", 1.0, "Warning: could not interpret nozzle diameter value \"XYZ\".  Assuming 2mm." },
        { "0.5", 1.0, "Warning: illegal nozzle diameter 0.5 in \"N2T\".  Assuming 2mm." },
    };
    for (const Case& c : cases) {
        const LttEntry e = entry("N2T", {}, { { 130, std::string(c.designation) } });
        kelo::testing::LogCapture log;
        const auto t
            = nozzleData(Program {}, std::vector<LttEntry> { e }, 3.0, MaterialClass::stainlessSteel, false, {});
        EXPECT_EQ(t.at(0).nozzleRadius, c.radius) << c.designation;
        // The designation is kept as it was read even when no diameter could be taken from it.
        EXPECT_EQ(t.at(0).nozzle, c.designation);
        if (std::string(c.warning).empty()) {
            // The entry holds nothing but the designation, so warnings about the other groups are
            // expected. Only those that mention the nozzle diameter must be absent.
            for (const auto& line : warnings(log)) {
                EXPECT_EQ(line.find("nozzle diameter"), std::string::npos) << line;
            }
        } else {
            EXPECT_TRUE(has(warnings(log), c.warning)) << c.designation;
        }
    }
    kelo::testing::LogCapture log;
    const std::vector<LttEntry> entries { { "O2LTT", std::nullopt }, { "X_AIR", std::nullopt } };
    const auto t = nozzleData(Program {}, entries, 3.0, MaterialClass::structuralSteel, false, {});
    // The default pressure follows the gas: 1 bar for O2 and 20 bar for N2. "X_AIR" is first
    // turned into N2, and therefore gets 20 as well.
    EXPECT_EQ(t[0].gasPressures[0], 1.0);
    EXPECT_EQ(t[1].gasPressures[0], 20.0);
    EXPECT_EQ(t[1].gas, GasType::N2);
}

// A fully described LTT. The distinct values within most groups show that each number lands at its
// own index; swapping two identifiers of a group, say 460 and 350 for the kerfs, would change the
// result.
TEST(LttCutTechnologies, ValuesFromTheEntry)
{
    const auto i = [](int v) { return program::Value(std::int32_t { v }); };
    // The first list declares the units, the second holds the values. The codes 220 and 230, the
    // designation 130, the distance 280 and the focus value 2990 carry no unit and are still
    // accepted.
    const LttEntry e = entry("T",
        { { 460, "mm" }, { 350, "mm" }, { 240, "mm" }, { 490, "m/min" }, { 380, "m/min" }, { 270, "m/min" },
            { 770, "m/min" }, { 840, "m/min" }, { 910, "m/min" }, { 540, "m/min" }, { 430, "m/min" }, { 320, "m/min" },
            { 190, "m/s2" }, { 180, "m/s2" }, { 1160, "m/s2" }, { 2090, "s" }, { 2190, "s" }, { 940, "s" },
            { 510, "bar" }, { 400, "bar" }, { 290, "bar" }, { 790, "bar" }, { 860, "bar" }, { 930, "bar" } },
        { { 220, i(1) }, { 230, i(1) }, { 130, std::string("EAU30") }, { 280, 1.5 }, { 460, 0.2 }, { 350, 0.25 },
            { 240, 0.3 }, { 2990, 0.1 }, { 490, 3.0 }, { 380, 4.5 }, { 270, 6.0 }, { 770, 12.0 }, { 840, 12.0 },
            { 910, 12.0 }, { 540, 1.5 }, { 430, 2.4 }, { 320, 3.0 }, { 190, 10.0 }, { 180, 5.0 }, { 1160, 20.0 },
            { 2090, 0.4 }, { 2190, 0.8 }, { 940, 0.1 }, { 510, 0.7 }, { 400, 0.8 }, { 290, 0.9 }, { 790, 1.0 },
            { 860, 1.1 }, { 930, 1.2 } });
    // The element is copied out of the returned vector, which is destroyed at the end of this
    // statement; a reference would dangle.
    const auto t
        = nozzleData(Program {}, std::vector<LttEntry> { e }, 3.0, MaterialClass::structuralSteel, false, {})[0];
    EXPECT_EQ(t.gas, GasType::O2);
    EXPECT_EQ(t.nozzle, "EAU30");
    EXPECT_EQ(t.nozzleRadius, 1.5);
    EXPECT_EQ(t.nozzleDistance, 1.5);
    EXPECT_EQ(t.kerfs, (PerContourType { 0.2, 0.25, 0.3, 0, 0, 0 }));
    // Focus diameters that are not listed stay 0, here all but the first.
    EXPECT_EQ(t.focusDiameters, (PerContourType { 0.1, 0, 0, 0, 0, 0 }));
    // 3 m/min from identifier 490 is 50 mm/s. The 6 m/min of 270 gives 100, and the reduced 2.4
    // m/min of 430 gives 40.
    EXPECT_NEAR(t.cuttingSpeeds[0], 50, 1e-9);
    EXPECT_NEAR(t.cuttingSpeeds[2], 100, 1e-9);
    EXPECT_NEAR(t.reducedCuttingSpeeds[1], 40, 1e-9);
    // Once the entry has data, the reduced speeds past the first three contour types are 0.
    // Without data all six receive the default.
    EXPECT_EQ(t.reducedCuttingSpeeds[3], 0);
    EXPECT_EQ(t.cuttingAccelerations, (std::array<double, 3> { 10000, 5000, 20000 }));
    EXPECT_EQ(t.pierceTimes, (std::array<double, 3> { 0.4, 0.8, 0.1 }));
    EXPECT_EQ(t.gasPressures, (PerContourType { 0.7, 0.8, 0.9, 1.0, 1.1, 1.2 }));
    // The approach is chosen from thickness, designation and gas, so it must equal what a direct
    // call with the same inputs gives.
    EXPECT_EQ(t.approach, approachSettingsFor(3.0, "EAU30", GasType::O2, 0));
}

// Identifiers are gathered from LTT_CALLS, LTT_STAMM and the byte code in PROGRAMM. B1 occurs in
// two of them and is listed once. Byte order puts capitals before small letters, hence "a1" comes
// last.
TEST(LstExtraction, IdentifiersFromEverySourceInByteOrder)
{
    Program p = minimalProgram();
    p.blocks["LTT_CALLS"].front()
        = block({ { 10, "" } }, { { { 10, std::string("a1") } }, { { 10, std::string("B1") } } });
    p.blocks["LTT_STAMM"].push_back(block({ { 10, "" } }, { { { 10, std::string("B1") } } }));
    BlockDatum programRow;
    const auto laserOn = [](asl::Opcode opcode, asl::ArgumentList arguments) {
        return asl::Instruction { opcode, asl::Argument(std::move(arguments)) };
    };
    // C1 and D1 count: both come from switching-on instructions with four arguments and a text in
    // second place. E1 is dropped because its instruction has three arguments, the next one
    // because its second argument is a number, and F1 because TC_LASER_OFF names no technology to
    // collect.
    programRow.byteCode.push_back({ laserOn(asl::Opcode::TC_LASER_ON, { 1, std::string("C1"), 0, 0 }),
        laserOn(asl::Opcode::TC_LASER_MACHINING_ON, { 1, std::string("D1"), 0, 0 }),
        laserOn(asl::Opcode::TC_LASER_ON, { 1, std::string("E1"), 0 }),
        laserOn(asl::Opcode::TC_LASER_ON, { 1, 2, 0, 0 }),
        laserOn(asl::Opcode::TC_LASER_OFF, { 1, std::string("F1"), 0, 0 }) });
    ProgramBlock programBlock;
    programBlock.rows.push_back(programRow);
    p.blocks["PROGRAMM"].push_back(programBlock);
    EXPECT_EQ(collectLttIdentifiers(p), (std::vector<std::string> { "B1", "C1", "D1", "a1" }));

    kelo::testing::LogCapture log;
    const auto technology = extractLaserTechnology(p, std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(technology);
    // One technology for each identifier, in the same order, so index 3 is "a1". None of the four
    // has LTT data, which does not prevent the extraction.
    ASSERT_EQ(technology->cutTechnologies.size(), 4u);
    EXPECT_EQ(technology->cutTechnologies[3].name, "a1");
}

// What the smallest usable program yields: sheet sizes from the program, the machine data that
// belongs to the name L3050, and defaults with warnings for the rest.
TEST(LstExtraction, MachineSheetAndPower)
{
    kelo::testing::LogCapture log;
    const auto t = extractLaserTechnology(minimalProgram(), std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->machine.name, "L3050");
    EXPECT_EQ(t->machine.laserPower, 3000);
    EXPECT_EQ(t->machine.workAreaZ, 115);
    // 200 m/min expressed in mm/s, about 3333.33.
    EXPECT_NEAR(t->machine.axisSpeeds[0], 200 * 1000.0 / 60, 1e-9);
    EXPECT_EQ(t->machine.axisAccelerations[0], 17000);
    EXPECT_EQ(t->sheet.thickness, 3.0);
    EXPECT_EQ(t->sheet.dimX, 2000.0);
    EXPECT_EQ(t->sheet.xSeparation, 67.0);
    EXPECT_EQ(t->sheet.ySeparation, 15.0);
    EXPECT_FALSE(t->sheet.hasSheetLoadData);
    // "ST030N2" names structural steel and N2.
    EXPECT_EQ(t->sheet.material, MaterialClass::structuralSteel);
    // The gas is read from the identifier, so N2 holds although the material is structural steel.
    EXPECT_EQ(t->cutTechnologies.at(0).gas, GasType::N2);
    EXPECT_TRUE(has(warnings(log), "Warning: could not determine laser power.  Assuming 3000W"));
    // A lookup warning reaches the log here because this program has no stream of its own set. A
    // missing LTT_STAMM is a warning, not a failure.
    EXPECT_TRUE(has(warnings(log), "Warning: program block LTT_STAMM does not exist."));

    // Extracts the minimal program under another machine code, leaving everything else equal.
    const auto renamed = [](const char* code) {
        Program p = minimalProgram();
        p.blocks["EINRICHTEPLAN_INFO"].front() = block({ { 10, "" } }, { { { 10, std::string(code) } } });
        return extractLaserTechnology(p, std::nullopt, std::nullopt, std::nullopt);
    };
    // The code in the program is not necessarily the machine's name: L3030 becomes L3030S, and L15
    // is treated as L3050.
    EXPECT_EQ(renamed("L3030")->machine.name, "L3030S");
    EXPECT_EQ(renamed("L15")->machine.name, "L3050");
    {
        // A code that is not known ends the extraction with an error; no default machine is taken.
        kelo::testing::LogCapture errors;
        EXPECT_FALSE(renamed("L9999"));
        EXPECT_TRUE(has(errors.messages(spdlog::level::err), "Machine not supported: L9999"));
    }
}

TEST(LstExtraction, SheetUnitsAndThickness)
{
    // Identifier 40 is the thickness; 20 and 30 are the X and Y sizes and keep valid values in mm,
    // so any failure comes from the thickness or its unit.
    const auto withThickness = [](program::Value value, const char* unit) {
        Program p = minimalProgram();
        p.blocks["SHEET_TECH"].front() = block(
            { { 20, "mm" }, { 30, "mm" }, { 40, unit } }, { { { 20, 2000.0 }, { 30, 1000.0 }, { 40, value } } });
        return extractLaserTechnology(p, std::nullopt, std::nullopt, std::nullopt);
    };
    kelo::testing::LogCapture log;
    // 0.25 * 25.4 = 6.35 mm.
    EXPECT_NEAR(withThickness(0.25, "inch")->sheet.thickness, 6.35, 1e-12);
    EXPECT_FALSE(withThickness(3.0, "cm"));
    EXPECT_TRUE(has(log.messages(spdlog::level::err), "Error: SHEET_TECH does not use unit \"mm\" or unit \"in\"."));
    // The thickness must be finite and greater than zero. NaN needs its own case because a plain
    // test for "not above zero" is false for it.
    for (const double bad :
        { 0.0, -3.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() }) {
        EXPECT_FALSE(withThickness(bad, "mm")) << bad;
    }
    EXPECT_TRUE(has(log.messages(spdlog::level::err), "Error: SHEET_TECH lists the invalid sheet thickness -3mm."));
    // A text is not converted, even if it looks like a number. It counts as no thickness at all,
    // so the message is about missing dimensions, not an invalid one.
    EXPECT_FALSE(withThickness(std::string("3"), "mm"));
    EXPECT_TRUE(has(log.messages(spdlog::level::err), "Error: SHEET_TECH does not list sheet dimensions"));
}

TEST(LstExtraction, SheetSizesArePositiveLengths)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x;
        double y;
        const char* error; // empty: read
    };
    // Each failing row has one bad size, so the message must name the right axis. The row with 0.5
    // shows that small sheets are accepted as long as both sizes are positive.
    const Case cases[] = {
        { 2000, 1000, "" },
        { 0.5, 0.5, "" },
        { nan, 1000, "Error: SHEET_TECH lists the invalid sheet dimension X nanmm." },
        { -2000, 1000, "Error: SHEET_TECH lists the invalid sheet dimension X -2000mm." },
        { 0, 1000, "Error: SHEET_TECH lists the invalid sheet dimension X 0mm." },
        { 2000, nan, "Error: SHEET_TECH lists the invalid sheet dimension Y nanmm." },
        { 2000, -1, "Error: SHEET_TECH lists the invalid sheet dimension Y -1mm." },
        { 2000, inf, "Error: SHEET_TECH lists the invalid sheet dimension Y infmm." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " x " << c.y);
        Program p = minimalProgram();
        p.blocks["SHEET_TECH"].front()
            = block({ { 20, "mm" }, { 30, "mm" }, { 40, "mm" } }, { { { 20, c.x }, { 30, c.y }, { 40, 3.0 } } });
        kelo::testing::LogCapture log;
        const auto t = extractLaserTechnology(p, std::nullopt, std::nullopt, std::nullopt);
        if (*c.error == 0) {
            // The lines below dereference the result, so an empty one has to stop the test first.
            ASSERT_TRUE(t);
            EXPECT_EQ(t->sheet.dimX, c.x);
            EXPECT_EQ(t->sheet.dimY, c.y);
            EXPECT_TRUE(log.messages(spdlog::level::err).empty());
        } else {
            EXPECT_FALSE(t);
            // The full list is compared: one bad size gives one error and no follow-up messages.
            EXPECT_EQ(log.messages(spdlog::level::err), (std::vector<std::string> { c.error }));
        }
    }
}

// A bad distance or focus value does not discard the technology. It is replaced, by 1 mm or by 0,
// and the warning names the identifier it came from.
TEST(LttCutTechnologies, ImplausibleNozzleDistancesAndFocusValuesAreReplaced)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double distance;
        double expected;
        const char* warning; // empty: none about the distance
    };
    const Case cases[] = {
        { 1.5, 1.5, "" },
        { 0.2, 0.2, "" },
        { nan, 1.0, "Warning: found an illegal nozzle distance nanmm at entry 280 in \"N2T\".  Assuming 1mm." },
        { inf, 1.0, "Warning: found an illegal nozzle distance infmm at entry 280 in \"N2T\".  Assuming 1mm." },
        { -1.0, 1.0, "Warning: found an illegal nozzle distance -1mm at entry 280 in \"N2T\".  Assuming 1mm." },
        { 0.0, 1.0, "Warning: found an illegal nozzle distance 0mm at entry 280 in \"N2T\".  Assuming 1mm." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // The focus values are the same in all cases: 2990 is the first contour type and is NaN,
        // 2980 is the second and is valid. The result below must therefore be 0 and 0.3, so a bad
        // value does not affect its neighbour.
        const LttEntry e = entry("N2T", {}, { { 280, c.distance }, { 2990, nan }, { 2980, 0.3 } });
        kelo::testing::LogCapture log;
        const auto t
            = nozzleData(Program {}, std::vector<LttEntry> { e }, 3.0, MaterialClass::stainlessSteel, false, {});
        EXPECT_EQ(t.at(0).nozzleDistance, c.expected);
        EXPECT_EQ(t.at(0).focusDiameters, (PerContourType { 0, 0.3, 0, 0, 0, 0 }));
        const auto lines = warnings(log);
        EXPECT_TRUE(has(lines, "Warning: found an illegal focus diameter nan at entry 2990 in \"N2T\".  Assuming 0."))
            << testing::PrintToString(lines);
        // Searches for part of the text, so that any wording about the distance counts when none
        // is expected. An exact match could miss a differently phrased warning.
        const bool warned = std::any_of(lines.begin(), lines.end(),
            [](const std::string& line) { return line.find("nozzle distance") != std::string::npos; });
        if (*c.warning == 0) {
            EXPECT_FALSE(warned) << testing::PrintToString(lines);
        } else {
            EXPECT_TRUE(has(lines, c.warning)) << testing::PrintToString(lines);
        }
    }
}

// Power and material are taken from the LTTs only if those that state one agree. A conflict is
// logged as an error, but the extraction goes on with the default. Values passed by the caller
// come before both.
TEST(LstExtraction, LaserPowerAndMaterialFromTheLtts)
{
    // LTT_CALLS is removed so that its "ST030N2" cannot supply a material or add a third LTT. In
    // the rows, 10 is the identifier, 90 the power in watts and 100 the material text.
    const auto withLtts = [](const std::vector<Cells>& rows) {
        Program p = minimalProgram();
        p.blocks.erase("LTT_CALLS");
        p.blocks["LTT_STAMM"].push_back(block({ { 10, "" }, { 90, "W" }, { 100, "" } }, rows));
        return p;
    };
    const auto i = [](int v) { return program::Value(std::int32_t { v }); };
    const Program mismatch
        = withLtts({ { { 10, std::string("A") }, { 90, i(4000) } }, { { 10, std::string("B") }, { 90, i(6000) } } });
    {
        kelo::testing::LogCapture log;
        // 4000 against 6000 gives neither value but the default of 3000, together with the error
        // below.
        EXPECT_EQ(extractLaserTechnology(mismatch, std::nullopt, std::nullopt, std::nullopt)->machine.laserPower, 3000);
        EXPECT_TRUE(
            has(log.messages(spdlog::level::err), "Laser power does not match in LTTS with identifiers A and B"));
    }
    // The same conflicting program with a power given by the caller: 5000 is used.
    EXPECT_EQ(extractLaserTechnology(mismatch, std::nullopt, 5000, std::nullopt)->machine.laserPower, 5000);
    // B states no material. A missing text is not a conflict, so the "AlMg3" of A decides.
    const Program agreeing = withLtts({ { { 10, std::string("A") }, { 90, i(4000) }, { 100, std::string("AlMg3") } },
        { { 10, std::string("B") }, { 90, i(4000) } } });
    const auto t = extractLaserTechnology(agreeing, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(t->machine.laserPower, 4000);
    EXPECT_EQ(t->sheet.material, MaterialClass::aluminium);
    EXPECT_EQ(
        extractLaserTechnology(agreeing, MaterialClass::structuralSteel, std::nullopt, std::nullopt)->sheet.material,
        MaterialClass::structuralSteel);

    // "AlMg3" is aluminium and "1.4301" is stainless steel. The outcome is stainless steel because
    // that is the default, as the warning about "SS" shows, not because B wins.
    const Program materials = withLtts({ { { 10, std::string("A") }, { 100, std::string("AlMg3") } },
        { { 10, std::string("B") }, { 100, std::string("1.4301") } } });
    kelo::testing::LogCapture log;
    EXPECT_EQ(extractLaserTechnology(materials, std::nullopt, std::nullopt, std::nullopt)->sheet.material,
        MaterialClass::stainlessSteel);
    EXPECT_TRUE(has(log.messages(spdlog::level::err), "Material does not match in LTTS with identifiers A and B"));
    EXPECT_TRUE(has(warnings(log), "Warning: could not determine material.  Assuming \"SS\"."));

    // The program's own texts come before the LTTs.
    Program named = materials;
    // "Unknown" names no material, so the search has to move on to the next text instead of
    // stopping at the first one present.
    named.blocks["EINRICHTEPLAN_INFO"].front()
        = block({ { 10, "" }, { 130, "" } }, { { { 10, std::string("L3050") }, { 130, std::string("Unknown") } } });
    // The cell has no declared identifier and is read all the same. It names structural steel, and
    // the conflict between the LTTs no longer matters.
    named.blocks["SHEET_TECH"].front().rows[0].values[240] = std::string("1.0038");
    EXPECT_EQ(extractLaserTechnology(named, std::nullopt, std::nullopt, std::nullopt)->sheet.material,
        MaterialClass::structuralSteel);
}

// Each missing part ends the extraction with an empty result and an error of its own. The three
// programs fail at different points: no identifiers at all, then no machine block, then no sheet
// block.
TEST(LstExtraction, FailuresGiveNoTechnology)
{
    kelo::testing::LogCapture log;
    EXPECT_FALSE(extractLaserTechnology(Program {}, std::nullopt, std::nullopt, std::nullopt));
    Program noMachine = minimalProgram();
    noMachine.blocks.erase("EINRICHTEPLAN_INFO");
    EXPECT_FALSE(extractLaserTechnology(noMachine, std::nullopt, std::nullopt, std::nullopt));
    Program noSheet = minimalProgram();
    noSheet.blocks.erase("SHEET_TECH");
    EXPECT_FALSE(extractLaserTechnology(noSheet, std::nullopt, std::nullopt, std::nullopt));
    // Read after all three calls, so the list holds their errors together and each is searched for
    // by its full text.
    const auto errors = log.messages(spdlog::level::err);
    EXPECT_TRUE(has(errors, "No laser technology identifiers found."));
    EXPECT_TRUE(has(errors, "Error: no EINRICHTEPLAN_INFO block present."));
    EXPECT_TRUE(has(errors, "Error: no SHEET_TECH block present."));
}

// Materials are recognised by name fragments or by material numbers. Case matters: "ASt37" matches
// although "St" is not at the start, while "st37" does not. The dot in a number is literal, so
// "1x4301" is not 1.4301. A text without a match gives std::nullopt, leaving the choice of a
// default to the caller.
TEST(LstExtraction, MaterialTexts)
{
    struct Case {
        const char* text;
        std::optional<MaterialClass> expected;
    };
    const Case cases[] = {
        { "AlMg3", MaterialClass::aluminium },
        { "Aluminium", MaterialClass::aluminium },
        // Aluminium-coated steel.
        { "AlZn", MaterialClass::structuralSteel },
        { "X5CrNi18-10 1.4301", MaterialClass::stainlessSteel },
        { "st37", std::nullopt },
        { "ASt37", MaterialClass::structuralSteel },
        { "V2A", MaterialClass::stainlessSteel },
        { "1x4301", std::nullopt },
        { "SS", MaterialClass::stainlessSteel },
        { "3.3535", MaterialClass::aluminium },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(materialFromText(c.text), c.expected) << c.text;
    }
}

} // namespace
