#pragma once
// Turns a sheet's program items into NC actions. It keeps a model of the
// machine's modal state (positioning mode, laser correction, frame, position,
// whether the branch being translated runs) so that every move writes only
// the coordinates that change, and checks that laser correction is switched
// only where the machine can apply it.

#include <nkgeo/coordinatesystem.h>
#include <nkgeo/point.h>

#include <nkcam/manufacturer/trumpf/asl/actionlist.h>
#include <nkcam/manufacturer/trumpf/laser/programitem.h>

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nkcam::manufacturer::trumpf::asl {

// The kind numbers of If and Else.
enum class BranchState { live = 0, dead = 1, conditional = 2 };

class ActionListGenerator {
public:
    using Commands = std::vector<laser::ProgramItem>;

    // diagnostics receives the message of a failed check; without a stream it
    // goes to the log. An empty message writes no MSG block.
    ActionListGenerator(
        std::shared_ptr<const Commands> commands, std::string message, std::ostream* diagnostics, bool entryLabels);

    // Appends the item's actions to result() and updates the state; false
    // only for Undef, which appends and changes nothing. A Subroutine without
    // a name and an If of kind 2 without a condition are nkcam::Exception.
    bool translate(const laser::ProgramItem& command);

    // Translates every command into a fresh list, checking the laser
    // correction rules on the way. In absolute mode the last move of every
    // run of moves writes each coordinate that differs by more than 1e-10
    // from what the machine was told, so a run of steps below the word
    // tolerance still ends where it should. In relative mode every
    // increment is the number its NC text prints, and what the rounding to
    // three fraction digits left over goes into the next one: the printed
    // increments add up to the printed positions of an absolute program.
    // False on an Undef or a failed check (its message written once).
    // result() holds what was built either way.
    bool checkLaserCorrection();
    bool generate() { return checkLaserCorrection(); }

    std::shared_ptr<ActionList> result() const { return m_result; }
    BranchState branchState() const { return m_branchState; }
    bool incremental() const { return m_incremental; }
    bool laserCorrection() const { return m_laserCorrection; }
    const nkgeo::CoordinateSystem2d& frame() const { return m_frame; }

private:
    struct ModalState {
        bool incremental = false;
        bool laserCorrection = false;
        nkgeo::CoordinateSystem2d frame;
        std::optional<nkgeo::Vector2d> carry;
    };

    void appendMovement(const laser::Movement& movement);
    void forgetPosition();
    void setIncremental(bool incremental);
    void setFrame(const nkgeo::CoordinateSystem2d& frame);
    void report(const std::string& message);
    bool live() const { return m_branchState != BranchState::dead; }

    std::shared_ptr<const Commands> m_commands;
    std::string m_message;
    std::ostream* m_diagnostics = nullptr;
    std::shared_ptr<ActionList> m_result = std::make_shared<ActionList>();
    bool m_incremental = false;
    bool m_laserCorrection = false;
    bool m_entryLabels = true;
    BranchState m_branchState = BranchState::live;
    std::optional<nkgeo::Point2d> m_position;
    nkgeo::CoordinateSystem2d m_frame;

    // The coordinates last written per axis (absolute mode): a word dropped
    // because it changed too little is measured against them next time, so
    // that many small steps cannot add up to a drift.
    std::optional<double> m_writtenX;
    std::optional<double> m_writtenY;
    // How far the machine, which goes where the NC text prints, is short of
    // the end of the last move (frame coordinates): carried into the next
    // increment in relative mode. Neither a change of mode nor of frame
    // moves the machine, so it survives both; empty while unknown (at the
    // start and after a conditional branch).
    std::optional<nkgeo::Vector2d> m_carry;
    // Set by generate for the last move before another kind of item.
    bool m_endOfRun = false;

    // The state before a conditional branch: whether the branch ran is known
    // only to the machine, so after ENDIF the generator goes back to it.
    std::optional<ModalState> m_beforeConditional;
    bool m_modeChangedInConditional = false;
};

} // namespace nkcam::manufacturer::trumpf::asl
