// Sheet programs: the listing of every item and the three rewrites of the
// item list (joining moves, trimming cut contours, removing the positioning).
#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/laser/programtransform.h>
#include <nkcam/manufacturer/trumpf/laser/sheetprogram.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace nkcam::manufacturer::trumpf;
using namespace nkcam::manufacturer::trumpf::laser;
using nkgeo::Point2d;
using nkgeo::d2::Segment;

// Builds a straight move that by default has no joint and leaves the laser unsuppressed. The
// attached action stays empty; tests that need one set it afterwards.
Movement move(double x0, double y0, double x1, double y1, MicrojointKind joint = 0, bool suppressed = false)
{
    Movement m;
    m.segment = Segment(Point2d { x0, y0 }, Point2d { x1, y1 });
    m.microjoint = joint;
    m.laserSuppressed = suppressed;
    return m;
}

// Exceptions from the writer pass through to the caller, which the test with the valueless item
// relies on.
std::string listed(const ProgramItem& item)
{
    std::ostringstream os;
    writeProgramItem(os, item);
    return os.str();
}

TEST(SheetProgram, ListingOfEveryItem)
{
    // Suppression is listed before the joint. Kind 2 has a word of its own, whereas kind 7 is
    // listed like a plain move, and the action attached to that move does not show either.
    Movement odd = move(0, 0, 1, 0, 2, true);
    Movement seven = move(0, 0, 1, 0, 7);
    seven.attachedAction = { { asl::Opcode::G, 1 } };
    nkgeo::CoordinateSystem2d frame;
    frame.origin = { 1, 2 };
    struct Case {
        ProgramItem item;
        std::string expected;
    };
    // Some rows fix less obvious output: a correction value outside the enumeration leaves the
    // brackets empty, numbers use the stream's default six digits, so 1/3 gives 0.333333, and
    // quotes inside a comment are not escaped. SheetThick, If and Else leave out a value they
    // hold, and the laser-on puts the technology name before the number that is stored first.
    const std::vector<Case> cases {
        { move(0, 0, 10, 0), "MOVEMENT: Line from (0, 0) to (10, 0)" },
        { odd, "MOVEMENT: laser supressed, nanojointed, Line from (0, 0) to (1, 0)" },
        { seven, "MOVEMENT: Line from (0, 0) to (1, 0)" },
        { LaserOn { 1, "S2", 40, 100 }, "LASERON(\"S2\", 1, 40, 100)" },
        { LaserMachiningOn { 3, "T", "a", "b" }, "LASERMACHININGON(\"T\", 3, \"a\", \"b\")" },
        { LaserOff { 1 }, "LASEROFF(1)" },
        { PartEnd { 2 }, "PARTEND(2)" },
        { Label { 3 }, "LABEL(3)" },
        { LaserCorrection::T_LEFT, "LASERCORR(T_LEFT)" },
        { LaserCorrection::T_NONE, "LASERCORR(T_NONE)" },
        { static_cast<LaserCorrection>(5), "LASERCORR()" },
        { PosLevel { 1.0 / 3.0 }, "POSLEVEL(0.333333)" },
        { Wait { 2 }, "WAIT(2)" },
        { WaitG4 { 0.5 }, "WAITG4(0.5)" },
        { Feed { 100 }, "FEED(100)" },
        { Rotation { frame }, "ROTATION((1, 2)((1, 0), (0, 1)))" },
        { Translation { frame }, "TRANSLATION((1, 2)((1, 0), (0, 1)))" },
        { Verbatim { { { asl::Opcode::G, 1 } } }, "VERBATIM(Opcode::G(1) )" },
        { Subroutine { { { asl::Opcode::SUBROUTINE, std::string("SHL-1") } } },
            "SUBROUTINE(Opcode::SUBROUTINE(SHL-1) )" },
        { If { { { asl::Opcode::IF, std::string("R1") } }, 2 }, "IF(Opcode::IF(R1) )" },
        { DimpleBegin { nkgeo::Point3d { 0.5, 0.2, 1 } }, "DIMPLE_BEGIN(0.5, 0.2, 1)" },
        { Comment { "say \"hi\"" }, "COMMENT(\"say \"hi\"\")" },
        { SheetThick { "3.0" }, "SHEETTHICK" },
        { GasOn {}, "GASON" },
        { Else { 2 }, "ELSE" },
        { BeamSuppressOff {}, "BEAM_SUPPRESS_OFF" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(listed(c.item), c.expected);
    }

    // A program without items still lists its header, with the default names for load and
    // technology.
    SheetProgram program;
    std::ostringstream empty;
    writeSheetProgram(empty, program);
    EXPECT_EQ(empty.str(), "Sheet:\n\tsheetLoad \"SHL-1\"\n\tsheetTech \"SHT-1\"\n\tActions:\n");
    program.items = { move(0, 0, 10, 0), LaserOff { 1 } };
    program.microjointProgram = "not listed";
    std::ostringstream two;
    writeSheetProgram(two, program);
    EXPECT_EQ(two.str(),
        "Sheet:\n\tsheetLoad \"SHL-1\"\n\tsheetTech \"SHT-1\"\n\tActions:\n\t\tMOVEMENT: Line from (0, 0) to (10, "
        "0)\n\t\tLASEROFF(1)\n");
}

// An item left without a value by a failed assignment has no listing: the
// listing of a program stops there with the text std::visit gives.
TEST(SheetProgram, AValuelessItemEndsTheListing)
{
    // Converting to Comment throws while emplace is building the new value, after the old one may
    // already be gone.
    struct Refused {
        operator Comment() const { throw std::runtime_error("no comment"); }
    };
    ProgramItem item = GasOn {};
    EXPECT_THROW(item.emplace<Comment>(Refused {}), std::runtime_error);
    // The standard permits the variant to end up without a value after a throw but does not
    // require it, so this is asserted before the rest relies on it.
    ASSERT_TRUE(item.valueless_by_exception());
    // Catches bad_variant_access alone; another exception type would escape and fail the test. The
    // fallback text makes a missing exception readable in the failure message.
    const auto reason = [](const auto& write) {
        try {
            write();
        } catch (const std::bad_variant_access& e) {
            return std::string(e.what());
        }
        return std::string("nothing raised");
    };
    EXPECT_EQ(reason([&] { listed(item); }), "std::visit: variant is valueless");
    SheetProgram program;
    // Copying a valueless variant gives another valueless one, so the program really holds the
    // broken item between two good ones.
    program.items = { LaserOff { 1 }, item, GasOn {} };
    std::ostringstream os;
    EXPECT_EQ(reason([&] { writeSheetProgram(os, program); }), "std::visit: variant is valueless");
    // What was written before the exception stays in the stream: the header, the first item and
    // the indentation of the second. GasOn is not reached.
    EXPECT_EQ(os.str(), "Sheet:\n\tsheetLoad \"SHL-1\"\n\tsheetTech \"SHT-1\"\n\tActions:\n\t\tLASEROFF(1)\n\t\t");
}

// Keeps the order of the movements and drops the other items, so the result also serves to count
// the moves.
std::vector<Segment> segments(const SheetProgram& program)
{
    std::vector<Segment> out;
    for (const ProgramItem& item : program.items) {
        if (const auto* m = std::get_if<Movement>(&item)) {
            out.push_back(m->segment);
        }
    }
    return out;
}

TEST(SheetProgram, MergingMovements)
{
    const Segment joined(Point2d { 0, 0 }, Point2d { 10, 0 });
    struct Case {
        const char* name;
        std::vector<ProgramItem> items;
        int merges;
        std::size_t size;
    };
    // A join removes one item, so five moves in a row give 4 merges and 1 item. The refusals cover
    // a joint on the first move, differing suppression, a corner, a preceding correction, and two
    // moves over the same stretch whose ends are merely 0.005 apart.
    const std::vector<Case> cases {
        { "empty", {}, 0, 0 },
        { "collinear", { move(0, 0, 5, 0), move(5, 0, 10, 0) }, 1, 1 },
        { "five segments in a row",
            { move(0, 0, 2, 0), move(2, 0, 4, 0), move(4, 0, 6, 0), move(6, 0, 8, 0), move(8, 0, 10, 0) }, 4, 1 },
        { "after a correction change", { LaserCorrection::T_LEFT, move(0, 0, 5, 0), move(5, 0, 10, 0) }, 0, 3 },
        { "first with a joint", { move(0, 0, 5, 0, 1), move(5, 0, 10, 0) }, 0, 2 },
        { "identical", { move(0, 0, 5, 0), move(0, 0, 5, 0.005) }, 0, 2 },
        { "suppression differs", { move(0, 0, 5, 0), move(5, 0, 10, 0, 0, true) }, 0, 2 },
        { "corner", { move(0, 0, 5, 0), move(5, 0, 5, 5) }, 0, 2 },
    };
    for (const Case& c : cases) {
        SheetProgram program;
        program.items = c.items;
        EXPECT_EQ(mergeMovements(program), c.merges) << c.name;
        EXPECT_EQ(program.items.size(), c.size) << c.name;
    }
    SheetProgram program;
    // Unlike a joint on the first move, one on the second does not prevent joining: the merged
    // move ends where the second ended and takes over its joint kind. The action attached to the
    // second is not carried over.
    Movement second = move(5, 0, 10, 0, 1);
    second.attachedAction = { { asl::Opcode::M, 1 } };
    program.items = { move(0, 0, 5, 0), second };
    ASSERT_EQ(mergeMovements(program), 1);
    const auto& merged = std::get<Movement>(program.items[0]);
    EXPECT_EQ(merged.microjoint, 1);
    EXPECT_TRUE(merged.attachedAction.empty());
    EXPECT_EQ(merged.segment.to, (Point2d { 10, 0 }));
    EXPECT_EQ(merged.segment.from, (Point2d { 0, 0 }));
}

TEST(SheetProgram, TrimmingCutContours)
{
    // A square that runs on 3 mm over its first side.
    const std::vector<ProgramItem> square { move(0, 0, 10, 0), move(10, 0, 10, 10), move(10, 10, 0, 10),
        move(0, 10, 0, 0), move(0, 0, 3, 0) };
    // The mode is the last value of the laser-on and decides whether the moves behind it are
    // trimmed.
    for (const int mode : { 500, 100 }) {
        SheetProgram program;
        program.items.emplace_back(LaserOn { 1, "S", 0, mode });
        program.items.insert(program.items.end(), square.begin(), square.end());
        program.items.emplace_back(LaserOff { 1 });
        trimCutContours(program);
        const std::vector<Segment> cut = segments(program);
        // Untouched in mode 500, ending at the start otherwise.
        ASSERT_EQ(cut.size(), mode == 500 ? 5u : 4u) << mode;
        // In mode 100 the 3 mm overrun is dropped and the cut ends where it began, at (0, 0). Mode
        // 500 keeps all five moves and ends at (3, 0).
        EXPECT_EQ(cut.back().to, (mode == 500 ? Point2d { 3, 0 } : Point2d { 0, 0 })) << mode;
        EXPECT_TRUE(std::holds_alternative<LaserOn>(program.items.front()));
        EXPECT_TRUE(std::holds_alternative<LaserOff>(program.items.back()));
    }
    // With no laser-on ahead of them the same moves are not treated as a cut, so the overrun
    // stays.
    SheetProgram without;
    without.items = square;
    trimCutContours(without);
    EXPECT_EQ(segments(without).back().to, (Point2d { 3, 0 }));
    SheetProgram empty;
    trimCutContours(empty);
    EXPECT_TRUE(empty.items.empty());

    // A micro-joint closes the buffer and keeps its kind on the last segment.
    SheetProgram jointed;
    // This cut is open and has nothing to trim. It shows that buffered moves are written back in
    // full, with the joint still on the second one.
    jointed.items = { LaserOn { 1, "S", 0, 100 }, move(0, 0, 10, 0), move(10, 0, 10, 10, 1), LaserOff { 1 } };
    trimCutContours(jointed);
    ASSERT_EQ(jointed.items.size(), 4u);
    EXPECT_EQ(std::get<Movement>(jointed.items[2]).microjoint, 1);
}

TEST(SheetProgram, RemovingTheInitialPositioning)
{
    SheetProgram cutFirst;
    // The laser goes on before the first move, so there is no positioning to remove: the offset is
    // zero and both items stay.
    cutFirst.items = { LaserOn { 1, "S", 0, 0 }, move(0, 0, 10, 0) };
    const RemovedPositioning unchanged = removeInitialPositioning(cutFirst);
    EXPECT_EQ(unchanged.startOffset, (nkgeo::Vector2d { 0, 0 }));
    EXPECT_EQ(unchanged.shiftedProgram.items.size(), 2u);

    SheetProgram program;
    program.sheetLoad = "custom";
    // The move ahead of the laser-on is the positioning. Its end (20, 10) becomes the offset, the
    // move is dropped, and the items around it keep their order, leaving four of five.
    program.items
        = { Comment { "head" }, move(0, 0, 20, 10), GasOn {}, LaserOn { 1, "S", 0, 0 }, move(20, 10, 30, 10) };
    const RemovedPositioning removed = removeInitialPositioning(program);
    EXPECT_EQ(removed.startOffset, (nkgeo::Vector2d { 20, 10 }));
    ASSERT_EQ(removed.shiftedProgram.items.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<Comment>(removed.shiftedProgram.items[0]));
    EXPECT_TRUE(std::holds_alternative<GasOn>(removed.shiftedProgram.items[1]));
    // The remaining moves are shifted back by the offset: (20, 10) to (30, 10) becomes (0, 0) to
    // (10, 0).
    const auto& shifted = std::get<Movement>(removed.shiftedProgram.items[3]).segment;
    EXPECT_EQ(shifted.from, (Point2d { 0, 0 }));
    EXPECT_EQ(shifted.to, (Point2d { 10, 0 }));
    // The result does not take over the sheet load name of its source; it has the default one.
    EXPECT_EQ(removed.shiftedProgram.sheetLoad, "SHL-1");
    // The source program is left as it was, so callers can go on using it next to the shifted one.
    EXPECT_EQ(program.items.size(), 5u);
}

} // namespace
