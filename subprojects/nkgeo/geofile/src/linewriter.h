#pragma once
// The text sink of the GEO writer: CR LF line ends, reals with nine decimals.

#include <tngeo/types.h>

#include <cstdint>
#include <ostream>
#include <string_view>

namespace TnGeo {

class GeoLineWriter {
public:
    explicit GeoLineWriter(std::ostream& out)
        : m_out(out)
    {
    }

    // A line break inside a text would split the record: it is written as a blank.
    void writeLine(std::string_view text);
    void writeSectionStart(std::string_view id);
    void writeInt(std::int32_t a);
    void writeInts(std::int32_t a, std::int32_t b);
    void writeInts(std::int32_t a, std::int32_t b, std::int32_t c);
    void writeInts(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
    // General notation, six significant digits: the header's version number.
    void writeNumber(double x);
    void writeReal(double x);
    void writeReals(double a, double b);
    void writeReals(double a, double b, double c);
    void writePoint(const TcPoint& p);
    void writeMatrix(const TcMatrix& m);
    void writeRealNoLineEnd(double x);

private:
    void end() { m_out.write("\r\n", 2); }

    std::ostream& m_out;
};

} // namespace TnGeo
