/*
 * Walks a STEP text once as a flat run of tokens, building no model from it, and gives the first
 * reason to refuse it, or an empty string. The prescan and the line lookup share one scanner: the
 * prescan wants only the verdict, while the lookup drops the verdict and collects the places of
 * definitions through a callback. On its way the scanner feeds statement keywords to a small
 * section tracker and keeps the number of definitions and the largest id. Bad ids and numbers end
 * the scan at once; missing sections and ids too large for the file are judged after the last
 * character.
 */
#include "stepprescan.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

namespace nkgeo::kit::detail {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f';
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The sections of the exchange structure, as far as their keywords show:
// a header section first, then data sections, each closed by ENDSEC. A data
// section may name itself and its schemas in parentheses.
struct Sections {
    // The two open flags are never set together, and a closed flag once set stays set.
    bool headerOpen = false;
    bool headerClosed = false;
    bool dataOpen = false;
    bool dataClosed = false;

    // A word that starts a statement, and the first character after it.
    void keyword(std::string_view word, char next)
    {
        if (equalsIgnoringCase(word, "HEADER") && next == ';') {
            headerOpen = !headerClosed && !dataOpen;
        } else if (equalsIgnoringCase(word, "DATA") && (next == ';' || next == '(')) {
            // Data that comes before a closed header does not open, so its ENDSEC closes nothing
            // and dataClosed stays false.
            dataOpen = headerClosed && !headerOpen;
        } else if (equalsIgnoringCase(word, "ENDSEC") && next == ';') {
            // The closed flags take over the open ones before these are cleared: after "HEADER;
            // ENDSEC; DATA; ENDSEC;" both are closed.
            headerClosed = headerClosed || headerOpen;
            dataClosed = dataClosed || dataOpen;
            headerOpen = false;
            dataOpen = false;
        }
    }
};

} // namespace

std::string_view withoutByteOrderMark(std::string_view text)
{
    constexpr std::string_view byteOrderMark = "\xef\xbb\xbf";
    // A text shorter than the mark, or without it, comes back unchanged. The result is a view into
    // the caller's text.
    return text.substr(0, byteOrderMark.size()) == byteOrderMark ? text.substr(byteOrderMark.size()) : text;
}

bool opensAsStepText(std::string_view whole)
{
    constexpr std::string_view keyword = "ISO-10303-21";
    const std::string_view text = withoutByteOrderMark(whole);
    std::size_t i = 0;
    while (i < text.size()) {
        if (isSpace(text[i])) {
            ++i;
        } else if (text.compare(i, 2, "/*") == 0) {
            const auto end = text.find("*/", i + 2);
            if (end == std::string_view::npos) {
                return false;
            }
            i = end + 2;
        } else {
            break;
        }
    }
    // Only the beginning is compared, in any case; a text that ends within the keyword has another
    // length and fails.
    return i < text.size() && equalsIgnoringCase(text.substr(i, keyword.size()), keyword);
}

namespace {

// The scan of prescanStepText; each entity definition of the data section is
// handed to `defined` with the id and the place of its "#".
std::string scanStepText(std::string_view text, double maxNumberMagnitude,
    const std::function<void(std::uint64_t id, std::size_t at)>& defined)
{
    // Ids beyond this are refused whatever the count: the reader keeps them in ints.
    constexpr std::uint64_t idCeiling = (std::uint64_t(1) << 31) - 1;
    std::size_t definitions = 0;
    std::uint64_t largestId = 0;
    // True at the start and after each semicolon. Space and comments leave it as it is, so a
    // definition may follow a comment; any other token clears it.
    bool statementStart = true;
    bool inData = false;
    Sections sections;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        if (isSpace(c)) {
            ++i;
            continue;
        }
        if (c == '\'') {
            // Strings end at the next lone quote; a doubled quote stands for one.
            ++i;
            while (i < n) {
                if (text[i] == '\'') {
                    if (i + 1 < n && text[i + 1] == '\'') {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
            statementStart = false;
            continue;
        }
        if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const auto end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? n : end + 2;
            continue;
        }
        if (c == ';') {
            statementStart = true;
            ++i;
            continue;
        }
        if (c == '#') {
            std::size_t j = i + 1;
            std::uint64_t id = 0;
            while (j < n && isDigit(text[j])) {
                // Held at one above the ceiling, 2^31, so that id * 10 + 9 always fits in 64 bits
                // however many digits follow.
                id = std::min<std::uint64_t>(id * 10 + static_cast<std::uint64_t>(text[j] - '0'), idCeiling + 1);
                ++j;
            }
            if (id > idCeiling) {
                return fmt::format(
                    "entity id #{} is out of range", text.substr(i + 1, std::min<std::size_t>(j - i - 1, 24)));
            }
            // References count as well as definitions, so a reference to a far too large id is
            // also refused at the end.
            largestId = std::max(largestId, id);
            if (statementStart && inData) {
                std::size_t k = j;
                while (k < n && isSpace(text[k])) {
                    ++k;
                }
                if (k < n && text[k] == '=') {
                    ++definitions;
                    if (defined) {
                        defined(id, i);
                    }
                }
            }
            statementStart = false;
            i = j;
            continue;
        }
        // Must come before the number branch, which also takes a leading dot: ".5" goes on to it,
        // ".T." ends here. Skipping to the closing dot also keeps the word inside from being
        // tested as "nan" or "inf".
        if (c == '.' && i + 1 < n && isLetter(text[i + 1])) {
            // An enumeration or a logical: .T., .UNSPECIFIED.
            const auto end = text.find('.', i + 1);
            i = end == std::string_view::npos ? n : end + 1;
            statementStart = false;
            continue;
        }
        if (isDigit(c) || c == '+' || c == '-' || c == '.') {
            std::size_t j = i + 1;
            // A sign belongs to the number only right after its exponent letter: "1.5E-3" is one
            // token, "1-2" is two.
            while (j < n
                && (isDigit(text[j]) || text[j] == '.' || text[j] == 'E' || text[j] == 'e'
                    || ((text[j] == '+' || text[j] == '-') && (text[j - 1] == 'E' || text[j - 1] == 'e')))) {
                ++j;
            }
            const std::string_view token = text.substr(i, j - i);
            std::string_view digits = token;
            // std::from_chars takes no leading plus. Dropping a minus too is harmless, as only the
            // magnitude is judged.
            if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
                digits.remove_prefix(1);
            }
            double value = 0;
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            // std::from_chars leaves the value at 0 here for both directions, so strtod tells them
            // apart: 1E400 becomes infinite and is refused, 1E-400 becomes 0 and passes.
            if (ec == std::errc::result_out_of_range) {
                // Too small is zero to the reader; too large is infinite.
                value = std::strtod(
                    std::string(digits.substr(0, static_cast<std::size_t>(end - digits.data()))).c_str(), nullptr);
            }
            if (end != digits.data() && !std::isfinite(value)) {
                return fmt::format("the number {} is not finite", token.substr(0, 40));
            }
            // Where no number could be parsed, as for a lone sign, end has not moved and neither
            // check applies. A value equal to the limit passes.
            if (end != digits.data() && std::abs(value) > maxNumberMagnitude) {
                return fmt::format("the number {} is out of range (above {})", token.substr(0, 40), maxNumberMagnitude);
            }
            statementStart = false;
            i = std::max(j, i + 1);
            continue;
        }
        if (isLetter(c)) {
            std::size_t j = i + 1;
            // Digits and hyphens stay in the word, so that "ISO-10303-21" is not split into
            // numbers.
            while (j < n && (isLetter(text[j]) || isDigit(text[j]) || text[j] == '-')) {
                ++j;
            }
            const std::string_view word = text.substr(i, j - i);
            if (word == "DATA") {
                inData = true;
            } else if (word == "ENDSEC") {
                inData = false;
            }
            std::size_t k = j;
            while (k < n && isSpace(text[k])) {
                ++k;
            }
            if (statementStart && k < n) {
                sections.keyword(word, text[k]);
            }
            // A word before a parenthesis is a type name, not a number, so "INF(" is let through.
            const bool keyword = k < n && text[k] == '(';
            if (!keyword
                && (equalsIgnoringCase(word, "nan") || equalsIgnoringCase(word, "inf")
                    || equalsIgnoringCase(word, "infinity"))) {
                return fmt::format("the number {} is not finite", word);
            }
            statementStart = false;
            i = j;
            continue;
        }
        statementStart = false;
        ++i;
    }
    // The header is judged first. readStepGuarded compares the result with these two texts to mark
    // a file as unreadable rather than refused.
    if (!sections.headerClosed) {
        return std::string(stepHeaderMissing);
    }
    if (!sections.dataClosed) {
        return std::string(stepDataMissing);
    }
    // The bound grows with the number of definitions; the constant part leaves room for small
    // files with high ids.
    const std::uint64_t allowed = static_cast<std::uint64_t>(definitions) * stepIdSlackFactor + stepIdSlack;
    if (largestId > allowed) {
        return fmt::format("entity id #{} is beyond the file's {} entities", largestId, definitions);
    }
    return {};
}

} // namespace

std::string prescanStepText(std::string_view text, double maxNumberMagnitude)
{
    // The empty function makes the scanner skip the callback.
    return scanStepText(text, maxNumberMagnitude, {});
}

std::vector<std::size_t> stepDefinitionLines(std::string_view text, const std::vector<std::uint64_t>& ids)
{
    // One entry for each wanted id, in the same order; 0 means that no definition was reached
    // before the scan ended.
    std::vector<std::size_t> lines(ids.size(), 0);
    std::size_t counted = 0;
    std::size_t line = 1;
    // The text has passed the prescan, or is read as far as it can be.
    scanStepText(text, std::numeric_limits<double>::infinity(), [&](std::uint64_t id, std::size_t at) {
        const auto wanted = std::find(ids.begin(), ids.end(), id);
        if (wanted == ids.end()) {
            return;
        }
        line += static_cast<std::size_t>(std::count(text.begin() + counted, text.begin() + at, '\n'));
        counted = at;
        for (std::size_t k = 0; k < ids.size(); ++k) {
            // An id asked for twice fills both entries; one defined twice keeps the line of its
            // first definition.
            if (ids[k] == id && lines[k] == 0) {
                lines[k] = line;
            }
        }
    });
    return lines;
}

} // namespace nkgeo::kit::detail
