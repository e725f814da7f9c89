#include <fmt/format.h>
#include <nkcam/manufacturer/trumpf/asl/nctextreader.h>
#include <nkcam/manufacturer/trumpf/asl/opcodename.h>
#include <nkcam/manufacturer/trumpf/asl/textcodegrammar.h>
#include <nkcam/nkcamexception.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace nkcam::manufacturer::trumpf::asl {

namespace {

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

bool looksNumeric(std::string_view s)
{
    return !s.empty() && (isDigit(s[0]) || s[0] == '-' || s[0] == '.');
}

// An int or a double by the presence of a point; a text that starts like a
// number but is none is refused.
ListElement parseNumber(std::string_view s)
{
    if (!isNumberText(s)) {
        refuse(fmt::format("\"{}\" is not a number", s));
    }
    if (s.find('.') == std::string_view::npos) {
        int value = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
        if (ec != std::errc() || end != s.data() + s.size()) {
            refuse(fmt::format("\"{}\" is out of the integer range", s));
        }
        return value;
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) {
        refuse(fmt::format("\"{}\" is out of the number range", s));
    }
    return value;
}

Argument toArgument(ListElement element)
{
    return std::visit([](auto&& v) { return Argument(std::move(v)); }, std::move(element));
}

// Splits at the separator outside double quotes.
std::vector<std::string_view> splitElements(std::string_view s, char separator)
{
    std::vector<std::string_view> parts;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"') {
            quoted = !quoted;
        } else if (s[i] == separator && !quoted) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    if (quoted) {
        refuse("a double quote is not closed");
    }
    parts.push_back(s.substr(start));
    return parts;
}

bool isQuoted(std::string_view s)
{
    return s.size() >= 2 && s.front() == '"' && s.back() == '"';
}

ListElement parseElement(std::string_view s)
{
    if (isQuoted(s)) {
        const std::string_view inner = s.substr(1, s.size() - 2);
        if (inner.find('"') != std::string_view::npos) {
            refuse(fmt::format("the element {} holds a stray double quote", s));
        }
        return std::string(inner);
    }
    if (s.find('"') != std::string_view::npos) {
        refuse(fmt::format("the element {} holds a stray double quote", s));
    }
    if (looksNumeric(s)) {
        return parseNumber(s);
    }
    return std::string(s);
}

ArgumentList parseList(std::string_view s, char separator)
{
    ArgumentList list;
    for (std::string_view part : splitElements(s, separator)) {
        list.push_back(parseElement(part));
    }
    return list;
}

// The argument inside a call's parentheses.
Argument parseCallArgument(std::string_view inner, ArgumentRule rule)
{
    if (inner.empty()) {
        return ArgumentList {};
    }
    if (rule == ArgumentRule::A && inner.find('"') == std::string_view::npos) {
        // Without quotes a rule-A list holds numbers only; anything else is a
        // text argument written unchanged.
        const std::vector<std::string_view> parts = splitElements(inner, ',');
        bool numbers = true;
        for (std::string_view part : parts) {
            numbers = numbers && looksNumeric(part);
        }
        if (!numbers) {
            return std::string(inner);
        }
    }
    return parseList(inner, ',');
}

// Ends the statement that starts at `start` at the next blank outside
// parentheses and quotes.
std::size_t statementEnd(std::string_view line, std::size_t start)
{
    int depth = 0;
    bool quoted = false;
    std::size_t i = start;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth < 0) {
                refuse("a closing parenthesis has no opening one");
            }
        } else if (c == ' ' && depth == 0) {
            break;
        }
    }
    if (quoted) {
        refuse("a double quote is not closed");
    }
    if (depth != 0) {
        refuse("a parenthesis is not closed");
    }
    return i;
}

struct Address {
    std::string_view text;
    Opcode opcode;
    bool coordinate;
};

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

std::optional<Instruction> parseAddress(std::string_view token)
{
    for (const Address& address : addresses) {
        if (!token.starts_with(address.text)) {
            continue;
        }
        const std::string_view rest = token.substr(address.text.size());
        for (const auto& [prefix, type] : { std::pair { std::string_view("=AC("), MovementValue::Type::AC },
                 std::pair { std::string_view("=IC("), MovementValue::Type::IC } }) {
            if (rest.starts_with(prefix)) {
                if (!rest.ends_with(")")) {
                    refuse(fmt::format("{} is not closed", token));
                }
                const std::string_view number = rest.substr(prefix.size(), rest.size() - prefix.size() - 1);
                const ListElement value = parseNumber(number);
                const double v = std::holds_alternative<int>(value) ? std::get<int>(value) : std::get<double>(value);
                return Instruction { address.opcode, MovementValue { v, type } };
            }
        }
        if (!looksNumeric(rest)) {
            // Letters or "=" after the address: another statement.
            continue;
        }
        ListElement value = parseNumber(rest);
        if (address.coordinate && std::holds_alternative<double>(value)) {
            return Instruction { address.opcode,
                MovementValue { std::get<double>(value), MovementValue::Type::MODAL } };
        }
        return Instruction { address.opcode, toArgument(std::move(value)) };
    }
    return std::nullopt;
}

Instruction parseToken(std::string_view token)
{
    if (const std::optional<Opcode> opcode = opcodeFromName(token)) {
        if (statementOf(*opcode).form == StatementForm::keyword) {
            return { *opcode, Argument {} };
        }
    }
    const std::size_t open = token.find('(');
    if (open != std::string_view::npos && token.ends_with(")")) {
        const std::string_view head = token.substr(0, open + 1);
        const std::string_view inner = token.substr(open + 1, token.size() - open - 2);
        if (head == "C1=DC(") {
            return { Opcode::PUNCHROT, parseCallArgument(inner, ArgumentRule::A) };
        }
        if (const std::optional<Opcode> opcode = opcodeFromName(head.substr(0, head.size() - 1))) {
            const Statement statement = statementOf(*opcode);
            if (statement.form == StatementForm::call && statement.text == head) {
                if (statement.rule == ArgumentRule::A) {
                    return { *opcode, parseCallArgument(inner, ArgumentRule::A) };
                }
                return { *opcode, inner.empty() ? Argument(ArgumentList {}) : Argument(parseList(inner, ',')) };
            }
        }
        if (std::optional<Instruction> address = parseAddress(token)) {
            return *address;
        }
        refuse(fmt::format("{} is not a known statement", head));
    }
    if (std::optional<Instruction> address = parseAddress(token)) {
        return *address;
    }
    if (token.find_first_of("()\"") != std::string_view::npos) {
        refuse(fmt::format("{} is not a known statement", token));
    }
    if (token.find('=') != std::string_view::npos) {
        return { Opcode::EQUATION, std::string(token) };
    }
    return { Opcode::SUBROUTINE, std::string(token) };
}

Action parseLine(std::string_view line)
{
    if (line.empty() || line[0] != 'N') {
        refuse("a line does not start with its number");
    }
    std::size_t i = 1;
    while (i < line.size() && isDigit(line[i])) {
        ++i;
    }
    if (i == 1 || i == line.size() || line[i] != ' ') {
        refuse("a line number is not followed by a blank and a statement");
    }
    ++i;
    if (i == line.size()) {
        refuse("a line holds no statement");
    }
    Action action;
    while (i < line.size()) {
        const std::string_view rest = line.substr(i);
        if (rest[0] == ';') {
            action.emplace_back(Opcode::COMMENT, std::string(rest.substr(1)));
            break;
        }
        if (rest.starts_with("DEF ")) {
            action.emplace_back(Opcode::DEF, parseList(rest.substr(4), ' '));
            break;
        }
        if (rest.starts_with("IF ")) {
            const std::size_t end = statementEnd(line, i + 3);
            action.emplace_back(Opcode::IF, std::string(line.substr(i + 3, end - i - 3)));
            i = end + 1;
            continue;
        }
        const std::size_t end = statementEnd(line, i);
        if (end == i) {
            refuse("two blanks follow each other");
        }
        action.push_back(parseToken(line.substr(i, end - i)));
        i = end + 1;
        if (end + 1 == line.size()) {
            refuse("a line ends in a blank");
        }
    }
    return action;
}

} // namespace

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
        if (!terminated) {
            end = text.size();
        }
        std::string_view line = text.substr(pos, end - pos);
        pos = terminated ? end + 1 : end;
        ++lineIndex;
        if (line.size() > maxNcLineLength) {
            throw Exception(fmt::format(
                "NC text line {} is {} bytes long; at most {} are read.", lineIndex, line.size(), maxNcLineLength));
        }
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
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
            list.push_back(parseLine(line));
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
