/*
 * Turns a stream buffer into lines, tokens, numbers, points and matrices. The methods test the one
 * character held in m_current and then step on; a token stops at its separator without consuming
 * it. The Line variants also require and consume the line end, so a chain of them walks the input
 * line by line. Failures throw through fail with the current line number, and consuming a line end
 * raises that number, so a check on a value belongs before it.
 */
#include "linereader.h"

#include "keywords.h"

#include <tngeo/readexception.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace TnGeo {

namespace {

// A fixed set, independent of the locale. It takes an int so that the end-of-input value can be
// passed, which is not a space.
bool isSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// from_chars accepts no plus sign, so one is removed, but only before a digit: +5 gives 5, while
// +-5 is refused. The whole token must convert, so 12x and 2147483648 fail. After a failure, value
// may still have been changed.
bool parseInt(std::string_view token, std::int32_t& value)
{
    if (token.size() > 1 && token.front() == '+' && isDigit(token[1])) {
        token.remove_prefix(1);
    }
    const auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    return !token.empty() && ec == std::errc() && ptr == token.data() + token.size();
}

// Scans the form first and converts afterwards, because from_chars alone would accept inf and nan.
// Forms such as .5, 5. and +1e3 pass; a lone point or 1e does not.
bool parseDouble(std::string_view token, double& value)
{
    // Only the plain decimal form: no words for infinity or not-a-number, no hexadecimal.
    std::size_t i = 0;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        ++i;
    }
    std::size_t digits = 0;
    while (i < token.size() && isDigit(token[i])) {
        ++i;
        ++digits;
    }
    if (i < token.size() && token[i] == '.') {
        ++i;
        while (i < token.size() && isDigit(token[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    bool negativeExponent = false;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
            negativeExponent = token[i] == '-';
            ++i;
        }
        std::size_t exponentDigits = 0;
        while (i < token.size() && isDigit(token[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return false;
        }
    }
    if (i != token.size()) {
        return false;
    }
    std::string_view number = token;
    if (number.front() == '+') {
        number.remove_prefix(1);
    }
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too small rounds to zero; too large has no finite value and is refused.
        if (!negativeExponent) {
            return false;
        }
        // from_chars leaves value untouched when the result is out of range, so zero is stored
        // here: -1e-999 gives -0.0.
        value = number.front() == '-' ? -0.0 : 0.0;
        return true;
    }
    return ec == std::errc() && ptr == number.data() + number.size();
}

// Works on the stream's buffer directly, which must therefore outlive the reader. A stream without
// a buffer counts as empty.
GeoLineReader::GeoLineReader(std::istream& in)
    : m_in(in.rdbuf())
{
    m_current = m_in ? m_in->sbumpc() : std::char_traits<char>::eof();
    if (m_current == std::char_traits<char>::eof()) {
        m_atEnd = true;
        fail(messages::endOfInput());
    }
}

void GeoLineReader::fail(std::string message) const
{
    throw TcReadException(std::move(message), m_lineNumber);
}

// The line number rises when a line end is left, not when it is reached. CR LF counts once: from
// its CR, one step lands on the first character of the next line. A lone CR or LF is a line end
// too.
bool GeoLineReader::tryAdvance()
{
    if (m_atEnd) {
        return false;
    }
    int next = m_in->sbumpc();
    if (m_current == '\r' || m_current == '\n') {
        if (m_current == '\r' && next == '\n') {
            next = m_in->sbumpc();
        }
        ++m_lineNumber;
        m_deadline();
    }
    m_current = next;
    if (next == std::char_traits<char>::eof()) {
        m_atEnd = true;
        return false;
    }
    return true;
}

// Fails as soon as no character follows, even if the current one was valid: readInt cannot read a
// 5 that is the last byte of the input.
void GeoLineReader::advance()
{
    if (!tryAdvance()) {
        fail(messages::endOfInput());
    }
}

std::string GeoLineReader::restOfLine()
{
    std::string text;
    while (!isAtLineEnd()) {
        text.push_back(static_cast<char>(m_current));
        advance();
    }
    return text;
}

void GeoLineReader::expectLineEnd()
{
    if (isAtLineEnd()) {
        advance();
        return;
    }
    fail(messages::newLine(restOfLine()));
}

std::string GeoLineReader::readLine()
{
    std::string text = restOfLine();
    advance();
    return text;
}

// Does not skip leading blanks: on a blank or a line end it returns an empty token.
std::string GeoLineReader::readToken()
{
    std::string token;
    while (!isSpace(m_current)) {
        token.push_back(static_cast<char>(m_current));
        advance();
    }
    return token;
}

std::string GeoLineReader::readTokenUpToEnd()
{
    std::string token;
    // The end must be tested first, as its value is not a space and would not stop the loop.
    while (!m_atEnd && !isSpace(m_current)) {
        token.push_back(static_cast<char>(m_current));
        tryAdvance();
    }
    return token;
}

std::string GeoLineReader::readTokenLine()
{
    std::string token = readToken();
    expectLineEnd();
    return token;
}

std::int32_t GeoLineReader::readInt()
{
    const std::string token = readToken();
    std::int32_t value = 0;
    if (!parseInt(token, value)) {
        fail(messages::intError(token));
    }
    return value;
}

std::int32_t GeoLineReader::readIntLine()
{
    const std::int32_t value = readInt();
    expectLineEnd();
    return value;
}

// Takes the leading digits and ignores the rest of the token: 12.7 gives 12, abc gives 0.
std::int32_t GeoLineReader::readIntLoose()
{
    const std::string token = readToken();
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        negative = token[i] == '-';
        ++i;
    }
    std::int64_t magnitude = 0;
    bool any = false;
    while (i < token.size() && isDigit(token[i])) {
        any = true;
        // The cap of 2^32 prevents overflow on long digit runs, yet lies outside the 32-bit range,
        // so the clamp below still yields the limit: 99999999999 becomes 2147483647.
        magnitude = std::min<std::int64_t>(magnitude * 10 + (token[i] - '0'), std::int64_t { 1 } << 32);
        ++i;
    }
    if (!any) {
        return 0;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t GeoLineReader::readIntLooseLine()
{
    const std::int32_t value = readIntLoose();
    expectLineEnd();
    return value;
}

double GeoLineReader::readDouble()
{
    const std::string token = readToken();
    double value = 0.0;
    if (!parseDouble(token, value)) {
        fail(messages::doubleError(token));
    }
    return value;
}

double GeoLineReader::readDoubleLine()
{
    const double value = readDouble();
    expectLineEnd();
    return value;
}

void GeoLineReader::skipBlanks()
{
    // Stops at the line end, so a missing number fails instead of being taken from the next line.
    while (isSpace(m_current) && !isAtLineEnd()) {
        advance();
    }
}

TcPoint GeoLineReader::readPoint()
{
    TcPoint p;
    p.x = readDouble();
    skipBlanks();
    p.y = readDouble();
    skipBlanks();
    p.z = readDouble();
    return p;
}

TcPoint GeoLineReader::readPointLine()
{
    const TcPoint p = readPoint();
    expectLineEnd();
    return p;
}

TcMatrix GeoLineReader::readMatrix()
{
    TcMatrix m {};
    for (std::size_t row = 0; row < 4; ++row) {
        m[row * 4] = readDouble();
        for (std::size_t column = 1; column < 4; ++column) {
            skipBlanks();
            // Stored row by row: row 1, column 2 goes to index 6.
            m[row * 4 + column] = readDouble();
        }
        expectLineEnd();
    }
    return m;
}

void GeoLineReader::expectText(std::string_view text, std::string_view what)
{
    std::string found;
    for (char expected : text) {
        found.push_back(static_cast<char>(m_current));
        // The buffer delivers bytes as unsigned values, so the expected character is converted
        // likewise. By now found ends with the mismatch: ## if ##~~ stands where #~ was expected.
        if (m_current != static_cast<unsigned char>(expected)) {
            fail(messages::quoted(std::string(what), std::string(text), found));
        }
        advance();
    }
}

void GeoLineReader::expectKeywordLine(std::string_view keyword, std::string_view what)
{
    const std::string token = readToken();
    if (token != keyword) {
        fail(messages::quoted(std::string(what), std::string(keyword), token));
    }
    expectLineEnd();
}

std::string GeoLineReader::readSectionStart()
{
    expectText(keywords::sectionPrefix, keywords::sectionStartWord);
    return readTokenLine();
}

void GeoLineReader::expectSectionStart(std::string_view id)
{
    const std::string found = readSectionStart();
    if (found != id) {
        fail(messages::quoted(std::string(keywords::sectionWord), std::string(id), found));
    }
}

} // namespace TnGeo
