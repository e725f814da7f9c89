/*
 * Turns the text of a drawing into a flat list of groups, each made of a code line and a value
 * line. readGroups calls readGroup until the text ends or no group matches. The code picks the
 * kind of value to try through kindOfCode, and a value that does not start as a number of that
 * kind is kept as text. All reading goes through one Cursor, whose position is the only state
 * carried from one group to the next.
 */
#include "groupreader.h"

#include <nkcore/deadline.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>

namespace nkgeo::d2::dxf::detail {

namespace {

enum class Kind { integer, real, text };

// Both ends of a range are included, and a code outside all of them is text: 40 gives real, 62
// gives integer, 8 gives text.
Kind kindOfCode(std::int32_t code)
{
    auto in = [code](std::int32_t lo, std::int32_t hi) { return code >= lo && code <= hi; };
    if (in(10, 59) || in(110, 149) || in(210, 239) || in(460, 469) || in(1010, 1059)) {
        return Kind::real;
    }
    if (in(60, 79) || in(90, 99) || in(160, 179) || in(270, 299) || in(370, 389) || in(400, 409) || in(420, 429)
        || in(440, 459) || in(1060, 1071)) {
        return Kind::integer;
    }
    return Kind::text;
}

// Line ends are left out on purpose of the set, so skipBlanks cannot run from a code line into its
// value line.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A cursor over the text; every reader leaves `pos` unchanged when it fails.
class Cursor {
public:
    explicit Cursor(std::string_view text)
        : text_(text)
    {
    }

    bool atEnd() const { return pos_ >= text_.size(); }
    std::size_t pos() const { return pos_; }
    void reset(std::size_t pos) { pos_ = pos; }

    void skipBlanks()
    {
        while (pos_ < text_.size() && isBlank(text_[pos_])) {
            ++pos_;
        }
    }

    // "\r\n", a lone "\r" or a lone "\n".
    bool lineEnd()
    {
        if (pos_ >= text_.size()) {
            return false;
        }
        // "\r\n" has to count as one end. Taken as two, the second would read as an empty line and
        // swap codes and values from there on.
        if (text_[pos_] == '\r') {
            ++pos_;
            if (pos_ < text_.size() && text_[pos_] == '\n') {
                ++pos_;
            }
            return true;
        }
        if (text_[pos_] == '\n') {
            ++pos_;
            return true;
        }
        return false;
    }

    // Optional sign and decimal digits fitting 32 bits.
    std::optional<std::int32_t> int32()
    {
        const std::size_t start = pos_;
        std::size_t p = pos_;
        bool negative = false;
        if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) {
            negative = text_[p] == '-';
            ++p;
        }
        const std::size_t digits = p;
        std::int64_t magnitude = 0;
        // The negative range is one larger: -2147483648 is accepted and 2147483648 is not. Testing
        // after each digit also keeps the 64-bit magnitude from overflowing on a long run of
        // digits.
        const std::int64_t limit = negative ? std::int64_t { 1 } << 31 : (std::int64_t { 1 } << 31) - 1;
        while (p < text_.size() && isDigit(text_[p])) {
            magnitude = magnitude * 10 + (text_[p] - '0');
            if (magnitude > limit) {
                pos_ = start;
                return std::nullopt;
            }
            ++p;
        }
        // A sign alone is no number.
        if (p == digits) {
            pos_ = start;
            return std::nullopt;
        }
        pos_ = p;
        return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    }

    // An integer value; a full stop and a further integer after it are read and dropped.
    std::optional<std::int32_t> intValue()
    {
        skipBlanks();
        auto value = int32();
        if (!value) {
            return std::nullopt;
        }
        // "12.7" and "12 . 7" both give 12. After "12." the cursor goes back to just behind the 2,
        // so the caller meets the full stop where it expects a line end.
        const std::size_t afterInteger = pos_;
        skipBlanks();
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            skipBlanks();
            if (!int32()) {
                pos_ = afterInteger;
            }
        } else {
            pos_ = afterInteger;
        }
        return value;
    }

    // Ignores ASCII case but folds only the text, so `word` must be given in lower case. The
    // cursor moves only on a full match.
    bool keyword(std::string_view word)
    {
        if (text_.size() - pos_ < word.size()) {
            return false;
        }
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (lower(text_[pos_ + i]) != word[i]) {
                return false;
            }
        }
        pos_ += word.size();
        return true;
    }

    // A real number with optional sign, fraction and exponent, or nan, nan(...), inf, infinity.
    std::optional<double> doubleValue()
    {
        skipBlanks();
        const std::size_t start = pos_;
        bool negative = false;
        if (!atEnd() && (text_[pos_] == '+' || text_[pos_] == '-')) {
            negative = text_[pos_] == '-';
            ++pos_;
        }
        const double sign = negative ? -1.0 : 1.0;
        if (keyword("nan")) {
            if (!atEnd() && text_[pos_] == '(') {
                // The text in parentheses ends on its own line: a search through the rest of
                // the file for every such value would make a crafted drawing quadratic.
                const auto close = text_.find_first_of(")\r\n", pos_);
                if (close == std::string_view::npos || text_[close] != ')') {
                    pos_ = start;
                    return std::nullopt;
                }
                pos_ = close + 1;
            }
            // copysign sets the sign bit itself; multiplying a NaN by -1 does not promise a sign.
            return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
        }
        // "infinity" has to be tried first: "inf" would match its beginning and leave "inity" in
        // front of the line end.
        if (keyword("infinity") || keyword("inf")) {
            return sign * std::numeric_limits<double>::infinity();
        }
        // The extent of the number is found by hand and converted without its sign, because
        // from_chars accepts no leading '+'.
        const std::size_t mantissa = pos_;
        std::size_t intDigits = 0;
        while (!atEnd() && isDigit(text_[pos_])) {
            ++pos_;
            ++intDigits;
        }
        std::size_t fracDigits = 0;
        if (!atEnd() && text_[pos_] == '.') {
            ++pos_;
            while (!atEnd() && isDigit(text_[pos_])) {
                ++pos_;
                ++fracDigits;
            }
        }
        // One digit on either side of the full stop is enough: "5." and ".5" pass, "." alone does
        // not.
        if (intDigits == 0 && fracDigits == 0) {
            pos_ = start;
            return std::nullopt;
        }
        // An exponent mark without digits is not part of the number.
        if (!atEnd() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            std::size_t p = pos_ + 1;
            if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) {
                ++p;
            }
            if (p < text_.size() && isDigit(text_[p])) {
                while (p < text_.size() && isDigit(text_[p])) {
                    ++p;
                }
                pos_ = p;
            }
        }
        double value = 0.0;
        const char* first = text_.data() + mantissa;
        const char* last = text_.data() + pos_;
        const auto [ptr, ec] = std::from_chars(first, last, value);
        if (ec == std::errc::result_out_of_range) {
            // Too large gives infinity, too small zero, as a real-number parser rounds.
            const auto e = std::string_view(first, last - first).find_first_of("eE");
            const bool hugeExponent = e != std::string_view::npos && first[e + 1] != '-';
            value = hugeExponent ? std::numeric_limits<double>::infinity() : 0.0;
        } else if (ec != std::errc() || ptr != last) {
            pos_ = start;
            return std::nullopt;
        }
        return sign * value;
    }

    // Blanks at both ends are kept, and the line end stays unread for lineEnd to take.
    std::string restOfLine()
    {
        const auto end = text_.find_first_of("\r\n", pos_);
        const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
        std::string value(text_.substr(pos_, stop - pos_));
        pos_ = stop;
        return value;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// One group, or nothing (and the cursor unchanged) when none matches here.
std::optional<Group> readGroup(Cursor& in)
{
    const std::size_t start = in.pos();
    in.skipBlanks();
    const auto code = in.int32();
    if (!code) {
        in.reset(start);
        return std::nullopt;
    }
    in.skipBlanks();
    if (!in.lineEnd()) {
        in.reset(start);
        return std::nullopt;
    }
    // Kept so that the fallback to text starts at the first character of the value line, including
    // the leading blanks that the number readers skip.
    const std::size_t valueLine = in.pos();
    Group group { *code, {} };
    bool numeric = false;
    // An integer code followed by "abc" becomes a text group, while "12abc" parses as 12 and then
    // fails at the line end below. Users of a group therefore have to test which kind `value`
    // holds, whatever its code.
    switch (kindOfCode(*code)) {
    case Kind::integer:
        if (auto v = in.intValue()) {
            group.value = *v;
            numeric = true;
        }
        break;
    case Kind::real:
        if (auto v = in.doubleValue()) {
            group.value = *v;
            numeric = true;
        }
        break;
    case Kind::text:
        break;
    }
    if (!numeric) {
        in.reset(valueLine);
        group.value = in.restOfLine();
    } else {
        in.skipBlanks();
    }
    // Once the value has matched, a missing line end ends the reading.
    if (!in.lineEnd()) {
        in.reset(start);
        return std::nullopt;
    }
    return group;
}

} // namespace

std::vector<Group> readGroups(std::string_view content)
{
    std::vector<Group> groups;
    // A group takes at least four bytes; a rough guess avoids most regrowth of large drawings.
    groups.reserve(content.size() / 16);
    Cursor in(content);
    nkcore::DeadlineCheck deadline;
    // Each match consumes at least one digit and two line ends, so the loop always advances.
    // Groups read before a mismatch are kept.
    while (!in.atEnd()) {
        deadline();
        auto group = readGroup(in);
        if (!group) {
            break;
        }
        groups.push_back(std::move(*group));
    }
    return groups;
}

} // namespace nkgeo::d2::dxf::detail
