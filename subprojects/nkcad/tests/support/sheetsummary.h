#pragma once
// What the tests compare of a detected sheet.

#include <nkcad/sheet/sheet.h>

#include <cstddef>
#include <string>

namespace sheetbodies {

struct SheetSummary {
    double thickness = 0.0;
    // The smallest radius of the sheet's bends with bend faces (inner side); 0 without such bends.
    double innerRadius = 0.0;
    std::size_t flanges = 0; // vertices with face uses
    std::size_t bends = 0; // edges
    std::size_t vertices = 0;
};

SheetSummary summarize(const nkcad::Sheet& sheet);
std::string describe(const SheetSummary& summary);

} // namespace sheetbodies
