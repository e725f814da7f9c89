// The sheet program builder's frame and machine-state filter, checked through
// the NC text the program becomes.
#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/asl/actionlistgenerator.h>
#include <nkcam/manufacturer/trumpf/asl/textcodegrammar.h>
#include <nkcam/manufacturer/trumpf/laser/sheet.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace nkcam::manufacturer::trumpf;
using namespace nkcam::manufacturer::trumpf::laser;
using nkgeo::Point2d;
using nkgeo::d2::Segment;

// Sets the thickness and leaves every other field at its default. That is enough for these tests,
// which need no contours or cut technologies; the expected lower limit of the position level
// depends on this value.
LaserTechnology technology(double thickness)
{
    LaserTechnology t;
    t.sheet.thickness = thickness;
    return t;
}

// The NC lines between START_TEXT and STOP_TEXT, without line numbers.
std::vector<std::string> ncLines(const SheetProgram& program)
{
    // The generator gets its own const copy of the items, so producing text cannot change the
    // program under test, and a test can go on reading its items afterwards.
    asl::ActionListGenerator generator(
        std::make_shared<const std::vector<ProgramItem>>(program.items), "", nullptr, false);
    // ASSERT_ macros need a function that returns void, so failures here are recorded with EXPECT_
    // and the caller still gets a list to compare.
    EXPECT_TRUE(generator.checkLaserCorrection());
    std::string text;
    asl::TextCodeGrammar grammar;
    EXPECT_TRUE(grammar.generate(*generator.result(), text)) << grammar.error();
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline splits at the line feed only, so a text with CR LF endings would leave a
        // carriage return on each line and break the comparisons.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line == "START_TEXT" || line == "STOP_TEXT") {
            continue;
        }
        // "N10 G71" becomes "G71". A line that starts with N and has no blank becomes an empty
        // string, which is still added to the list, so an empty block shows up as a difference.
        if (line.size() > 1 && line[0] == 'N') {
            const auto blank = line.find(' ');
            line = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        }
        lines.push_back(line);
    }
    return lines;
}

// Reduces the program to the kind of each item. Quite different instructions share the label
// VERBATIM, so tests that care about their content also look into the item itself.
std::vector<std::string> labels(const SheetProgram& program)
{
    std::vector<std::string> out;
    for (const ProgramItem& item : program.items) {
        out.emplace_back(programItemLabel(item));
    }
    return out;
}

const std::vector<std::string> head { "G71", "F282000.0", "TC_MICROJOINT(\"MIJO-1\")",
    // A keyword: its plain argument 1 is not written.
    "TC_PCS_PIERCE", "TC_POS_LEVEL(120.0)", "TC_POS_MODE(0)", "TC_SHEET_TECH(\"SHT-1\")", "TC_SHEET_LOAD(\"SHL-1\")" };
// These three lines close the opening part of a main program. G90 selects absolute coordinates and
// G1 straight moves.
const std::vector<std::string> entry { ";GOTOF ENTRY_LASER", ";ENTRY_LASER:", "G90 G1" };

// The elements of an initializer_list are const, so the parts are copied rather than moved, and
// head and entry stay usable for the next case.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Nothing is cut here, so the laser still counts as off at the end and no LaserOff item appears.
// The TC_LASER_OFF(2) line is there all the same because it is written as a verbatim item, which
// the machine-state filter does not drop.
TEST(SheetProgramFrame, MainProgramWithoutParts)
{
    // An empty measuring name writes no TC_SHEET_MEASURE line; a name adds exactly one, after the
    // sheet is loaded and before the entry label. The totals are 8 + 3 + 3 = 14 lines without it
    // and 15 with it.
    struct Case {
        std::string measuring;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> finish { "TC_LASER_OFF(2)", "TC_PART_END(-1)", "M30" };
    const std::vector<Case> cases {
        { "", joined({ head, entry, finish }) },
        { "SHM-1", joined({ head, { "TC_SHEET_MEASURE(\"SHM-1\")" }, entry, finish }) },
    };
    for (const Case& c : cases) {
        Sheet builder(technology(2.0), nullptr, nullptr);
        ProgramFrameSettings settings;
        settings.sheetMeasuringName = c.measuring;
        builder.writeHead(settings);
        builder.writeStart(false);
        builder.writeFinish();
        EXPECT_EQ(ncLines(*builder.sheet()), c.expected) << c.measuring;
    }
}

// A second writeHead starts the program afresh: the comment written between the two calls is gone
// and the head appears once, not twice. Both actions use opcode M, so their places in the list
// tell them apart: the start action is item 11, the end action item 15.
TEST(SheetProgramFrame, StartAndEndActionsAndASecondHead)
{
    Sheet builder(technology(2.0), nullptr, nullptr);
    ProgramFrameSettings settings;
    settings.startActions = { asl::Action { asl::Instruction { asl::Opcode::M, 8 } } };
    settings.endActions = { asl::Action { asl::Instruction { asl::Opcode::M, 9 } } };
    builder.writeHead(settings);
    builder.emitComment("discarded");
    builder.writeHead(settings);
    builder.writeStart(false);
    builder.emitLaserOn(5, "T1", 0, 310);
    builder.emitMovement(Segment(Point2d { 0, 0 }, Point2d { 10, 0 }), false, 0, {});
    builder.writeFinish();
    const std::vector<std::string> got = labels(*builder.sheet());
    const std::vector<std::string> expected { "VERBATIM", "FEED", "VERBATIM", "VERBATIM", "VERBATIM", "VERBATIM",
        "VERBATIM", "VERBATIM", "COMMENT", "COMMENT", "VERBATIM", "VERBATIM", "LASERON", "MOVEMENT", "LASEROFF",
        "VERBATIM", "VERBATIM", "PARTEND", "VERBATIM" };
    EXPECT_EQ(got, expected);
    const auto& items = builder.sheet()->items;
    // The test never switches the laser off itself. writeFinish finds it still on after the
    // movement and adds this LaserOff ahead of the end action.
    EXPECT_EQ(std::get<LaserOff>(items[14]).mode, 3);
    // The argument has to be checked on the item because the NC text leaves it out.
    EXPECT_EQ(std::get<Verbatim>(items[3]).action.front(),
        (asl::Instruction { asl::Opcode::TC_PCS_PIERCE, asl::Argument { 1 } }));
    EXPECT_EQ(std::get<Verbatim>(items[11]).action.front().first, asl::Opcode::M);
    EXPECT_EQ(std::get<Verbatim>(items[15]).action.front().first, asl::Opcode::M);
    EXPECT_EQ(std::get<PartEnd>(items[17]).number, -1);
}

// The flag given to writeStart also decides the ending: writeFinish takes no argument, yet it now
// closes with 17 instead of 30, goes back from relative to absolute coordinates and writes no part
// end in its last items.
TEST(SheetProgramFrame, SubProgramEndsWithM17)
{
    Sheet builder(technology(2.0), nullptr, nullptr);
    builder.writeHead(ProgramFrameSettings {});
    builder.writeStart(true);
    builder.emitLaserOn(5, "T1", 0, 310);
    builder.writeFinish();
    const std::vector<std::string> got = labels(*builder.sheet());
    // Stepping back six from the end is valid only if there are at least six items; the head alone
    // supplies eight.
    const std::vector<std::string> tail(got.end() - 6, got.end());
    EXPECT_EQ(
        tail, (std::vector<std::string> { "LASERON", "POSLEVEL", "LASEROFF", "ABSOLUTE", "VERBATIM", "VERBATIM" }));
    // Items 0 to 7 are the head and 8 to 10 the entry lines. There are no start actions here, so
    // the switch to relative coordinates comes next.
    EXPECT_EQ(got[11], "RELATIVE");
    EXPECT_EQ(std::get<Verbatim>(builder.sheet()->items.back()).action.front().second, asl::Argument { 17 });
}

TEST(SheetMachineState, RedundantSwitchesAreDropped)
{
    Sheet builder(technology(2.0), nullptr, nullptr);
    // Gas counts as on and the laser as off at the start.
    EXPECT_FALSE(builder.addItem(GasOn {}));
    EXPECT_FALSE(builder.addItem(LaserOff { 3 }));
    EXPECT_TRUE(builder.addItem(LaserOn { 5, "T1", 1, 310 }));
    // While the laser is on, a LaserOn that differs only in its third value (1 to 2) is dropped,
    // but a new fourth value (310 to 311) is written.
    EXPECT_FALSE(builder.addItem(LaserOn { 5, "T1", 2, 310 }));
    EXPECT_TRUE(builder.addItem(LaserOn { 5, "T1", 2, 311 }));
    EXPECT_TRUE(builder.addItem(LaserOff { 3 }));
    EXPECT_FALSE(builder.addItem(LaserOff { 3 }));
    EXPECT_TRUE(builder.addItem(GasOff {}));
    EXPECT_FALSE(builder.addItem(GasOff {}));
    // emitAction obeys the same state as addItem: the gas is already off, so the second GasOff is
    // refused here as well.
    EXPECT_FALSE(builder.emitAction(GasOff {}));
    EXPECT_TRUE(builder.emitAction(GasOn {}));
    // The pending number is used up by the first call, so the second writes nothing and the list
    // ends with a single PARTEND.
    builder.pendingPartEnd = 4;
    builder.emitPendingPartEnd();
    builder.emitPendingPartEnd();
    EXPECT_EQ(labels(*builder.sheet()),
        (std::vector<std::string> { "LASERON", "LASERON", "LASEROFF", "GASOFF", "GASON", "PARTEND" }));
}

// One item after the other through the filter: a switch into the state the
// machine is already in is dropped, everything else is kept and moves the
// state on.
TEST(SheetMachineState, EachItemIsKeptOrDroppedByTheStateBeforeIt)
{
    // The steps share one builder, so each result depends on all steps before it. Inserting or
    // moving a step can change the expected value of the later ones.
    struct Step {
        ProgramItem item;
        bool kept;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Step> steps {
        { GasOn {}, false }, // a new generator counts the gas as on
        { GasOff {}, true },
        { GasOff {}, false },
        { GasOn {}, true },
        { PosLevel { -1.0 }, false }, // the level a new generator starts from
        { PosLevel { 0.5 }, true },
        { PosLevel { 0.5 }, false },
        { PosLevel { nan }, true }, // written as the lowest level, never as a number the machine cannot read
        { LaserCorrection::T_RIGHT, true }, // corrections are written every time
        { LaserCorrection::T_RIGHT, true },
        { PartEnd { 3 }, true },
        { Movement { Segment(Point2d { 1, 2 }, Point2d { 3, 4 }) }, true },
    };
    Sheet builder(technology(2.0), nullptr, nullptr);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(builder.addItem(steps[i].item), steps[i].kept) << "step " << i;
        if (steps[i].kept) {
            expected.emplace_back(programItemLabel(steps[i].item));
        }
    }
    EXPECT_EQ(labels(*builder.sheet()), expected);
    const auto& items = builder.sheet()->items;
    // Items 0 to 2 are GasOff, GasOn and the level 0.5. The level that is no number follows as
    // item 3, replaced by 4.0, the lowest level for a 2 mm sheet.
    EXPECT_EQ(std::get<PosLevel>(items[3]).level, 4.0);
    EXPECT_TRUE(builder.gasOn);
    EXPECT_EQ(builder.positionLevel, 4.0);
    // Corrections are never dropped, but the builder still records the last one, as an integer,
    // hence the cast. The position likewise follows the end point of the last movement.
    EXPECT_EQ(builder.laserCorrection, static_cast<std::int32_t>(LaserCorrection::T_RIGHT));
    EXPECT_EQ(builder.currentPosition, (Point2d { 3, 4 }));
}

TEST(SheetMachineState, PositionLevelIsClampedAndAlwaysANumber)
{
    struct Case {
        double thickness;
        double height;
        double expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The lower limit in these cases is the larger of 4 and the thickness plus 1: 3.0 gives 4.0,
    // 3.5 gives 4.5 and 5.0 gives 6.0. The upper limit is 120, which also catches an infinite
    // height. A height or thickness that is not a number ends at the lower limit.
    const std::vector<Case> cases {
        { 2.0, 200.0, 120.0 },
        { 2.0, 1.0, 4.0 },
        { 0.8, 50.0, 50.0 },
        { 3.0, 0.0, 4.0 },
        { 3.5, 0.0, 4.5 },
        { 5.0, 0.0, 6.0 },
        { 2.0, nan, 4.0 },
        { nan, nan, 4.0 },
        { 2.0, std::numeric_limits<double>::infinity(), 120.0 },
    };
    for (const Case& c : cases) {
        Sheet builder(technology(c.thickness), nullptr, nullptr);
        builder.emitPosLevel(c.height);
        ASSERT_EQ(builder.sheet()->items.size(), 1u);
        EXPECT_EQ(std::get<PosLevel>(builder.sheet()->items[0]).level, c.expected) << c.thickness << " " << c.height;
        // The same level again writes nothing.
        builder.emitPosLevel(c.height);
        // This holds for the NaN heights too, because the stored level is the replacement. NaN is
        // unequal to itself, so comparing the raw height would write the level every time.
        EXPECT_EQ(builder.sheet()->items.size(), 1u);
    }
    // A level that is not a number passed straight to the filter is not written as such either.
    Sheet builder(technology(2.0), nullptr, nullptr);
    builder.addItem(PosLevel { nan });
    EXPECT_EQ(ncLines(*builder.sheet()), (std::vector<std::string> { "TC_POS_LEVEL(4.0)" }));
}

// Two checks in a row pass until a spacing is set. With 50, a check after 30 mm of movement is
// dropped, and one after 30 + 30 = 60 mm is written.
TEST(SheetMachineState, ThicknessChecksKeepTheirSpacing)
{
    Sheet builder(technology(2.0), nullptr, nullptr);
    EXPECT_TRUE(builder.addItem(SheetThick {}));
    EXPECT_TRUE(builder.addItem(SheetThick {}));
    builder.thicknessCheckSpacing = 50.0;
    builder.emitMovement(Segment(Point2d { 0, 0 }, Point2d { 30, 0 }), false, 0, {});
    EXPECT_FALSE(builder.addItem(SheetThick {}));
    builder.emitMovement(Segment(Point2d { 30, 0 }, Point2d { 60, 0 }), false, 0, {});
    EXPECT_TRUE(builder.addItem(SheetThick {}));
}

// The joint kind given to emitPath goes to the last segment only, since the joint lies at the end
// of the path; the earlier segments get 0.
TEST(SheetMachineState, PathsAndMessages)
{
    Sheet builder(technology(2.0), nullptr, nullptr);
    builder.emitPath({ Segment(Point2d { 0, 0 }, Point2d { 1, 0 }), Segment(Point2d { 1, 0 }, Point2d { 1, 1 }),
                         Segment(Point2d { 1, 1 }, Point2d { 0, 1 }) },
        false, 1);
    builder.emitLaserOnSix("T6");
    builder.emitLaserOnSix("T6");
    builder.emitMessageAndStop("Check sheet");
    builder.emitMessageAndStop("");
    const auto& items = builder.sheet()->items;
    // Three movements, one LaserOn (the repeated one is dropped), a message with its stop, and a
    // lone stop for the empty message make seven. The assertion also guards the indexing below.
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(std::get<Movement>(items[0]).microjoint, 0);
    EXPECT_EQ(std::get<Movement>(items[1]).microjoint, 0);
    EXPECT_EQ(std::get<Movement>(items[2]).microjoint, 1);
    EXPECT_EQ(std::get<LaserOn>(items[3]).value1, 6);
    EXPECT_EQ(builder.currentPosition, (Point2d { 0, 1 }));
    const std::vector<std::string> text = ncLines(*builder.sheet());
    const std::vector<std::string> tail(text.end() - 3, text.end());
    EXPECT_EQ(tail, (std::vector<std::string> { "MSG(\"Check sheet\")", "M0", "M0" }));
}

} // namespace
