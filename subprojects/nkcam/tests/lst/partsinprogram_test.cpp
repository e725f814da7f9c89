// The parts-in-program reader: default names, sheet size, the listed part
// counts, the position search, contour types; and the parts of a written
// program read back through the grammar reader.
#include "lstgrammarreader.h"
#include "lstsheets.h"

#include <kelo/testing/logcapture.h>

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/lst/partsinprogram.h>
#include <nkcam/manufacturer/trumpf/lst/setupblocks.h>
#include <nkcam/manufacturer/trumpf/lst/write.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace nkcam::manufacturer::trumpf;
using namespace nkcam::manufacturer::trumpf::lst;

// Parts given as boxes (outer contours only), one part type each unless told.
ProgramParts partsOf(const std::vector<nkgeo::d2::Polygon>& outlines, std::vector<std::int32_t> types = {})
{
    // The vectors run side by side: index k in contours, partTypeIndex, partNumbers and
    // contourTypes means the same contour, while parts lists the contour indices that are
    // outlines. With outlines only, parts is simply 0, 1, 2 and so on. A test that adds holes
    // later has to extend the four side-by-side vectors together and leave parts alone.
    ProgramParts p;
    for (std::uint32_t k = 0; k < outlines.size(); ++k) {
        p.contours.push_back(outlines[k]);
        p.parts.push_back(k);
        // Given types must have at least as many entries as there are outlines, since types[k] is
        // read without a check.
        p.partTypeIndex.push_back(types.empty() ? static_cast<std::int32_t>(k) : types[k]);
        // -2 for the number and -1 for the contour type are the same starting values the contours
        // of a part handler input carry before anything is assigned.
        p.partNumbers.push_back(-2);
        p.contourTypes.push_back(-1);
    }
    return p;
}

// The default width of 3000 matters to the part count test, which lists a row of exactly that
// width and expects it to be left out.
Program sheetProgram(double x = 3000, double y = 1500)
{
    SetupBlockParameters s;
    s.sheetSizeX = x;
    s.sheetSizeY = y;
    return createSetupProgram(s);
}

// One row per count, all of the same size. A further call appends a second instance under the same
// block name instead of extending the first, which the part count test relies on.
void addPartsBlock(Program& p, const std::vector<std::int32_t>& counts, double sizeX = 100, double sizeY = 50)
{
    ProgramBlock b;
    b.identifiers[60] = { 60, "Anzahl", "", 'Z' };
    b.identifiers[130] = { 130, "Groesse X", "mm", 'Z' };
    b.identifiers[140] = { 140, "Groesse Y", "mm", 'Z' };
    for (const std::int32_t count : counts) {
        BlockDatum row;
        row.values[60] = count;
        row.values[130] = sizeX;
        row.values[140] = sizeY;
        b.rows.push_back(row);
    }
    p.blocks["PARTS_IN_PROGRAM"].push_back(b);
}

struct Position {
    std::int32_t number;
    std::string id;
    double x, y, sizeX, sizeY;
    // Without an angle the row has no value under number 100, although the block still declares
    // that column.
    std::optional<double> angle;
    std::int32_t value320 = 0;
};

// The rows keep their order, and the warnings about parts that are not found are expected to name
// the row's id.
void addPositions(Program& p, const std::vector<Position>& rows)
{
    ProgramBlock b;
    for (const auto& [n, name, unit, type] :
        std::vector<program::Identifier> { { 10, "Teilenummer", "", 'Z' }, { 30, "Teile-ID", "", 'T' },
            { 60, "Position X", "mm", 'Z' }, { 70, "Position Y", "mm", 'Z' }, { 80, "Groesse X", "mm", 'Z' },
            { 90, "Groesse Y", "mm", 'Z' }, { 100, "Winkel", "", 'Z' }, { 320, "Wert", "", 'Z' } }) {
        b.identifiers[n] = { n, name, unit, type };
    }
    for (const Position& r : rows) {
        BlockDatum row;
        row.values[10] = r.number;
        row.values[30] = r.id;
        row.values[60] = r.x;
        row.values[70] = r.y;
        row.values[80] = r.sizeX;
        row.values[90] = r.sizeY;
        // Leaving the value out is not the same as writing 0.0: the position search test needs a
        // row whose angle is truly absent.
        if (r.angle) {
            row.values[100] = *r.angle;
        }
        row.values[320] = r.value320;
        b.rows.push_back(row);
    }
    p.blocks["PARTS_IN_PROGRAM_POS"].push_back(b);
}

TEST(LstPartsInProgram, DefaultNamesAndNoPartsBlock)
{
    kelo::testing::LogCapture log;
    // Types 7, 1234 and 7 give names padded to three digits: 7 becomes part007, 1234 keeps its
    // four digits, and equal types share a name.
    ProgramParts p = partsOf(
        { lsttest::rectangle(0, 0, 10, 10), lsttest::rectangle(20, 0, 30, 10), lsttest::rectangle(40, 0, 50, 10) },
        { 7, 1234, 7 });
    Program program = sheetProgram();
    addPositions(program, { { 1, "X", 0, 0, 10, 10, std::nullopt } }); // not read without PARTS_IN_PROGRAM
    // The reader gives up here, yet the default names are already in place, so they have to be
    // assigned before the block is looked up.
    EXPECT_FALSE(readPartsInProgram(p, program));
    EXPECT_EQ(p.partNames, (std::vector<std::string> { "part007", "part1234", "part007" }));
    EXPECT_EQ(
        log.messages(spdlog::level::warn), std::vector<std::string> { "Warning: no PARTS_IN_PROGRAM block found." });
}

TEST(LstPartsInProgram, SheetSizeUnits)
{
    kelo::testing::LogCapture log;
    struct Case {
        const char* unit;
        bool declared;
        const char* error;
    };
    // Only the exact lower case "mm" can pass, so even "MM" is refused. A column that is not
    // declared gives a different message from one with an unknown unit.
    const Case cases[] = {
        { "MM", true, "Error: sheet size specified in unknown unit \"MM\"." },
        { "cm", true, "Error: sheet size specified in unknown unit \"cm\"." },
        { "", true, "Error: sheet size specified in unknown unit \"\"." },
        { "mm", false, "Error: cannot read sheet dimensions." },
    };
    for (const Case& c : cases) {
        log.clear();
        Program program = sheetProgram();
        auto& block = program.blocks.at("SHEET_TECH").front();
        // The unit is set before the column may be erased, because at(20) would throw afterwards.
        block.identifiers.at(20).unit = c.unit;
        if (!c.declared) {
            block.identifiers.erase(20);
        }
        // With a parts block present, the false result below cannot come from a missing one.
        addPartsBlock(program, { 1 });
        ProgramParts p = partsOf({ lsttest::rectangle(0, 0, 10, 10) });
        EXPECT_FALSE(readPartsInProgram(p, program)) << c.unit;
        EXPECT_EQ(log.messages(spdlog::level::err), std::vector<std::string> { c.error }) << c.unit;
    }
}

TEST(LstPartsInProgram, ListedPartCounts)
{
    kelo::testing::LogCapture log;
    struct Case {
        std::vector<std::int32_t> counts;
        const char* error;
        const char* warning;
    };
    // The counts of the rows are added up and compared with the five outlines: 3 + 2 matches
    // silently, 4 + 2 = 6 is more than were detected and is an error, 4 is fewer and only a
    // warning.
    const Case cases[] = {
        { { 3, 2 }, nullptr, nullptr },
        { { 4, 2 }, "Error: Did not find sufficiently many parts in program. 5 detected, 6 listed in PARTS_IN_PROGRAM.",
            nullptr },
        { { 4 }, nullptr,
            "Warning: parts listed in PARTS_IN_PROGRAM do not match those detected, 5 detected, 4 listed in "
            "PARTS_IN_PROGRAM." },
    };
    std::vector<nkgeo::d2::Polygon> outlines;
    for (int k = 0; k < 5; ++k) {
        // Squares of 10 at a pitch of 20 leave gaps of 10, so no intersection warning gets into
        // the exact lists compared below.
        outlines.push_back(lsttest::rectangle(20.0 * k, 0, 20.0 * k + 10, 10));
    }
    for (const Case& c : cases) {
        log.clear();
        Program program = sheetProgram();
        addPartsBlock(program, c.counts);
        addPartsBlock(program, { 9 }, 3000.0, 7.0); // as wide as the sheet: not counted (second instance unread)
        // Copies the sheet-wide row into the first instance, the one that is read. If its 9 were
        // counted, the first case would list 3 + 2 + 9 = 14 parts and fail with an error. Its
        // height of 7 is far from the sheet's 1500, so the width alone is enough to exclude it.
        program.blocks.at("PARTS_IN_PROGRAM").front().rows.push_back(program.blocks.at("PARTS_IN_PROGRAM")[1].rows[0]);
        ProgramParts p = partsOf(outlines);
        EXPECT_FALSE(readPartsInProgram(p, program)); // no positions block: ends there
        const auto errors = log.messages(spdlog::level::err);
        const auto warnings = log.messages(spdlog::level::warn);
        EXPECT_EQ(errors, c.error ? std::vector<std::string> { c.error } : std::vector<std::string> {});
        std::vector<std::string> expectedWarnings;
        if (c.warning) {
            expectedWarnings.push_back(c.warning);
        }
        // Even after the count error the reader goes on to the positions, so this warning ends the
        // list in each case.
        expectedWarnings.push_back("Warning: no PARTS_IN_PROGRAM_POS block found.");
        EXPECT_EQ(warnings, expectedWarnings);
    }
}

TEST(LstPartsInProgram, PositionSearch)
{
    kelo::testing::LogCapture log;
    // Part 0 at (100, 100) 100 x 50, number 4; part 1 at (300, 100) 50 x 100 (a 100 x 50 part turned by 90°).
    ProgramParts p = partsOf({ lsttest::rectangle(100, 100, 200, 150), lsttest::rectangle(300, 100, 350, 200) });
    p.partNumbers = { 4, 9 };
    Program program = sheetProgram();
    addPartsBlock(program, { 2 });
    // Row A is off by 1 in x and y and still matches. Row B turns 100 x 50 by -90° about (300,
    // 200): the length runs down to y = 100 and the width across to x = 350, which is the box of
    // part 1. Row C without the angle would span (300, 200) to (400, 250), where no part lies.
    addPositions(program,
        {
            { 4, "A", 101, 99, 100, 50, std::nullopt, 17 }, // by number and box
            { 5, "B", 300, 200, 100, 50, -90.0 }, // only turned, any number: number set to 5
            { 6, "C", 300, 200, 100, 50, std::nullopt }, // turned but no angle: not found
        });
    // One row that is not found makes the result false, but what the other rows matched is kept.
    EXPECT_FALSE(readPartsInProgram(p, program));
    EXPECT_EQ(p.partNames, (std::vector<std::string> { "A", "B" }));
    EXPECT_EQ(p.namedFromProgram, (std::vector<bool> { true, true }));
    EXPECT_EQ(p.programValues, (std::vector<std::int32_t> { 17, 0 }));
    EXPECT_EQ(p.partNumbers, (std::vector<std::int32_t> { 4, 5 }));
    EXPECT_EQ(log.messages(spdlog::level::warn),
        (std::vector<std::string> { "Warning: cannot find part \"C\" in program.",
            "Warning: could not find all parts listed in PARTS_IN_PROGRAM_POS." }));
}

TEST(LstPartsInProgram, IntersectionsAndContourTypes)
{
    kelo::testing::LogCapture log;
    ProgramParts p = partsOf({ lsttest::rectangle(0, 0, 100, 100) });
    // Two crossing holes of the part.
    for (const auto& hole :
        { lsttest::rectangle(10, 10, 11.5, 11.5, true), lsttest::rectangle(11, 11, 12.5, 12.5, true) }) {
        // A hole gets no entry in parts and -1 as its part type, but still one entry in each
        // side-by-side vector.
        p.contours.push_back(hole);
        p.partTypeIndex.push_back(-1);
        p.partNumbers.push_back(-2);
        p.contourTypes.push_back(-1);
    }
    // Set beforehand to show that assignContourTypes leaves a type that is already known.
    p.contourTypes[0] = 200;
    // The result is ignored, as there is no parts block. The crossing is reported before that
    // warning, hence the check of the front message.
    readPartsInProgram(p, sheetProgram());
    const auto warnings = log.messages(spdlog::level::warn);
    ASSERT_FALSE(warnings.empty());
    // The points are the starts of the clockwise holes: reversing the corners puts the upper left
    // one first, (10, 11.5) and (11, 12.5).
    EXPECT_EQ(warnings.front(), "Warning: polygon starting at (10, 11.5) intersects polygon starting at (11, 12.5).");
    assignContourTypes(p, 2.0);
    EXPECT_EQ(p.contourTypes[0], 200);
    EXPECT_EQ(p.contourTypes[1], 300); // a small hole
}

// program::Value back from what the grammar reader saw.
program::Value parsed(const std::string& written)
{
    // Text comes with its quotes, which are cut off: 'LEFT' has 6 characters and substr(1, 4)
    // gives LEFT.
    if (!written.empty() && written.front() == '\'') {
        return written.substr(1, written.size() - 2);
    }
    // The decimal point alone picks the kind of number: 2.5 becomes a double, 2 an integer. An
    // empty string would reach std::stol and throw.
    if (written.find('.') != std::string::npos) {
        return std::stod(written);
    }
    return static_cast<std::int32_t>(std::stol(written));
}

TEST(LstPartsInProgram, WrittenProgramReadsBackToTheSameParts)
{
    Program program = sheetProgram();
    addPartsBlock(program, { 2 });
    addPositions(program, { { 4, "LEFT", 100, 100, 100, 50, 0.0, 3 }, { 9, "RIGHT", 300, 100, 50, 100, 0.0, 8 } });
    Write write(std::make_shared<const Program>(program), true);
    ASSERT_TRUE(write.generateTextCode());

    const lsttest::ReadResult read = lsttest::LstGrammarReader::read(*write.text);
    ASSERT_EQ(read.error, "");
    Program back;
    back.metric = read.programs.at(0).metric;
    for (const lsttest::ReadSection& s : read.programs.at(0).sections) {
        ProgramBlock b;
        for (const auto& id : s.identifiers) {
            b.identifiers[id.number] = { id.number, id.name, id.unit, id.type };
        }
        for (const auto& r : s.rows) {
            BlockDatum d;
            for (std::size_t k = 0; k < r.values.size(); ++k) {
                // Values have no number of their own in the text. The k-th value belongs to the
                // k-th declared column, and at(k) throws if a row is longer than the declaration.
                d.values[s.identifiers.at(k).number] = parsed(r.values[k]);
            }
            b.rows.push_back(d);
        }
        // Sections of the same name become instances of one block, in the order they were read.
        back.blocks[s.name].push_back(b);
    }
    // The outlines stand in the opposite order to the position rows, so the names and values below
    // come out right only if the rows are matched by number and box and not by index.
    ProgramParts p = partsOf({ lsttest::rectangle(300, 100, 350, 200), lsttest::rectangle(100, 100, 200, 150) });
    p.partNumbers = { 9, 4 };
    EXPECT_TRUE(readPartsInProgram(p, back));
    EXPECT_EQ(p.partNames, (std::vector<std::string> { "RIGHT", "LEFT" }));
    EXPECT_EQ(p.programValues, (std::vector<std::int32_t> { 8, 3 }));
}

} // namespace
