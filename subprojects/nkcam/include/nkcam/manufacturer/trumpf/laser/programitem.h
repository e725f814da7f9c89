#pragma once
// The steps of a sheet's laser program before they become NC blocks, and the
// program record that holds them with the names of its sub-programs.
//
// These items are also known as laser program commands
// (laser::action::Command); their fields map as follows:
//   Movement: segment, laserSuppressed, microjoint = jointKind,
//     attachedAction = prefixItems (items written at the front of the move's block);
//   LaserOn: value1 = mode, textValue = technologyName, value2 = pierceType,
//     value3 = contourCode (the cutting mode);
//   LaserMachiningOn: value1 = mode, text1 = technologyName,
//     text2 = firstParameter, text3 = secondParameter;
//   LaserCorrection T_NONE / T_LEFT / T_RIGHT = side 0 / 1 / 2;
//   DimpleBegin: point x / y / z = radius / depth / transition;
//   If: condition, kind; Else: kind (both 0 always runs, 1 never, 2 decided
//   by the machine).

#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/segment.h>
#include <nkgeo/point.h>

#include <nkcam/manufacturer/trumpf/asl/actionlist.h>

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <variant>

namespace nkcam::manufacturer::trumpf::laser {

// 0 none, 1 a micro-joint made by the machine, 2 a nano-joint.
using MicrojointKind = std::int32_t;

struct Movement {
    nkgeo::d2::Segment segment;
    bool laserSuppressed = false;
    MicrojointKind microjoint = 0;
    std::array<double, 2> auxPoint {};
    bool auxFlag = false;
    asl::Action attachedAction;
};

struct LaserOn {
    std::int32_t value1 = 0;
    std::string textValue;
    std::int32_t value2 = 0;
    std::int32_t value3 = 0;
};

struct LaserMachiningOn {
    std::int32_t value1 = 0;
    std::string text1;
    std::string text2;
    std::string text3;
};

struct LaserOff {
    std::int32_t mode = 0;
};

enum class LaserCorrection : std::int32_t { T_NONE = 0, T_LEFT = 1, T_RIGHT = 2 };

struct PosLevel {
    double level = 0.0;
};
struct SheetThick {
    std::string argument;
};
struct PartEnd {
    std::int32_t number = 0;
};
struct GasOff { };
struct GasOn { };
struct SyncPosOn { };
struct SyncPosOff { };
struct Wait {
    double time = 0.0;
};
struct WaitG4 {
    double time = 0.0;
};
struct Relative { };
struct Absolute { };
struct Rotation {
    nkgeo::CoordinateSystem2d frame;
};
struct Translation {
    nkgeo::CoordinateSystem2d frame;
};
// The value of the call's first instruction is the name of the sub-program.
struct Subroutine {
    asl::Action call;
};
struct Verbatim {
    asl::Action action;
};
// The value of the condition's first instruction is the condition (kind 2).
struct If {
    asl::Action condition;
    std::int64_t kind = 0;
};
struct Else {
    std::int64_t kind = 0;
};
struct EndIf { };
// A step without NC form; a program holding one cannot be translated.
struct Undef { };
struct Label {
    std::int32_t number = 0;
};
struct DimpleBegin {
    nkgeo::Point3d point;
};
struct DimpleEnd { };
struct ActivatePot { };
struct DeactivatePot { };
struct Feed {
    double feed = 0.0;
};
struct ActivateOilSpraying { };
struct DeactivateOilSpraying { };
struct Comment {
    std::string text;
};
struct BeamSuppressOn { };
struct BeamSuppressOff { };

// The alternative index is part of the model: listing, translation and the
// transformations dispatch on it.
using ProgramItem = std::variant<Movement, LaserOn, LaserMachiningOn, LaserOff, LaserCorrection, PosLevel, SheetThick,
    PartEnd, GasOff, GasOn, SyncPosOn, SyncPosOff, Wait, WaitG4, Relative, Absolute, Rotation, Translation, Subroutine,
    Verbatim, If, Else, EndIf, Undef, Label, DimpleBegin, DimpleEnd, ActivatePot, DeactivatePot, Feed,
    ActivateOilSpraying, DeactivateOilSpraying, Comment, BeamSuppressOn, BeamSuppressOff>;

static_assert(std::variant_size_v<ProgramItem> == 35);

// The listing label of the item's alternative ("MOVEMENT", "LASERON", ...).
const char* programItemLabel(const ProgramItem& item);

// The readable one-line form of an item; numbers use the stream's formatting.
// A valueless item raises std::bad_variant_access.
std::ostream& writeProgramItem(std::ostream& os, const ProgramItem& item);

} // namespace nkcam::manufacturer::trumpf::laser
