#pragma once
// The character source of the GEO reader: one character of look-ahead, lines counted from 1.

#include <nkcore/deadline.h>

#include <tngeo/types.h>

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

namespace TnGeo {

class GeoLineReader {
public:
    // Reads the first character; an empty input fails at once.
    explicit GeoLineReader(std::istream& in);

    std::uint64_t lineNumber() const { return m_lineNumber; }
    bool isAtHash() const { return m_current == '#'; }
    bool isAtBar() const { return m_current == '|'; }
    bool isAtLineEnd() const { return m_current == '\r' || m_current == '\n'; }
    bool isAtEnd() const { return m_atEnd; }

    void advance();
    std::string restOfLine();
    void expectLineEnd();
    std::string readLine();
    std::string readToken();
    // As readToken, but the input may end right after the token (the file's last marker).
    std::string readTokenUpToEnd();
    std::string readTokenLine();
    std::int32_t readInt();
    std::int32_t readIntLine();
    std::int32_t readIntLoose();
    std::int32_t readIntLooseLine();
    double readDouble();
    double readDoubleLine();
    void skipBlanks();
    TcPoint readPoint();
    TcPoint readPointLine();
    TcMatrix readMatrix();
    void expectText(std::string_view text, std::string_view what);
    void expectKeywordLine(std::string_view keyword, std::string_view what);
    std::string readSectionStart();
    void expectSectionStart(std::string_view id);

    [[noreturn]] void fail(std::string message) const;

private:
    bool tryAdvance();

    std::streambuf* m_in;
    int m_current = 0;
    std::uint64_t m_lineNumber = 1;
    bool m_atEnd = false;
    // A long file is read within the run's time limit.
    nkcore::DeadlineCheck m_deadline { 1024 };
};

// Whole-token conversions in the classic locale.
bool parseInt(std::string_view token, std::int32_t& value);
bool parseDouble(std::string_view token, double& value);

} // namespace TnGeo
