// The action-list model: the opcode numbering and names, the statement form
// of every opcode, the diagnostic text and the tolerance comparisons.
#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/asl/actionlisttext.h>
#include <nkcam/manufacturer/trumpf/asl/almostequal.h>
#include <nkcam/manufacturer/trumpf/asl/opcodename.h>
#include <nkcam/manufacturer/trumpf/asl/textcodegrammar.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace nkcam::manufacturer::trumpf::asl;

// The numbering is part of stored byte code: every name at its fixed value.
const std::vector<std::string> opcodeNames {
    "AROT",
    "ATRANS",
    "CR",
    "IF",
    "ELSE",
    "ENDIF",
    "DEF",
    "EQUATION",
    "F",
    "G",
    "I",
    "J",
    "L",
    "M",
    "MSG",
    "P",
    "R",
    "ROT",
    "RPL",
    "TC_FOCUS_OFFSET_OFF",
    "TC_FOCUS_OFFSET_ON",
    "TC_GAS_SUPPRESS_OFF",
    "TC_GAS_SUPPRESS_ON",
    "TC_LASERCORR_OFF",
    "TC_LASERCORR_ON",
    "TC_LASER_HEAD",
    "TC_LASER_OFF",
    "TC_LASER_ON",
    "TC_LEAD_IN",
    "TC_MICROJOINT",
    "TC_PART_END",
    "TC_PCS_PIERCE",
    "TC_POS_LEVEL",
    "TC_POS_MODE",
    "TC_PREPARE_SHEET_LOAD",
    "TC_SHEETPOS_RELOAD",
    "TC_SHEET_LOAD",
    "TC_SHEET_MEASURE",
    "TC_SHEET_TECH",
    "TC_SHEET_THICK",
    "TC_SHEET_UNLOAD",
    "TC_SYNC_POS_SUPPRESS_OFF",
    "TC_SYNC_POS_SUPPRESS_ON",
    "TC_TIMER",
    "TC_WAIT",
    "TRANS",
    "X",
    "Y",
    "Z",
    "PUNCHROT",
    "SUBROUTINE",
    "TC_COUPLE_VL18",
    "TC_SUPPORT_VL18",
    "V1",
    "V2",
    "COMMENT",
    "SPLINEPATH",
    "ASPLINE",
    "BSPLINE",
    "CSPLINE",
    "BAUTO",
    "BNAT",
    "BTAN",
    "EAUTO",
    "ENAT",
    "ETAN",
    "FNORM",
    "FLIN",
    "FCUB",
    "NIBBLE_ON",
    "NIBBLE_OFF",
    "PUNCH_ON",
    "PUNCH_OFF",
    "TC_BEND_OFF",
    "TC_BEND_ON",
    "TC_CLAMP_CYC",
    "TC_PART_UNLOAD",
    "TC_PREPARE_PART_UNLOAD",
    "TC_PREPARE_SHEET_UNLOAD",
    "TC_SHEET_REPOSIT",
    "TC_SUCTION_OFF",
    "TC_SUCTION_ON",
    "TC_TAP_OFF",
    "TC_TAP_ON",
    "TC_TECHNO_MODE",
    "TC_TOOL_CHANGE",
    "TC_TOOL_LUBE_ON",
    "TC_TOOL_LUBE_OFF",
    "TC_SOFTPUNCH_OFF",
    "TC_TOOL_NO",
    "TC_TOOL_POSITION",
    "TC_TOOL_TECH",
    "TC_WHEEL_ON",
    "TC_WHEEL_OFF",
    "TRAILON",
    "TC_LABEL",
    "TC_TECH_LOAD",
    "TC_AXIS_MODE",
    "TC_POS_HEAD",
    "TC_POS_LASERDIE",
    "TC_TOOL_HEIGHT",
    "TC_PREPARE_SHEET_CALIB",
    "TC_PREPARE_UNLOAD",
    "TC_SHEET_CALIB",
    "TC_TOOL_LOAD",
    "TC_FORM_ON",
    "TC_FORM_OFF",
    "TC_PREPARE_LASER_ON",
    "TC_UNLOAD",
    "TC_TANG_POS",
    "TC_TANGTOOL_ON",
    "TC_TANGTOOL_OFF",
    "TC_CARVE_ON",
    "TC_CARVE_OFF",
    "TC_POS_ACCEL",
    "TC_SOFTPUNCH_ON",
    "TC_GRIPPER_TRANS_ON",
    "TC_GRIPPER_TRANS_OFF",
    "STOPRE",
    "S0",
    "TC_LAS_FCT",
    "TC_BEAM_SUPPRESS_ON",
    "TC_BEAM_SUPPRESS_OFF",
    "TC_LASER_MACHINING_ON",
};

// Streams any printable value into a string, so tests can compare the diagnostic form and use it
// in failure messages.
std::string text(const auto& value)
{
    std::ostringstream os;
    os << value;
    return os.str();
}

// Checks number to name, name to number and the printed form for each opcode, using the position
// in opcodeNames as the expected number.
TEST(ActionListModel, OpcodesHaveFixedNumbersAndNames)
{
    // Fatal checks, because the loop casts each index to an opcode and would give misleading
    // failures if the list and the enumeration differed in length.
    ASSERT_EQ(opcodeNames.size(), 124u);
    ASSERT_EQ(opcodeCount, 124);
    for (std::size_t i = 0; i < opcodeNames.size(); ++i) {
        const auto opcode = static_cast<Opcode>(i);
        EXPECT_EQ(opcodeName(opcode), opcodeNames[i]) << i;
        // The way back also proves the names distinct: two opcodes sharing a name could not both
        // be found by it.
        EXPECT_EQ(opcodeFromName(opcodeNames[i]), opcode) << opcodeNames[i];
        std::ostringstream os;
        printOpcode(os, opcode);
        EXPECT_EQ(os.str(), "Opcode::" + opcodeNames[i]);
    }
    // The loop reaches opcodes by casting numbers; these lines start from the enumerators
    // themselves and so tie their declarations to the expected values.
    EXPECT_EQ(static_cast<int>(Opcode::S0), 119);
    EXPECT_EQ(static_cast<int>(Opcode::TC_LASER_MACHINING_ON), 123);
    // 124 is the first number past the end, -1 lies below the range and 1000 far above it. Such
    // values must print nothing and have no statement, rather than index past a table.
    for (int outside : { 124, -1, 1000 }) {
        std::ostringstream os;
        printOpcode(os, static_cast<Opcode>(outside));
        EXPECT_EQ(os.str(), "") << outside;
        EXPECT_EQ(statementOf(static_cast<Opcode>(outside)).form, StatementForm::none);
    }
    // One letter more than a valid name must fail, which rules out matching by prefix.
    EXPECT_FALSE(opcodeFromName("TC_LASER_ONN").has_value());
}

// Sorts each opcode into one group of expected results and compares form, text and argument rule
// with that group. The group sizes and the final tally must both add up to the full set of
// opcodes.
TEST(ActionListModel, EveryOpcodeHasItsStatementForm)
{
    const std::vector<std::string> keywords { "AROT", "ATRANS", "ELSE", "ENDIF", "ROT", "TC_GAS_SUPPRESS_OFF",
        "TC_GAS_SUPPRESS_ON", "TC_PCS_PIERCE", "TC_SYNC_POS_SUPPRESS_OFF", "TC_SYNC_POS_SUPPRESS_ON", "TRANS",
        "ASPLINE", "BSPLINE", "CSPLINE", "BAUTO", "BNAT", "BTAN", "EAUTO", "ENAT", "ETAN", "FNORM", "FLIN", "FCUB",
        "NIBBLE_ON", "NIBBLE_OFF", "PUNCH_ON", "PUNCH_OFF", "TC_BEND_OFF", "TC_CLAMP_CYC", "TC_SUCTION_OFF",
        "TC_SUCTION_ON", "TC_TAP_OFF", "TC_TOOL_CHANGE", "TC_TOOL_LUBE_OFF", "TC_SOFTPUNCH_OFF", "TC_WHEEL_OFF",
        "TC_FORM_OFF", "TC_TANGTOOL_OFF", "TC_CARVE_OFF", "TC_GRIPPER_TRANS_ON", "TC_GRIPPER_TRANS_OFF", "STOPRE",
        "TC_BEAM_SUPPRESS_ON", "TC_BEAM_SUPPRESS_OFF" };
    // Here the written text can differ from the opcode's name, so each entry spells it out: CR
    // becomes "CR=", IF carries a trailing space and COMMENT becomes a semicolon. DEF is the one
    // entry with rule D.
    const std::map<std::string, std::pair<std::string, ArgumentRule>> addresses { { "F", { "F", ArgumentRule::A } },
        { "G", { "G", ArgumentRule::A } }, { "I", { "I", ArgumentRule::A } }, { "J", { "J", ArgumentRule::A } },
        { "M", { "M", ArgumentRule::A } }, { "P", { "P", ArgumentRule::A } }, { "X", { "X", ArgumentRule::A } },
        { "Y", { "Y", ArgumentRule::A } }, { "Z", { "Z", ArgumentRule::A } }, { "CR", { "CR=", ArgumentRule::A } },
        { "RPL", { "RPL=", ArgumentRule::A } }, { "V1", { "V1=", ArgumentRule::A } },
        { "V2", { "V2=", ArgumentRule::A } }, { "S0", { "S0=", ArgumentRule::A } },
        { "IF", { "IF ", ArgumentRule::A } }, { "DEF", { "DEF ", ArgumentRule::D } },
        { "COMMENT", { ";", ArgumentRule::A } } };
    const std::vector<std::string> callsA { "MSG", "TC_FOCUS_OFFSET_OFF", "TC_FOCUS_OFFSET_ON", "TC_LASER_HEAD",
        "TC_LASER_OFF", "TC_LASER_ON", "TC_MICROJOINT", "TC_PART_END", "TC_POS_LEVEL", "TC_POS_MODE",
        "TC_PREPARE_SHEET_LOAD", "TC_SHEETPOS_RELOAD", "TC_SHEET_LOAD", "TC_SHEET_MEASURE", "TC_SHEET_TECH",
        "TC_SHEET_THICK", "TC_SHEET_UNLOAD", "TC_TIMER", "TC_WAIT", "PUNCHROT", "TC_COUPLE_VL18", "TC_SUPPORT_VL18",
        "TC_SHEET_REPOSIT", "TC_TAP_ON", "TC_TECHNO_MODE", "TC_TOOL_LUBE_ON", "TC_WHEEL_ON", "TC_LABEL", "TC_TECH_LOAD",
        "TC_AXIS_MODE", "TC_POS_HEAD", "TC_POS_LASERDIE", "TC_PREPARE_SHEET_CALIB", "TC_PREPARE_UNLOAD",
        "TC_SHEET_CALIB", "TC_FORM_ON", "TC_PREPARE_LASER_ON", "TC_UNLOAD", "TC_TANG_POS", "TC_TANGTOOL_ON",
        "TC_CARVE_ON", "TC_LAS_FCT", "TC_LASER_MACHINING_ON" };
    // These are calls like the group above, but with argument rule B.
    const std::vector<std::string> callsB { "TC_LASERCORR_OFF", "TC_LASERCORR_ON", "SPLINEPATH", "TC_TOOL_POSITION",
        "TRAILON", "TC_TOOL_HEIGHT" };
    // Valid opcodes that nevertheless have no statement form, unlike the numbers outside the
    // enumeration tested above.
    const std::vector<std::string> none { "L", "R", "TC_LEAD_IN", "TC_BEND_ON", "TC_PART_UNLOAD",
        "TC_PREPARE_PART_UNLOAD", "TC_PREPARE_SHEET_UNLOAD", "TC_TOOL_NO", "TC_TOOL_TECH", "TC_POS_ACCEL",
        "TC_SOFTPUNCH_ON" };
    ASSERT_EQ(keywords.size(), 44u);
    ASSERT_EQ(addresses.size(), 17u);
    // The extra 1 is TC_TOOL_LOAD, which has a rule of its own and is handled by a separate
    // branch: 43 + 6 + 1 = 50.
    ASSERT_EQ(callsA.size() + callsB.size() + 1, 50u);
    ASSERT_EQ(none.size(), 11u);

    // Tallied from what statementOf returns, not from the lists, so the totals at the end are an
    // independent check.
    std::map<StatementForm, int> counts;
    std::set<std::string> seen;
    for (const std::string& name : opcodeNames) {
        // The dereference needs every listed name to resolve to an opcode, which the numbering
        // test checks.
        const Statement s = statementOf(*opcodeFromName(name));
        ++counts[s.form];
        seen.insert(name);
        // Adds the opcode's name to any failure below, as the expectations themselves do not
        // mention it.
        SCOPED_TRACE(name);
        if (std::find(keywords.begin(), keywords.end(), name) != keywords.end()) {
            EXPECT_EQ(s.form, StatementForm::keyword);
            EXPECT_EQ(s.text, name);
        } else if (addresses.contains(name)) {
            EXPECT_EQ(s.form, StatementForm::address);
            EXPECT_EQ(s.text, addresses.at(name).first);
            EXPECT_EQ(s.rule, addresses.at(name).second);
        } else if (std::find(callsA.begin(), callsA.end(), name) != callsA.end()) {
            EXPECT_EQ(s.form, StatementForm::call);
            // PUNCHROT is the exception among these calls: its text is "C1=DC(" instead of its
            // name and a parenthesis.
            EXPECT_EQ(s.text, name == "PUNCHROT" ? std::string("C1=DC(") : name + "(");
            EXPECT_EQ(s.rule, ArgumentRule::A);
        } else if (std::find(callsB.begin(), callsB.end(), name) != callsB.end()) {
            EXPECT_EQ(s.form, StatementForm::call);
            EXPECT_EQ(s.text, name + "(");
            EXPECT_EQ(s.rule, ArgumentRule::B);
        } else if (name == "TC_TOOL_LOAD") {
            EXPECT_EQ(s.form, StatementForm::call);
            EXPECT_EQ(s.text, "TC_TOOL_LOAD(");
            EXPECT_EQ(s.rule, ArgumentRule::T);
        } else if (name == "SUBROUTINE" || name == "EQUATION") {
            EXPECT_EQ(s.form, StatementForm::argument);
            EXPECT_EQ(s.rule, name == "SUBROUTINE" ? ArgumentRule::A : ArgumentRule::EQ);
        } else {
            // The last branch also catches a name that was put in no group, which fails here
            // instead of passing unnoticed.
            EXPECT_NE(std::find(none.begin(), none.end(), name), none.end());
            EXPECT_EQ(s.form, StatementForm::none);
        }
    }
    // The set drops duplicates, so 124 entries mean that no name is listed twice.
    EXPECT_EQ(seen.size(), 124u);
    // The five totals, 44 + 17 + 50 + 2 + 11, make 124, so no opcode has a form outside these.
    EXPECT_EQ(counts[StatementForm::keyword], 44);
    EXPECT_EQ(counts[StatementForm::address], 17);
    EXPECT_EQ(counts[StatementForm::call], 50);
    EXPECT_EQ(counts[StatementForm::argument], 2);
    EXPECT_EQ(counts[StatementForm::none], 11);
}

TEST(ActionListModel, DefaultArgumentIsTheIntegerZeroAndContainersKeepTheirOrder)
{
    const Instruction item {};
    EXPECT_EQ(item.second, Argument(0));
    // The default must be told apart from an empty argument list, although both could be read as
    // "no argument".
    EXPECT_NE(item.second, Argument(ArgumentList {}));

    ActionList list;
    list.push_back(Action { { Opcode::G, 1 } });
    // An empty action is kept as an element of its own between the others, so the positions of
    // later actions do not shift.
    list.push_back(Action {});
    Action moved { { Opcode::M, 30 } };
    list.push_back(std::move(moved));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[1].empty());
    EXPECT_EQ(list[2], (Action { { Opcode::M, 30 } }));
}

// The model's types also answer to the names of the other family.
TEST(ActionListModel, TypesUnderTheirOtherNames)
{
    // Checked at compile time: if one of the names stopped being an alias for the same type, the
    // test would not build.
    static_assert(std::is_same_v<ActionItem, Instruction>);
    static_assert(std::is_same_v<Value, Argument>);
    static_assert(std::is_same_v<ListValue, ListElement>);
    // Both spellings have to be the same enumerator value, so code using either one can exchange
    // movement values.
    EXPECT_EQ(MovementValue::Type::modal, MovementValue::Type::MODAL);
    EXPECT_EQ(MovementValue::Type::absolute, MovementValue::Type::AC);
    EXPECT_EQ(MovementValue::Type::incremental, MovementValue::Type::IC);
    const ActionItem item {};
    EXPECT_EQ(item.second, Value(0));
    EXPECT_NE(item.second, Value(nkstd::vector<ListValue> {}));
}

// Covers the printed form from single arguments up to whole action lists, including the exact
// separators, tabs and trailing spaces.
TEST(ActionListModel, DiagnosticText)
{
    struct Case {
        Argument argument;
        std::string expected;
    };
    // The cases fix some easily missed details. Doubles show six significant digits, so a third
    // prints as 0.333333 and -1.0 as -1. A string is bare on its own but quoted inside a list, and
    // a movement value with an unknown type prints nothing.
    const std::vector<Case> cases {
        { 3, "3" },
        { 2.5, "2.5" },
        { 1.0 / 3.0, "0.333333" },
        { MovementValue { 12.5, MovementValue::Type::AC }, "AC(12.5)" },
        { MovementValue { -1.0, MovementValue::Type::IC }, "IC(-1)" },
        { MovementValue { 7.0, MovementValue::Type::MODAL }, "7" },
        { MovementValue { 7.0, static_cast<MovementValue::Type>(9) }, "" },
        { std::string("plain"), "plain" },
        { ArgumentList { std::string("a"), 1, 2.5 }, "\"a\",1,2.5" },
        { ArgumentList { 1, std::string("b") }, "1,\"b\"" },
        { ArgumentList {}, "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(c.argument), c.expected);
    }
    // The argument keeps its own parentheses inside those of the instruction.
    EXPECT_EQ(text(Instruction { Opcode::X, MovementValue { 12.5, MovementValue::Type::AC } }), "Opcode::X(AC(12.5))");

    std::ostringstream empty;
    printAction(empty, {});
    EXPECT_EQ(empty.str(), "");
    std::ostringstream one;
    printAction(one, { { Opcode::G, 1 } });
    // Each instruction is followed by a space, including the last one.
    EXPECT_EQ(one.str(), "Opcode::G(1) ");
    std::ostringstream lists;
    writeActionList(lists, {});
    EXPECT_EQ(lists.str(), "");
    // The stream is reused, which works because the empty list wrote nothing. An empty action
    // still takes a line, so its three tabs and newline appear before the second action.
    writeActionList(lists, { {}, { { Opcode::G, 1 }, { Opcode::M, 30 } } });
    EXPECT_EQ(lists.str(), "\t\t\t\n\t\t\tOpcode::G(1) Opcode::M(30) \n");
}

// Compares at tolerance 0.5, first single arguments, then actions and action lists. Values such as
// 1.0, 1.5 and 2.5 are exact in binary, so the cases on the limit do not depend on rounding.
TEST(ActionListModel, ToleranceComparisons)
{
    using MV = MovementValue;
    struct Case {
        Argument a;
        Argument b;
        bool equal;
    };
    // Tolerance 0.5: plain doubles must be strictly closer, movement values may touch it.
    const std::vector<Case> cases {
        { 1.0, 1.5, false },
        { 1.0, 1.4, true },
        { MV { 1.0, MV::Type::AC }, MV { 1.5, MV::Type::AC }, true },
        { MV { 1.0, MV::Type::AC }, MV { 1.6, MV::Type::AC }, false },
        { MV { 1.0, MV::Type::AC }, MV { 1.0, MV::Type::IC }, false },
        { 1, 1.0, false },
        { 1, 1, true },
        { 1, 2, false },
        { std::string("a"), std::string("a"), true },
        { std::string("a"), std::string("A"), false },
        { ArgumentList { 1, 2.0 }, ArgumentList { 1, 2.4 }, true },
        { ArgumentList { 1, 2.0 }, ArgumentList { 1, 2.5 }, false },
        { ArgumentList { 1 }, ArgumentList { 1, 2 }, false },
        { ArgumentList { 1 }, ArgumentList { 1.0 }, false },
        { ArgumentList {}, 0, false },
    };
    // The table shows that type comes before distance: integer 1 and real 1.0 differ, as do AC and
    // IC at the same position. Inside lists the rule for plain doubles applies to each element, so
    // 2.0 matches 2.4 but not 2.5.
    for (const Case& c : cases) {
        EXPECT_EQ(isAlmostEqual(c.a, c.b, 0.5), c.equal) << text(c.a) << " vs " << text(c.b);
    }
    // b moves only the X value, by 0.2, while c keeps the value and changes the opcode; the
    // tolerance may excuse the first but not the second.
    const Action a { { Opcode::G, 1 }, { Opcode::X, 1.0 } };
    const Action b { { Opcode::G, 1 }, { Opcode::X, 1.2 } };
    const Action c { { Opcode::G, 1 }, { Opcode::Y, 1.0 } };
    EXPECT_TRUE(isAlmostEqual(a, b, 0.5));
    EXPECT_FALSE(isAlmostEqual(a, c, 0.5));
    // A shorter action is unequal even though its only instruction matches the start of the longer
    // one.
    EXPECT_FALSE(isAlmostEqual(a, Action { { Opcode::G, 1 } }, 0.5));
    EXPECT_TRUE(isAlmostEqual(ActionList { a, {} }, ActionList { b, {} }, 0.5));
    // The extra action is empty, yet it still counts, so lists of different length are never
    // almost equal here.
    EXPECT_FALSE(isAlmostEqual(ActionList { a }, ActionList { a, {} }, 0.5));
}

} // namespace
