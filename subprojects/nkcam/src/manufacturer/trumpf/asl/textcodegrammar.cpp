/*
 * Turns a list of actions into numbered NC text, one line per action, between a START_TEXT and a
 * STOP_TEXT line. A constant list gives opcodes their statement form, text and argument rule; on
 * first use it is expanded into a table indexed by opcode, which generation then consults for each
 * instruction. The append helpers write into a line buffer and hand back a reason when something
 * has no written form. Generation turns such a reason, or an exception from number formatting,
 * into a stored and logged error and a false result. The output string is appended to as lines are
 * finished, so after a failure it may already hold the first part of the program.
 */
#include <fmt/format.h>
#include <nkcam/manufacturer/trumpf/asl/opcodename.h>
#include <nkcam/manufacturer/trumpf/asl/textcodegrammar.h>
#include <nkcam/manufacturer/trumpf/asl/valueform.h>
#include <nkcam/nkcamexception.h>
#include <spdlog/spdlog.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace nkcam::manufacturer::trumpf::asl {

namespace {

using enum Opcode;

// One row of the source list; rows may stand in any order because Table places them by opcode.
struct Entry {
    Opcode opcode;
    Statement statement;
};

// The text stays empty on purpose: Table fills in the opcode's name. The rule is not consulted for
// this form.
constexpr Statement keyword { StatementForm::keyword, {}, ArgumentRule::A };

// Keyword statements get their text from the opcode's name, call statements
// their text from the name and "(", except where a text is given here.
constexpr std::array<Entry, 113> entries { {
    { AROT, keyword },
    { ATRANS, keyword },
    { ELSE, keyword },
    { ENDIF, keyword },
    { ROT, keyword },
    { TC_GAS_SUPPRESS_OFF, keyword },
    { TC_GAS_SUPPRESS_ON, keyword },
    { TC_PCS_PIERCE, keyword },
    { TC_SYNC_POS_SUPPRESS_OFF, keyword },
    { TC_SYNC_POS_SUPPRESS_ON, keyword },
    { TRANS, keyword },
    { ASPLINE, keyword },
    { BSPLINE, keyword },
    { CSPLINE, keyword },
    { BAUTO, keyword },
    { BNAT, keyword },
    { BTAN, keyword },
    { EAUTO, keyword },
    { ENAT, keyword },
    { ETAN, keyword },
    { FNORM, keyword },
    { FLIN, keyword },
    { FCUB, keyword },
    { NIBBLE_ON, keyword },
    { NIBBLE_OFF, keyword },
    { PUNCH_ON, keyword },
    { PUNCH_OFF, keyword },
    { TC_BEND_OFF, keyword },
    { TC_CLAMP_CYC, keyword },
    { TC_SUCTION_OFF, keyword },
    { TC_SUCTION_ON, keyword },
    { TC_TAP_OFF, keyword },
    { TC_TOOL_CHANGE, keyword },
    { TC_TOOL_LUBE_OFF, keyword },
    { TC_SOFTPUNCH_OFF, keyword },
    { TC_WHEEL_OFF, keyword },
    { TC_FORM_OFF, keyword },
    { TC_TANGTOOL_OFF, keyword },
    { TC_CARVE_OFF, keyword },
    { TC_GRIPPER_TRANS_ON, keyword },
    { TC_GRIPPER_TRANS_OFF, keyword },
    { STOPRE, keyword },
    { TC_BEAM_SUPPRESS_ON, keyword },
    { TC_BEAM_SUPPRESS_OFF, keyword },

    { F, { StatementForm::address, "F", ArgumentRule::A } },
    { G, { StatementForm::address, "G", ArgumentRule::A } },
    { I, { StatementForm::address, "I", ArgumentRule::A } },
    { J, { StatementForm::address, "J", ArgumentRule::A } },
    { M, { StatementForm::address, "M", ArgumentRule::A } },
    { P, { StatementForm::address, "P", ArgumentRule::A } },
    { X, { StatementForm::address, "X", ArgumentRule::A } },
    { Y, { StatementForm::address, "Y", ArgumentRule::A } },
    { Z, { StatementForm::address, "Z", ArgumentRule::A } },
    { CR, { StatementForm::address, "CR=", ArgumentRule::A } },
    { RPL, { StatementForm::address, "RPL=", ArgumentRule::A } },
    { V1, { StatementForm::address, "V1=", ArgumentRule::A } },
    { V2, { StatementForm::address, "V2=", ArgumentRule::A } },
    { S0, { StatementForm::address, "S0=", ArgumentRule::A } },
    { IF, { StatementForm::address, "IF ", ArgumentRule::A } },
    { DEF, { StatementForm::address, "DEF ", ArgumentRule::D } },
    { COMMENT, { StatementForm::address, ";", ArgumentRule::A } },

    { MSG, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_FOCUS_OFFSET_OFF, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_FOCUS_OFFSET_ON, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_LASER_HEAD, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_LASER_OFF, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_LASER_ON, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_MICROJOINT, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_PART_END, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_POS_LEVEL, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_POS_MODE, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_PREPARE_SHEET_LOAD, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_SHEETPOS_RELOAD, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_SHEET_LOAD, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_SHEET_MEASURE, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_SHEET_TECH, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_SHEET_THICK, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_SHEET_UNLOAD, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_TIMER, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_WAIT, { StatementForm::call, {}, ArgumentRule::A } },
    { PUNCHROT, { StatementForm::call, "C1=DC(", ArgumentRule::A } },
    { TC_COUPLE_VL18, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_SUPPORT_VL18, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_SHEET_REPOSIT, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_TAP_ON, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_TECHNO_MODE, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_TOOL_LUBE_ON, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_WHEEL_ON, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_LABEL, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_TECH_LOAD, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_AXIS_MODE, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_POS_HEAD, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_POS_LASERDIE, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_PREPARE_SHEET_CALIB, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_PREPARE_UNLOAD, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_SHEET_CALIB, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_FORM_ON, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_PREPARE_LASER_ON, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_UNLOAD, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_TANG_POS, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_TANGTOOL_ON, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_CARVE_ON, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_LAS_FCT, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_LASER_MACHINING_ON, { StatementForm::call, {}, ArgumentRule::A } },
    { TC_LASERCORR_OFF, { StatementForm::call, {}, ArgumentRule::B } },
    { TC_LASERCORR_ON, { StatementForm::call, {}, ArgumentRule::B } },
    { SPLINEPATH, { StatementForm::call, {}, ArgumentRule::B } },
    { TC_TOOL_POSITION, { StatementForm::call, {}, ArgumentRule::B } },
    { TRAILON, { StatementForm::call, {}, ArgumentRule::B } },
    { TC_TOOL_HEIGHT, { StatementForm::call, {}, ArgumentRule::B } },
    { TC_TOOL_LOAD, { StatementForm::call, {}, ArgumentRule::T } },

    { SUBROUTINE, { StatementForm::argument, {}, ArgumentRule::A } },
    { EQUATION, { StatementForm::argument, {}, ArgumentRule::EQ } },
} };

// Indexed by opcode; call texts are the name and "(" kept alive by this table.
struct Table {
    // Opcodes without a row in the list, such as L or R, keep the default statement.
    std::array<Statement, opcodeCount> statements {};
    // Owns the composed call texts that the statements refer to, so the strings must stay in place
    // for as long as the statements are used.
    std::array<std::string, opcodeCount> callTexts {};

    Table()
    {
        for (const Entry& entry : entries) {
            const auto index = static_cast<std::size_t>(entry.opcode);
            Statement statement = entry.statement;
            // A text given in the list wins: PUNCHROT keeps "C1=DC(", while TC_WAIT has none and
            // gets "TC_WAIT(". The argument form matches neither branch and keeps its empty text,
            // so SUBROUTINE and EQUATION write nothing but their argument.
            if (statement.text.empty()) {
                if (statement.form == StatementForm::call) {
                    // Stored in the member first and only then referred to; a reference to the
                    // temporary string would dangle after this statement.
                    callTexts[index] = std::string(opcodeName(entry.opcode)) + "(";
                    statement.text = callTexts[index];
                } else if (statement.form == StatementForm::keyword) {
                    // Needs no stored copy, since the name is a string literal that lives as long
                    // as the program.
                    statement.text = opcodeName(entry.opcode);
                }
            }
            // A second row for the same opcode would silently replace the first.
            statements[index] = statement;
        }
    }
};

const Table& table()
{
    // Built once, on the first call, and thread-safe as a function-local static. It lives until
    // the program ends, so statement texts handed out earlier stay valid.
    static const Table instance;
    return instance;
}

// Decides only how text elements of a list are written; numbers look the same either way.
enum class Quoting { quoted, plain };

// Texts are copied unchanged, so a line break in one would end the NC line
// inside the statement and leave the rest of it without a line number.
std::optional<std::string> appendText(std::string& out, const std::string& text)
{
    // Tested before anything is appended, so a refused text leaves the output unchanged.
    if (text.find_first_of("\r\n") != std::string::npos) {
        return std::string("a text holding a line break has no form in an NC line");
    }
    out += text;
    return std::nullopt;
}

std::optional<std::string> appendElement(std::string& out, const ListElement& element, Quoting quoting)
{
    if (const auto* i = std::get_if<int>(&element)) {
        appendIntegerForm(out, *i);
    } else if (const auto* d = std::get_if<double>(&element)) {
        appendDoublePolicy(out, *d);
    } else if (quoting == Quoting::quoted) {
        out += '"';
        if (auto problem = appendText(out, std::get<std::string>(element))) {
            return problem;
        }
        out += '"';
    } else {
        return appendText(out, std::get<std::string>(element));
    }
    return std::nullopt;
}

// Separators go between elements only, so an empty list writes nothing. With quoting and a comma,
// the list of text A, integer 2 and double 0.5 becomes "A",2,0.5.
std::optional<std::string> appendElements(std::string& out, const ArgumentList& list, Quoting quoting, char separator)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        if (auto problem = appendElement(out, list[i], quoting)) {
            return problem;
        }
    }
    return std::nullopt;
}

// Writes the argument by its rule; returns the reason when the rule cannot write it.
std::optional<std::string> appendArgument(std::string& out, const Argument& argument, ArgumentRule rule)
{
    // Handled ahead of the other rules because quoting depends on the position here: the first two
    // elements are quoted and the rest are plain. The texts A, B, C and the integer 3 give
    // "A","B",C,3.
    if (rule == ArgumentRule::T) {
        const auto* list = std::get_if<ArgumentList>(&argument);
        if (list != nullptr && list->size() >= 2) {
            for (std::size_t i = 0; i < list->size(); ++i) {
                if (i > 0) {
                    out += ',';
                }
                if (auto problem = appendElement(out, (*list)[i], i < 2 ? Quoting::quoted : Quoting::plain)) {
                    return problem;
                }
            }
        }
        return std::nullopt;
    }
    // Outside rule T a single number or text is written alike under each rule. A text that is the
    // whole argument gets no quotes; quotes come only with lists under rule A.
    if (const auto* i = std::get_if<int>(&argument)) {
        appendIntegerForm(out, *i);
    } else if (const auto* d = std::get_if<double>(&argument)) {
        appendDoublePolicy(out, *d);
    } else if (const auto* text = std::get_if<std::string>(&argument)) {
        return appendText(out, *text);
    } else if (const auto* value = std::get_if<MovementValue>(&argument)) {
        // Refused before anything is written, so the other rules never get a movement value into
        // the line.
        if (rule != ArgumentRule::A) {
            return std::string("a movement value is written only by address and call statements of rule A");
        }
        // The text of the statement is already in the line, so for X and 10.5 the three types give
        // X10.5, X=AC(10.5) and X=IC(10.5).
        switch (value->type) {
        case MovementValue::Type::MODAL:
            appendDoublePolicy(out, value->value);
            break;
        case MovementValue::Type::AC:
            out += "=AC(";
            appendDoublePolicy(out, value->value);
            out += ')';
            break;
        case MovementValue::Type::IC:
            out += "=IC(";
            appendDoublePolicy(out, value->value);
            out += ')';
            break;
        // An enum can hold a value outside its named ones, for example after a cast from a number,
        // and such a value must not pass as a bare coordinate.
        default:
            return fmt::format("movement type {} is unknown", static_cast<std::int32_t>(value->type));
        }
    } else {
        const auto& list = std::get<ArgumentList>(argument);
        switch (rule) {
        case ArgumentRule::A:
            return appendElements(out, list, Quoting::quoted, ',');
        // An empty list under B writes nothing, as under A and EQ: the laser
        // correction is switched off by exactly such an instruction.
        case ArgumentRule::B:
        case ArgumentRule::EQ:
            return appendElements(out, list, Quoting::plain, ',');
        // A declaration parts its words by spaces: the texts REAL and WIDTH give DEF REAL WIDTH.
        case ArgumentRule::D:
            // Without this the line would hold the word DEF and nothing after it.
            if (list.empty()) {
                return std::string("an empty list has no form in a declaration");
            }
            return appendElements(out, list, Quoting::plain, ' ');
        // Not reached, since rule T returned at the top; the case keeps the switch complete.
        case ArgumentRule::T:
            break;
        }
    }
    return std::nullopt;
}

// Keyword statements write no argument, yet one that could not be written at
// all (an unknown movement type) is refused as in every other statement.
std::optional<std::string> checkUnwritten(const Argument& argument)
{
    if (const auto* value = std::get_if<MovementValue>(&argument)) {
        const auto type = static_cast<std::int32_t>(value->type);
        // This range stands for the three types that appendArgument can write. A new type has to
        // be added in both places, or keyword statements would refuse what the others accept.
        if (type < 0 || type > 2) {
            return fmt::format("movement type {} is unknown", type);
        }
    }
    return std::nullopt;
}

} // namespace

// Accepts any value: an opcode out of range gets a default statement. For such an opcode generate
// relies on that default having the form none, which leads it to the unknown-opcode error.
Statement statementOf(Opcode opcode)
{
    const auto index = static_cast<std::int32_t>(opcode);
    if (index < 0 || index >= opcodeCount) {
        return {};
    }
    return table().statements[static_cast<std::size_t>(index)];
}

// Keeps the reason for the caller, logs it, and returns false so that generate can leave with a
// single return statement.
bool TextCodeGrammar::fail(std::string reason)
{
    m_error = std::move(reason);
    spdlog::warn("Cannot write the NC text: {}", m_error);
    return false;
}

// Checks the return value's meaning line by line: a line reaches the output only after all its
// instructions were written. An action with G 1, X 10.0 and Y 5.0 becomes "N10 G1 X10.0 Y5.0".
bool TextCodeGrammar::generate(const ActionList& list, std::string& out)
{
    // Both members carry over from an earlier call, so they are reset first: numbering starts
    // again at 10 and an old error cannot outlive a successful run.
    m_lineNumber = 0;
    m_error.clear();
    // Refused before the start marker is written, so the output is still untouched in this case.
    if (list.empty()) {
        return fail("the action list is empty");
    }
    out += "START_TEXT\r\n";
    std::string line;
    for (std::size_t a = 0; a < list.size(); ++a) {
        // The buffer is shared by all actions to reuse its memory and must be emptied for each.
        line.clear();
        bool any = false;
        for (const Instruction& instruction : list[a]) {
            const Statement statement = statementOf(instruction.first);
            if (statement.form == StatementForm::none) {
                // The form none has two meanings, told apart by the name. A named opcode without a
                // row, such as L, is skipped and the action goes on; an opcode without a name ends
                // the run. Actions are counted from 1 in the message.
                if (opcodeName(instruction.first).empty()) {
                    return fail(fmt::format(
                        "action {} holds the unknown opcode {}", a + 1, static_cast<std::int32_t>(instruction.first)));
                }
                continue;
            }
            // Set only by statements that are written, so a skipped instruction leaves no leading
            // or double space.
            if (any) {
                line += ' ';
            }
            any = true;
            std::optional<std::string> problem;
            // Number formatting throws on infinity and NaN. Caught here, the failure gets the
            // action number and opcode name like any other problem; other exception types pass
            // through to the caller.
            try {
                if (statement.form == StatementForm::keyword) {
                    problem = checkUnwritten(instruction.second);
                    line += statement.text;
                } else {
                    line += statement.text;
                    problem = appendArgument(line, instruction.second, statement.rule);
                    // Closes the parenthesis that the statement text opened, also after an empty
                    // argument: an empty list gives TC_LASERCORR_OFF(). After a problem the line
                    // is discarded anyway.
                    if (statement.form == StatementForm::call) {
                        line += ')';
                    }
                }
            } catch (const Exception& e) {
                problem = e.what();
            }
            if (problem) {
                return fail(fmt::format("action {}, {}: {}", a + 1, opcodeName(instruction.first), *problem));
            }
        }
        // An action that wrote nothing gets no line and uses up no number, so the numbering has no
        // gaps.
        if (!any) {
            continue;
        }
        // Tested before adding, because signed overflow is undefined. The highest number given out
        // is 2147483640; the next line fails.
        if (m_lineNumber > std::numeric_limits<std::int32_t>::max() - 10) {
            return fail("too many lines to number");
        }
        m_lineNumber += 10;
        out += 'N';
        appendIntegerForm(out, m_lineNumber);
        out += ' ';
        out += line;
        out += "\r\n";
    }
    // Each written line raises the number, so zero here means that every action consisted of
    // skipped instructions or was empty.
    if (m_lineNumber == 0) {
        return fail("no action writes a statement");
    }
    out += "STOP_TEXT\r\n";
    return true;
}

} // namespace nkcam::manufacturer::trumpf::asl
