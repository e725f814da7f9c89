/*
 * Turns LST text into programs, sections and rows by recursive descent, with one method per
 * grammar level and a single cursor that moves forward a whole line at a time. read() is the only
 * entry: it calls program() until the text is used up, program() calls section(), and section()
 * calls identifier() and rowValues(). Optional or repeated parts are decided by peek(), which
 * leaves the cursor alone, while line() consumes. A violation at any level throws a std::string,
 * which read() turns into the error of the result. The results own their strings and do not depend
 * on the input text afterwards.
 */
#pragma once
// A strict reader of LST text written from the file grammar alone, so that
// tests judge the writer by something other than its own code: "BD", the
// unit line, sections "C" / "BEGIN_<name>" / "C" / "ZA,MM,<n>" / n identifier
// lines / "C" / "ZA,DA,<rows>" / rows with their continuation lines and
// optional START_TEXT..STOP_TEXT sections / "ENDE_<name>", then "ED". Every
// line must end in CR LF; anything else is a syntax error.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lsttest {

struct ReadIdentifier {
    unsigned number = 0;
    std::string name;
    std::string unit;
    char type = 0;
};

struct ReadRow {
    // Keeping the quotes lets a test tell the text '5' from the number 5.
    std::vector<std::string> values; // as written: quoted texts keep their quotes
    // Unset when the row has no START_TEXT, but an empty string when the section is there without
    // lines.
    std::optional<std::string> text; // the lines between START_TEXT and STOP_TEXT, each with CR LF
};

struct ReadSection {
    std::string name;
    std::vector<ReadIdentifier> identifiers;
    std::vector<ReadRow> rows;
};

struct ReadProgram {
    bool metric = false;
    std::vector<ReadSection> sections;
};

struct ReadResult {
    std::vector<ReadProgram> programs; // a job text holds several programs one after the other
    std::string error; // empty when the whole text parsed
};

class LstGrammarReader {
public:
    // After an error, the programs completed before it stay in the result and the broken one is
    // dropped. Empty text gives no programs and no error, so a caller should check the program
    // count as well.
    static ReadResult read(std::string_view text)
    {
        LstGrammarReader reader(text);
        ReadResult result;
        try {
            while (!reader.atEnd()) {
                result.programs.push_back(reader.program());
            }
        } catch (const std::string& error) {
            // m_lineNumber counts consumed lines. A line with wrong content is already consumed
            // and is reported by its own number, counted from 1; a line that fails inside line()
            // is not yet counted, so the number is that of the line before it.
            result.error = error + " at line " + std::to_string(reader.m_lineNumber);
        }
        return result;
    }

private:
    explicit LstGrammarReader(std::string_view text)
        : m_text(text)
    {
    }

    bool atEnd() const { return m_position >= m_text.size(); }

    std::string_view line()
    {
        const std::size_t end = m_text.find("\r\n", m_position);
        if (end == std::string_view::npos) {
            throw std::string("line without CR LF");
        }
        std::string_view result = m_text.substr(m_position, end - m_position);
        // The search stops at the first CR LF pair, so a lone CR or LF ahead of it would otherwise
        // end up inside a value.
        if (result.find('\n') != std::string_view::npos || result.find('\r') != std::string_view::npos) {
            throw std::string("bare line break");
        }
        m_position = end + 2;
        ++m_lineNumber;
        return result;
    }

    // Returns an empty view at the end of the text or when no CR LF follows. Loops waiting for a
    // marker therefore go on to line(), which throws, instead of spinning.
    std::string_view peek() const
    {
        const std::size_t end = m_text.find("\r\n", m_position);
        return end == std::string_view::npos ? std::string_view {} : m_text.substr(m_position, end - m_position);
    }

    void expect(std::string_view wanted)
    {
        if (line() != wanted) {
            throw std::string("expected ") + std::string(wanted);
        }
    }

    static unsigned number(std::string_view digits)
    {
        // Nine digits give at most 999999999, which fits a 32-bit unsigned, so the sum below
        // cannot wrap.
        if (digits.empty() || digits.size() > 9) {
            throw std::string("bad count");
        }
        unsigned value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') {
                throw std::string("bad digit");
            }
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        return value;
    }

    static std::string_view after(std::string_view line, std::string_view prefix)
    {
        // substr cuts to the line's length, so a line shorter than the prefix compares unequal and
        // is rejected.
        if (line.substr(0, prefix.size()) != prefix) {
            throw std::string("expected ") + std::string(prefix);
        }
        return line.substr(prefix.size());
    }

    ReadProgram program()
    {
        ReadProgram result;
        expect("BD");
        const std::string_view unit = line();
        if (unit != "SET_METRIC" && unit != "SET_INCH") {
            throw std::string("bad unit line");
        }
        result.metric = unit == "SET_METRIC";
        while (peek() != "ED") {
            result.sections.push_back(section());
        }
        expect("ED");
        return result;
    }

    // 'text' then padding blanks up to a field of 50: the name may hold no quote.
    static ReadIdentifier identifier(std::string_view l)
    {
        ReadIdentifier id;
        l = after(l, "MM,AT,1,");
        if (l.size() < 4) {
            throw std::string("short identifier line");
        }
        std::size_t comma = l.find(',');
        std::string_view field = l.substr(0, comma);
        if (field.size() < 4) {
            throw std::string("identifier number not padded to 4");
        }
        const std::size_t firstDigit = field.find_first_not_of(' ');
        // The number is right-aligned in four columns, as in "  10". A longer number widens the
        // field and then may not begin with a blank.
        if (firstDigit == std::string_view::npos || (field.size() > 4 && firstDigit != 0)) {
            throw std::string("bad identifier number field");
        }
        id.number = number(field.substr(firstDigit));
        l = after(l.substr(comma), ",1,1,,'");
        const std::size_t close = l.find('\'');
        if (close == std::string_view::npos) {
            throw std::string("unterminated name");
        }
        id.name = std::string(l.substr(0, close));
        // The opening quote was removed by after(), so close equals the name's length and 2 adds
        // both quotes. A name of 10 characters takes 12 columns and needs 38 blanks; from 48
        // characters on, no blank is allowed.
        std::size_t quotedLength = close + 2;
        l = l.substr(close + 1);
        std::size_t blanks = 0;
        while (blanks < l.size() && l[blanks] == ' ') {
            ++blanks;
        }
        if (quotedLength + blanks != std::max<std::size_t>(50, quotedLength)) {
            throw std::string("name not padded to 50");
        }
        l = after(l.substr(blanks), ",,'");
        const std::size_t unitClose = l.find('\'');
        if (unitClose == std::string_view::npos) {
            throw std::string("unterminated unit");
        }
        id.unit = std::string(l.substr(0, unitClose));
        l = after(l.substr(unitClose + 1), ",");
        if (l.size() != 1) {
            throw std::string("bad type letter");
        }
        id.type = l[0];
        return id;
    }

    // The values of one row: texts in single quotes (no quote inside), numbers
    // of digits with an optional "-" and at most one ".". A continuation line
    // "*  " follows every tenth comma and nowhere else.
    std::vector<std::string> rowValues()
    {
        std::string_view l = after(line(), "DA,");
        std::vector<std::string> values;
        std::size_t commas = 0;
        while (true) {
            if (l.empty()) {
                throw std::string("missing value");
            }
            std::size_t end = 0;
            if (l[0] == '\'') {
                end = l.find('\'', 1);
                if (end == std::string_view::npos) {
                    throw std::string("unterminated text value");
                }
                ++end;
            } else {
                while (end < l.size() && l[end] != ',') {
                    ++end;
                }
                const std::string_view n = l.substr(0, end);
                // The sign is skipped once, so a second "-" fails the character check, and a lone
                // "-" or an empty value fails the size check.
                const std::size_t start = !n.empty() && n[0] == '-' ? 1 : 0;
                if (n.size() == start || n.find_first_not_of("0123456789.", start) != std::string_view::npos
                    || n.find('.') != n.rfind('.')) {
                    throw std::string("bad number value");
                }
            }
            values.emplace_back(l.substr(0, end));
            l = l.substr(end);
            if (l.empty()) {
                return values;
            }
            if (l[0] != ',') {
                throw std::string("value not followed by a comma");
            }
            l = l.substr(1);
            // Commas are counted over the whole row, not per line. Ten values have nine commas and
            // stay on one line; 28 values have 27 commas and take three lines. The line must end
            // right at the tenth comma, and the next one is then read in its place.
            if (++commas % 10 == 0) {
                if (!l.empty()) {
                    throw std::string("no continuation after the tenth comma");
                }
                l = after(line(), "*  ");
            } else if (l.empty()) {
                throw std::string("line ends after a comma");
            }
        }
    }

    ReadSection section()
    {
        ReadSection s;
        expect("C");
        s.name = std::string(after(line(), "BEGIN_"));
        if (s.name.empty()) {
            throw std::string("empty block name");
        }
        expect("C");
        const unsigned identifiers = number(after(line(), "ZA,MM,"));
        // The declared count drives the loop: one identifier line too few makes identifier() fail
        // on the "C" line, one too many makes the following expect("C") fail. Whether rows have as
        // many values as there are identifiers is left to the caller.
        for (unsigned i = 0; i < identifiers; ++i) {
            s.identifiers.push_back(identifier(line()));
        }
        expect("C");
        const unsigned rows = number(after(line(), "ZA,DA,"));
        for (unsigned r = 0; r < rows; ++r) {
            ReadRow row;
            row.values = rowValues();
            if (peek() == "START_TEXT") {
                line();
                std::string text;
                while (peek() != "STOP_TEXT") {
                    // An "ENDE_" line inside the text means STOP_TEXT was left out; stopping here
                    // reports that instead of swallowing the sections that follow. No text line
                    // may therefore begin with "ENDE_".
                    if (atEnd() || peek().substr(0, 5) == "ENDE_") {
                        throw std::string("unterminated text section");
                    }
                    text += std::string(line()) + "\r\n";
                }
                line();
                row.text = text;
            }
            s.rows.push_back(std::move(row));
        }
        // The closing name must repeat the opening one, which also catches surplus rows beyond the
        // declared count.
        expect("ENDE_" + s.name);
        return s;
    }

    // A view into the caller's text, which has to stay alive while read() runs.
    std::string_view m_text;
    std::size_t m_position = 0;
    std::size_t m_lineNumber = 0;
};

} // namespace lsttest
