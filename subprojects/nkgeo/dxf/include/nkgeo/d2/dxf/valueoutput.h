#pragma once
// The text of a value line written by the DXF writer.

#include <nkgeo/d2/dxf/group.h>

#include <string>

namespace nkgeo::d2::dxf {

// Fixed notation, at most eight fraction digits, trailing zeros dropped, never "-0".
struct DoublePolicy {
    static void write(std::string& out, double value);
};

// Appends the value line's text (without its line end) to `out`.
void valueOutputRule(std::string& out, const Value& value);

} // namespace nkgeo::d2::dxf
