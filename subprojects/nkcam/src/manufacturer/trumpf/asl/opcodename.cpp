/*
 * Maps opcodes to their names and back through one constant table in which an opcode's numeric
 * value is the position of its name. The forward lookup answers an out-of-range value with an
 * empty view, the reverse lookup answers an unknown name with an empty optional, and neither
 * throws. Printing goes through the forward lookup and takes the empty view as its sign to write
 * nothing.
 */
#include <nkcam/manufacturer/trumpf/asl/opcodename.h>

#include <array>
#include <ostream>

namespace nkcam::manufacturer::trumpf::asl {

namespace {

// The order is the rule here: position 0 is AROT, position 2 is CR, and inserting or moving a name
// shifts the meaning of each one behind it. The array type rejects surplus names, but too few
// would compile and leave empty views at the end.
constexpr std::array<std::string_view, opcodeCount> names {
    "AROT",
    "ATRANS",
    "CR",
    "IF",
    "ELSE",
    "ENDIF",
    "DEF",
    "EQUATION",
    "F",
    "G",
    "I",
    "J",
    "L",
    "M",
    "MSG",
    "P",
    "R",
    "ROT",
    "RPL",
    "TC_FOCUS_OFFSET_OFF",
    "TC_FOCUS_OFFSET_ON",
    "TC_GAS_SUPPRESS_OFF",
    "TC_GAS_SUPPRESS_ON",
    "TC_LASERCORR_OFF",
    "TC_LASERCORR_ON",
    "TC_LASER_HEAD",
    "TC_LASER_OFF",
    "TC_LASER_ON",
    "TC_LEAD_IN",
    "TC_MICROJOINT",
    "TC_PART_END",
    "TC_PCS_PIERCE",
    "TC_POS_LEVEL",
    "TC_POS_MODE",
    "TC_PREPARE_SHEET_LOAD",
    "TC_SHEETPOS_RELOAD",
    "TC_SHEET_LOAD",
    "TC_SHEET_MEASURE",
    "TC_SHEET_TECH",
    "TC_SHEET_THICK",
    "TC_SHEET_UNLOAD",
    "TC_SYNC_POS_SUPPRESS_OFF",
    "TC_SYNC_POS_SUPPRESS_ON",
    "TC_TIMER",
    "TC_WAIT",
    "TRANS",
    "X",
    "Y",
    "Z",
    "PUNCHROT",
    "SUBROUTINE",
    "TC_COUPLE_VL18",
    "TC_SUPPORT_VL18",
    "V1",
    "V2",
    "COMMENT",
    "SPLINEPATH",
    "ASPLINE",
    "BSPLINE",
    "CSPLINE",
    "BAUTO",
    "BNAT",
    "BTAN",
    "EAUTO",
    "ENAT",
    "ETAN",
    "FNORM",
    "FLIN",
    "FCUB",
    "NIBBLE_ON",
    "NIBBLE_OFF",
    "PUNCH_ON",
    "PUNCH_OFF",
    "TC_BEND_OFF",
    "TC_BEND_ON",
    "TC_CLAMP_CYC",
    "TC_PART_UNLOAD",
    "TC_PREPARE_PART_UNLOAD",
    "TC_PREPARE_SHEET_UNLOAD",
    "TC_SHEET_REPOSIT",
    "TC_SUCTION_OFF",
    "TC_SUCTION_ON",
    "TC_TAP_OFF",
    "TC_TAP_ON",
    "TC_TECHNO_MODE",
    "TC_TOOL_CHANGE",
    "TC_TOOL_LUBE_ON",
    "TC_TOOL_LUBE_OFF",
    "TC_SOFTPUNCH_OFF",
    "TC_TOOL_NO",
    "TC_TOOL_POSITION",
    "TC_TOOL_TECH",
    "TC_WHEEL_ON",
    "TC_WHEEL_OFF",
    "TRAILON",
    "TC_LABEL",
    "TC_TECH_LOAD",
    "TC_AXIS_MODE",
    "TC_POS_HEAD",
    "TC_POS_LASERDIE",
    "TC_TOOL_HEIGHT",
    "TC_PREPARE_SHEET_CALIB",
    "TC_PREPARE_UNLOAD",
    "TC_SHEET_CALIB",
    "TC_TOOL_LOAD",
    "TC_FORM_ON",
    "TC_FORM_OFF",
    "TC_PREPARE_LASER_ON",
    "TC_UNLOAD",
    "TC_TANG_POS",
    "TC_TANGTOOL_ON",
    "TC_TANGTOOL_OFF",
    "TC_CARVE_ON",
    "TC_CARVE_OFF",
    "TC_POS_ACCEL",
    "TC_SOFTPUNCH_ON",
    "TC_GRIPPER_TRANS_ON",
    "TC_GRIPPER_TRANS_OFF",
    "STOPRE",
    "S0",
    "TC_LAS_FCT",
    "TC_BEAM_SUPPRESS_ON",
    "TC_BEAM_SUPPRESS_OFF",
    "TC_LASER_MACHINING_ON",
};

} // namespace

std::string_view opcodeName(Opcode opcode)
{
    // Compared as a signed number, so a negative value is caught by the range check before the
    // cast to an unsigned index.
    const auto index = static_cast<std::int32_t>(opcode);
    if (index < 0 || index >= opcodeCount) {
        return {};
    }
    return names[static_cast<std::size_t>(index)];
}

// Compares exactly and with case, front to back: "CR" matches at position 2 and gives the opcode
// of value 2, while "cr" gives nothing.
std::optional<Opcode> opcodeFromName(std::string_view name)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return static_cast<Opcode>(i);
        }
    }
    return std::nullopt;
}

// An opcode out of range leaves the stream as it was, without even the prefix.
std::ostream& printOpcode(std::ostream& os, Opcode opcode)
{
    const std::string_view name = opcodeName(opcode);
    if (!name.empty()) {
        os << "Opcode::" << name;
    }
    return os;
}

} // namespace nkcam::manufacturer::trumpf::asl
