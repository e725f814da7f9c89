// Whole sheets of hand-built parts through the program builder, read back
// from the NC text: the beam runs on each contour's kerf-offset path, every
// contour is cut all round, holes go before their outer contour, and the head
// never travels low over a piece already cut free.
#include "approachsheet.h"
#include "straightleadin.h"

#include <kelo/testing/logcapture.h>
#include <nkgeo/d2/chainoffset.h>
#include <nkgeo/d2/segmentintersection.h>

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/asl/actionlistgenerator.h>
#include <nkcam/manufacturer/trumpf/asl/nctextreader.h>
#include <nkcam/manufacturer/trumpf/asl/textcodegrammar.h>
#include <nkcam/manufacturer/trumpf/laser/approachleadins.h>
#include <nkcam/manufacturer/trumpf/laser/contourclass.h>
#include <nkcam/manufacturer/trumpf/laser/nozzle.h>
#include <nkcam/manufacturer/trumpf/laser/sheet.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace nkcam::manufacturer::trumpf;
using namespace nkcam::manufacturer::trumpf::laser;
using nkcam::testing::StraightLeadIn;
using nkgeo::Point2d;
using nkgeo::d2::Polygon;
using nkgeo::d2::Segment;

struct Part {
    std::vector<std::uint32_t> holes;
    std::uint32_t outer;
};

struct NestedSheet {
    std::shared_ptr<nkcam::manufacturer::trumpf::laser::PartHandler> handler
        = std::make_shared<nkcam::manufacturer::trumpf::laser::PartHandler>();
    SheetContourData data;
    std::vector<Part> parts;
    std::vector<std::uint32_t> order;
};

std::uint32_t addContour(NestedSheet& sheet, Polygon polygon, std::int32_t side)
{
    sheet.handler->contours.push_back(std::move(polygon));
    sheet.data.records.push_back(ContourRecord { side, 310 });
    return static_cast<std::uint32_t>(sheet.handler->contours.size() - 1);
}

// A row of plates with three holes each (one round), cut hole by hole, then the outline.
NestedSheet platesSheet(int plates)
{
    NestedSheet sheet;
    for (int i = 0; i < plates; ++i) {
        const double x = 20.0 + 130.0 * (i % 20);
        const double y = 20.0 + 90.0 * (i / 20);
        Part part;
        part.holes.push_back(
            addContour(sheet, nkgeo::d2::createRectangle(Point2d { x + 10, y + 10 }, Point2d { x + 30, y + 30 }), 2));
        part.holes.push_back(
            addContour(sheet, nkgeo::d2::createRectangle(Point2d { x + 50, y + 10 }, Point2d { x + 60, y + 50 }), 2));
        const Point2d c { x + 85, y + 35 };
        part.holes.push_back(addContour(sheet,
            Polygon(nkgeo::d2::Path {
                Segment(c + nkgeo::Vector2d { 8, 0 }, c + nkgeo::Vector2d { -8, 0 }, c, Segment::Type::arcCw),
                Segment(c + nkgeo::Vector2d { -8, 0 }, c + nkgeo::Vector2d { 8, 0 }, c, Segment::Type::arcCw) }),
            2));
        part.outer = addContour(sheet, nkgeo::d2::createRectangle(Point2d { x, y }, Point2d { x + 110, y + 70 }), 1);
        for (const std::uint32_t h : part.holes) {
            sheet.order.push_back(h);
        }
        sheet.order.push_back(part.outer);
        sheet.parts.push_back(part);
    }
    const std::size_t n = sheet.handler->contours.size();
    sheet.handler->children.resize(n);
    sheet.handler->contourIntervals.resize(n);
    sheet.data.microjoints.resize(n);
    sheet.data.kinds.resize(n, 0);
    return sheet;
}

LaserTechnology technology()
{
    LaserTechnology t;
    t.sheet.dimX = 3000;
    t.sheet.dimY = 1500;
    t.sheet.thickness = 2.0;
    CutTechnology cut;
    cut.name = "C1";
    cut.kerfs.fill(0.4);
    t.cutTechnologies.push_back(cut);
    return t;
}

// What the NC text tells the machine to do, move by move.
struct Move {
    Point2d from;
    Point2d to;
    bool laserOn = false;
    double level = 0.0;
};

double number(const asl::Argument& a)
{
    if (const auto* m = std::get_if<asl::MovementValue>(&a)) {
        return m->value;
    }
    if (const auto* d = std::get_if<double>(&a)) {
        return *d;
    }
    if (const auto* i = std::get_if<int>(&a)) {
        return *i;
    }
    if (const auto* l = std::get_if<asl::ArgumentList>(&a); l != nullptr && !l->empty()) {
        if (const auto* d = std::get_if<double>(&l->front())) {
            return *d;
        }
        if (const auto* i = std::get_if<int>(&l->front())) {
            return *i;
        }
    }
    return std::numeric_limits<double>::quiet_NaN();
}

std::vector<Move> readBack(const SheetProgram& program, std::string* textOut = nullptr)
{
    asl::ActionListGenerator generator(
        std::make_shared<const std::vector<ProgramItem>>(program.items), "", nullptr, false);
    EXPECT_TRUE(generator.checkLaserCorrection());
    std::string text;
    asl::TextCodeGrammar grammar;
    EXPECT_TRUE(grammar.generate(*generator.result(), text)) << grammar.error();
    if (textOut != nullptr) {
        *textOut = text;
    }
    const asl::ActionList actions = asl::readNcText(text);
    std::vector<Move> moves;
    Point2d at { 0, 0 };
    bool laser = false;
    double level = 120.0;
    for (const asl::Action& action : actions) {
        std::optional<double> x;
        std::optional<double> y;
        bool move = false;
        for (const asl::Instruction& in : action) {
            switch (in.first) {
            case asl::Opcode::TC_LASER_ON:
                laser = true;
                break;
            case asl::Opcode::TC_LASER_OFF:
                laser = false;
                break;
            case asl::Opcode::TC_POS_LEVEL:
                level = number(in.second);
                break;
            case asl::Opcode::X:
                x = number(in.second);
                move = true;
                break;
            case asl::Opcode::Y:
                y = number(in.second);
                move = true;
                break;
            default:
                break;
            }
        }
        if (move) {
            const Point2d to { x.value_or(at.x()), y.value_or(at.y()) };
            moves.push_back(Move { at, to, laser, level });
            at = to;
        }
    }
    return moves;
}

double distanceToChain(const Point2d& p, const nkgeo::d2::Path& chain)
{
    double best = std::numeric_limits<double>::max();
    for (const Segment& s : chain) {
        best = std::min(best, std::sqrt(nkgeo::d2::squaredDistance(p, s, 1e-9)));
    }
    return best;
}

// Plain crossing test of two straight segments, independent of the geometry library.
bool segmentsCross(Point2d a, Point2d b, Point2d c, Point2d d)
{
    const auto orient = [](Point2d p, Point2d q, Point2d r) {
        return (q.x() - p.x()) * (r.y() - p.y()) - (q.y() - p.y()) * (r.x() - p.x());
    };
    const double d1 = orient(c, d, a);
    const double d2 = orient(c, d, b);
    const double d3 = orient(a, b, c);
    const double d4 = orient(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool crossesOutline(const Move& m, const Polygon& outline)
{
    const auto& points = outline.polyline();
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        if (segmentsCross(m.from, m.to, points[i], points[i + 1])) {
            return true;
        }
    }
    return false;
}

// The index of the contour whose kerf-offset chain the point lies on, or -1.
// Straight outlines on the 0.001 mm grid of the NC numbers are met exactly;
// points of arcs are off that grid and come back rounded to it.
int contourOf(const Point2d& p, const std::vector<nkgeo::d2::Path>& chains)
{
    for (std::size_t i = 0; i < chains.size(); ++i) {
        const bool straight
            = std::all_of(chains[i].begin(), chains[i].end(), [](const Segment& s) { return s.isLine(); });
        if (distanceToChain(p, chains[i]) < (straight ? 1e-6 : 1e-3)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void checkSheet(const NestedSheet& sheet, const OffsetRequest& request)
{
    auto approach = std::make_shared<StraightLeadIn>(sheet.handler);
    Sheet builder(technology(), sheet.handler, nullptr, approach, sheet.data);
    builder.writeHead(ProgramFrameSettings {});
    builder.writeStart(false);
    ContourCutOptions options;
    options.offsetRequest = request;
    const nkgeo::d1::IntervalVector whole { { nkgeo::d1::IntervalIndex { 0 }, nkgeo::d1::IntervalIndex { 0 } } };
    for (const std::uint32_t id : sheet.order) {
        ASSERT_TRUE(builder.processContour("C1", id, whole, ContourPass {}, options));
    }
    builder.writeFinish();

    // The chains the beam must follow, worked out here from the records.
    std::vector<nkgeo::d2::Path> chains;
    for (std::size_t i = 0; i < sheet.handler->contours.size(); ++i) {
        const auto k = kerfOffset(sheet.data.records[i], builder.laserTechnology, "C1", request);
        const nkgeo::d2::Path& outline = sheet.handler->contours[i].segments;
        chains.push_back(k && *k != 0.0 ? nkgeo::d2::offsetPath(outline, *k) : outline);
    }

    const std::vector<Move> moves = readBack(*builder.sheet());
    std::vector<double> cutLength(chains.size(), 0.0);
    std::vector<bool> free(chains.size(), false);
    int lastCut = -1;
    for (const Move& m : moves) {
        if (m.laserOn) {
            const int c = contourOf(m.to, chains);
            // The 3 mm lead-in ends on the chain; every other cutting move runs on it.
            if (nkgeo::distance(m.from, m.to) > 3.0 + 1e-9 || contourOf(m.from, chains) >= 0) {
                ASSERT_GE(c, 0) << m.to.x() << "," << m.to.y();
                // Arcs are read back as their chords.
                cutLength[static_cast<std::size_t>(c)] += nkgeo::distance(m.from, m.to);
            }
            if (c >= 0) {
                if (lastCut >= 0 && lastCut != c) {
                    free[static_cast<std::size_t>(lastCut)] = true;
                }
                lastCut = c;
            }
        } else {
            if (lastCut >= 0) {
                free[static_cast<std::size_t>(lastCut)] = true;
            }
            // A travel at the lowest level must not pass over a piece already cut free.
            if (m.level <= builder.minimumPositionLevel) {
                for (std::size_t i = 0; i < chains.size(); ++i) {
                    if (free[i]) {
                        EXPECT_FALSE(crossesOutline(m, sheet.handler->contours[i]))
                            << "low travel over contour " << i << " to " << m.to.x() << "," << m.to.y();
                    }
                }
            }
        }
    }
    for (std::size_t i = 0; i < chains.size(); ++i) {
        // Every contour is cut all round, in the builder's record and in the text.
        const auto& cut = builder.cutIntervals[i];
        ASSERT_EQ(cut.size(), 1u) << "contour " << i;
        EXPECT_EQ(cut.front().first, cut.front().second) << "contour " << i;
        // Arcs come back as their chords (a full circle as none): lengths only for straight outlines.
        if (std::all_of(chains[i].begin(), chains[i].end(), [](const Segment& s) { return s.isLine(); })) {
            EXPECT_NEAR(cutLength[i], nkgeo::d2::length(chains[i]), 0.01) << "contour " << i;
        }
    }
    // Holes before their outer contour: the outline is the last contour of its part cut.
    std::vector<std::size_t> firstCut(chains.size(), moves.size());
    for (std::size_t k = 0; k < moves.size(); ++k) {
        if (moves[k].laserOn) {
            const int c = contourOf(moves[k].to, chains);
            if (c >= 0) {
                firstCut[static_cast<std::size_t>(c)] = std::min(firstCut[static_cast<std::size_t>(c)], k);
            }
        }
    }
    for (const Part& part : sheet.parts) {
        for (const std::uint32_t h : part.holes) {
            EXPECT_LT(firstCut[h], firstCut[part.outer]);
        }
    }
}

TEST(SheetCut, PlatesFollowTheirContours)
{
    checkSheet(platesSheet(6), OffsetRequest {});
}

TEST(SheetCut, PlatesFollowTheirKerfOffsetChains)
{
    checkSheet(platesSheet(6), OffsetRequest { 0.4, 0.0, true });
}

TEST(SheetCut, BadInputGivesAClearResult)
{
    // An empty sheet: head, start and finish only.
    {
        Sheet builder(technology(), std::make_shared<nkcam::manufacturer::trumpf::laser::PartHandler>(), nullptr);
        const auto program = createSheetProgram(builder, {}, LstEvaporateMode::none, {}, "C1");
        ASSERT_TRUE(program);
        EXPECT_EQ(program->items.size(), 14u);
    }
    NestedSheet sheet = platesSheet(2);
    // An order that misses a contour gives no program.
    {
        Sheet builder(
            technology(), sheet.handler, nullptr, std::make_shared<StraightLeadIn>(sheet.handler), sheet.data);
        std::vector<std::uint32_t> order = sheet.order;
        order.pop_back();
        EXPECT_FALSE(createSheetProgram(builder, order, LstEvaporateMode::none, {}, "C1"));
    }
    // Without approach settings nothing can be pierced: no program, rather than cuts with the laser off.
    {
        Sheet builder(technology(), sheet.handler, nullptr, nullptr, sheet.data);
        EXPECT_FALSE(createSheetProgram(builder, sheet.order, LstEvaporateMode::none, {}, "C1"));
    }
    // A sheet without cut technology cuts with the default one; the text has no number that is not one.
    // A thickness that is no number has no default technology: no program.
    for (const double thickness : { 2.0, std::numeric_limits<double>::quiet_NaN() }) {
        LaserTechnology bare;
        bare.sheet.dimX = 3000;
        bare.sheet.dimY = 1500;
        bare.sheet.thickness = thickness;
        Sheet builder(
            std::move(bare), sheet.handler, nullptr, std::make_shared<StraightLeadIn>(sheet.handler), sheet.data);
        const auto program = createSheetProgram(builder, sheet.order, LstEvaporateMode::early, {}, "");
        if (std::isnan(thickness)) {
            EXPECT_FALSE(program);
            continue;
        }
        ASSERT_TRUE(program);
        std::string text;
        readBack(*program, &text);
        EXPECT_EQ(text.find("nan"), std::string::npos);
        EXPECT_EQ(text.find("inf"), std::string::npos);
    }
}

TEST(SheetCut, ManyContoursAndDegenerateOnes)
{
    NestedSheet sheet = platesSheet(2500);
    const auto resize = [](NestedSheet& sh) {
        const std::size_t n = sh.handler->contours.size();
        sh.handler->children.resize(n);
        sh.handler->contourIntervals.resize(n);
        sh.data.microjoints.resize(n);
        sh.data.kinds.resize(n, 0);
    };
    // A contour of a single zero-length segment has nothing to cut.
    sheet.order.push_back(
        addContour(sheet, Polygon(nkgeo::d2::Path { Segment(Point2d { 5, 5 }, Point2d { 5, 5 }) }), 0));
    resize(sheet);
    ASSERT_GE(sheet.handler->contours.size(), 10000u);
    {
        Sheet builder(
            technology(), sheet.handler, nullptr, std::make_shared<StraightLeadIn>(sheet.handler), sheet.data);
        const auto program = createSheetProgram(builder, sheet.order, LstEvaporateMode::none, {}, "C1");
        ASSERT_TRUE(program);
        std::string text;
        readBack(*program, &text);
        EXPECT_EQ(text.find("nan"), std::string::npos);
    }
    // A contour with a coordinate that is not a number cannot be cut: no program rather than a broken one.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    sheet.order.push_back(addContour(sheet,
        Polygon(nkgeo::d2::Path {
            Segment(Point2d { 1, 1 }, Point2d { nan, 2 }), Segment(Point2d { nan, 2 }, Point2d { 1, 1 }) }),
        0));
    resize(sheet);
    Sheet builder(technology(), sheet.handler, nullptr, std::make_shared<StraightLeadIn>(sheet.handler), sheet.data);
    EXPECT_FALSE(createSheetProgram(builder, sheet.order, LstEvaporateMode::none, {}, "C1"));
}

TEST(SheetCut, AnOrderThatNamesAContourTwiceGivesNoProgram)
{
    NestedSheet sheet = platesSheet(2);
    // As long as the contour list, but the last hole of the second plate is
    // cut twice and its outline never: the plate would stay in the sheet.
    std::vector<std::uint32_t> order = sheet.order;
    order.back() = order[order.size() - 2];
    Sheet builder(technology(), sheet.handler, nullptr, std::make_shared<StraightLeadIn>(sheet.handler), sheet.data);
    EXPECT_FALSE(createSheetProgram(builder, order, LstEvaporateMode::none, {}, "C1"));
    Sheet whole(technology(), sheet.handler, nullptr, std::make_shared<StraightLeadIn>(sheet.handler), sheet.data);
    EXPECT_TRUE(createSheetProgram(whole, sheet.order, LstEvaporateMode::none, {}, "C1"));
}

TEST(SheetCut, StretchesOfNineSamplesOrFewerAreReportedAndStillCut)
{
    NestedSheet sheet = platesSheet(1);
    const std::uint32_t contour = sheet.parts.front().outer;
    const auto n = static_cast<std::uint32_t>(sheet.handler->contours[contour].boundarySamples().points.size());
    const auto iv = [](std::uint32_t s, std::uint32_t e) {
        return nkgeo::d1::IndexInterval { nkgeo::d1::IntervalIndex { s }, nkgeo::d1::IntervalIndex { e } };
    };
    struct Case {
        nkgeo::d1::IndexInterval stretch;
        std::vector<std::string> warnings;
    };
    const std::string c = std::to_string(contour);
    const std::vector<Case> cases {
        { iv(100, 105), { "Warning: interval of length 0.5mm (" + c + ": [100, 105]) produced." } },
        { iv(100, 109), { "Warning: interval of length 0.9mm (" + c + ": [100, 109]) produced." } },
        { iv(100, 101), { "Warning: interval of length 0.1mm (" + c + ": [100, 101]) produced." } },
        // Across the start of the contour.
        { iv(n - 3, 4),
            { "Warning: interval of length 0.7mm (" + c + ": [" + std::to_string(n - 3) + ", 4]) produced." } },
        { iv(100, 110), {} },
        // The whole contour.
        { iv(100, 100), {} },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stretch.first.value());
        kelo::testing::LogCapture log;
        Sheet builder(
            technology(), sheet.handler, nullptr, std::make_shared<StraightLeadIn>(sheet.handler), sheet.data);
        ASSERT_TRUE(builder.cutInterval("C1", contour, k.stretch, ContourPass {}, 0, IntervalCutRequest {}));
        EXPECT_EQ(log.messages(spdlog::level::warn), k.warnings);
        // Reported, not refused: the stretch is cut.
        EXPECT_TRUE(std::any_of(builder.sheet()->items.begin(), builder.sheet()->items.end(),
            [](const ProgramItem& i) { return std::holds_alternative<LaserOn>(i); }));
    }
}

TEST(SheetMicrojoints, IntervalsOfTheJoints)
{
    NestedSheet sheet;
    addContour(sheet, nkgeo::d2::createRectangle(Point2d { 0, 0 }, Point2d { 100, 50 }), 1);
    sheet.handler->children.resize(1);
    sheet.handler->contourIntervals.resize(1);
    sheet.data.kinds.resize(1, 0);
    const auto n = static_cast<std::uint32_t>(sheet.handler->contours[0].boundarySamples().points.size());
    struct Case {
        std::vector<Microjoint> joints;
        std::vector<MicrojointInterval> expected;
    };
    const std::vector<Case> cases {
        // Overlapping joints: the second is dropped.
        { { { 100, 0 }, { 105, 0 } }, { { 100, 112, 0 } } },
        { { { 100, 0 }, { 300, 0 } }, { { 100, 112, 0 }, { 300, 312, 0 } } },
        // Joints the machine makes end at their position; near the end of the contour they wrap.
        { { { 200, 1 }, { 5, 2 } }, { { 188, 200, 1 }, { n - 7, 5, 2 } } },
        // Closer than a joint's width, measured around the contour either way.
        { { { n - 5, 0 }, { 10, 0 } }, { { n - 5, 7, 0 } } },
    };
    for (const Case& c : cases) {
        sheet.data.microjoints = { c.joints };
        Sheet builder(
            technology(), sheet.handler, nullptr, std::make_shared<StraightLeadIn>(sheet.handler), sheet.data);
        EXPECT_EQ(builder.microjointIntervals("C1", 0, 0.4, false), c.expected) << c.joints.front().position;
    }
}

TEST(SheetMicrojoints, MachineJointIsCutThroughAndPlainJointStaysUncut)
{
    NestedSheet sheet;
    addContour(sheet, nkgeo::d2::createRectangle(Point2d { 0, 0 }, Point2d { 100, 50 }), 1);
    sheet.handler->children.resize(1);
    sheet.handler->contourIntervals.resize(1);
    sheet.data.kinds.resize(1, 0);
    struct Case {
        MicrojointKind kind;
        // Samples left uncut, and the joint kind of the first stretch's last cutting move.
        std::uint32_t uncut;
        MicrojointKind lastKind;
    };
    for (const Case& c : std::vector<Case> { { 1, 0, 1 }, { 0, 12, 0 } }) {
        sheet.data.microjoints = { { Microjoint { 1500, c.kind } } };
        Sheet builder(
            technology(), sheet.handler, nullptr, std::make_shared<StraightLeadIn>(sheet.handler), sheet.data);
        const nkgeo::d1::IntervalVector whole { { nkgeo::d1::IntervalIndex { 0 }, nkgeo::d1::IntervalIndex { 0 } } };
        ASSERT_TRUE(builder.cutContour("C1", 0, whole, ContourPass {}, 0, true, -1, false));
        const auto n = static_cast<std::uint32_t>(sheet.handler->contours[0].boundarySamples().points.size());
        std::uint32_t cut = 0;
        for (const auto& iv : builder.cutIntervals[0]) {
            cut += nkgeo::d1::length(iv, n);
        }
        EXPECT_EQ(n - std::min(cut, n), c.uncut) << c.kind;
        // The move that ends at the joint carries its kind: it is the last before the second lead-in.
        const auto& items = builder.sheet()->items;
        int laserOns = 0;
        std::optional<MicrojointKind> beforeSecond;
        const Movement* previous = nullptr;
        for (const ProgramItem& item : items) {
            if (std::holds_alternative<LaserOn>(item)) {
                ++laserOns;
            }
            if (std::holds_alternative<LaserOff>(item) && laserOns == 1 && previous != nullptr) {
                beforeSecond = previous->microjoint;
            }
            if (const auto* m = std::get_if<Movement>(&item)) {
                previous = m;
            }
        }
        // The rest of the contour after the joint gets an approach of its own.
        EXPECT_EQ(laserOns, 2);
        ASSERT_TRUE(beforeSecond.has_value());
        EXPECT_EQ(*beforeSecond, c.lastKind);
    }
}

} // namespace

namespace {

// Joint widths of the approach settings: the step-table width of the machine
// class, gas and thickness past the kerf and the class's lead-in arc; per
// joint, the step-table width plus the kerf less 0.45 mm, taken along the arc
// at joints on arcs.
TEST(SheetMicrojoints, WidthsFromTheStepTable)
{
    LaserTechnology t = nkcam::testing::technologyFor(2.0, 3000, 1500, 1, GasType::N2, "L20");
    t.cutTechnologies[0].approach[2].radius = 1.0;
    t.cutTechnologies[0].approach[1].radius = 0.0;
    const double step = stepTableFactor(machineTypeIsClass2("L20") ? 1 : 0, 1, 2.0);
    ASSERT_GT(step, 0.5);
    const double kerf = 0.4;
    const double g = kerf / 2;
    const Polygon square = nkgeo::d2::createRectangle(Point2d { 100, 100 }, Point2d { 200, 200 });
    const Polygon circle(nkgeo::d2::Path {
        Segment(Point2d { 301, 300 }, Point2d { 299, 300 }, Point2d { 300, 300 }, Segment::Type::arcCcw),
        Segment(Point2d { 299, 300 }, Point2d { 301, 300 }, Point2d { 300, 300 }, Segment::Type::arcCcw) });
    struct Case {
        const char* what;
        Polygon contour;
        std::int32_t typeCode;
        bool perJoint;
        double width; // mm
    };
    const double arc = step + kerf - 0.45;
    const std::vector<Case> cases {
        { "lead-in arc of 1 mm", square, 100, false, std::sqrt(std::pow(step + 1.0 + g, 2) - std::pow(1.0 + g, 2)) },
        { "no lead-in arc", square, 200, false, step - g },
        { "per joint on a line", square, 100, true, arc },
        { "per joint on an arc of 1 mm", circle, 100, true, 2.0 * std::asin(arc / 2.0) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto parts = nkcam::testing::processedSheet({ c.contour }, c.typeCode);
        SheetContourData data;
        data.records.push_back(ContourRecord { 0, static_cast<std::uint32_t>(c.typeCode), -2, -1.0 });
        data.microjoints = { { Microjoint { 20, 0 } } };
        Sheet builder(LaserTechnology(t), parts, nullptr,
            std::make_shared<ApproachLeadIns>(std::make_shared<const Approach>(t, parts, nullptr)), data);
        const std::vector<MicrojointInterval> joints = builder.microjointIntervals("T1", 0, kerf, false, c.perJoint);
        ASSERT_EQ(joints.size(), 1u);
        EXPECT_EQ(joints[0].start, 20u);
        // Samples lie about 0.1 mm apart.
        EXPECT_NEAR(static_cast<double>(joints[0].end - joints[0].start), 10.0 * c.width, 1.5);
    }
}

} // namespace

namespace {

// Lead-ins that say which builder made them: the third laser-on argument is
// 1 normal, 2 special, 3 re-entering the kerf, 4 described by the caller.
class ChosenLeadIns : public SheetApproach {
public:
    explicit ChosenLeadIns(
        std::shared_ptr<const nkcam::manufacturer::trumpf::laser::PartHandler> handler, std::uint32_t special)
        : m_handler(std::move(handler))
        , m_special(special)
    {
    }
    LeadIn leadIn(std::string_view technology, std::uint32_t contour, std::uint32_t from, bool) const override
    {
        return made(technology, contour, from, 1);
    }
    bool hasSpecialLeadIn(std::string_view, std::uint32_t, std::uint32_t from, bool) const override
    {
        return from == m_special;
    }
    LeadIn specialLeadIn(std::string_view technology, std::uint32_t contour, std::uint32_t from, bool) const override
    {
        return made(technology, contour, from, 2);
    }
    LeadIn alternateLeadIn(
        std::string_view technology, std::uint32_t contour, std::uint32_t from, std::int32_t, bool) const override
    {
        return made(technology, contour, from, 3);
    }
    LeadIn explicitLeadIn(std::string_view technology, std::uint32_t contour, std::uint32_t from,
        const ApproachSetting&, bool) const override
    {
        return made(technology, contour, from, 4);
    }
    std::vector<ProgramItem> leadOut(std::string_view, std::uint32_t, std::uint32_t, std::int32_t, bool) const override
    {
        return {};
    }
    std::uint32_t leadInLength(std::string_view) const override { return 30; }
    std::uint32_t microjointWidth(std::string_view, std::uint32_t, std::int32_t, double) const override { return 12; }
    // Straight down from the point.
    double departureLength(std::string_view) const override { return departure; }
    nkgeo::d2::Path departurePath(std::string_view, std::uint32_t, const Point2d& p, double length) const override
    {
        return { Segment(p, p + nkgeo::Vector2d { 0.0, -length }) };
    }
    double departure = 0.0;

private:
    LeadIn made(std::string_view technology, std::uint32_t contour, std::uint32_t from, std::int32_t which) const
    {
        const Point2d end = m_handler->contours[contour].boundarySamples().points[nkgeo::d1::IntervalIndex { from }];
        const Segment line(end + nkgeo::Vector2d { 0.0, -3.0 }, end);
        Movement move;
        move.segment = line;
        return LeadIn { { line }, { LaserOn { 5, std::string(technology), which, 100 }, move } };
    }
    std::shared_ptr<const nkcam::manufacturer::trumpf::laser::PartHandler> m_handler;
    std::uint32_t m_special;
};

nkgeo::d1::IndexInterval stretch(std::uint32_t s, std::uint32_t e)
{
    return { nkgeo::d1::IntervalIndex { s }, nkgeo::d1::IntervalIndex { e } };
}

// A stretch that starts where the kerf already runs re-enters it, unless
// enough has been cut since and no other lead-in is near; a lead-in the
// caller describes and a special one at its sample come first.
TEST(SheetLeadIns, PierceLogChoosesTheLeadIn)
{
    auto handler = std::make_shared<nkcam::manufacturer::trumpf::laser::PartHandler>();
    // 100 x 50 mm: samples about 0.1 mm apart, sample 200 about 20 mm from sample 0 on the lower edge.
    handler->contours.push_back(nkgeo::d2::createRectangle(Point2d { 100, 100 }, Point2d { 200, 150 }));
    const auto n = static_cast<std::uint32_t>(handler->contours[0].boundarySamples().points.size());
    struct Step {
        nkgeo::d1::IndexInterval stretch;
        bool forward;
    };
    struct Case {
        const char* what;
        double reuseDistance;
        std::vector<Step> before;
        Step step;
        bool described;
        std::uint32_t special;
        std::int32_t chosen;
    };
    const std::vector<Case> cases {
        { "fresh sample", -1.0, {}, { stretch(200, 400), true }, false, n, 1 },
        { "special lead-in at the sample", -1.0, {}, { stretch(200, 400), true }, false, 200, 2 },
        { "described by the caller", -1.0, { { stretch(0, 200), true } }, { stretch(200, 400), true }, true, 200, 4 },
        { "kerf runs up to the start", -1.0, { { stretch(0, 200), true } }, { stretch(200, 400), true }, false, n, 3 },
        { "kerf runs on past the start, cutting back", -1.0, { { stretch(0, 200), true } },
            { stretch(n - 200, 0), false }, false, n, 3 },
        { "cut on, no other lead-in near", 0.0, { { stretch(0, 200), true }, { stretch(1500, 1700), true } },
            { stretch(200, 400), true }, false, n, 1 },
        { "not enough cut since", 1000.0, { { stretch(0, 200), true }, { stretch(1500, 1700), true } },
            { stretch(200, 400), true }, false, n, 3 },
        { "kerf elsewhere only", -1.0, { { stretch(0, 200), true } }, { stretch(600, 800), true }, false, n, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet builder(LaserTechnology {}, handler, nullptr, std::make_shared<ChosenLeadIns>(handler, c.special));
        builder.pierceReuseDistance = c.reuseDistance;
        for (const Step& s : c.before) {
            IntervalCutRequest request;
            request.forward = s.forward;
            ASSERT_TRUE(builder.cutInterval("C1", 0, s.stretch, ContourPass {}, 0, request));
            builder.emitLaserOff(3);
        }
        IntervalCutRequest request;
        request.forward = c.step.forward;
        if (c.described) {
            request.approach = ApproachSetting { 2.0, 4.0, 1.0, 0.0, 1 };
        }
        ASSERT_TRUE(builder.cutInterval("C1", 0, c.step.stretch, ContourPass {}, 0, request));
        const auto& items = builder.sheet()->items;
        const auto on = std::find_if(
            items.rbegin(), items.rend(), [](const ProgramItem& i) { return std::holds_alternative<LaserOn>(i); });
        ASSERT_NE(on, items.rend());
        EXPECT_EQ(std::get<LaserOn>(*on).value2, c.chosen);
    }
}

// A stretch started from inside: its first 5 mm are cut backwards from their
// far end, then forwards once more, the laser goes off, and the rest is cut
// from there; the stretch from the contour's start is cut as usual.
TEST(SheetLeadIns, CutFromInsideStartsBackwards)
{
    const LaserTechnology t = nkcam::testing::technologyFor(2.0, 3000, 1500, 1, GasType::N2, "L20");
    auto handler = std::make_shared<nkcam::manufacturer::trumpf::laser::PartHandler>();
    handler->contours.push_back(nkgeo::d2::createRectangle(Point2d { 100, 100 }, Point2d { 200, 150 }));
    const auto& samples = handler->contours[0].boundarySamples().points;
    const auto n = static_cast<std::uint32_t>(samples.size());
    SheetContourData data;
    data.microjoints = { { Microjoint { 1000, 0 } } };
    Sheet builder(LaserTechnology(t), handler, nullptr, std::make_shared<ChosenLeadIns>(handler, n), data);
    const double kerf = cutTechnology(t, "T1").kerfs[2];
    const std::vector<MicrojointInterval> joints = builder.microjointIntervals("T1", 0, kerf, false, true);
    ASSERT_EQ(joints.size(), 1u);
    const std::uint32_t s = joints[0].end;
    const std::uint32_t m = s + 50;
    ContourCutOptions options;
    options.cutFromInside = true;
    const nkgeo::d1::IntervalVector whole { stretch(0, 0) };
    ASSERT_TRUE(builder.processContour("T1", 0, whole, ContourPass {}, options));

    const auto at = [&](const Point2d& p, std::uint32_t i) {
        return nkgeo::distance(p, samples[nkgeo::d1::IntervalIndex { i }]) < 1e-6;
    };
    const auto& items = builder.sheet()->items;
    std::vector<std::string> steps;
    bool on = false;
    for (const ProgramItem& item : items) {
        if (const auto* move = std::get_if<Movement>(&item)) {
            if (on && at(move->segment.to, s)) {
                steps.push_back("to start");
            } else if (on && at(move->segment.to, m)) {
                steps.push_back("to 5 mm");
            }
        } else if (std::holds_alternative<LaserOn>(item)) {
            on = true;
        } else if (const auto* off = std::get_if<LaserOff>(&item)) {
            on = false;
            if (off->mode == 3) {
                steps.push_back("off");
            }
        }
    }
    // The backward piece arrives at the stretch's start, the path cut goes back to 5 mm, the laser goes off.
    const std::vector<std::string> expected { "to start", "to 5 mm", "off" };
    EXPECT_NE(std::search(steps.begin(), steps.end(), expected.begin(), expected.end()), steps.end())
        << ::testing::PrintToString(steps);
    // Everything but the joint is cut.
    EXPECT_TRUE(nkgeo::d1::isCovered(stretch(0, joints[0].start), builder.cutIntervals[0]));
    EXPECT_TRUE(nkgeo::d1::isCovered(stretch(s, 0), builder.cutIntervals[0]));
    EXPECT_LT(m, n);
}

// The end allowance by thickness, net area, gas, material and joints, and a
// contour cut in one go stopping that much short of its end.
TEST(SheetEndAllowance, ByThicknessAreaGasAndMaterial)
{
    const Polygon square = nkgeo::d2::createRectangle(Point2d { 100, 100 }, Point2d { 200, 200 }); // 10000 mm²
    const Polygon middle = nkgeo::d2::createRectangle(Point2d { 100, 100 }, Point2d { 163, 163 }); // 3969 mm²
    const Polygon small = nkgeo::d2::createRectangle(Point2d { 100, 100 }, Point2d { 140, 150 }); // 2000 mm²
    const Polygon circle(nkgeo::d2::Path {
        Segment(Point2d { 260, 200 }, Point2d { 140, 200 }, Point2d { 200, 200 }, Segment::Type::arcCcw),
        Segment(Point2d { 140, 200 }, Point2d { 260, 200 }, Point2d { 200, 200 }, Segment::Type::arcCcw) });
    struct Case {
        const char* what;
        Polygon contour;
        double thickness;
        std::int32_t gas;
        MaterialClass material;
        bool enabled;
        bool joints;
        std::uint8_t kind;
        double expected;
    };
    const MaterialClass steel = MaterialClass::structuralSteel;
    const std::vector<Case> cases {
        { "5 mm", square, 5.0, 1, steel, true, false, 0, 1.5 },
        { "5 mm with joints", square, 5.0, 1, steel, true, true, 0, 0.6 },
        { "3 mm", square, 3.0, 1, steel, true, false, 0, 2.5 },
        { "3 mm with joints", square, 3.0, 1, MaterialClass::stainlessSteel, true, true, 0, 0.6 },
        { "3 mm, 3969 mm²", middle, 3.0, 1, steel, true, false, 0, 2.5 },
        { "5 mm, 3969 mm²", middle, 5.0, 1, steel, true, false, 0, 0.0 },
        { "3 mm, 2000 mm²", small, 3.0, 1, steel, true, false, 0, 0.0 },
        { "2 mm", square, 2.0, 1, steel, true, false, 0, 0.0 },
        { "oxygen", square, 3.0, 0, steel, true, false, 0, 0.0 },
        { "aluminium", square, 3.0, 1, MaterialClass::aluminium, true, false, 0, 0.0 },
        { "switched off", square, 3.0, 1, steel, false, false, 0, 0.0 },
        { "held contour", square, 3.0, 1, steel, true, false, 1, 0.0 },
        { "round", circle, 3.0, 1, steel, true, false, 0, 0.0 },
        { "round with joints", circle, 3.0, 1, steel, true, true, 0, 0.6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LaserTechnology t = nkcam::testing::technologyFor(c.thickness, 3000, 1500, 1, GasType::N2, "L20");
        t.sheet.material = c.material;
        auto handler = std::make_shared<nkcam::manufacturer::trumpf::laser::PartHandler>();
        handler->contours.push_back(c.contour);
        handler->children.resize(1);
        handler->contourIntervals.resize(1);
        SheetContourData data;
        data.kinds = { c.kind };
        data.microjoints = { c.joints ? std::vector<Microjoint> { { 100, 0 } } : std::vector<Microjoint> {} };
        Sheet builder(std::move(t), handler, nullptr, std::make_shared<ChosenLeadIns>(handler, 0), data);
        builder.endAllowanceEnabled = c.enabled;
        EXPECT_EQ(builder.endAllowance(0, c.gas), c.expected);
        if (!c.joints && c.gas == 1) {
            // Cut in one go, the contour stops the allowance short of its end.
            const nkgeo::d1::IntervalVector whole { stretch(0, 0) };
            ASSERT_TRUE(builder.cutContour("T1", 0, whole, ContourPass {}, 0, true, -1, false));
            EXPECT_NEAR(builder.accumulatedLength, nkgeo::d2::length(c.contour.segments) - c.expected, 1e-6);
        }
    }
}

// The exit movement leaves the contour with the beam off where nothing cut is
// near, is shortened from its end where something is and is left out when
// too little remains, when the settings ask for none or when the contour is held.
TEST(SheetExitPath, LeavesClearOrShortensOrIsLeftOut)
{
    auto handler = std::make_shared<nkcam::manufacturer::trumpf::laser::PartHandler>();
    handler->contours.push_back(nkgeo::d2::createRectangle(Point2d { 100, 100 }, Point2d { 200, 150 }));
    handler->contours.push_back(nkgeo::d2::createRectangle(Point2d { 50, 96.5 }, Point2d { 300, 97 }));
    const Point2d start = handler->contours[0].boundarySamples().points[nkgeo::d1::IntervalIndex { 0 }];
    struct Case {
        const char* what;
        double departure;
        std::uint8_t kind;
        bool cutBelow; // the strip 3 to 3.5 mm below the start is cut already
        std::optional<double> length;
    };
    for (const Case& c : { Case { "clear", 1.0, 0, false, 2.0 }, Case { "settings ask for none", 0.5, 0, false, {} },
             Case { "held contour", 1.0, 1, false, {} }, Case { "cut nearby", 1.0, 0, true, {} } }) {
        SCOPED_TRACE(c.what);
        auto leadIns = std::make_shared<ChosenLeadIns>(handler, 9999);
        leadIns->departure = c.departure;
        SheetContourData data;
        data.kinds = { c.kind, 0 };
        Sheet builder(LaserTechnology {}, handler, nullptr, leadIns, data);
        if (c.cutBelow) {
            builder.cutPaths.push_back(handler->contours[1].segments);
        }
        ContourCutOptions options;
        options.withExitPath = true;
        const nkgeo::d1::IntervalVector whole { stretch(0, 0) };
        ASSERT_TRUE(builder.processContour("C1", 0, whole, ContourPass {}, options));
        const auto& items = builder.sheet()->items;
        const auto last = std::get_if<Movement>(&items.back());
        ASSERT_NE(last, nullptr);
        if (c.length) {
            EXPECT_TRUE(last->laserSuppressed);
            EXPECT_EQ(last->segment.from, start);
            EXPECT_NEAR(last->segment.length, *c.length, 1e-9);
        } else {
            EXPECT_FALSE(last->laserSuppressed);
        }
    }
    // Something near the end only: the movement is shortened by whole
    // millimetres until it keeps the head's clearance 3 mm above the sheet
    // (of the machine, with no nozzle named) from what is cut.
    const double u = nkcam::manufacturer::trumpf::laser::tiltSafetyDistance("L20", "", 3.0);
    ASSERT_GT(u, 1.0);
    auto strip = std::make_shared<nkcam::manufacturer::trumpf::laser::PartHandler>();
    strip->contours.push_back(handler->contours[0]);
    strip->contours.push_back(nkgeo::d2::createRectangle(Point2d { 50, 97.2 - u }, Point2d { 300, 97.7 - u }));
    LaserTechnology technology;
    technology.machine.name = "L20";
    Sheet builder(std::move(technology), strip, nullptr, std::make_shared<ChosenLeadIns>(strip, 9999));
    builder.cutIntervals[1] = { stretch(0, 0) };
    const Point2d above { 150, 99.2 };
    const std::optional<nkgeo::d2::Path> exit = builder.exitPath("C1", 0, above);
    ASSERT_TRUE(exit);
    // 99.2 down to 97.2 would end 0.5 mm short of that clearance from the strip: one millimetre less.
    EXPECT_NEAR(nkgeo::d2::length(*exit), 1.0, 0.05);
}

} // namespace
