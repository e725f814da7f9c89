#pragma once
// The names of the opcodes, which are also their spelling in diagnostics.

#include <nkcam/manufacturer/trumpf/asl/actionlist.h>

#include <iosfwd>
#include <optional>
#include <string_view>

namespace nkcam::manufacturer::trumpf::asl {

// The enumerator's name; empty for a value without a name.
std::string_view opcodeName(Opcode opcode);
std::optional<Opcode> opcodeFromName(std::string_view name);
// "Opcode::" and the name; nothing for a value without a name.
std::ostream& printOpcode(std::ostream& os, Opcode opcode);
inline std::ostream& writeOpcodeName(std::ostream& os, Opcode opcode)
{
    return printOpcode(os, opcode);
}

} // namespace nkcam::manufacturer::trumpf::asl
