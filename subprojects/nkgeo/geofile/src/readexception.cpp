#include "keywords.h"

#include <tngeo/readexception.h>

#include <cmath>
#include <locale>
#include <sstream>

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

namespace {

// Thicker than any sheet or plate a machine takes: such a value is damage,
// and every area, weight and price computed from it would be nonsense. Zero
// stays allowed: it is what the writer gives a drawing without a thickness.
constexpr double maxThickness = 1000.0;

} // namespace

std::string sheetThicknessError(double thickness)
{
    if (std::isfinite(thickness) && thickness >= 0.0 && thickness <= maxThickness) {
        return {};
    }
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << thickness;
    return messages::plain("sheet thickness from 0 to " + std::to_string(static_cast<int>(maxThickness)), text.str());
}

TcWriteException::TcWriteException(const std::string& message)
    : std::runtime_error(message)
{
}

} // namespace TnGeo
