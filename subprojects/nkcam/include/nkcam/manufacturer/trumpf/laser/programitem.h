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

#include <nkcore/classversions.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/segment.h>
#include <nkgeo/point.h>

#include <cereal/cereal.hpp>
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
    friend bool operator==(const Movement&, const Movement&) = default;
};

struct LaserOn {
    std::int32_t value1 = 0;
    std::string textValue;
    std::int32_t value2 = 0;
    std::int32_t value3 = 0;
    friend bool operator==(const LaserOn&, const LaserOn&) = default;
};

struct LaserMachiningOn {
    std::int32_t value1 = 0;
    std::string text1;
    std::string text2;
    std::string text3;
    friend bool operator==(const LaserMachiningOn&, const LaserMachiningOn&) = default;
};

struct LaserOff {
    std::int32_t mode = 0;
    friend bool operator==(const LaserOff&, const LaserOff&) = default;
};

enum class LaserCorrection : std::int32_t { T_NONE = 0, T_LEFT = 1, T_RIGHT = 2 };

struct PosLevel {
    double level = 0.0;
    friend bool operator==(const PosLevel&, const PosLevel&) = default;
};
struct SheetThick {
    std::string argument;
    friend bool operator==(const SheetThick&, const SheetThick&) = default;
};
struct PartEnd {
    std::int32_t number = 0;
    friend bool operator==(const PartEnd&, const PartEnd&) = default;
};
struct GasOff {
    friend bool operator==(const GasOff&, const GasOff&) = default;
};
struct GasOn {
    friend bool operator==(const GasOn&, const GasOn&) = default;
};
struct SyncPosOn {
    friend bool operator==(const SyncPosOn&, const SyncPosOn&) = default;
};
struct SyncPosOff {
    friend bool operator==(const SyncPosOff&, const SyncPosOff&) = default;
};
struct Wait {
    double time = 0.0;
    friend bool operator==(const Wait&, const Wait&) = default;
};
struct WaitG4 {
    double time = 0.0;
    friend bool operator==(const WaitG4&, const WaitG4&) = default;
};
struct Relative {
    friend bool operator==(const Relative&, const Relative&) = default;
};
struct Absolute {
    friend bool operator==(const Absolute&, const Absolute&) = default;
};
struct Rotation {
    nkgeo::CoordinateSystem2d frame;
    friend bool operator==(const Rotation&, const Rotation&) = default;
};
struct Translation {
    nkgeo::CoordinateSystem2d frame;
    friend bool operator==(const Translation&, const Translation&) = default;
};
// The value of the call's first instruction is the name of the sub-program.
struct Subroutine {
    asl::Action call;
    friend bool operator==(const Subroutine&, const Subroutine&) = default;
};
struct Verbatim {
    asl::Action action;
    friend bool operator==(const Verbatim&, const Verbatim&) = default;
};
// The value of the condition's first instruction is the condition (kind 2).
struct If {
    asl::Action condition;
    std::int64_t kind = 0;
    friend bool operator==(const If&, const If&) = default;
};
struct Else {
    std::int64_t kind = 0;
    friend bool operator==(const Else&, const Else&) = default;
};
struct EndIf {
    friend bool operator==(const EndIf&, const EndIf&) = default;
};
// A step without NC form; a program holding one cannot be translated.
struct Undef {
    friend bool operator==(const Undef&, const Undef&) = default;
};
struct Label {
    std::int32_t number = 0;
    friend bool operator==(const Label&, const Label&) = default;
};
struct DimpleBegin {
    nkgeo::Point3d point;
    friend bool operator==(const DimpleBegin&, const DimpleBegin&) = default;
};
struct DimpleEnd {
    friend bool operator==(const DimpleEnd&, const DimpleEnd&) = default;
};
struct ActivatePot {
    friend bool operator==(const ActivatePot&, const ActivatePot&) = default;
};
struct DeactivatePot {
    friend bool operator==(const DeactivatePot&, const DeactivatePot&) = default;
};
struct Feed {
    double feed = 0.0;
    friend bool operator==(const Feed&, const Feed&) = default;
};
struct ActivateOilSpraying {
    friend bool operator==(const ActivateOilSpraying&, const ActivateOilSpraying&) = default;
};
struct DeactivateOilSpraying {
    friend bool operator==(const DeactivateOilSpraying&, const DeactivateOilSpraying&) = default;
};
struct Comment {
    std::string text;
    friend bool operator==(const Comment&, const Comment&) = default;
};
struct BeamSuppressOn {
    friend bool operator==(const BeamSuppressOn&, const BeamSuppressOn&) = default;
};
struct BeamSuppressOff {
    friend bool operator==(const BeamSuppressOff&, const BeamSuppressOff&) = default;
};

// The alternative index is part of the model: listing, translation and the
// transformations dispatch on it.
using ProgramItem = std::variant<Movement, LaserOn, LaserMachiningOn, LaserOff, LaserCorrection, PosLevel, SheetThick,
    PartEnd, GasOff, GasOn, SyncPosOn, SyncPosOff, Wait, WaitG4, Relative, Absolute, Rotation, Translation, Subroutine,
    Verbatim, If, Else, EndIf, Undef, Label, DimpleBegin, DimpleEnd, ActivatePot, DeactivatePot, Feed,
    ActivateOilSpraying, DeactivateOilSpraying, Comment, BeamSuppressOn, BeamSuppressOff>;

static_assert(std::variant_size_v<ProgramItem> == 35);

// The items under their names as laser program commands.
namespace action {
using Command = ProgramItem;
using laser::Absolute;
using laser::ActivateOilSpraying;
using laser::ActivatePot;
using laser::BeamSuppressOff;
using laser::BeamSuppressOn;
using laser::Comment;
using laser::DeactivateOilSpraying;
using laser::DeactivatePot;
using laser::DimpleBegin;
using laser::DimpleEnd;
using laser::Else;
using laser::EndIf;
using laser::Feed;
using laser::GasOff;
using laser::GasOn;
using laser::If;
using laser::Label;
using laser::LaserCorrection;
using laser::LaserMachiningOn;
using laser::LaserOff;
using laser::LaserOn;
using laser::Movement;
using laser::PartEnd;
using laser::PosLevel;
using laser::Relative;
using laser::Rotation;
using laser::SheetThick;
using laser::Subroutine;
using laser::SyncPosOff;
using laser::SyncPosOn;
using laser::Translation;
using laser::Undef;
using laser::Verbatim;
using laser::Wait;
using laser::WaitG4;
} // namespace action

// The listing label of the item's alternative ("MOVEMENT", "LASERON", ...).
const char* programItemLabel(const ProgramItem& item);

// The readable one-line form of an item; numbers use the stream's formatting.
// A valueless item raises std::bad_variant_access.
std::ostream& writeProgramItem(std::ostream& os, const ProgramItem& item);

} // namespace nkcam::manufacturer::trumpf::laser

NK_CLASS_VERSION(nkcam::manufacturer::trumpf::laser::Wait)
NK_CLASS_VERSION(nkcam::manufacturer::trumpf::laser::Movement)
