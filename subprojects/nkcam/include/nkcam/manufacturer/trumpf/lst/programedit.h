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

// The micro-joint and dissection settings that a program can carry as one
// block of one row, the members as identifiers 0 to 15 in this order.
struct MicrojointDissectionSettings {
    struct Microjoints {
        std::string version;
        bool keepOuterMicrojoints = false;
        bool keepInnerMicrojoints = false;
        std::int32_t fragmenting = 0;
        bool machineMicrojoints = false;
        double sheetBendUserFactor = 0.0;
        double timePerFragmenting = 0.0;
        double holdersDistance = 0.0;
        double holderPeaksDistance = 0.0;
    } microjoints;
    struct Dissection {
        std::string version;
        std::string mode;
        bool dissection = false;
        double sizeX = 0.0;
        double sizeY = 0.0;
        bool dissectInside = false;
        double contourDistance = 0.0;
    } dissection;
};

// Texts as "T" fields, flags and integers as integer "Z" fields, doubles as reals.
void addRecord(Program& program, const std::string& blockName, const MicrojointDissectionSettings& record);

// The diagnostic listing of the program. A value under a number that its
// instance does not declare throws std::out_of_range; no text is returned.
std::string dump(const Program& program);

} // namespace nkcam::manufacturer::trumpf::lst
