#pragma once
// The laser program of one sheet: its items in order and the names of the
// sub-programs it calls.

#include <nkcam/manufacturer/trumpf/laser/programitem.h>

#include <iosfwd>
#include <string>
#include <vector>

namespace nkcam::manufacturer::trumpf::laser {

struct SheetProgram {
    std::vector<ProgramItem> items;
    std::string sheetLoad = "SHL-1";
    std::string sheetTech = "SHT-1";
    std::string microjointProgram = "MIJO-1";
    std::string extraProgram;
};

// "Sheet:", the sheet-load and sheet-technology names, "Actions:" and one
// line per item (two tabs, the item's form); the other names are not written.
std::ostream& writeSheetProgram(std::ostream& os, const SheetProgram& program);

} // namespace nkcam::manufacturer::trumpf::laser
