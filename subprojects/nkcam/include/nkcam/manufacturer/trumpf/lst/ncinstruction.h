#pragma once
// The parts of an NC action that LST code builds (instruction, argument, list
// element), named from the action list type itself so that this code follows
// the action model whatever it calls them.

#include <nkcam/manufacturer/trumpf/asl/actionlist.h>

#include <variant>

namespace nkcam::manufacturer::trumpf::lst {

using NcInstruction = asl::Action::value_type;
using NcArgument = NcInstruction::second_type;
// The list alternative of an argument.
using NcArgumentList = std::variant_alternative_t<4, NcArgument>;
using NcListElement = NcArgumentList::value_type;

} // namespace nkcam::manufacturer::trumpf::lst
