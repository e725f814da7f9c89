/*
 * Reads NC text between START_TEXT and STOP_TEXT back into an action list, one action per line.
 * readNcText splits the lines, readLine splits a line into statements, and readStatement tries the
 * possible forms in a fixed order. Numbers count as numbers only in the writer's own spelling, so
 * that reading does not lose how something was written. The helpers return none when a form does
 * not fit, which lets the next form be tried; a broken line start is thrown as LineError and gets
 * its line number in readNcText.
 */
#include <fmt/format.h>
#include <nkcam/manufacturer/trumpf/asl/nctextreader.h>
#include <nkcam/manufacturer/trumpf/asl/opcodename.h>
#include <nkcam/manufacturer/trumpf/asl/textcodegrammar.h>
#include <nkcam/manufacturer/trumpf/asl/valueform.h>
#include <nkcam/nkcamexception.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace nkcam::manufacturer::trumpf::asl {

namespace {

// Carries the reason alone, because the code that throws it does not know the line number.
struct LineError {
    std::string reason;
};

[[noreturn]] void refuse(std::string reason)
{
    throw LineError { std::move(reason) };
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "-"? digits ("." digits)?
bool isNumberText(std::string_view s)
{
    // Needs digits on both sides of a point: "-12.5" passes, while "5.", ".5" and "+5" do not.
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') {
        ++i;
    }
    const std::size_t wholeStart = i;
    while (i < s.size() && isDigit(s[i])) {
        ++i;
    }
    if (i == wholeStart) {
        return false;
    }
    if (i == s.size()) {
        return true;
    }
    if (s[i] != '.') {
        return false;
    }
    ++i;
    const std::size_t fractionStart = i;
    while (i < s.size() && isDigit(s[i])) {
        ++i;
    }
    return i == s.size() && i > fractionStart;
}

// A number is read only in the form the writer prints it ("2.5", not "2.50";
// "0", not "-0"); any other spelling is the text of some argument.
std::optional<int> printedInt(std::string_view s)
{
    if (s.find('.') != std::string_view::npos || !isNumberText(s)) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) {
        return std::nullopt;
    }
    // Printing the value again and comparing finds other spellings: "007" reads as 7, prints as
    // "7" and is refused. A value too large for int has already been refused above.
    std::string back;
    appendIntegerForm(back, value);
    if (back != s) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> printedReal(std::string_view s)
{
    // The point decides between the two kinds, so a text is never both: "5" can only be an integer
    // and "5.5" only a real.
    if (s.find('.') == std::string_view::npos || !isNumberText(s)) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    std::string back;
    appendDoublePolicy(back, value);
    if (back != s) {
        return std::nullopt;
    }
    return value;
}

std::optional<ListElement> printedNumber(std::string_view s)
{
    if (const std::optional<int> i = printedInt(s)) {
        return ListElement(*i);
    }
    if (const std::optional<double> d = printedReal(s)) {
        return ListElement(*d);
    }
    return std::nullopt;
}

// A quoted element as the writer writes it: a number, or a text between
// double quotes that holds none of its own.
std::optional<ListElement> quotedElement(std::string_view s)
{
    // The length check keeps a single quote character from counting as both the opening and the
    // closing one. A quoted "12" stays a text and does not become a number.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
        const std::string_view inner = s.substr(1, s.size() - 2);
        if (inner.find('"') != std::string_view::npos) {
            return std::nullopt;
        }
        return ListElement(std::string(inner));
    }
    return printedNumber(s);
}

// A plain element is a number when it is written as one, else its text.
ListElement plainElement(std::string_view s)
{
    if (std::optional<ListElement> number = printedNumber(s)) {
        return *number;
    }
    return std::string(s);
}

// Plain elements are written unchanged, so a split at every separator gives
// them back whatever they hold.
ArgumentList plainList(std::string_view s, char separator)
{
    // Never fails and never returns an empty list: "1,,A" gives 1, an empty text and "A", and an
    // empty input gives one empty text.
    ArgumentList list;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = s.find(separator, start);
        list.push_back(plainElement(s.substr(start, end == std::string_view::npos ? s.size() - start : end - start)));
        if (end == std::string_view::npos) {
            return list;
        }
        start = end + 1;
    }
}

// Reads quoted elements separated by "," from `at`: all of them, or the
// first `count`. Returns where reading stopped (at the end, or on the comma
// after the last element read); none when an element is not in its quoted
// form or is not followed by a comma or the end.
std::optional<std::size_t> readQuotedElements(std::string_view s, std::size_t at, std::size_t count, ArgumentList& list)
{
    while (count > 0) {
        std::size_t end = 0;
        // A quoted element ends at its closing quote, so a comma inside it does not split. For
        // "A,B",2,C with a count of 2, the first element ends at index 5, the second at 7, and 7
        // is returned, the comma before C.
        if (at < s.size() && s[at] == '"') {
            const std::size_t close = s.find('"', at + 1);
            if (close == std::string_view::npos) {
                return std::nullopt;
            }
            end = close + 1;
        } else {
            end = std::min(s.find(',', at), s.size());
        }
        std::optional<ListElement> element = quotedElement(s.substr(at, end - at));
        if (!element || (end < s.size() && s[end] != ',')) {
            return std::nullopt;
        }
        list.push_back(std::move(*element));
        if (--count == 0 || end == s.size()) {
            return end;
        }
        // After a trailing comma the next pass sees an empty element, which is neither quoted nor
        // a number, so the whole read fails.
        at = end + 1;
    }
    return at;
}

// Rule A: quoted elements separated by ",".
std::optional<ArgumentList> quotedList(std::string_view s)
{
    ArgumentList list;
    // The largest possible count stands for all elements.
    const std::optional<std::size_t> end = readQuotedElements(s, 0, std::string_view::npos, list);
    if (!end || *end != s.size()) {
        return std::nullopt;
    }
    return list;
}

// Rule T: at least two elements, the first two quoted, the others plain.
std::optional<ArgumentList> toolLoadList(std::string_view s)
{
    ArgumentList list;
    const std::optional<std::size_t> end = readQuotedElements(s, 0, 2, list);
    // Reading can also stop early at the end of the input, so the size has to be checked as well.
    if (!end || list.size() < 2) {
        return std::nullopt;
    }
    if (*end < s.size()) {
        // The rest starts behind the comma at *end. Plain elements keep their quotes: in "A",1,"B"
        // the third element is the text B together with both quote characters.
        for (ListElement& element : plainList(s.substr(*end + 1), ',')) {
            list.push_back(std::move(element));
        }
    }
    return list;
}

// The end of the statement that starts at `start`: the next blank outside
// quotes and parentheses or, where those do not balance, the next blank.
std::size_t statementEnd(std::string_view body, std::size_t start)
{
    // In "A(1 2) G1" the blank at index 3 is inside parentheses, so the statement ends at index 6.
    // Parentheses between quotes do not count.
    int depth = 0;
    bool quoted = false;
    bool balanced = true;
    for (std::size_t i = start; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth < 0) {
                balanced = false;
                break;
            }
        } else if (c == ' ' && depth == 0) {
            return i;
        }
    }
    if (balanced && !quoted && depth == 0) {
        return body.size();
    }
    // Fallback for unbalanced text: "A(1 G1" ends at the first blank, index 3, instead of
    // swallowing the rest of the line.
    return std::min(body.find(' ', start), body.size());
}

// One address word and its opcode. With coordinate set, a real value is read as a modal
// MovementValue instead of a plain double.
struct Address {
    std::string_view text;
    Opcode opcode;
    bool coordinate;
};

// No address text begins another one.
constexpr Address addresses[] = {
    { "CR=", Opcode::CR, false },
    { "RPL=", Opcode::RPL, false },
    { "V1=", Opcode::V1, false },
    { "V2=", Opcode::V2, false },
    { "S0=", Opcode::S0, false },
    { "F", Opcode::F, false },
    { "G", Opcode::G, false },
    { "I", Opcode::I, true },
    { "J", Opcode::J, true },
    { "M", Opcode::M, false },
    { "P", Opcode::P, false },
    { "X", Opcode::X, true },
    { "Y", Opcode::Y, true },
    { "Z", Opcode::Z, true },
};

std::optional<Instruction> readAddress(std::string_view token)
{
    for (const Address& address : addresses) {
        if (!token.starts_with(address.text)) {
            continue;
        }
        const std::string_view rest = token.substr(address.text.size());
        for (const auto& [prefix, type] : { std::pair { std::string_view("=AC("), MovementValue::Type::AC },
                 std::pair { std::string_view("=IC("), MovementValue::Type::IC } }) {
            if (rest.starts_with(prefix) && rest.ends_with(")") && rest.size() > prefix.size()) {
                if (const std::optional<double> v
                    = printedReal(rest.substr(prefix.size(), rest.size() - prefix.size() - 1))) {
                    return Instruction { address.opcode, MovementValue { *v, type } };
                }
            }
        }
        // Integers come first and stay integers even for coordinates: "X10" gives the int 10,
        // "X10.5" a modal MovementValue.
        if (const std::optional<int> i = printedInt(rest)) {
            return Instruction { address.opcode, *i };
        }
        if (const std::optional<double> d = printedReal(rest)) {
            if (address.coordinate) {
                return Instruction { address.opcode, MovementValue { *d, MovementValue::Type::MODAL } };
            }
            return Instruction { address.opcode, *d };
        }
        if (!rest.empty()) {
            // Covers quoted values, such as S0="0", which becomes a list with one text.
            if (std::optional<ArgumentList> list = quotedList(rest)) {
                return Instruction { address.opcode, std::move(*list) };
            }
        }
        // No other address can match once this one did, so the search ends here. A name such as
        // "PART1" begins with the address P but has no valid value, and readStatement goes on to
        // treat it as a sub-program.
        return std::nullopt;
    }
    return std::nullopt;
}

// Reads a name with parentheses. The opening one belongs to head, because the statement text it is
// compared with includes it. None means that the token is no known call or that its arguments do
// not fit the rule.
std::optional<Instruction> readCall(std::string_view token)
{
    const std::size_t open = token.find('(');
    if (open == std::string_view::npos || !token.ends_with(")")) {
        return std::nullopt;
    }
    const std::string_view head = token.substr(0, open + 1);
    const std::string_view inner = token.substr(open + 1, token.size() - open - 2);
    std::optional<Opcode> opcode;
    if (head == "C1=DC(") {
        opcode = Opcode::PUNCHROT;
    } else if (const std::optional<Opcode> named = opcodeFromName(head.substr(0, open))) {
        const Statement statement = statementOf(*named);
        if (statement.form == StatementForm::call && statement.text == head) {
            opcode = named;
        }
    }
    if (!opcode) {
        return std::nullopt;
    }
    // Empty parentheses give an empty list whatever the rule; plainList would make one empty text
    // of them.
    if (inner.empty()) {
        return Instruction { *opcode, ArgumentList {} };
    }
    switch (statementOf(*opcode).rule) {
    case ArgumentRule::A:
        if (std::optional<ArgumentList> list = quotedList(inner)) {
            return Instruction { *opcode, std::move(*list) };
        }
        // Arguments that do not form a quoted list are kept whole as one text rather than refused.
        return Instruction { *opcode, std::string(inner) };
    case ArgumentRule::B:
        return Instruction { *opcode, plainList(inner, ',') };
    case ArgumentRule::T:
        if (std::optional<ArgumentList> list = toolLoadList(inner)) {
            return Instruction { *opcode, std::move(*list) };
        }
        return std::nullopt;
    case ArgumentRule::D:
    case ArgumentRule::EQ:
        break;
    }
    return std::nullopt;
}

// The order of the attempts matters. Addresses come before the search for "=", because words such
// as "CR=5" contain one too; "R1=5" fits no address and becomes an equation. What fits nothing is
// taken as the name of a sub-program, so this method refuses nothing.
Instruction readStatement(std::string_view token)
{
    if (const std::optional<Opcode> opcode = opcodeFromName(token)) {
        if (statementOf(*opcode).form == StatementForm::keyword) {
            return { *opcode, Argument {} };
        }
    }
    if (std::optional<Instruction> call = readCall(token)) {
        return std::move(*call);
    }
    if (std::optional<Instruction> address = readAddress(token)) {
        return std::move(*address);
    }
    if (token.find('=') != std::string_view::npos) {
        return { Opcode::EQUATION, std::string(token) };
    }
    return { Opcode::SUBROUTINE, std::string(token) };
}

// Reads one line of the form N, digits, blank, statements. The line number is checked for its form
// but not kept.
Action readLine(std::string_view line)
{
    if (line.empty() || line[0] != 'N') {
        refuse("a line does not start with its number");
    }
    std::size_t i = 1;
    while (i < line.size() && isDigit(line[i])) {
        ++i;
    }
    if (i == 1 || i == line.size() || line[i] != ' ') {
        refuse("a line number is not followed by a blank");
    }
    const std::string_view body = line.substr(i + 1);
    Action action;
    std::size_t at = 0;
    while (true) {
        const std::string_view rest = body.substr(at);
        // A comment takes the rest of the line, blanks included, so it has to be recognised before
        // the text is split into statements. DEF takes the rest in the same way.
        if (rest.starts_with(';')) {
            action.emplace_back(Opcode::COMMENT, std::string(rest.substr(1)));
            break;
        }
        if (rest.starts_with("DEF ")) {
            action.emplace_back(Opcode::DEF, plainList(rest.substr(4), ' '));
            break;
        }
        std::size_t end = 0;
        if (rest.starts_with("IF ")) {
            // The condition starts 3 characters on, behind "IF ", and ends like a statement, so
            // blanks inside its parentheses belong to it.
            end = statementEnd(body, at + 3);
            action.emplace_back(Opcode::IF, std::string(body.substr(at + 3, end - at - 3)));
        } else {
            end = statementEnd(body, at);
            action.push_back(readStatement(body.substr(at, end - at)));
        }
        if (end >= body.size()) {
            break;
        }
        at = end + 1;
    }
    return action;
}

} // namespace

// The first line must be START_TEXT and the last STOP_TEXT, otherwise it throws, also for an empty
// text. Texts are copied into the actions, so the result does not refer to the input.
ActionList readNcText(std::string_view text)
{
    ActionList list;
    std::size_t lineIndex = 0;
    bool started = false;
    bool stopped = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        const bool terminated = end != std::string_view::npos;
        // The last line may lack its newline. A newline after STOP_TEXT starts no further line,
        // because the loop ends once pos reaches the end.
        if (!terminated) {
            end = text.size();
        }
        std::string_view line = text.substr(pos, end - pos);
        pos = terminated ? end + 1 : end;
        ++lineIndex;
        // Checked before the carriage return is removed, so that character counts towards the
        // length.
        if (line.size() > maxNcLineLength) {
            throw Exception(fmt::format(
                "NC text line {} is {} bytes long; at most {} are read.", lineIndex, line.size(), maxNcLineLength));
        }
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        // Even an empty line after STOP_TEXT is refused.
        if (stopped) {
            throw Exception(fmt::format("NC text line {} follows STOP_TEXT.", lineIndex));
        }
        if (!started) {
            if (line != "START_TEXT") {
                throw Exception(fmt::format("NC text line {} should be START_TEXT.", lineIndex));
            }
            started = true;
            continue;
        }
        if (line == "STOP_TEXT") {
            stopped = true;
            continue;
        }
        try {
            list.push_back(readLine(line));
        } catch (const LineError& e) {
            throw Exception(fmt::format("NC text line {}: {}.", lineIndex, e.reason));
        }
    }
    if (!stopped) {
        throw Exception("The NC text does not end with STOP_TEXT.");
    }
    return list;
}

} // namespace nkcam::manufacturer::trumpf::asl
