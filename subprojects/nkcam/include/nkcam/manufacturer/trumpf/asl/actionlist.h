#pragma once
// The in-memory form of the NC part of a laser machine program: a list of
// actions (one NC block each), an action a list of instructions, an
// instruction an opcode with one argument.
//
// Two families of names circulate for this model and for the program items
// that are translated into it; this code uses one of them throughout:
//   ActionItem = Instruction, Value = Argument, ListValue = ListElement,
//   MovementValue::Type modal/absolute/incremental = MODAL/AC/IC;
//   laser::action::Command = laser::ProgramItem (see laser/programitem.h,
//   where the field names of each item are mapped as well), and a sheet's
//   command sequence = laser::SheetProgram::items = laser::Sheet::actions.

#include <nkcore/nkstd/vector.h>

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace nkcam::manufacturer::trumpf::asl {

enum class Opcode : std::int32_t {
    AROT,
    ATRANS,
    CR,
    IF,
    ELSE,
    ENDIF,
    DEF,
    EQUATION,
    F,
    G,
    I,
    J,
    L,
    M,
    MSG,
    P,
    R,
    ROT,
    RPL,
    TC_FOCUS_OFFSET_OFF,
    TC_FOCUS_OFFSET_ON,
    TC_GAS_SUPPRESS_OFF,
    TC_GAS_SUPPRESS_ON,
    TC_LASERCORR_OFF,
    TC_LASERCORR_ON,
    TC_LASER_HEAD,
    TC_LASER_OFF,
    TC_LASER_ON,
    TC_LEAD_IN,
    TC_MICROJOINT,
    TC_PART_END,
    TC_PCS_PIERCE,
    TC_POS_LEVEL,
    TC_POS_MODE,
    TC_PREPARE_SHEET_LOAD,
    TC_SHEETPOS_RELOAD,
    TC_SHEET_LOAD,
    TC_SHEET_MEASURE,
    TC_SHEET_TECH,
    TC_SHEET_THICK,
    TC_SHEET_UNLOAD,
    TC_SYNC_POS_SUPPRESS_OFF,
    TC_SYNC_POS_SUPPRESS_ON,
    TC_TIMER,
    TC_WAIT,
    TRANS,
    X,
    Y,
    Z,
    PUNCHROT,
    SUBROUTINE,
    TC_COUPLE_VL18,
    TC_SUPPORT_VL18,
    V1,
    V2,
    COMMENT,
    SPLINEPATH,
    ASPLINE,
    BSPLINE,
    CSPLINE,
    BAUTO,
    BNAT,
    BTAN,
    EAUTO,
    ENAT,
    ETAN,
    FNORM,
    FLIN,
    FCUB,
    NIBBLE_ON,
    NIBBLE_OFF,
    PUNCH_ON,
    PUNCH_OFF,
    TC_BEND_OFF,
    TC_BEND_ON,
    TC_CLAMP_CYC,
    TC_PART_UNLOAD,
    TC_PREPARE_PART_UNLOAD,
    TC_PREPARE_SHEET_UNLOAD,
    TC_SHEET_REPOSIT,
    TC_SUCTION_OFF,
    TC_SUCTION_ON,
    TC_TAP_OFF,
    TC_TAP_ON,
    TC_TECHNO_MODE,
    TC_TOOL_CHANGE,
    TC_TOOL_LUBE_ON,
    TC_TOOL_LUBE_OFF,
    TC_SOFTPUNCH_OFF,
    TC_TOOL_NO,
    TC_TOOL_POSITION,
    TC_TOOL_TECH,
    TC_WHEEL_ON,
    TC_WHEEL_OFF,
    TRAILON,
    TC_LABEL,
    TC_TECH_LOAD,
    TC_AXIS_MODE,
    TC_POS_HEAD,
    TC_POS_LASERDIE,
    TC_TOOL_HEIGHT,
    TC_PREPARE_SHEET_CALIB,
    TC_PREPARE_UNLOAD,
    TC_SHEET_CALIB,
    TC_TOOL_LOAD,
    TC_FORM_ON,
    TC_FORM_OFF,
    TC_PREPARE_LASER_ON,
    TC_UNLOAD,
    TC_TANG_POS,
    TC_TANGTOOL_ON,
    TC_TANGTOOL_OFF,
    TC_CARVE_ON,
    TC_CARVE_OFF,
    TC_POS_ACCEL,
    TC_SOFTPUNCH_ON,
    TC_GRIPPER_TRANS_ON,
    TC_GRIPPER_TRANS_OFF,
    STOPRE,
    S0,
    TC_LAS_FCT,
    TC_BEAM_SUPPRESS_ON,
    TC_BEAM_SUPPRESS_OFF,
    TC_LASER_MACHINING_ON,
};

// Values outside 0 to opcodeCount - 1 have no name and no NC form.
inline constexpr std::int32_t opcodeCount = 124;

struct MovementValue {
    // MODAL: read under the positioning mode in force; AC: absolute whatever
    // the mode; IC: an increment whatever the mode.
    enum class Type : std::int32_t {
        MODAL = 0,
        AC = 1,
        IC = 2,
        // The same three under the other family of names.
        modal = MODAL,
        absolute = AC,
        incremental = IC,
    };
    double value = 0.0; // mm
    Type type = Type::MODAL;

    friend bool operator==(const MovementValue&, const MovementValue&) = default;
};

using ListElement = std::variant<int, double, std::string>;
using ArgumentList = nkstd::vector<ListElement>;
// A value-initialised argument is the int 0, which is what instructions
// without an argument carry; it differs from the empty list.
using Argument = std::variant<int, double, MovementValue, std::string, ArgumentList>;
using Instruction = std::pair<Opcode, Argument>;
// The other family of names for the same types.
using ListValue = ListElement;
using Value = Argument;
using ActionItem = Instruction;
using Action = nkstd::vector<Instruction>;
using ActionList = nkstd::vector<Action>;

} // namespace nkcam::manufacturer::trumpf::asl
