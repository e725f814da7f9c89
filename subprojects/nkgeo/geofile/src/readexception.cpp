#include "keywords.h"

#include <tngeo/readexception.h>

namespace TnGeo {

TcReadException::TcReadException(std::string message, std::uint64_t lineNumber)
    : std::runtime_error("ERROR in line " + std::to_string(lineNumber) + ": " + message)
    , m_message(std::move(message))
    , m_lineNumber(lineNumber)
{
}

namespace messages {

std::string endOfInput()
{
    return std::string(keywords::unexpectedEnd);
}
std::string quoted(const std::string& what, const std::string& expected, const std::string& found)
{
    return "Expected " + what + " '" + expected + "', but found '" + found + "'.";
}
std::string plain(const std::string& what, const std::string& found)
{
    return "Expected " + what + ", but found '" + found + "'.";
}
std::string newLine(const std::string& found)
{
    return plain("new line", found);
}
std::string intError(const std::string& found)
{
    return plain("int", found);
}
std::string doubleError(const std::string& found)
{
    return plain("double", found);
}
std::string elementType(const std::string& type)
{
    return "Unknown element type " + type + ".";
}
std::string missingSeparator(const std::string& line)
{
    return "Missing separator in attribute line '" + line + "'.";
}
std::string duplicatePoint(std::int32_t number)
{
    return "Duplicate point number " + std::to_string(number) + ".";
}

} // namespace messages

} // namespace TnGeo
