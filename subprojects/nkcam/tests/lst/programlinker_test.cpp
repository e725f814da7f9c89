// Linking a program with its main program, and the edits and name fields of programs.
#include <kelo/testing/logcapture.h>

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/asl/actionlist.h>
#include <nkcam/manufacturer/trumpf/lst/programedit.h>
#include <nkcam/manufacturer/trumpf/lst/programlinker.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace nkcam::manufacturer::trumpf;
namespace asl = nkcam::manufacturer::trumpf::asl;

// The linker takes the names of needed subprograms from such calls in the main program.
asl::Action call(const std::string& name)
{
    return asl::Action { asl::Instruction { asl::Opcode::SUBROUTINE, asl::Argument { name } } };
}

asl::Action single(asl::Opcode opcode, asl::Argument value)
{
    return asl::Action { asl::Instruction { opcode, std::move(value) } };
}

// MSG takes its text wrapped in a list of one element. The expected scope marks must have this
// same shape to compare equal.
asl::Action message(const std::string& text)
{
    return single(asl::Opcode::MSG, asl::Argument { asl::ArgumentList { asl::ListElement { text } } });
}

// An action made of this one instruction and nothing else, which is what the GUID scope test
// treats as the program end.
const asl::Action m30 = single(asl::Opcode::M, asl::Argument { 30 });
// One action with two instructions, expected right after the end mark of a GUID scope.
const asl::Action dwell { asl::Instruction { asl::Opcode::G, asl::Argument { 4 } },
    asl::Instruction { asl::Opcode::F, asl::Argument { 1.0 } } };

// Builds a row from column numbers and values; a number given twice keeps the later value. Text
// has to be passed as std::string so that the value holds the text alternative.
BlockDatum cells(std::vector<std::pair<std::uint32_t, program::Value>> values)
{
    BlockDatum d;
    for (auto& [n, v] : values) {
        d.values[n] = v;
    }
    return d;
}

// A program whose only name field is column 60 of EINRICHTEPLAN_INFO. No identifiers are declared,
// since the name lookup and the linker find their values by number.
Program named(const std::string& name)
{
    Program p;
    ProgramBlock info;
    info.rows.push_back(cells({ { 60, name } }));
    p.blocks["EINRICHTEPLAN_INFO"].push_back(info);
    return p;
}

// Gives "name:kind" for each row of the first PROGRAMM instance, where UP marks a subprogram and
// HP the main program. It throws if the block, a column or a text value is absent, which fails the
// test.
std::vector<std::string> rowNames(const Program& p)
{
    std::vector<std::string> names;
    for (const BlockDatum& row : p.blocks.at("PROGRAMM").at(0).rows) {
        names.push_back(std::get<std::string>(row.values.at(10)) + ":" + std::get<std::string>(row.values.at(20)));
    }
    return names;
}

TEST(LstProgramLinker, RowsOfSubprogramsSortedThenMainProgram)
{
    kelo::testing::LogCapture log;
    Program p = named("JOB0");
    ProgramBlock old; // an earlier PROGRAMM with a stored subprogram and a second instance
    // This stored row is the only source of SHT-1, as the linker is given an action list for SHL-1
    // alone.
    BlockDatum stored = cells({ { 10, std::string("SHT-1") }, { 20, std::string("UP") }, { 30, std::string("c") } });
    stored.textCode = "N10 X1\n";
    old.rows.push_back(stored);
    // Two instances go in and the size check below expects one: the block is built anew, not
    // appended to.
    p.blocks["PROGRAMM"] = { old, old };
    p.blocks["EMPTY"].emplace_back();
    // SHL-1 is called twice but must give a single row, and SHT-1 is called first but must be
    // sorted after SHL-1. MISSING has neither a stored row nor an action list and is only warned
    // about.
    const auto main = std::make_shared<const asl::ActionList>(
        asl::ActionList { call("SHT-1"), call("SHL-1"), call("SHL-1"), call("MISSING"), m30 });
    ProgramLinker linker(std::make_shared<const Program>(p), main, { NamedActionList { "SHL-1", { m30 } } });
    // Has to hold before linkedProgram is dereferenced, because a failed link leaves it empty.
    ASSERT_TRUE(linker.link());
    const Program& linked = *linker.linkedProgram;
    EXPECT_EQ(linked.blocks.count("EMPTY"), 0u);
    ASSERT_EQ(linked.blocks.at("PROGRAMM").size(), 1u);
    // The main program stands last whatever its name: JOB0 would sort before both subprograms. Its
    // name comes from the name fields of the program.
    EXPECT_EQ(rowNames(linked), (std::vector<std::string> { "SHL-1:UP", "SHT-1:UP", "JOB0:HP" }));
    const auto& rows = linked.blocks.at("PROGRAMM").at(0).rows;
    // A subprogram given as an action list carries byte code and no text, while a stored one keeps
    // its text code.
    EXPECT_EQ(rows[0].byteCode, (asl::ActionList { m30 }));
    EXPECT_EQ(rows[0].textCode, "");
    EXPECT_EQ(rows[1].textCode, "N10 X1\n"); // from the stored block, with an empty comment and time 0
    // The stored comment "c" is not carried over.
    EXPECT_EQ(rows[1].values.at(30), program::Value { std::string() });
    EXPECT_EQ(rows[2].values.at(40), program::Value { std::int32_t { 0 } });
    EXPECT_EQ(rows[2].byteCode, *main);
    const auto& ids = linked.blocks.at("PROGRAMM").at(0).identifiers;
    EXPECT_EQ(ids.at(40).name, "Program time");
    EXPECT_EQ(ids.at(40).unit, "min");
    EXPECT_EQ(log.messages(spdlog::level::warn),
        std::vector<std::string> { "Warning: could not find subprogram \"MISSING\"" });
}

TEST(LstProgramLinker, MissingSubprogramWithoutProgramBlockIsAWarning)
{
    kelo::testing::LogCapture log;
    // Here there is no PROGRAMM block to search at all, so the lookup of a stored subprogram must
    // cope with its absence.
    ProgramLinker linker(std::make_shared<const Program>(named("A")),
        std::make_shared<const asl::ActionList>(asl::ActionList { call("X") }));
    ASSERT_TRUE(linker.link());
    EXPECT_EQ(rowNames(*linker.linkedProgram), std::vector<std::string> { "A:HP" });
    EXPECT_EQ(log.messages(spdlog::level::warn).size(), 1u);
}

TEST(LstProgramLinker, NoAgreedNameFailsWithTheMessage)
{
    kelo::testing::LogCapture log;
    // The info block says A and the parts block B. Name fields that disagree give no name, and
    // without one the main program's row cannot be named, so linking stops and no linked program
    // is set.
    Program p = named("A");
    ProgramBlock parts;
    parts.rows.push_back(cells({ { 10, std::string("B") } }));
    p.blocks["PARTS_IN_PROGRAM"].push_back(parts);
    ProgramLinker linker(std::make_shared<const Program>(p), std::make_shared<const asl::ActionList>());
    EXPECT_FALSE(linker.link());
    EXPECT_FALSE(linker.linkedProgram);
    EXPECT_EQ(log.messages(spdlog::level::err),
        std::vector<std::string> { "Error: could not determine original program name." });
}

TEST(LstProgramLinker, GuidScope)
{
    const std::string guid = "6f1c";
    // Puts the rows into one ANALYTICS_DATA instance. An empty list still leaves the block there,
    // just without rows.
    auto analytics = [](std::vector<BlockDatum> rows) {
        Program p = named("A");
        ProgramBlock b;
        b.rows = std::move(rows);
        p.blocks["ANALYTICS_DATA"].push_back(b);
        return p;
    };
    const asl::Action g1 = single(asl::Opcode::G, asl::Argument { 1 });
    // Starts with M 30 but holds a second instruction, so it does not count as the program end. In
    // the case that uses it the scope is closed after it, at the end of the list.
    const asl::Action m30AndMore { m30.front(), asl::Instruction { asl::Opcode::G, asl::Argument { 1 } } };
    const asl::Action begin = message("scope begin NcProgramGuid: 6f1c");
    const asl::Action end = message("scope end NcProgramGuid: 6f1c");
    // Column 10 holds the key and column 20 its value.
    const BlockDatum guidRow = cells({ { 10, std::string("NcProgramGuid") }, { 20, guid } });
    struct Case {
        const char* what;
        Program program;
        asl::ActionList input;
        asl::ActionList expected;
    };
    // The begin mark goes to the very front, the end mark and the dwell directly before the first
    // plain M 30, and a later M 30 is left alone. Rows are searched in order for the exact key:
    // "ncprogramguid" and a row without column 20 are passed over, and the next match is taken, so
    // "other" is not reached. A match with an empty value also ends the search, and the program
    // then stays unchanged even though a filled row follows.
    const Case cases[] = {
        { "before the first M 30", analytics({ guidRow }), { g1, m30, g1, m30 },
            { begin, g1, end, dwell, m30, g1, m30 } },
        { "no M 30: at the end", analytics({ guidRow }), { g1, m30AndMore }, { begin, g1, m30AndMore, end, dwell } },
        { "empty main program", analytics({ guidRow }), {}, { begin, end, dwell } },
        { "first named row wins",
            analytics({ cells({ { 10, std::string("ncprogramguid") }, { 20, std::string("x") } }),
                cells({ { 10, std::string("NcProgramGuid") } }), guidRow,
                cells({ { 10, std::string("NcProgramGuid") }, { 20, std::string("other") } }) }),
            { m30 }, { begin, end, dwell, m30 } },
        { "empty GUID", analytics({ cells({ { 10, std::string("NcProgramGuid") }, { 20, std::string() } }), guidRow }),
            { m30 }, { m30 } },
        { "no analytics rows", analytics({}), { m30 }, { m30 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lst::addNcProgramGuidScope(c.program, c.input), c.expected) << c.what;
    }
}

TEST(LstProgramEdit, OriginalProgramName)
{
    // Takes the program by value and returns the changed copy, so abc can serve several cases
    // without being altered.
    auto with = [](Program p, const char* block, std::uint32_t number, program::Value v) {
        ProgramBlock b;
        b.rows.push_back(cells({ { number, std::move(v) } }));
        p.blocks[block].push_back(b);
        return p;
    };
    Program abc = with(named("ABC"), "PARTS_IN_PROGRAM", 10, std::string("ABC"));
    ProgramBlock programm;
    // The name of the UP row is a subprogram's and the second row has no name; neither may disturb
    // the agreement. Only the HP row that says ABC takes part.
    programm.rows = { cells({ { 20, std::string("UP") }, { 10, std::string("SUB1") } }),
        cells({ { 20, std::string("HP") } }), cells({ { 20, std::string("HP") }, { 10, std::string("ABC") } }) };
    abc.blocks["PROGRAMM"].push_back(programm);
    struct Case {
        const char* what;
        Program program;
        std::string name;
    };
    // The order of the fields matters. An empty name read first is replaced by the next one, so ""
    // then ABC gives ABC, but once a name is held an empty field counts as a disagreement, so ABC
    // then "" gives nothing. A number in place of a text gives no name either.
    const Case cases[] = {
        { "all agree", abc, "ABC" },
        { "one disagrees", with(abc, "PARTS_IN_PROGRAM_POS", 20, std::string("ABD")), "" },
        { "not a text", with(Program {}, "EINRICHTEPLAN_INFO", 60, 5), "" },
        { "empty first, then a name", with(named(""), "PARTS_IN_PROGRAM", 10, std::string("ABC")), "ABC" },
        { "a name, then empty", with(named("ABC"), "PARTS_IN_PROGRAM", 10, std::string("")), "" },
        { "no fields", Program {}, "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lst::originalProgramName(c.program), c.name) << c.what;
    }
    // The name field starts as the number 5, which on its own reads as no name. Setting the name
    // must therefore replace the value together with its kind.
    Program renamed = with(Program {}, "EINRICHTEPLAN_INFO", 60, 5);
    renamed.blocks["EINRICHTEPLAN_INFO"][0].rows.push_back(cells({ { 70, std::string("other") } }));
    renamed.blocks["PROGRAMM"].push_back(programm);
    lst::setOriginalProgramName(renamed, "NEW");
    // Reading back NEW proves more than one field: had the HP row kept ABC, the fields would
    // disagree and the result would be empty.
    EXPECT_EQ(lst::originalProgramName(renamed), "NEW");
    // Rows without the name column do not gain one, and the UP row below keeps its own name.
    EXPECT_EQ(renamed.blocks["EINRICHTEPLAN_INFO"][0].rows[1].values.count(60), 0u);
    EXPECT_EQ(renamed.blocks["PROGRAMM"][0].rows[0].values.at(10), program::Value { std::string("SUB1") });
}

TEST(LstProgramEdit, AddIdentifierRemoveEmptyBlocksAndDump)
{
    kelo::testing::LogCapture log;
    Program p;
    // Index 0 works on a block that does not exist yet and creates it. The next two calls use the
    // same row, so T ends with one instance.
    lst::addIdentifier(p, "T", { 90, "Tafelgewicht", "kg", 'Z' }, 12.5, 0);
    lst::addIdentifier(p, "T", { 5, "Name", "", 'T' }, std::string("X"), 0);
    lst::addIdentifier(p, "T", { 5, "Name2", "", 'Z' }, 7, 0); // replaces identifier and value kind
    ASSERT_EQ(p.blocks.at("T").size(), 1u);
    EXPECT_EQ(p.blocks.at("T")[0].identifiers.at(5).name, "Name2");
    EXPECT_EQ(p.blocks.at("T")[0].rows.at(0).values.at(5), program::Value { 7 });
    // Index 1 is refused because index 0 does not exist yet: entries can be added next to existing
    // ones but not past a gap.
    EXPECT_THROW(lst::addIdentifier(p, "U", { 1, "A", "", 'Z' }, 1, 1), std::out_of_range);
    ASSERT_EQ(p.blocks.count("U"), 1u); // the entry made before the failure stays

    // The entry left over from the failed call does no harm, and index 0 fills it as if it were
    // new.
    lst::addIdentifier(p, "U", { 3, "Kennung", "", 'T' }, std::string("declared"), 0);
    // An empty instance in front of a filled one serves two checks: the listing shows nothing for
    // it, and removing empty blocks must drop it without losing the second.
    p.blocks["E"] = { ProgramBlock {}, p.blocks["U"][0] };
    // Blocks are listed by name and values by number, so 5 precedes 90 although it was added
    // later. The letter tells the kind of value, s for text, i for integer and d for double, and a
    // unit follows in brackets only where there is one.
    EXPECT_EQ(lst::dump(p),
        "Name: E\n\tBlockDatum 0\n\t\t3 (Kennung) --> s \"declared\"\nName: T\n\tBlockDatum 0\n\t\t5 (Name2) --> i 7\n"
        "\t\t90 (Tafelgewicht) --> d 12.5 (kg)\nName: U\n\tBlockDatum 0\n\t\t3 (Kennung) --> s \"declared\"\n");
    // A value under a number its own instance does not declare (another
    // instance of the name does) fails the listing, and nothing is logged.
    Program undeclared = p;
    // The first instance of U declares number 3 and this one declares nothing, so a lookup across
    // instances would wrongly succeed.
    undeclared.blocks["U"].push_back(ProgramBlock { {}, { cells({ { 3, std::string("undeclared") } }) } });
    // Earlier calls may have logged, so the count is taken just before the failing listing and
    // compared after it.
    const std::size_t logged = log.messages(spdlog::level::warn).size() + log.messages(spdlog::level::err).size();
    EXPECT_THROW(lst::dump(undeclared), std::out_of_range);
    EXPECT_EQ(log.messages(spdlog::level::warn).size() + log.messages(spdlog::level::err).size(), logged);

    // The byte code of a row is listed action by action, after its values.
    Program coded;
    BlockDatum row = cells({ { 10, std::string("MAIN") } });
    row.byteCode = { dwell, m30 };
    coded.blocks["PROGRAMM"].push_back(ProgramBlock { { { 10, { 10, "Name", "", 'T' } } }, { row } });
    // One line per action: both instructions of the dwell share a line, a space follows each
    // instruction, and the 1.0 of F is printed as 1.
    EXPECT_EQ(lst::dump(coded),
        "Name: PROGRAMM\n\tBlockDatum 0\n\t\t10 (Name) --> s \"MAIN\"\n\t\tByte code:\n"
        "\t\t\tOpcode::G(4) Opcode::F(1) \n\t\t\tOpcode::M(30) \n");

    lst::removeEmptyBlocks(p);
    EXPECT_EQ(p.blocks.at("E").size(), 1u); // the empty first instance went, the second is now first
    Program onlyEmpty;
    // Declared columns without rows still count as empty. Once its last instance is gone, the
    // block name disappears too.
    onlyEmpty.blocks["X"].emplace_back().identifiers[1] = { 1, "A", "", 'Z' };
    lst::removeEmptyBlocks(onlyEmpty);
    EXPECT_TRUE(onlyEmpty.blocks.empty());
}

// The building and naming operations are members of the program too.
TEST(LstProgramEdit, TheOperationsAreMembersOfTheProgram)
{
    Program p;
    p.addIdentifier("EINRICHTEPLAN_INFO", { 60, "Programmnummer", "", 'T' }, std::string("OLD"), 0);
    EXPECT_EQ(p.originalProgramName(), "OLD");
    p.setOriginalProgramName("NEW");
    EXPECT_EQ(p.originalProgramName(), "NEW");
    nkcam::manufacturer::trumpf::MicrojointDissectionSettings settings;
    settings.dissection.mode = "GRID";
    p.addRecord("MJ", settings);
    // Column 10 is the dissection mode; the numbering is spelled out in the settings record test
    // below.
    EXPECT_EQ(p.blocks.at("MJ").at(0).rows.at(0).values.at(10), program::Value { std::string("GRID") });
    p.blocks["EMPTY"].emplace_back();
    p.removeEmptyBlocks();
    EXPECT_EQ(p.blocks.count("EMPTY"), 0u);
    EXPECT_EQ(p.dump(), lst::dump(p));
    // Set only after the listing has been compared, on the single row of the record.
    p.blocks.at("MJ").at(0).rows.at(0).byteCode = { m30 };
    EXPECT_EQ(p.byteCode("MJ", 0, 0), (asl::ActionList { m30 }));
    // MJ has one instance with one row, so index 1 does not exist. The answer is an empty list,
    // not an exception.
    EXPECT_TRUE(p.byteCode("MJ", 1, 0).empty());
}

TEST(LstProgramEdit, SettingsRecordAsOneRow)
{
    // Only some members are set, so the expected list also shows what untouched ones give: 0, 0.0
    // or an empty text.
    lst::MicrojointDissectionSettings settings;
    settings.microjoints.version = "1";
    settings.microjoints.keepInnerMicrojoints = true;
    settings.microjoints.fragmenting = 3;
    settings.microjoints.holderPeaksDistance = 2.5;
    settings.dissection.mode = "GRID";
    settings.dissection.dissectInside = true;
    Program p;
    lst::addRecord(p, "MJ", settings);
    const ProgramBlock& b = p.blocks.at("MJ").at(0);
    ASSERT_EQ(b.rows.size(), 1u);
    std::vector<std::string> fields;
    for (const auto& [number, id] : b.identifiers) {
        const program::Value& v = b.rows[0].values.at(number);
        // The prefix makes the kind of value part of the comparison, so a 0 stored as integer
        // differs from one stored as double. std::to_string writes six decimals, which turns 2.5
        // into 2.500000.
        std::string value = std::holds_alternative<std::string>(v) ? "s:" + std::get<std::string>(v)
            : std::holds_alternative<std::int32_t>(v)              ? "i:" + std::to_string(std::get<std::int32_t>(v))
                                                                   : "d:" + std::to_string(std::get<double>(v));
        fields.push_back(std::to_string(number) + " " + id.name + " " + id.type + " " + value);
    }
    // The numbers run on through both groups: microjoints take 0 to 8 and dissection 9 to 15.
    // VERSION therefore appears twice, as 0 and 9, and a field is identified by its number and not
    // its name. Booleans are written as integer 0 or 1.
    EXPECT_EQ(fields,
        (std::vector<std::string> { "0 VERSION T s:1", "1 KEEPOUTERMICROJOINTS Z i:0", "2 KEEPINNERMICROJOINTS Z i:1",
            "3 FRAGMENTING Z i:3", "4 MACHINEMICROJOINTS Z i:0", "5 SHEETBENDUSERFACTOR Z d:0.000000",
            "6 TIMEPERFRAGMENTING Z d:0.000000", "7 HOLDERSDISTANCE Z d:0.000000", "8 HOLDERPEAKSDISTANCE Z d:2.500000",
            "9 VERSION T s:", "10 MODE T s:GRID", "11 DISSECTION Z i:0", "12 SIZEX Z d:0.000000",
            "13 SIZEY Z d:0.000000", "14 DISSECTINSIDE Z i:1", "15 CONTOURDISTANCE Z d:0.000000" }));
}

} // namespace
