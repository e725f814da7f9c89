#pragma once
// Building and renaming LST programs: the operations that change a program
// while its creator still owns it, and the program name its fields agree on.

#include <nkcam/manufacturer/trumpf/program.h>

#include <string>

namespace nkcam::manufacturer::trumpf::lst {

// Drops every instance without rows, then every name left without instances.
void removeEmptyBlocks(Program& program);

// The one text on which EINRICHTEPLAN_INFO 60, PARTS_IN_PROGRAM 10,
// PARTS_IN_PROGRAM_POS 20 and the main-program rows of PROGRAMM agree; empty
// when they disagree, hold a value that is no text, or there are none.
std::string originalProgramName(const Program& program);
// Writes the name into those fields where a row already has them.
void setOriginalProgramName(Program& program, const std::string& name);

// Declares the identifier in the instance and gives every row the value; a
// new name gets one instance of one empty row first. An instance index past
// the end throws std::out_of_range (the new name stays).
void addIdentifier(Program& program, const std::string& blockName, const program::Identifier& identifier,
    const program::Value& value, std::uint32_t instance);

// The diagnostic listing of the program. A value under a number that its
// instance does not declare is listed with the name "?" and reported as a
// warning in the log: a listing must never fail on the program it describes.
std::string dump(const Program& program);

} // namespace nkcam::manufacturer::trumpf::lst
