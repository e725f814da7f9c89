// Translation of program items into actions: the table of every item, the
// words a move writes, the modal state across branches, the laser-correction
// checks, drift over many small moves, relative programs against absolute
// ones as a machine reads their NC text, and a replay of random programs.
#include <kelo/testing/logcapture.h>

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/asl/actionlistgenerator.h>
#include <nkcam/manufacturer/trumpf/asl/actionlisttext.h>
#include <nkcam/manufacturer/trumpf/asl/textcodegrammar.h>
#include <nkcam/manufacturer/trumpf/laser/sheetprogram.h>
#include <nkcam/nkcamexception.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

using namespace nkcam::manufacturer::trumpf;
using namespace nkcam::manufacturer::trumpf::asl;
using laser::ProgramItem;
using nkgeo::Point2d;
using nkgeo::d2::Segment;
using MV = MovementValue;
using Items = std::vector<ProgramItem>;

// Turns a list into readable text for the failure messages, so a mismatch shows the whole
// translation and not only the action that differed.
std::string listText(const ActionList& list)
{
    std::ostringstream os;
    writeActionList(os, list);
    return os.str();
}

// Feeds the items one at a time through translate(), so neither the laser-correction checks nor a
// leading message take part. The generator itself is built on an empty program; what it returns
// comes from the items passed here alone. A refused item is reported and the loop goes on, and the
// list is returned by copy because the generator ends with this call.
ActionList translated(const Items& items, bool entryLabels = false)
{
    ActionListGenerator generator(std::make_shared<const Items>(), "", nullptr, entryLabels);
    for (const ProgramItem& item : items) {
        EXPECT_TRUE(generator.translate(item));
    }
    return *generator.result();
}

// Sets only the segment. Suppression, microjoint and attached action keep their defaults, which is
// why a plain line translates to one G1 action without further G words.
laser::Movement line(double x0, double y0, double x1, double y1)
{
    laser::Movement m;
    m.segment = Segment(Point2d { x0, y0 }, Point2d { x1, y1 });
    return m;
}

// The centre is given as an absolute point, while the translation writes it relative to the start:
// from (8, 5) about (8, 6) comes out as J 1.
laser::Movement arc(Point2d from, Point2d to, Point2d center, Segment::Type type)
{
    laser::Movement m;
    m.segment = Segment(from, to, center, type);
    return m;
}

// (ax, ay) is the frame's x axis in sheet coordinates and fills the first matrix column; the
// second column is that axis turned by 90 degrees. It must have unit length, since
// Machine::setFrame inverts the matrix by transposing it. For example (1, 0) gives a pure shift
// and (0, 1) a quarter turn counter-clockwise.
nkgeo::CoordinateSystem2d frame(double ox, double oy, double ax, double ay)
{
    nkgeo::CoordinateSystem2d f;
    f.origin = { ox, oy };
    f.rotationMatrix = nkgeo::Matrix2d(ax, ay, -ay, ax);
    return f;
}

// The position words of a move hold a modal MovementValue, whereas the X and Y of a TRANS action
// hold a plain double. The two compare as different arguments, so this helper fits moves only.
Instruction x(double v)
{
    return { Opcode::X, MV { v, MV::Type::MODAL } };
}
Instruction y(double v)
{
    return { Opcode::Y, MV { v, MV::Type::MODAL } };
}

// Each row is translated by its own generator, so no modal state leaks from one case to the next
// and the rows can stand in any order.
TEST(ActionListGenerator, EveryItemTranslatesToItsActions)
{
    using namespace laser;
    // Makes a std::string of a literal, so that the expected argument holds the same alternative
    // as the translated one and the comparison is by text.
    const auto s = [](const char* t) { return std::string(t); };
    struct Case {
        ProgramItem item;
        ActionList expected;
    };
    // An attached action does not become an action of its own: its words go in front of the G word
    // of the same move, here M7 before G1.
    laser::Movement withPrefix = line(0, 0, 5, 0);
    withPrefix.attachedAction = { { Opcode::M, 7 } };
    // Some rows are less obvious than they look. GasOff switches suppression on and GasOn switches
    // it off, and the SyncPos pair is crossed in the same way. A LaserCorrection value outside the
    // enumerators, here 5, is written as T_RIGHT. An If without a condition writes the constant 1
    // for kind 0 and 0 for kind 1; only kind 2 brings its own condition.
    const std::vector<Case> cases {
        { withPrefix, { { { Opcode::M, 7 }, { Opcode::G, 1 }, x(5), y(0) } } },
        { LaserOn { 1, "S2", 40, 100 }, { { { Opcode::TC_LASER_ON, ArgumentList { 1, s("S2"), 40, 100 } } } } },
        { LaserMachiningOn { 2, "T", "a", "b" },
            { { { Opcode::TC_LASER_MACHINING_ON, ArgumentList { 2, s("T"), s("a"), s("b") } } } } },
        { LaserOff { 3 }, { { { Opcode::TC_LASER_OFF, ArgumentList { 3 } } } } },
        { LaserCorrection::T_NONE, { { { Opcode::TC_LASERCORR_OFF, ArgumentList {} } } } },
        { LaserCorrection::T_LEFT, { { { Opcode::TC_LASERCORR_ON, ArgumentList { s("T_LEFT") } } } } },
        { LaserCorrection::T_RIGHT, { { { Opcode::TC_LASERCORR_ON, ArgumentList { s("T_RIGHT") } } } } },
        { static_cast<LaserCorrection>(5), { { { Opcode::TC_LASERCORR_ON, ArgumentList { s("T_RIGHT") } } } } },
        { PosLevel { 2.5 }, { { { Opcode::TC_POS_LEVEL, ArgumentList { 2.5 } } } } },
        { SheetThick { "" }, { { { Opcode::TC_SHEET_THICK, ArgumentList {} } } } },
        { SheetThick { "3" }, { { { Opcode::TC_SHEET_THICK, ArgumentList { s("3") } } } } },
        { PartEnd { 4 }, { { { Opcode::TC_PART_END, ArgumentList { 4 } } } } },
        { GasOff {}, { { { Opcode::TC_GAS_SUPPRESS_ON, 0 } } } },
        { GasOn {}, { { { Opcode::TC_GAS_SUPPRESS_OFF, 0 } } } },
        { SyncPosOn {}, { { { Opcode::TC_SYNC_POS_SUPPRESS_OFF, 0 } } } },
        { SyncPosOff {}, { { { Opcode::TC_SYNC_POS_SUPPRESS_ON, 0 } } } },
        { Wait { 1.5 }, { { { Opcode::TC_WAIT, ArgumentList { 1, 1.5 } } } } },
        { WaitG4 { 0.5 }, { { { Opcode::G, 4 }, { Opcode::F, 0.5 } } } },
        { Relative {}, { { { Opcode::G, 91 } } } },
        { Absolute {}, { { { Opcode::G, 90 } } } },
        { Rotation { frame(0, 0, 0, 1) }, { { { Opcode::ROT, 0 }, { Opcode::RPL, 90.0 } } } },
        { Translation { frame(10, 5, 1, 0) }, { { { Opcode::TRANS, 0 }, { Opcode::X, 10.0 }, { Opcode::Y, 5.0 } } } },
        { Subroutine { { { Opcode::SUBROUTINE, s("SHL-1") } } }, { { { Opcode::SUBROUTINE, s("SHL-1") } } } },
        { Verbatim { { { Opcode::M, 30 }, { Opcode::G, 1 } } }, { { { Opcode::M, 30 }, { Opcode::G, 1 } } } },
        { If { { { Opcode::IF, s("R1==1") } }, 2 }, { { { Opcode::IF, s("R1==1") } } } },
        { If { {}, 0 }, { { { Opcode::IF, s("1") } } } },
        { If { {}, 1 }, { { { Opcode::IF, s("0") } } } },
        { Else { 0 }, { { { Opcode::ELSE, ArgumentList {} } } } },
        { EndIf {}, { { { Opcode::ENDIF, ArgumentList {} } } } },
        { Label { 9 }, { { { Opcode::TC_LABEL, ArgumentList { 9 } } } } },
        { DimpleBegin { nkgeo::Point3d { 0.5, 0.2, 1.0 } },
            { { { Opcode::COMMENT,
                s("((SCP-ApproachDimple-START)-{\"Radius\":\"0.5\",\"Depth\":\"0.2\",\"Transition\":\"1\"})") } } } },
        { DimpleBegin { nkgeo::Point3d { 1.0 / 3.0, 2e-20, 1e17 } },
            { { { Opcode::COMMENT,
                s("((SCP-ApproachDimple-START)-{\"Radius\":\"0.3333333333333333\",\"Depth\":\"2e-20\","
                  "\"Transition\":\"1e+17\"})") } } } },
        { DimpleEnd {}, { { { Opcode::COMMENT, s("((SCP-ApproachDimple-END))") } } } },
        { ActivatePot {}, { { { Opcode::M, 230 }, { Opcode::S0, s("0") } } } },
        { DeactivatePot {}, { { { Opcode::M, 230 }, { Opcode::S0, s("1") } } } },
        { Feed { 12.0 }, { { { Opcode::F, 12.0 } } } },
        { ActivateOilSpraying {}, { { { Opcode::TC_LAS_FCT, ArgumentList { 61, 1 } } } } },
        { DeactivateOilSpraying {}, { { { Opcode::TC_LAS_FCT, ArgumentList { 61, 0 } } } } },
        { Comment { "hi" }, { { { Opcode::COMMENT, s("hi") } } } },
        { BeamSuppressOn {}, { { { Opcode::TC_BEAM_SUPPRESS_ON, 0 } } } },
        { BeamSuppressOff {}, { { { Opcode::TC_BEAM_SUPPRESS_OFF, 0 } } } },
    };
    // One flag for each alternative of the variant, set by the index of the item tested. The table
    // reaches 34 different alternatives, and Undef makes the 35 expected below.
    std::vector<bool> covered(std::variant_size_v<ProgramItem>, false);
    for (const Case& c : cases) {
        covered[c.item.index()] = true;
        const ActionList got = translated({ c.item });
        // The item's label and the full translation are printed on a mismatch, because the index
        // of the case alone would not tell which row failed.
        EXPECT_EQ(got, c.expected) << programItemLabel(c.item) << "\n" << listText(got);
    }
    // The position is counted back from the end of the variant. An alternative inserted behind
    // this one needs a new offset here, or the wrong flag is set and the count no longer adds up.
    covered[std::variant_size_v<ProgramItem> - 12] = true; // Undef, below
    EXPECT_EQ(std::count(covered.begin(), covered.end(), true), 35);

    // Undef is answered with false instead of an exception, adds no action and leaves the
    // generator usable: the next item translates as usual. With entry labels switched on, a
    // laser-off is followed by a second action, the ENTRY_LASER comment.
    ActionListGenerator generator(std::make_shared<const Items>(), "", nullptr, true);
    EXPECT_FALSE(generator.translate(Undef {}));
    EXPECT_TRUE(generator.result()->empty());
    EXPECT_TRUE(generator.translate(LaserOff { 1 }));
    EXPECT_EQ(*generator.result(),
        (ActionList { { { Opcode::TC_LASER_OFF, ArgumentList { 1 } } }, { { Opcode::COMMENT, s("ENTRY_LASER:") } } }));
}

// Follows one sequence of moves through the rule that a coordinate word is left out when it has
// not changed since it was last written. The first move writes Y0 although it starts at 0, because
// no word has been written before it.
TEST(ActionListGenerator, MovesWriteOnlyTheWordsThatChange)
{
    using namespace laser;
    // Both marks are set on purpose. The expected G823 shows that suppression wins over the
    // microjoint, which alone would give G821 as in the next move.
    laser::Movement suppressed = line(5, 5, 6, 5);
    suppressed.laserSuppressed = true;
    suppressed.microjoint = 1;
    laser::Movement micro = line(6, 5, 7, 5);
    micro.microjoint = 1;
    // Microjoint 2 gives a different word from microjoint 1: G824 instead of G821.
    laser::Movement nano = line(7, 5, 8, 5);
    nano.microjoint = 2;
    // A movement left at its defaults still adds an action, but an empty one, so the list keeps
    // one entry for it.
    laser::Movement odd;
    // The zero-length move to (5, 5) appears twice to tell two kinds of item apart. After PartEnd,
    // Wait, LaserOn and LaserOff it is a bare G1, because those items keep the known position.
    // After a Comment the same move writes X5 and Y5 again, because the comment makes the next
    // move state both words.
    const ActionList got = translated({ line(0, 0, 5, 0), line(5, 0, 5, 5), PartEnd { 1 }, Wait { 1 },
        LaserOn { 1, "S", 0, 0 }, LaserOff { 1 }, line(5, 5, 5, 5), Comment { "c" }, line(5, 5, 5, 5), suppressed,
        micro, nano, arc(Point2d { 8, 5 }, Point2d { 8, 7 }, Point2d { 8, 6 }, Segment::Type::arcCcw),
        arc(Point2d { 8, 7 }, Point2d { 10, 7 }, Point2d { 9, 7 }, Segment::Type::arcCw), odd });
    const ActionList expected {
        { { Opcode::G, 1 }, x(5), y(0) },
        { { Opcode::G, 1 }, y(5) },
        { { Opcode::TC_PART_END, ArgumentList { 1 } } },
        { { Opcode::TC_WAIT, ArgumentList { 1, 1.0 } } },
        { { Opcode::TC_LASER_ON, ArgumentList { 1, std::string("S"), 0, 0 } } },
        { { Opcode::TC_LASER_OFF, ArgumentList { 1 } } },
        { { Opcode::G, 1 } },
        { { Opcode::COMMENT, std::string("c") } },
        { { Opcode::G, 1 }, x(5), y(5) },
        { { Opcode::G, 1 }, x(6), { Opcode::G, 823 } },
        { { Opcode::G, 1 }, x(7), { Opcode::G, 821 } },
        { { Opcode::G, 1 }, x(8), { Opcode::G, 824 } },
        // Counter-clockwise is G3; the centre straight above the start gives J alone.
        { { Opcode::G, 3 }, y(7), { Opcode::J, MV { 1.0, MV::Type::MODAL } } },
        { { Opcode::G, 2 }, x(10), { Opcode::I, MV { 1.0, MV::Type::MODAL } } },
        {},
    };
    EXPECT_EQ(got, expected) << listText(got);
}

// The frame item takes index 0 of each list, so the move under test is at index 1.
TEST(ActionListGenerator, FramesAndRelativeMode)
{
    using namespace laser;
    // A translated frame: sheet (12, 5) is (2, 0); a rotated one: the sheet's
    // y axis is the frame's x axis.
    EXPECT_EQ(translated({ Translation { frame(10, 5, 1, 0) }, line(10, 5, 12, 5) })[1],
        (Action { { Opcode::G, 1 }, x(2), y(0) }));
    // The move goes 3 up the sheet's y axis. In a frame turned by 90 degrees that is 3 along the
    // frame's x axis, hence X3 and Y0.
    const ActionList rotated = translated({ Rotation { frame(0, 0, 0, 1) }, line(0, 0, 0, 3) });
    EXPECT_EQ(rotated[1], (Action { { Opcode::G, 1 }, x(3), y(0) })) << listText(rotated);
    // Relative: increments, tested against the absolute end point.
    const ActionList relative = translated({ Relative {}, line(0, 0, 2, 1), line(2, 1, 4, 1), line(4, 1, 4, 1) });
    // The second move repeats the increment 2 and still writes it: the end point went from 2 to 4,
    // so X has changed, while Y stays at 1 and is left out. Comparing increments instead would
    // drop the X word and lose the move. The third move ends where it begins and leaves a bare G1.
    EXPECT_EQ(relative,
        (ActionList { { { Opcode::G, 91 } }, { { Opcode::G, 1 }, x(2), y(1) }, { { Opcode::G, 1 }, x(2) },
            { { Opcode::G, 1 } } }))
        << listText(relative);
}

// An If of kind 1 is written as IF 0, so its body appears in the list but is never run. The
// generator has to write the items of such a branch and still keep its own idea of the machine's
// modes unchanged.
TEST(ActionListGenerator, BranchesThatDoNotRunChangeNothing)
{
    using namespace laser;
    // Relative inside a branch that never runs: written, yet moves stay absolute.
    const ActionList dead = translated({ If { {}, 1 }, Relative {}, line(0, 0, 3, 0), EndIf {}, line(3, 0, 4, 1) });
    // Index 2, behind the IF and the G91 that was written without taking effect.
    EXPECT_EQ(dead[2], (Action { { Opcode::G, 1 }, x(3), y(0) })) << listText(dead);
    // This is the move after ENDIF. Taken as relative it would read X1, as it runs from (3, 0) to
    // (4, 1); X4 shows that the mode stayed absolute.
    EXPECT_EQ(dead[4], (Action { { Opcode::G, 1 }, x(4), y(1) })) << listText(dead);

    // A frame set in a dead branch is never set on the machine.
    const ActionList frozen
        = translated({ If { {}, 1 }, Translation { frame(100, 100, 1, 0) }, EndIf {}, line(0, 0, 7, 8) });
    // Had the shifted frame taken hold, the same point would be X-93 and Y-92.
    EXPECT_EQ(frozen.back(), (Action { { Opcode::G, 1 }, x(7), y(8) })) << listText(frozen);

    // No entry label from a dead branch, and its laser-off keeps the correction.
    ActionListGenerator generator(std::make_shared<const Items>(), "", nullptr, true);
    // No EndIf is fed here, so the generator can be asked about its state while it is still inside
    // the branch.
    for (const ProgramItem& item : Items { LaserCorrection::T_LEFT, If { {}, 1 }, LaserOff { 1 } }) {
        generator.translate(item);
    }
    // With entry labels on, a laser-off that runs would be followed by the label comment. Here the
    // laser-off is itself the last action.
    EXPECT_EQ(generator.result()->back(), (Action { { Opcode::TC_LASER_OFF, ArgumentList { 1 } } }));
    EXPECT_TRUE(generator.laserCorrection());
    EXPECT_EQ(generator.branchState(), BranchState::dead);

    // Else of a never-running IF runs.
    const ActionList elseRuns = translated({ If { {}, 1 }, Else { 0 }, Relative {}, EndIf {}, line(0, 0, 1, 1) });
    EXPECT_EQ(elseRuns.back(), (Action { { Opcode::G, 1 }, x(1), y(1) })) << listText(elseRuns);
}

// For kind 2 the outcome is known only on the machine, so what follows ENDIF must hold in both
// cases. The generator returns to the modes it had before the IF, and a G90 or G91 is written
// where the machine might have been left in another mode.
TEST(ActionListGenerator, ModesChangedInAConditionalBranchAreRestoredAtEndIf)
{
    using namespace laser;
    const Action condition { { Opcode::IF, std::string("R1==1") } };
    ActionListGenerator generator(std::make_shared<const Items>(), "", nullptr, false);
    for (const ProgramItem& item : Items {
             If { condition, 2 }, Relative {}, LaserCorrection::T_LEFT, Translation { frame(5, 0, 1, 0) }, EndIf {} }) {
        generator.translate(item);
    }
    // All three changes made inside the branch are taken back: the relative mode, the correction
    // and the frame.
    EXPECT_FALSE(generator.incremental());
    EXPECT_FALSE(generator.laserCorrection());
    EXPECT_EQ(generator.frame(), nkgeo::CoordinateSystem2d {});
    // The machine is told the mode again, whether the branch ran or not.
    EXPECT_EQ(generator.result()->back(), (Action { { Opcode::G, 90 } }));
    // X3 also proves the frame is back at its start. In the frame shifted by 5 the same end point
    // would be X-2.
    generator.translate(line(0, 0, 3, 4));
    EXPECT_EQ(generator.result()->back(), (Action { { Opcode::G, 1 }, x(3), y(4) }));

    // A conditional branch that changes no mode adds nothing after ENDIF.
    const ActionList quiet = translated({ If { condition, 2 }, Comment { "x" }, Else { 2 }, EndIf {} });
    EXPECT_EQ(quiet.back(), (Action { { Opcode::ENDIF, ArgumentList {} } }));

    // The ELSE branch of a conditional starts from the state before the IF.
    ActionListGenerator second(std::make_shared<const Items>(), "", nullptr, false);
    // Stops inside the ELSE branch. The Relative belongs to the first branch, and on the machine
    // only one of the two runs, so it must not be seen here.
    for (const ProgramItem& item : Items { If { condition, 2 }, Relative {}, Else { 2 } }) {
        second.translate(item);
    }
    EXPECT_FALSE(second.incremental());
}

// These items cannot be written at all: a subroutine without a name, one whose name is a number,
// and a conditional If without a condition. They raise an exception, unlike Undef, which makes
// translate() return false.
TEST(ActionListGenerator, MalformedItemsAreRefused)
{
    using namespace laser;
    for (const ProgramItem& item :
        Items { Subroutine { {} }, Subroutine { { { Opcode::SUBROUTINE, 3 } } }, If { {}, 2 } }) {
        // A new generator for each item, so that an exception thrown part way through cannot
        // affect the next case.
        ActionListGenerator generator(std::make_shared<const Items>(), "", nullptr, false);
        EXPECT_THROW(generator.translate(item), nkcam::Exception) << programItemLabel(item);
    }
}

// A coordinate that is not a number is written, so that the NC text refuses
// it, rather than dropped as unchanged.
TEST(ActionListGenerator, NonFiniteCoordinatesReachTheNcTextWriter)
{
    // Comparisons with NaN are false, so a test of the form "differs by more than the tolerance"
    // would take a NaN coordinate for an unchanged one.
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    for (const bool relative : { false, true }) {
        // NaN is tried on each axis on its own, with the other coordinate unchanged from the move
        // before, so the bad value has to be written for its own sake.
        for (const auto& [px, py] : { std::pair { nan, 0.0 }, std::pair { 0.0, nan }, std::pair { inf, 0.0 } }) {
            Items items;
            if (relative) {
                items.emplace_back(laser::Relative {});
            }
            // A valid move comes first, so that a position is already known and the unchanged-word
            // rule is in force when the bad coordinate arrives.
            items.push_back(line(0, 0, 5, 0));
            items.push_back(line(5, 0, px, py));
            ActionListGenerator generator(std::make_shared<const Items>(items), "", nullptr, false);
            // The translation accepts the value; the refusal is expected one stage later, when the
            // grammar turns the actions into text.
            ASSERT_TRUE(generator.checkLaserCorrection());
            TextCodeGrammar grammar;
            std::string text;
            EXPECT_FALSE(grammar.generate(*generator.result(), text)) << listText(*generator.result());
            EXPECT_NE(grammar.error().find("not finite"), std::string::npos) << grammar.error();
        }
    }
}

// What one complete run leaves behind. The list is a copy, so it can be compared after the
// generator is gone.
struct GenerateRun {
    bool ok;
    ActionList list;
    std::string diagnostics;
};

// Runs a whole program, in contrast to translated(). checkLaserCorrection() both builds the list
// and checks the order of the items, so the result is read only after it. Messages go to a local
// stream, where their exact text can be compared.
GenerateRun generated(Items items, const std::string& message = "")
{
    std::ostringstream diagnostics;
    ActionListGenerator generator(std::make_shared<const Items>(std::move(items)), message, &diagnostics, false);
    const bool ok = generator.checkLaserCorrection();
    return { ok, *generator.result(), diagnostics.str() };
}

// Two rules are checked. A correction item, on or off, must be followed directly by a straight
// move unless it is the last item. And while correction is on, the last move before a laser-off
// must not be shorter than 0.2.
TEST(ActionListGenerator, GenerateChecksLaserCorrection)
{
    using namespace laser;
    const std::string nonMove = "Error: lasercorr action follow by non-movement action.\n";
    const std::string arcMove = "Error: lasercorr action followed by circle arc segment.\n";
    const std::string shortMove
        = "Error: segment of length less than 0.2mm immediately before TC_LASER_OFF with turned on laser correction.\n";
    // A quarter circle about the origin, used where only the fact that the move is an arc matters.
    const laser::Movement quarter = arc(Point2d { 1, 0 }, Point2d { 0, 1 }, Point2d { 0, 0 }, Segment::Type::arcCcw);
    struct Case {
        const char* name;
        Items items;
        bool ok;
        std::string diagnostics;
    };
    // The limits are tested from both sides: a line of 0.2 passes and one of 0.1 fails. A comment
    // between the short line and the laser-off does not hide the line, whereas a second laser-off
    // has no move in front of it and passes. With correction off a length of 0.1 is accepted. A
    // correction in a branch that never runs is not checked, and Undef fails the run without a
    // message.
    const std::vector<Case> cases {
        { "empty", {}, true, "" },
        { "correction last", { line(0, 0, 1, 0), LaserCorrection::T_LEFT }, true, "" },
        { "correction then comment", { LaserCorrection::T_LEFT, Comment { "c" } }, false, nonMove },
        { "correction off then comment", { LaserCorrection::T_NONE, Comment { "c" } }, false, nonMove },
        { "correction then arc", { LaserCorrection::T_RIGHT, quarter }, false, arcMove },
        { "correction off then arc", { LaserCorrection::T_NONE, quarter }, false, arcMove },
        { "correction then line", { LaserCorrection::T_LEFT, line(0, 0, 1, 0), LaserOff { 1 } }, true, "" },
        { "short line before off", { LaserCorrection::T_LEFT, line(0, 0, 1, 0), line(1, 0, 1.1, 0), LaserOff { 1 } },
            false, shortMove },
        { "0.2 line before off", { LaserCorrection::T_LEFT, line(0, 0, 0.2, 0), LaserOff { 1 } }, true, "" },
        { "comment between",
            { LaserCorrection::T_LEFT, line(0, 0, 1, 0), line(1, 0, 1.1, 0), Comment { "c" }, LaserOff { 1 } }, false,
            shortMove },
        { "correction off before", { line(0, 0, 0.1, 0), LaserOff { 1 } }, true, "" },
        { "no move before", { LaserCorrection::T_LEFT, line(0, 0, 1, 0), LaserOff { 1 }, LaserOff { 1 } }, true, "" },
        { "dead branch", { If { {}, 1 }, LaserCorrection::T_LEFT, Comment { "c" }, EndIf {} }, true, "" },
        { "undef", { Comment { "a" }, Undef {}, Comment { "b" } }, false, "" },
    };
    for (const Case& c : cases) {
        const GenerateRun run = generated(c.items);
        EXPECT_EQ(run.ok, c.ok) << c.name;
        // The text is compared as well as the outcome, so a run that fails for the wrong reason,
        // or one that passes with a message, is noticed.
        EXPECT_EQ(run.diagnostics, c.diagnostics) << c.name;
    }
    // An empty program still yields a list, one without actions.
    EXPECT_EQ(generated({}).list, ActionList {});
    // A message that is not empty becomes one MSG action, even when the program has no items.
    EXPECT_EQ(generated({}, "Hello").list, (ActionList { { { Opcode::MSG, ArgumentList { std::string("Hello") } } } }));
    // The list ends after the item that failed.
    EXPECT_EQ(generated({ Comment { "a" }, Undef {}, Comment { "b" } }).list.size(), 1u);

    // A fresh list every run; a list handed out before is kept.
    ActionListGenerator generator(std::make_shared<const Items>(Items { Comment { "a" } }), "", nullptr, false);
    ASSERT_TRUE(generator.checkLaserCorrection());
    // Holding the pointer keeps the first list alive, and its size of 1 below shows that the
    // second run did not append to it.
    const std::shared_ptr<ActionList> first = generator.result();
    ASSERT_TRUE(generator.checkLaserCorrection());
    EXPECT_NE(first, generator.result());
    EXPECT_EQ(first->size(), 1u);

    // Without a stream the message goes to the log.
    kelo::testing::LogCapture log;
    ActionListGenerator logged(
        std::make_shared<const Items>(Items { LaserCorrection::T_LEFT, Comment { "c" } }), "", nullptr, false);
    EXPECT_FALSE(logged.checkLaserCorrection());
    // The logged message has no line break at its end, unlike the text written to a stream.
    EXPECT_EQ(log.messages(spdlog::level::err),
        std::vector<std::string> { "Error: lasercorr action follow by non-movement action." });
}

// The laser program commands and the whole run under their command names.
TEST(ActionListGenerator, CommandsAndTheRunUnderTheirCommandNames)
{
    // The command names are aliases and not separate types. That is what lets a vector of commands
    // initialise the program's item vector below.
    static_assert(std::is_same_v<laser::action::Command, laser::ProgramItem>);
    static_assert(std::is_same_v<std::variant_alternative_t<0, laser::action::Command>, laser::action::Movement>);
    // Index 34 is checked as well as index 0, so that a changed order or number of alternatives
    // stops the build here.
    static_assert(
        std::is_same_v<std::variant_alternative_t<34, laser::action::Command>, laser::action::BeamSuppressOff>);
    const std::vector<laser::action::Command> commands { laser::action::LaserCorrection::T_LEFT,
        laser::action::Comment { "c" } };
    std::ostringstream diagnostics;
    ActionListGenerator generator(std::make_shared<const Items>(commands), "", &diagnostics, false);
    // generate() runs the same correction checks as checkLaserCorrection() and gives the same
    // message.
    EXPECT_FALSE(generator.generate());
    EXPECT_EQ(diagnostics.str(), "Error: lasercorr action follow by non-movement action.\n");
    ActionListGenerator plain(
        std::make_shared<const Items>(Items { laser::action::Comment { "c" } }), "M", nullptr, false);
    ASSERT_TRUE(plain.generate());
    // Two actions: the MSG made from the message "M", and the comment.
    EXPECT_EQ(plain.result()->size(), 2u);
}

// The positions the machine reaches when it runs the actions (moves only).
struct Machine {
    // Kept between calls of run(), so a program can be replayed in pieces and a G91 in one piece
    // still applies to the next.
    bool incremental = false;
    nkgeo::CoordinateSystem2d frame;
    Point2d local { 0, 0 }; // in frame coordinates
    std::vector<Point2d> reached; // in sheet coordinates

    // The origin plus the local position along the frame's two axes, which are the matrix columns.
    // With frame(10, 5, 1, 0), local (2, 0) is sheet (12, 5).
    Point2d sheet() const
    {
        const auto& m = frame.rotationMatrix;
        return { frame.origin[0] + m(0, 0) * local.x() + m(0, 1) * local.y(),
            frame.origin[1] + m(1, 0) * local.x() + m(1, 1) * local.y() };
    }

    // A new frame: the machine stays where it is, in the new frame's coordinates.
    void setFrame(const nkgeo::CoordinateSystem2d& next)
    {
        // Must be read before the frame is replaced, because sheet() uses the current frame.
        const Point2d p = sheet();
        frame = next;
        const auto& m = frame.rotationMatrix;
        const double dx = p.x() - frame.origin[0];
        const double dy = p.y() - frame.origin[1];
        // Multiplies by the transposed matrix, which is the inverse only for perpendicular axes of
        // unit length, as frame() makes them from a cosine and a sine.
        local = { m(0, 0) * dx + m(1, 0) * dy, m(0, 1) * dx + m(1, 1) * dy };
    }

    // Plays the actions in order and records one position for each move, a move of length zero
    // included. Arcs count by their end point alone; the centre words are not looked at.
    void run(const ActionList& list)
    {
        for (const Action& action : list) {
            // An empty action is a legal translation of a movement left at its defaults, and
            // front() below needs at least one word.
            if (action.empty()) {
                continue;
            }
            // Moves carry a MovementValue, other words a plain int or double. A text argument
            // would throw here instead of being read as a position.
            const auto value = [](const Argument& a) {
                if (const auto* mv = std::get_if<MV>(&a)) {
                    return mv->value;
                }
                return std::holds_alternative<int>(a) ? std::get<int>(a) : std::get<double>(a);
            };
            const Opcode head = action.front().first;
            // The X and Y of a TRANS are an offset of the frame. Read as coordinates they would be
            // mistaken for a position.
            if (head == Opcode::TRANS || head == Opcode::ROT) {
                continue; // frames are followed from the program below
            }
            bool moves = false;
            std::optional<double> nx;
            std::optional<double> ny;
            for (const Instruction& i : action) {
                if (i.first == Opcode::G) {
                    const int g = std::get<int>(i.second);
                    // Once set the flag stays set, since a microjoint or suppression word such as
                    // G821 can follow the G1 in the same action. G4 is a wait and sets nothing.
                    moves = moves || g == 1 || g == 2 || g == 3;
                    if (g == 90 || g == 91) {
                        incremental = g == 91;
                    }
                } else if (i.first == Opcode::X) {
                    nx = value(i.second);
                } else if (i.first == Opcode::Y) {
                    ny = value(i.second);
                }
            }
            // Applied after all words of the action are read. An axis without a word keeps its
            // value in both modes, so a bare G1 adds the current position once more and the
            // positions stay in step with the moves.
            if (moves) {
                local = { nx ? (incremental ? local.x() + *nx : *nx) : local.x(),
                    ny ? (incremental ? local.y() + *ny : *ny) : local.y() };
                reached.push_back(sheet());
            }
        }
    }
};

TEST(ActionListGenerator, TenThousandTinyMovesDoNotDrift)
{
    // Both modes are run because they can drift in different ways: absolute words may be left out
    // when they change too little, and relative increments may be rounded away.
    for (const bool relative : { false, true }) {
        Items items;
        if (relative) {
            items.emplace_back(laser::Relative {});
        }
        double x0 = 0.0;
        double y0 = 0.0;
        items.push_back(line(0, 0, 1, 1));
        x0 = 1.0;
        y0 = 1.0;
        for (int i = 0; i < 10000; ++i) {
            // Taken from the index and not by adding to the last value, so the targets themselves
            // gather no rounding error. A single step changes X by 5e-5, less than the 1e-4 at
            // which a word is written; small changes must therefore be measured from the last
            // position written.
            const double x1 = 1.0 + (i + 1) * 5e-5;
            const double y1 = 1.0 - (i + 1) * 2e-5;
            items.push_back(line(x0, y0, x1, y1));
            x0 = x1;
            y0 = y1;
        }
        ActionListGenerator generator(std::make_shared<const Items>(items), "", nullptr, false);
        ASSERT_TRUE(generator.checkLaserCorrection());
        Machine machine;
        machine.run(*generator.result());
        // The first move and the 10,000 small ones: a move without coordinate words still counts.
        ASSERT_EQ(machine.reached.size(), 10001u);
        // 1 + 10000 * 5e-5 is 1.5, and for Y 1 - 10000 * 2e-5 is 0.8.
        EXPECT_NEAR(machine.reached.back().x(), 1.5, 1e-9) << (relative ? "relative" : "absolute");
        EXPECT_NEAR(machine.reached.back().y(), 0.8, 1e-9) << (relative ? "relative" : "absolute");
        // Along the way the machine never lags by more than the dropped-word
        // tolerance (absolute), or by more than half a unit of the printed
        // increments, which are all it is told (relative).
        const double lag = relative ? 0.0005 + 1e-9 : 1e-4 + 1e-9;
        for (std::size_t i = 0; i < machine.reached.size(); ++i) {
            // In relative mode the Relative item takes index 0 and records no position, so the
            // moves start one place later.
            const auto& s = std::get<laser::Movement>(items[i + (relative ? 1 : 0)]).segment;
            ASSERT_LE(std::fabs(machine.reached[i].x() - s.to.x()), lag) << i;
            ASSERT_LE(std::fabs(machine.reached[i].y() - s.to.y()), lag) << i;
        }
    }
}

// What a machine that reads the NC text reaches at every move: a G1, G2 or
// G3 line goes to the X and Y it prints, absolute after G90 and by the
// printed increment after G91. Read from the text alone, without the NC reader.
std::vector<Point2d> reachedFromText(const std::string& text)
{
    std::vector<Point2d> reached;
    bool incremental = false;
    Point2d at { 0, 0 };
    std::istringstream lines(text);
    std::string row;
    while (std::getline(lines, row)) {
        // Only numbered rows are read; headers and other rows cannot move this machine.
        if (!row.starts_with("N")) {
            continue;
        }
        // Skips the row number up to the first blank. In a row without a blank find() gives npos,
        // npos + 1 wraps to 0, and the row is read whole.
        std::istringstream words(row.substr(row.find(' ') + 1));
        std::string word;
        bool moves = false;
        std::optional<double> nx;
        std::optional<double> ny;
        // Reads the number behind the axis letter, for example 1.5 from X1.5. The word has to be
        // used up to its end, so that a trailing character is reported and not silently cut off.
        const auto number = [](const std::string& w) {
            double v = 0.0;
            const auto [end, ec] = std::from_chars(w.data() + 1, w.data() + w.size(), v);
            EXPECT_TRUE(ec == std::errc() && end == w.data() + w.size()) << w;
            return v;
        };
        while (words >> word) {
            // The mode outlasts the row, while the move flag and the two coordinates start anew
            // with each one.
            if (word == "G90" || word == "G91") {
                incremental = word == "G91";
            } else if (word == "G1" || word == "G2" || word == "G3") {
                moves = true;
            } else if (word.starts_with("X")) {
                nx = number(word);
            } else if (word.starts_with("Y")) {
                ny = number(word);
            }
        }
        // The move is carried out after the whole row is read, so the order of words within a row
        // does not matter.
        if (moves) {
            at = { nx ? (incremental ? at.x() + *nx : *nx) : at.x(), ny ? (incremental ? at.y() + *ny : *ny) : at.y() };
            reached.push_back(at);
        }
    }
    return reached;
}

// Takes the program through translation and grammar to its text. A failure in either is reported
// without stopping the test, and whatever text there is gets returned.
std::string programText(const Items& items)
{
    ActionListGenerator generator(std::make_shared<const Items>(items), "", nullptr, false);
    EXPECT_TRUE(generator.checkLaserCorrection());
    TextCodeGrammar grammar;
    std::string text;
    EXPECT_TRUE(grammar.generate(*generator.result(), text)) << grammar.error();
    return text;
}

// The same moves written in absolute and in relative mode, each read back
// from its text as the machine reads it.
struct BothModes {
    std::vector<Point2d> targets; // the exact end of every move
    std::vector<Point2d> absolute;
    std::vector<Point2d> relative;
};

// items: a first absolute move to the start, then the moves (and other items).
BothModes inBothModes(const Items& items)
{
    BothModes result;
    // Relative goes in behind the first move, so both programs reach the start by the same
    // absolute words and differ only from there on. The list must not be empty, since its first
    // item is read without a test.
    Items relative { items.front(), laser::Relative {} };
    relative.insert(relative.end(), items.begin() + 1, items.end());
    // Only movements add a target. The text is expected to hold one G1, G2 or G3 row for each, so
    // index i means the same move in all three vectors.
    for (const ProgramItem& item : items) {
        if (const auto* m = std::get_if<laser::Movement>(&item)) {
            result.targets.push_back(m->segment.to);
        }
    }
    result.absolute = reachedFromText(programText(items));
    result.relative = reachedFromText(programText(relative));
    return result;
}

// Half a unit of the three printed fraction digits: how far a machine that
// moves by printed numbers may be from an exact target.
constexpr double halfPrintUnit = 0.0005 + 1e-9;

// The ASSERT macros leave only this function, not the test that called it. A caller that loops has
// to ask HasFailure() itself.
void expectRelativeFollowsTheAbsoluteProgram(const BothModes& run)
{
    // The lengths are checked first, because the loop uses one index for all three vectors.
    ASSERT_EQ(run.absolute.size(), run.targets.size());
    ASSERT_EQ(run.relative.size(), run.targets.size());
    for (std::size_t i = 0; i < run.targets.size(); ++i) {
        // Never more than half a print unit short of, or past, the target:
        // the rounding of what was printed is carried, not lost.
        ASSERT_LE(std::fabs(run.relative[i].x() - run.targets[i].x()), halfPrintUnit) << "move " << i;
        ASSERT_LE(std::fabs(run.relative[i].y() - run.targets[i].y()), halfPrintUnit) << "move " << i;
        // The absolute program may also leave out a word that changed by 1e-4 or less.
        ASSERT_LE(std::fabs(run.absolute[i].x() - run.targets[i].x()), halfPrintUnit + 1e-4) << "move " << i;
        ASSERT_LE(std::fabs(run.absolute[i].y() - run.targets[i].y()), halfPrintUnit + 1e-4) << "move " << i;
    }
    // One whole print unit is allowed between the two end points, as each may lie half a unit to
    // its own side of the target.
    EXPECT_NEAR(run.relative.back().x(), run.absolute.back().x(), 0.001 + 1e-9);
    EXPECT_NEAR(run.relative.back().y(), run.absolute.back().y(), 0.001 + 1e-9);
}

// The printed increments of a relative program add up to the printed
// positions, however small or unevenly rounded the steps.
TEST(ActionListGenerator, RelativeIncrementsSumToThePrintedPositions)
{
    struct Case {
        const char* name;
        Point2d start;
        nkgeo::Vector2d step;
        int count;
    };
    // Each row would go wrong if increments were rounded one by one. Steps of 5e-5 would all print
    // as 0.000 and the machine would stand still; steps of 0.00099 would print as 0.001 and 3000
    // of them would reach 3 instead of 2.97. The 999 backward steps end at 8.5015, exactly between
    // two printable values.
    const std::vector<Case> cases {
        { "10,000 moves of 5e-5 mm", { 0, 0 }, { 5e-5, 0 }, 10000 },
        { "0.0015 mm steps, every other one a tie", { 0, 0 }, { 0.0015, 0 }, 1000 },
        { "diagonal steps below the print unit from a start off the grid", { 1.0004, 2.0006 }, { 5e-5, -2e-5 }, 10000 },
        { "steps of half a print unit", { 0.0005, 0 }, { 0.0005, -0.0005 }, 2001 },
        { "steps just below one print unit", { 0, 0 }, { 0.00099, 0.00051 }, 3000 },
        { "backwards steps of 0.0015 mm", { 10, 10 }, { -0.0015, -0.0015 }, 999 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The opening absolute move that inBothModes() expects as its first item.
        Items items { line(0, 0, c.start.x(), c.start.y()) };
        Point2d at = c.start;
        for (int i = 0; i < c.count; ++i) {
            // Worked out from the start and the index, so the targets do not gather an error of
            // their own that would blur the comparison.
            const Point2d to { c.start.x() + (i + 1) * c.step[0], c.start.y() + (i + 1) * c.step[1] };
            items.push_back(line(at.x(), at.y(), to.x(), to.y()));
            at = to;
        }
        const BothModes run = inBothModes(items);
        expectRelativeFollowsTheAbsoluteProgram(run);
        // The whole distance is moved: 0.5 mm for the 5e-5 steps, 1.5 mm for the 0.0015 steps.
        EXPECT_NEAR(run.relative.back().x() - c.start.x(), c.count * c.step[0], 0.001 + 1e-9);
        EXPECT_NEAR(run.relative.back().y() - c.start.y(), c.count * c.step[1], 0.001 + 1e-9);
    }
}

// Random programs of every kind of move (tiny, below the print unit, ties
// of the rounding, long, spiky, zero-length, axis-parallel, arcs) mixed with
// items that do and do not make the next move write both words: re-summed
// from its text, the relative program ends where the absolute one ends.
TEST(ActionListGenerator, RandomRelativeProgramsEndWhereTheAbsoluteOnesEnd)
{
    // The last enumerator is the number of kinds. It sizes the counter below and bounds the draw,
    // so a new kind belongs in front of it.
    enum Class { tiny, belowPrintUnit, tie, longMove, spike, zeroLength, axisParallel, arcMove, otherItem, classes };
    std::vector<int> drawn(classes, 0);
    // A fixed seed makes a failing round repeatable with the same standard library. The
    // distributions are not specified bit for bit, so another library may draw other programs.
    const unsigned seed = 6501;
    std::mt19937 rng(seed);
    const auto uniform = [&rng](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    // Draws from 0 to n - 1, both included.
    const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << round);
        Point2d at { uniform(-100, 100), uniform(-100, 100) };
        Items items { line(0, 0, at.x(), at.y()) };
        // Appends a line from the current point and moves that point along, so each segment begins
        // where the last one ended.
        const auto moveTo = [&](Point2d to) {
            items.push_back(line(at.x(), at.y(), to.x(), to.y()));
            at = to;
        };
        const int count = 1 + pick(300);
        for (int i = 0; i < count; ++i) {
            const auto kind = static_cast<Class>(pick(classes));
            ++drawn[static_cast<std::size_t>(kind)];
            switch (kind) {
            case tiny:
                moveTo({ at.x() + uniform(-1e-3, 1e-3), at.y() + uniform(-1e-3, 1e-3) });
                break;
            case belowPrintUnit:
                moveTo({ at.x() + uniform(-4e-4, 4e-4), at.y() + uniform(-4e-4, 4e-4) });
                break;
            case tie:
                // pick(13) - 6 runs from -6 to 6, so each axis moves by -0.003 to 0.003 in steps
                // of half a print unit. The odd multiples fall between two printable increments.
                moveTo({ at.x() + (pick(13) - 6) * 0.0005, at.y() + (pick(13) - 6) * 0.0005 });
                break;
            case longMove:
                moveTo({ at.x() + uniform(-200, 200), at.y() + uniform(-200, 200) });
                break;
            case spike: {
                // A copy is needed because the first moveTo() overwrites the current point. One
                // draw of this kind adds two moves, out and back.
                const Point2d back = at;
                moveTo({ at.x() + uniform(-50, 50), at.y() + uniform(-50, 50) });
                moveTo(back);
                break;
            }
            case zeroLength:
                // Ends where it begins. The row may then hold no coordinate word, and it must
                // still count as a move.
                moveTo(at);
                break;
            case axisParallel:
                moveTo(pick(2) == 0 ? Point2d { at.x() + uniform(-5, 5), at.y() }
                                    : Point2d { at.x(), at.y() + uniform(-5, 5) });
                break;
            case arcMove: {
                // A half circle about the midpoint, from a radius of microns up.
                const double size = pick(2) == 0 ? uniform(1e-3, 1e-2) : uniform(-20, 20);
                // Because the centre is the midpoint, both ends are equally far from it whatever
                // the size, so the arc is consistent even at a few microns.
                const Point2d to { at.x() + size, at.y() + uniform(-1, 1) * size };
                const Point2d center { (at.x() + to.x()) / 2, (at.y() + to.y()) / 2 };
                items.push_back(arc(at, to, center, pick(2) == 0 ? Segment::Type::arcCcw : Segment::Type::arcCw));
                at = to;
                break;
            }
            case otherItem:
                switch (pick(3)) {
                case 0:
                    items.emplace_back(laser::Comment { "c" }); // the next move writes both words
                    break;
                case 1:
                    // LaserOn and Wait, in contrast to the comment, leave the known position in
                    // force, so the next move may still leave out a word.
                    items.emplace_back(laser::LaserOn { 1, "S", 0, 0 });
                    break;
                default:
                    items.emplace_back(laser::Wait { 0.5 });
                    break;
                }
                break;
            // Never drawn, as pick(classes) stays below it. The label is there so that the switch
            // names each enumerator.
            case classes:
                break;
            }
        }
        expectRelativeFollowsTheAbsoluteProgram(inBothModes(items));
        // Ends with the first failing round, so that the output shows one seed and round instead
        // of up to 300 repeated failures.
        if (HasFailure()) {
            break;
        }
    }
    // Makes sure the random draw has used each kind at least once; otherwise a kind could go
    // untested while the test still passes.
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        EXPECT_GT(drawn[k], 0) << "class " << k << " was never drawn";
    }
}

// Random programs of moves, mode and frame changes and other items: the
// machine that runs the translation reaches every move's end (within the
// dropped-word tolerance), and the listing names every item in order.
TEST(ActionListGenerator, RandomProgramsReplayAndList)
{
    std::mt19937 rng(4242);
    const auto uniform = [&rng](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    for (int round = 0; round < 50; ++round) {
        laser::SheetProgram program;
        const Point2d start { uniform(0, 100), uniform(0, 100) };
        Point2d at = start;
        std::vector<std::pair<std::size_t, nkgeo::CoordinateSystem2d>> frames;
        nkgeo::CoordinateSystem2d current;
        for (int i = 0; i < 300; ++i) {
            const int kind = std::uniform_int_distribution<int>(0, 9)(rng);
            if (kind < 6) {
                // Kind 0 shrinks the X step and kind 1 the Y step to at most 5e-5, below the 1e-4
                // at which a word is written. This mixes left-out words on one axis with full
                // steps on the other.
                const Point2d to { at.x() + uniform(-5, 5) * (kind == 0 ? 1e-5 : 1.0),
                    at.y() + uniform(-5, 5) * (kind == 1 ? 1e-5 : 1.0) };
                if (kind == 2) {
                    // A half circle around the midpoint.
                    const Point2d c { (at.x() + to.x()) / 2, (at.y() + to.y()) / 2 };
                    program.items.push_back(arc(at, to, c, rng() % 2 ? Segment::Type::arcCcw : Segment::Type::arcCw));
                } else {
                    program.items.push_back(line(at.x(), at.y(), to.x(), to.y()));
                }
                at = to;
            } else if (kind == 6) {
                // The explicit ProgramItem on one side gives the two sides of the conditional a
                // common type.
                program.items.emplace_back(rng() % 2 ? ProgramItem(laser::Relative {}) : laser::Absolute {});
            } else if (kind == 7) {
                const double angle = uniform(-std::numbers::pi, std::numbers::pi);
                // Cosine and sine give an axis of unit length, as the transposed inverse in
                // setFrame() requires. Despite its name, the Translation item carries this
                // rotation too.
                current = frame(uniform(-50, 50), uniform(-50, 50), std::cos(angle), std::sin(angle));
                program.items.emplace_back(laser::Translation { current });
            } else if (kind == 8) {
                program.items.emplace_back(laser::Comment { "c" });
            } else {
                program.items.emplace_back(laser::LaserOn { 1, "S", 0, 0 });
            }
        }
        // The machine follows frames from the program: replay item by item.
        ActionListGenerator generator(std::make_shared<const Items>(program.items), "", nullptr, false);
        Machine machine;
        // The first move leaves from this point and not from the origin. If the program opens with
        // G91, its increments lead to the targets only when the machine begins here.
        machine.local = start;
        std::size_t moves = 0;
        for (const ProgramItem& item : program.items) {
            // The generator's list grows with each item, so the old size marks where the new
            // actions begin. Running the whole list again would repeat the earlier moves.
            const std::size_t before = generator.result()->size();
            ASSERT_TRUE(generator.translate(item));
            if (const auto* t = std::get_if<laser::Translation>(&item)) {
                // The frame changes at the same place in the program as for the generator, before
                // the next move is replayed. The TRANS action itself need not be run.
                machine.setFrame(t->frame);
                continue;
            }
            machine.run(ActionList(
                generator.result()->begin() + static_cast<std::ptrdiff_t>(before), generator.result()->end()));
            if (const auto* m = std::get_if<laser::Movement>(&item)) {
                // Each movement item must add exactly one position. The counter is raised inside
                // the assertion, which evaluates its arguments once.
                ASSERT_EQ(machine.reached.size(), ++moves);
                if (machine.incremental) {
                    // Told only printed increments, the machine ends within half
                    // a print unit per frame axis of the target, counted from
                    // where the text put it; this machine takes the absolute
                    // numbers unprinted, which adds up to half a unit more.
                    const double error = std::hypot(
                        machine.reached.back().x() - m->segment.to.x(), machine.reached.back().y() - m->segment.to.y());
                    // The bound holds for each frame axis, and the frame may be turned against the
                    // sheet, so the distance is compared: two errors of 0.001 at right angles make
                    // about 0.00141.
                    EXPECT_LE(error, std::sqrt(2.0) * (0.0005 + 0.0005) + 1e-9) << round;
                } else {
                    // A left-out word may cost 1e-4 on each frame axis. In a turned frame both can
                    // add up on one sheet axis to about 1.41e-4, so 1e-4 alone would be too tight.
                    EXPECT_NEAR(machine.reached.back().x(), m->segment.to.x(), 2e-4) << round;
                    EXPECT_NEAR(machine.reached.back().y(), m->segment.to.y(), 2e-4) << round;
                }
            }
        }
        std::ostringstream listing;
        laser::writeSheetProgram(listing, program);
        std::istringstream lines(listing.str());
        std::string row;
        // The listing begins with four header rows, and the items follow from the fifth.
        for (int header = 0; header < 4; ++header) {
            std::getline(lines, row);
        }
        // One row per item, in program order, each with two tabs and the item's label in front;
        // what follows the label is not compared.
        for (const ProgramItem& item : program.items) {
            ASSERT_TRUE(std::getline(lines, row));
            EXPECT_TRUE(row.starts_with(std::string("\t\t") + laser::programItemLabel(item))) << row;
        }
        // After the last item there must be nothing left to read, so a surplus row fails as well.
        EXPECT_FALSE(std::getline(lines, row));
        if (HasFailure()) {
            break;
        }
    }
}

} // namespace
