/*
 * Formats values as text lines in the shape GeoLineReader takes back: one blank between numbers
 * and none before the line end. Numbers are turned into text by fmt before they reach the stream,
 * so a locale set on the stream cannot insert grouping characters. Calls append in order to a
 * stream that the caller owns and must keep alive.
 */
#include "linewriter.h"

#include <fmt/format.h>

#include <string>

namespace TnGeo {

namespace {

// fmt formats in the classic manner whatever the process locale says.
std::string real(double x)
{
    // Fixed notation without an exponent: 0.1 becomes 0.100000000, and 4e-10 becomes 0.000000000.
    return fmt::format("{:.9f}", x);
}

} // namespace

void GeoLineWriter::writeLine(std::string_view text)
{
    std::string line(text);
    for (char& c : line) {
        // Characters are replaced one by one, so a CR LF inside a text becomes two blanks.
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    m_out.write(line.data(), static_cast<std::streamsize>(line.size()));
    end();
}

void GeoLineWriter::writeSectionStart(std::string_view id)
{
    m_out << "#~" << id;
    end();
}

void GeoLineWriter::writeInt(std::int32_t a)
{
    m_out << fmt::format("{}", a);
    end();
}

void GeoLineWriter::writeInts(std::int32_t a, std::int32_t b)
{
    m_out << fmt::format("{} {}", a, b);
    end();
}

void GeoLineWriter::writeInts(std::int32_t a, std::int32_t b, std::int32_t c)
{
    m_out << fmt::format("{} {} {}", a, b, c);
    end();
}

void GeoLineWriter::writeInts(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)
{
    m_out << fmt::format("{} {} {} {}", a, b, c, d);
    end();
}

void GeoLineWriter::writeNumber(double x)
{
    // No trailing zeros: 1.03 is written as 1.03, not as 1.030000000.
    m_out << fmt::format("{:g}", x);
    end();
}

void GeoLineWriter::writeReal(double x)
{
    m_out << real(x);
    end();
}

void GeoLineWriter::writeReals(double a, double b)
{
    m_out << real(a) << ' ' << real(b);
    end();
}

void GeoLineWriter::writeReals(double a, double b, double c)
{
    m_out << real(a) << ' ' << real(b) << ' ' << real(c);
    end();
}

void GeoLineWriter::writePoint(const TcPoint& p)
{
    writeReals(p.x, p.y, p.z);
}

void GeoLineWriter::writeMatrix(const TcMatrix& m)
{
    for (std::size_t row = 0; row < 4; ++row) {
        m_out << real(m[row * 4]) << ' ' << real(m[row * 4 + 1]) << ' ' << real(m[row * 4 + 2]) << ' '
              << real(m[row * 4 + 3]);
        end();
    }
}

// Leaves the line open: the next write continues on it, so the caller must supply any separator
// and the line end.
void GeoLineWriter::writeRealNoLineEnd(double x)
{
    m_out << real(x);
}

} // namespace TnGeo
