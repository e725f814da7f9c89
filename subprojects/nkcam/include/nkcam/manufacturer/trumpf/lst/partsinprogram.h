#pragma once
// The names and LST contour types of a sheet's part contours: default names
// by part type, the parts an LST program lists (PARTS_IN_PROGRAM and
// PARTS_IN_PROGRAM_POS) matched to the contours by their boxes, and contour
// types from area and sheet thickness. Diagnostics go to the log.

#include <nkgeo/box.h>
#include <nkgeo/d2/polygon.h>

#include <nkcam/manufacturer/trumpf/program.h>

#include <cstdint>
#include <string>
#include <vector>

namespace nkcam::manufacturer::trumpf::lst {

// What the reader needs of the part handler, and what it leaves there.
struct ProgramParts {
    std::vector<nkgeo::d2::Polygon> contours;
    // The part contours, ascending.
    std::vector<std::uint32_t> parts;
    // Per contour; -1 for contours that are not parts.
    std::vector<std::int32_t> partTypeIndex;
    // Per contour, from its vendor data: the part number and the LST contour type (-1 for none yet).
    std::vector<std::int32_t> partNumbers;
    std::vector<std::int32_t> contourTypes;

    std::vector<std::string> partNames;
    std::vector<bool> namedFromProgram;
    std::vector<std::int32_t> programValues;
};

// True when the sheet size could be read and every listed position found a contour.
bool readPartsInProgram(ProgramParts& parts, const Program& program);
// Contours without a type get 300, 200 or 100 by area and sheet thickness.
void assignContourTypes(ProgramParts& parts, double sheetThickness);

// The box of PARTS_IN_PROGRAM_POS row `row` in mm; empty when a value is missing.
nkgeo::Box2d partPositionBox(const Program& program, std::uint32_t row);
// Both corners within 4 mm of the contour's box (two empty boxes match).
bool boxesMatch(const nkgeo::Box2d& box, const nkgeo::d2::Polygon& contour);
// The contour turned about the box's lower corner by minus the row's angle matches the box.
bool rotatedBoxMatches(
    const nkgeo::Box2d& box, const Program& program, std::uint32_t row, const nkgeo::d2::Polygon& contour);

} // namespace nkcam::manufacturer::trumpf::lst
