#pragma once
// Diagnostic text of action lists (byte-code dumps and listings). Numbers use
// the stream's current formatting; this is not the NC text of a program.

#include <nkcam/manufacturer/trumpf/asl/actionlist.h>

#include <iosfwd>

namespace nkcam::manufacturer::trumpf::asl {

// MODAL: the value; AC: "AC(value)"; IC: "IC(value)"; another type: nothing.
std::ostream& operator<<(std::ostream& os, const MovementValue& value);
// Elements separated by ","; strings between double quotes.
std::ostream& operator<<(std::ostream& os, const ArgumentList& list);
// Strings unchanged, lists as above.
std::ostream& operator<<(std::ostream& os, const Argument& argument);
// "Opcode::NAME(argument)".
std::ostream& operator<<(std::ostream& os, const Instruction& instruction);

// Every instruction followed by one blank, no line end.
std::ostream& printAction(std::ostream& os, const Action& action);
// One line per action: three tabs, the action as printAction writes it, "\n".
std::ostream& writeActionList(std::ostream& os, const ActionList& list);

} // namespace nkcam::manufacturer::trumpf::asl
