#pragma once
// The one error of the GEO reader: a message and the line where it was found.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace TnGeo {

class TcReadException : public std::runtime_error {
public:
    // what() reads "ERROR in line <n>: <message>".
    TcReadException(std::string message, std::uint64_t lineNumber);

    const std::string& getMessage() const { return m_message; }
    std::uint64_t getLineNumber() const { return m_lineNumber; }

private:
    std::string m_message;
    std::uint64_t m_lineNumber;
};

// The message texts of the reader.
namespace messages {
std::string endOfInput();
std::string quoted(const std::string& what, const std::string& expected, const std::string& found);
std::string plain(const std::string& what, const std::string& found);
std::string newLine(const std::string& found);
std::string intError(const std::string& found);
std::string doubleError(const std::string& found);
std::string elementType(const std::string& type);
std::string missingSeparator(const std::string& line);
std::string duplicatePoint(std::int32_t number);
} // namespace messages

// Whether a sheet thickness is one a GEO file can hold; the reader refuses
// any other and the writer writes none. The message tells why when it is not,
// and is empty when it is.
std::string sheetThicknessError(double thickness);

// Thrown by the writer, before anything is written, for a file that the
// reader would refuse.
class TcWriteException : public std::runtime_error {
public:
    explicit TcWriteException(const std::string& message);
};

} // namespace TnGeo
