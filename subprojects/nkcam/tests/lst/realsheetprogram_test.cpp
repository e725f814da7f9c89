// The whole LST chain on nested sheets: the part handler, the cut order, the
// laser sheet program builder with the sheet's approach settings and the NC
// text, read back by the grammar reader and the NC reader. The path the head
// runs with the laser on is checked against the placed contours with plain
// segment geometry of its own.
#include "../flatpatterns.h"
#include "lstgrammarreader.h"
#include "lstsheets.h"

#include <kelo/testing/fixtures.h>
#include <nkgeo/d2/polygontransform.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/asl/nctextreader.h>
#include <nkcam/manufacturer/trumpf/lst/createlst.h>
#include <nkcam/manufacturer/trumpf/lst/partservices.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace kelo::cam;
namespace asl = nkcam::manufacturer::trumpf::asl;

struct P {
    double x = 0.0;
    double y = 0.0;
};

struct Line {
    P a;
    P b;
    bool laserOn = false;
    std::string technology; // of the last laser-on
    double level = 0.0; // of the head over the sheet, mm
    // A piece of an arc move: its chord's middle is off the arc, so it carries
    // the point halfway along the arc and its length along the arc.
    bool arc = false;
    P arcMiddle {};
    double arcLength = 0.0;
    // The arc itself: its centre, radius, start angle and signed sweep.
    P center {};
    double radius = 0.0;
    double startAngle = 0.0;
    double sweep = 0.0;
};

double distanceToLine(P p, const Line& l)
{
    const double dx = l.b.x - l.a.x;
    const double dy = l.b.y - l.a.y;
    const double q = dx * dx + dy * dy;
    const double t = q == 0.0 ? 0.0 : std::clamp(((p.x - l.a.x) * dx + (p.y - l.a.y) * dy) / q, 0.0, 1.0);
    return std::hypot(p.x - (l.a.x + t * dx), p.y - (l.a.y + t * dy));
}

double length(const Line& l)
{
    return std::hypot(l.b.x - l.a.x, l.b.y - l.a.y);
}

P middle(const Line& l)
{
    return l.arc ? l.arcMiddle : P { (l.a.x + l.b.x) / 2, (l.a.y + l.b.y) / 2 };
}

double pathLength(const Line& l)
{
    return l.arc ? l.arcLength : length(l);
}

double distanceToSegment(P p, const nkgeo::d2::Segment& s)
{
    if (!s.isArc()) {
        return distanceToLine(p, { { s.from.x(), s.from.y() }, { s.to.x(), s.to.y() } });
    }
    const double turn = 2.0 * std::acos(-1.0);
    const double sweep = s.sweepAngle();
    const double a0 = std::atan2(s.from.y() - s.center.y(), s.from.x() - s.center.x());
    double along = std::atan2(p.y - s.center.y(), p.x - s.center.x()) - a0;
    if (sweep < 0) {
        along = -along;
    }
    along = std::fmod(std::fmod(along, turn) + turn, turn);
    if (along <= std::abs(sweep)) {
        return std::abs(std::hypot(p.x - s.center.x(), p.y - s.center.y()) - s.radius);
    }
    return std::min(std::hypot(p.x - s.from.x(), p.y - s.from.y()), std::hypot(p.x - s.to.x(), p.y - s.to.y()));
}

// A placed contour as a closed chord chain, arcs in pieces of at most a quarter millimetre.
std::vector<Line> chords(const nkgeo::d2::Polygon& placed)
{
    std::vector<P> points;
    for (const auto& s : placed.segments) {
        if (!s.isArc()) {
            points.push_back({ s.from.x(), s.from.y() });
            continue;
        }
        const double a0 = std::atan2(s.from.y() - s.center.y(), s.from.x() - s.center.x());
        double sweep = std::atan2(s.to.y() - s.center.y(), s.to.x() - s.center.x()) - a0;
        const double turn = 2.0 * std::acos(-1.0);
        const bool ccw = s.type == nkgeo::d2::Segment::Type::arcCcw;
        while (ccw && sweep <= 1e-12) {
            sweep += turn;
        }
        while (!ccw && sweep >= -1e-12) {
            sweep -= turn;
        }
        const int pieces = std::max(4, static_cast<int>(std::ceil(std::abs(sweep) * s.radius * 4)));
        for (int k = 0; k < pieces; ++k) {
            const double a = a0 + sweep * k / pieces;
            points.push_back({ s.center.x() + s.radius * std::cos(a), s.center.y() + s.radius * std::sin(a) });
        }
    }
    std::vector<Line> out;
    for (std::size_t k = 0; k < points.size(); ++k) {
        out.push_back({ points[k], points[(k + 1) % points.size()] });
    }
    return out;
}

std::vector<Line> outlineChords(const nkgeo::d2::Polygon& polygon, const nkgeo::CoordinateSystem2d& placement)
{
    return chords(nkgeo::d2::transform(polygon, placement));
}

// A placed contour with its lines and arcs.
struct Contour {
    std::vector<nkgeo::d2::Segment> segments;
    std::vector<Line> chords; // for the inside test
    bool hole = false;
    std::size_t part = 0; // placement
    P start() const { return { segments.front().from.x(), segments.front().from.y() }; }
    // Measured to the lines and arcs themselves, each with the tolerance of its kind.
    bool isOn(P p, double lineTolerance, double arcTolerance) const
    {
        return std::any_of(segments.begin(), segments.end(), [&](const nkgeo::d2::Segment& s) {
            return distanceToSegment(p, s) < (s.isArc() ? arcTolerance : lineTolerance);
        });
    }
    double distance(P p) const
    {
        double d = INFINITY;
        for (const nkgeo::d2::Segment& s : segments) {
            d = std::min(d, distanceToSegment(p, s));
        }
        return d;
    }
    double perimeter() const
    {
        double sum = 0.0;
        for (const nkgeo::d2::Segment& s : segments) {
            sum += s.length;
        }
        return sum;
    }
    // Even-odd ray test over the chords.
    bool inside(P p) const
    {
        bool in = false;
        for (const Line& e : chords) {
            if ((e.a.y > p.y) != (e.b.y > p.y) && p.x < e.a.x + (p.y - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y)) {
                in = !in;
            }
        }
        return in;
    }
};

bool properlyCrosses(const Line& s, const Line& t)
{
    const auto side = [](P a, P b, P c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    const double d1 = side(t.a, t.b, s.a);
    const double d2 = side(t.a, t.b, s.b);
    const double d3 = side(s.a, s.b, t.a);
    const double d4 = side(s.a, s.b, t.b);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

std::vector<Contour> placedContours(const LstNesting& n, const NestingLayout& layout)
{
    std::vector<Contour> out;
    for (std::size_t k = 0; k < layout.placements.size(); ++k) {
        const auto& placement = layout.placements[k];
        const auto& part = n.parts.at(placement.partIndex);
        const auto add = [&](const nkgeo::d2::Polygon& polygon, bool hole) {
            Contour c;
            c.hole = hole;
            c.part = k;
            const nkgeo::d2::Polygon placed = nkgeo::d2::transform(polygon, placement.placement);
            c.segments.assign(placed.segments.begin(), placed.segments.end());
            c.chords = chords(placed);
            out.push_back(c);
        };
        add(part.outerPolygon, false);
        for (const auto& hole : part.innerPolygons) {
            add(hole, true);
        }
    }
    return out;
}

double coordinate(const asl::Argument& a)
{
    if (const auto* m = std::get_if<asl::MovementValue>(&a)) {
        EXPECT_NE(m->type, asl::MovementValue::Type::IC);
        return m->value;
    }
    if (const auto* d = std::get_if<double>(&a)) {
        return *d;
    }
    return static_cast<double>(std::get<int>(a));
}

// The moves of a main program in absolute millimetres as chords, arcs (G2
// clockwise, G3 counter-clockwise, centre I, J from the start) cut into
// pieces of at most 1 mm, each with the laser state it runs in.
std::vector<Line> headMoves(const asl::ActionList& actions)
{
    std::vector<Line> out;
    P at;
    bool laserOn = false;
    std::string technology;
    double level = 0.0;
    int mode = 0;
    for (const asl::Action& action : actions) {
        std::optional<double> x;
        std::optional<double> y;
        double i = 0.0;
        double j = 0.0;
        for (const auto& [opcode, argument] : action) {
            if (opcode == asl::Opcode::G) {
                const int g = std::get<int>(argument);
                EXPECT_TRUE((g >= 0 && g <= 3) || g == 71 || g == 90) << "G" << g;
                if (g >= 0 && g <= 3) {
                    mode = g;
                }
            } else if (opcode == asl::Opcode::X) {
                x = coordinate(argument);
            } else if (opcode == asl::Opcode::Y) {
                y = coordinate(argument);
            } else if (opcode == asl::Opcode::I) {
                i = coordinate(argument);
            } else if (opcode == asl::Opcode::J) {
                j = coordinate(argument);
            } else if (opcode == asl::Opcode::TC_LASER_ON) {
                laserOn = true;
                const auto& list = std::get<asl::ArgumentList>(argument);
                technology = std::to_string(std::get<int>(list.at(0)));
            } else if (opcode == asl::Opcode::TC_LASER_OFF) {
                laserOn = false;
            } else if (opcode == asl::Opcode::TC_POS_LEVEL) {
                const auto& value = std::get<asl::ArgumentList>(argument).at(0);
                const double* real = std::get_if<double>(&value);
                level = real ? *real : static_cast<double>(std::get<int>(value));
            }
        }
        if (!x && !y && !(mode >= 2 && (i != 0.0 || j != 0.0))) {
            continue;
        }
        const P to { x.value_or(at.x), y.value_or(at.y) };
        if (mode == 2 || mode == 3) {
            const P c { at.x + i, at.y + j };
            const double r = std::hypot(at.x - c.x, at.y - c.y);
            const double a0 = std::atan2(at.y - c.y, at.x - c.x);
            double sweep = std::atan2(to.y - c.y, to.x - c.x) - a0;
            const double turn = 2.0 * std::acos(-1.0);
            if (mode == 3) {
                while (sweep <= 1e-12) {
                    sweep += turn;
                }
            } else {
                while (sweep >= -1e-12) {
                    sweep -= turn;
                }
            }
            const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) * r)));
            P from = at;
            for (int k = 1; k <= pieces; ++k) {
                const double a = a0 + sweep * k / pieces;
                const P p = k == pieces ? to : P { c.x + r * std::cos(a), c.y + r * std::sin(a) };
                const double half = a0 + sweep * (k - 0.5) / pieces;
                out.push_back(
                    { from, p, laserOn, technology, level, true, { c.x + r * std::cos(half), c.y + r * std::sin(half) },
                        std::abs(sweep) * r / pieces, c, r, a0 + sweep * (k - 1) / pieces, sweep / pieces });
                from = p;
            }
        } else {
            out.push_back({ at, to, laserOn, technology, level });
        }
        at = to;
    }
    return out;
}

// Where the chords cross properly, away from their ends.
std::optional<P> crossing(const Line& s, const Line& t)
{
    if (!properlyCrosses(s, t)) {
        return std::nullopt;
    }
    const double dx = s.b.x - s.a.x;
    const double dy = s.b.y - s.a.y;
    const double ex = t.b.x - t.a.x;
    const double ey = t.b.y - t.a.y;
    const double u = ((t.a.x - s.a.x) * ey - (t.a.y - s.a.y) * ex) / (dx * ey - dy * ex);
    return P { s.a.x + u * dx, s.a.y + u * dy };
}

// Laser-off travel at cutting height that crosses the outline of a part after
// the last cut along it, that is over a part already cut free: "travel k over
// part p" each. A head lifted to 80 mm or more passes over tipped pieces.
std::vector<std::string> travelsOverPartsCutFree(
    const std::vector<Line>& head, const std::vector<std::vector<Line>>& parts)
{
    std::vector<std::string> found;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const auto onOutline = [&](P q) {
            return std::any_of(
                parts[p].begin(), parts[p].end(), [&](const Line& e) { return distanceToLine(q, e) < 0.02; });
        };
        std::optional<std::size_t> freed;
        for (std::size_t k = 0; k < head.size(); ++k) {
            if (head[k].laserOn && length(head[k]) > 0.0 && onOutline(head[k].a) && onOutline(head[k].b)) {
                freed = k;
            }
        }
        if (!freed) {
            found.push_back("part " + std::to_string(p) + " is never cut");
            continue;
        }
        for (std::size_t k = *freed + 1; k < head.size(); ++k) {
            if (head[k].laserOn || head[k].level >= 80.0) {
                continue;
            }
            for (const Line& e : parts[p]) {
                const std::optional<P> x = crossing(head[k], e);
                // Crossings right at a travel's end are where it leaves the part it has just cut.
                if (x && std::hypot(x->x - head[k].a.x, x->y - head[k].a.y) > 0.05
                    && std::hypot(x->x - head[k].b.x, x->y - head[k].b.y) > 0.05) {
                    found.push_back("travel " + std::to_string(k) + " over part " + std::to_string(p));
                    break;
                }
            }
        }
    }
    return found;
}

// How far the cut path may lie off its contour and how far from every
// contour a lead-in pierces. The defaults suit straight contours at whole
// millimetres, whose NC numbers are exact.
struct CutTolerance {
    double line = 1e-6;
    double arc = 1e-3;
    double perimeter = 1e-6;
    double perimeterPerSegment = 0.0;
    double pierceClearance = 0.5;
};

// Every laser-on move either runs along one contour or leads into the next
// cut along one from a pierce in that contour's scrap; the cuts along each
// contour add up to its perimeter; a part's holes are cut before its outline
// and a part lying in another's hole before that hole. Gives the last move
// cutting along each contour, empty when one is never cut.
std::vector<std::size_t> checkCutsFollowContours(
    const std::vector<Line>& moves, const std::vector<Contour>& contours, const CutTolerance& tolerance)
{
    std::vector<double> cutLength(contours.size(), 0.0);
    std::vector<std::optional<std::size_t>> firstCut(contours.size());
    std::vector<std::size_t> lastCut(contours.size(), 0);
    // A run of laser-on moves off the contours is a lead-in when a cut
    // along a contour follows it: it pierces in that contour's scrap, away
    // from every contour, and ends where the cut begins.
    std::optional<P> pierce;
    for (std::size_t m = 0; m < moves.size(); ++m) {
        const Line& move = moves[m];
        if (!move.laserOn) {
            EXPECT_FALSE(pierce) << "laser-on path at move " << m << " leads into no contour";
            pierce.reset();
            continue;
        }
        if (length(move) == 0.0) {
            continue;
        }
        std::optional<std::size_t> along;
        double alongLength = pathLength(move);
        for (std::size_t c = 0; c < contours.size() && !along; ++c) {
            const auto on = [&](P q) { return contours[c].isOn(q, tolerance.line, tolerance.arc); };
            if (on(move.a) && on(move.b) && on(middle(move))) {
                along = c;
            }
        }
        // A straight lead-in in line with the first edge runs on into it as one move: the
        // stretch from where it meets the contour on is cut.
        for (std::size_t c = 0; c < contours.size() && !along && !move.arc; ++c) {
            if (contours[c].distance(move.b) >= tolerance.line) {
                continue;
            }
            for (const nkgeo::d2::Segment& s : contours[c].segments) {
                if (s.isArc()) {
                    continue;
                }
                const Line e { { s.from.x(), s.from.y() }, { s.to.x(), s.to.y() } };
                if (distanceToLine(e.a, { move.a, { 2 * move.b.x - move.a.x, 2 * move.b.y - move.a.y } })
                        < tolerance.line
                    && distanceToLine(move.b, e) < tolerance.line && distanceToLine(e.a, move) < tolerance.line
                    && contours[c].distance(move.a) > tolerance.line) {
                    along = c;
                    alongLength = std::hypot(move.b.x - e.a.x, move.b.y - e.a.y);
                    pierce = pierce.value_or(move.a);
                    break;
                }
            }
        }
        if (!along) {
            pierce = pierce.value_or(move.a);
            continue;
        }
        const std::size_t c = *along;
        cutLength[c] += alongLength;
        firstCut[c] = firstCut[c].value_or(m);
        lastCut[c] = m;
        if (pierce) {
            const bool inScrap = contours[c].hole ? contours[c].inside(*pierce) : !contours[c].inside(*pierce);
            EXPECT_TRUE(inScrap) << "the lead-in before move " << m << " pierces in the part";
            for (const Contour& other : contours) {
                EXPECT_GT(other.distance(*pierce), tolerance.pierceClearance)
                    << "pierce on a contour before move " << m;
            }
            pierce.reset();
        }
    }
    EXPECT_FALSE(pierce) << "the laser-on path at the program's end leads into no contour";
    for (std::size_t c = 0; c < contours.size(); ++c) {
        SCOPED_TRACE("contour " + std::to_string(c));
        EXPECT_NEAR(cutLength[c], contours[c].perimeter(),
            tolerance.perimeter + tolerance.perimeterPerSegment * contours[c].segments.size());
        if (!firstCut[c]) {
            ADD_FAILURE() << "contour " << c << " is never cut";
            return {};
        }
    }
    // A part's holes are cut before its outline; a part lying in another's
    // hole is cut before that hole.
    for (std::size_t c = 0; c < contours.size(); ++c) {
        for (std::size_t d = 0; d < contours.size(); ++d) {
            const bool ownHole = contours[d].hole && contours[d].part == contours[c].part;
            const bool liesIn
                = contours[d].hole && contours[c].part != contours[d].part && contours[d].inside(contours[c].start());
            if (!contours[c].hole && ownHole) {
                EXPECT_LT(lastCut[d], *firstCut[c]) << "hole " << d << " after outline " << c;
            }
            if (!contours[c].hole && liesIn) {
                EXPECT_LT(lastCut[c], *firstCut[d]) << "outline " << c << " after the hole " << d << " around it";
            }
        }
    }
    return lastCut;
}

// Layout 0: a frame with a plate in its hole and a plate with three holes beside it.
LstNesting nesting()
{
    LstNesting n;
    n.sheet = lsttest::rectangle(0, 0, 3000, 1500);
    n.parts.push_back(lsttest::plate(100, 50, 3, 10)); // plate with three holes
    n.parts.push_back(lsttest::plate(400, 300, 1, 250)); // frame with one big hole
    n.parts.push_back(lsttest::plate(60, 30, 0, 0)); // small plate
    n.layouts.push_back(
        { { { 1, lsttest::at(500, 500) }, { 2, lsttest::at(650, 630) }, { 0, lsttest::at(50, 900) } }, 1 });
    n.layouts.push_back({ { { 0, lsttest::at(1200, 100) }, { 0, lsttest::at(1320, 100) }, { 0, lsttest::at(1200, 170) },
                              { 2, lsttest::at(20, 20) } },
        2 });
    return n;
}

TEST(LstRealSheetProgram, CutsFollowEveryContourCompletelyHolesFirst)
{
    const LstNesting n = nesting();
    sheet::LstCreationParameters p;
    p.programName = "real chain";
    p.lttIdentifier = "LTT-A";
    p.sheetThickness = 2.0;
    p.sheetMaterial = "St37";
    const std::string text = createLst(n, p, lsttest::productionServices());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find("nan"), std::string::npos);
    const lsttest::ReadResult read = lsttest::LstGrammarReader::read(text);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.programs.size(), n.layouts.size() + 1);

    for (std::size_t i = 0; i < n.layouts.size(); ++i) {
        SCOPED_TRACE("layout " + std::to_string(i));
        const lsttest::ReadProgram& program = read.programs[i + 1];
        const auto block = std::find_if(program.sections.begin(), program.sections.end(),
            [](const lsttest::ReadSection& s) { return s.name == "PROGRAMM"; });
        ASSERT_NE(block, program.sections.end());
        ASSERT_TRUE(block->rows.at(0).text);
        const asl::ActionList actions = asl::readNcText("START_TEXT\r\n" + *block->rows.at(0).text + "STOP_TEXT\r\n");
        ASSERT_FALSE(actions.empty());
        EXPECT_EQ(actions.back(), (asl::Action { { asl::Opcode::M, 30 } }));
        const std::vector<Line> moves = headMoves(actions);
        const std::vector<Contour> contours = placedContours(n, n.layouts[i]);

        const std::vector<std::size_t> lastCut = checkCutsFollowContours(moves, contours, CutTolerance {});
        ASSERT_EQ(lastCut.size(), contours.size());
        // Travel with the laser off keeps out of parts already cut free.
        for (std::size_t m = 0; m < moves.size(); ++m) {
            if (moves[m].laserOn) {
                continue;
            }
            for (std::size_t c = 0; c < contours.size(); ++c) {
                if (contours[c].hole || lastCut[c] >= m) {
                    continue;
                }
                for (const Line& e : contours[c].chords) {
                    EXPECT_FALSE(properlyCrosses(moves[m], e)) << "travel " << m << " crosses freed part " << c;
                }
            }
        }
    }
}

// Sheets of the drawn flat patterns (round holes, rounded outlines): every
// contour of every placement is pierced once with a lead-in, outside the
// parts' material, the text reads back, and the cuts follow every contour
// completely, holes first.
TEST(LstRealSheetProgram, FlatPatternSheetsPierceEveryContourOnce)
{
    LstNesting n;
    n.sheet = lsttest::rectangle(0, 0, 3000, 1500);
    NestingLayout layout;
    double x = 10.0;
    for (const std::string& file : nkcam::testing::flatPatternFiles()) {
        const auto part = nkcam::testing::flatPattern(file);
        if (!part) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(file);
        }
        const nkgeo::Box2d& box = part->outerPolygon.boundingBox();
        for (int copy = 0; copy < 2; ++copy) {
            layout.placements.push_back({ static_cast<std::uint32_t>(n.parts.size()),
                lsttest::at(x - box.lower.x(), 10.0 + copy * (box.upper.y() - box.lower.y() + 10.0) - box.lower.y()) });
        }
        x += box.upper.x() - box.lower.x() + 10.0;
        n.parts.push_back(*part);
    }
    n.layouts.push_back(layout);
    sheet::LstCreationParameters p;
    p.programName = "flat patterns";
    p.lttIdentifier = "TASC-1";
    p.sheetThickness = 2.0;
    p.sheetMaterial = "1.4301";
    const std::string text = createLst(n, p, lsttest::productionServices());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find("nan"), std::string::npos);
    const lsttest::ReadResult read = lsttest::LstGrammarReader::read(text);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.programs.size(), 2u);
    const auto& sections = read.programs[1].sections;
    ASSERT_FALSE(sections.empty());
    ASSERT_TRUE(sections.back().rows.at(0).text);
    const asl::ActionList actions
        = asl::readNcText("START_TEXT\r\n" + *sections.back().rows.at(0).text + "STOP_TEXT\r\n");
    std::size_t contours = 0;
    for (const NestingPlacement& placement : layout.placements) {
        contours += 1 + n.parts[placement.partIndex].innerPolygons.size();
    }
    // A pierce is a laser-on with a lead-in technology (1 or 2).
    std::size_t pierces = 0;
    for (const asl::Action& action : actions) {
        for (const auto& [opcode, argument] : action) {
            if (opcode == asl::Opcode::TC_LASER_ON) {
                const int technology = std::get<int>(std::get<asl::ArgumentList>(argument).at(0));
                pierces += technology == 1 || technology == 2 ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(pierces, contours);
    EXPECT_EQ(actions.back(), (asl::Action { { asl::Opcode::M, 30 } }));

    // Every pierce lies in scrap: outside each part's outline or inside one
    // of its holes (even-odd over the outline chords), and half a millimetre
    // off every outline and hole, less the tolerance of the lead-in's own
    // clearance test.
    const double clearance = 0.48;
    const auto inside = [](P q, const std::vector<Line>& ring) {
        bool in = false;
        for (const Line& e : ring) {
            if ((e.a.y > q.y) != (e.b.y > q.y) && q.x < e.a.x + (q.y - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y)) {
                in = !in;
            }
        }
        return in;
    };
    std::vector<std::pair<std::vector<Line>, std::vector<std::vector<Line>>>> placed;
    for (const NestingPlacement& placement : layout.placements) {
        const auto& part = n.parts[placement.partIndex];
        std::vector<std::vector<Line>> holes;
        for (const auto& hole : part.innerPolygons) {
            holes.push_back(outlineChords(hole, placement.placement));
        }
        placed.emplace_back(outlineChords(part.outerPolygon, placement.placement), holes);
    }
    const std::vector<Line> head = headMoves(actions);
    // The NC numbers have three decimals: a point of the path is up to 0.0007 mm
    // off the exact contour, and each segment's length up to twice that, with
    // a little more for an arc whose centre is rounded too.
    checkCutsFollowContours(head, placedContours(n, layout), CutTolerance { 1e-3, 1e-3, 0.0, 2e-3, clearance });
    std::size_t checked = 0;
    for (std::size_t k = 0; k < head.size(); ++k) {
        const bool pierce = head[k].laserOn && (head[k].technology == "1" || head[k].technology == "2")
            && (k == 0 || !head[k - 1].laserOn);
        if (!pierce) {
            continue;
        }
        ++checked;
        const P q = head[k].a;
        for (const auto& [outline, holes] : placed) {
            const bool inHole = std::any_of(holes.begin(), holes.end(), [&](const auto& h) { return inside(q, h); });
            EXPECT_FALSE(inside(q, outline) && !inHole) << "pierce " << q.x << " " << q.y << " in a part";
            double d = INFINITY;
            for (const Line& e : outline) {
                d = std::min(d, distanceToLine(q, e));
            }
            for (const auto& h : holes) {
                for (const Line& e : h) {
                    d = std::min(d, distanceToLine(q, e));
                }
            }
            EXPECT_GT(d, clearance) << "pierce " << q.x << " " << q.y << " beside a contour, move " << k;
        }
    }
    EXPECT_EQ(checked, contours);
}

// A sheet of the drawn flat patterns in rows of different parts, 40 mm apart
// and from the sheet's edges, so that the pierce points lie outside the
// margins the head keeps round parts cut free: its travel between the
// contours keeps off every part cut free, checked with plain chord crossings
// of the NC text read back.
TEST(LstRealSheetProgram, TravelKeepsOffFlatPatternPartsCutFree)
{
    LstNesting n;
    n.sheet = lsttest::rectangle(0, 0, 3000, 1500);
    for (const std::string& file : nkcam::testing::flatPatternFiles()) {
        const auto part = nkcam::testing::flatPattern(file);
        if (!part) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(file);
        }
        n.parts.push_back(*part);
    }
    for (const double gap : { 40.0, 10.0 }) {
        SCOPED_TRACE(testing::Message() << "gap " << gap);
        NestingLayout layout;
        double y = gap;
        for (int row = 0; row < 2; ++row) {
            double x = gap;
            double rowHeight = 0.0;
            for (std::size_t k = 0; k < n.parts.size(); ++k) {
                const std::size_t i = (k + static_cast<std::size_t>(row)) % n.parts.size();
                const nkgeo::Box2d& box = n.parts[i].outerPolygon.boundingBox();
                layout.placements.push_back(
                    { static_cast<std::uint32_t>(i), lsttest::at(x - box.lower.x(), y - box.lower.y()) });
                x += box.upper.x() - box.lower.x() + gap;
                rowHeight = std::max(rowHeight, box.upper.y() - box.lower.y());
            }
            y += rowHeight + gap;
        }
        n.layouts.assign(1, layout);
        sheet::LstCreationParameters p;
        p.programName = "flat rows";
        p.lttIdentifier = "TASC-1";
        p.sheetThickness = 2.0;
        p.sheetMaterial = "1.4301";
        const std::string text = createLst(n, p, lsttest::productionServices());
        ASSERT_FALSE(text.empty());
        const lsttest::ReadResult read = lsttest::LstGrammarReader::read(text);
        ASSERT_EQ(read.error, "");
        ASSERT_EQ(read.programs.size(), 2u);
        const auto& sections = read.programs[1].sections;
        ASSERT_FALSE(sections.empty());
        ASSERT_TRUE(sections.back().rows.at(0).text);
        const asl::ActionList actions
            = asl::readNcText("START_TEXT\r\n" + *sections.back().rows.at(0).text + "STOP_TEXT\r\n");
        std::vector<std::vector<Line>> parts;
        for (const NestingPlacement& placement : layout.placements) {
            parts.push_back(outlineChords(n.parts[placement.partIndex].outerPolygon, placement.placement));
        }
        EXPECT_EQ(travelsOverPartsCutFree(headMoves(actions), parts), std::vector<std::string> {});
    }
}

// A generated nested sheet: `count` parts in rows of `columns`, 12 mm apart
// both ways and 10 mm from the sheet's edges, on a sheet just large enough.
// Four kinds of part take turns, shifted by one from row to row so that the
// gaps between them do not line up: a plate with three square holes, a plain
// plate, a wide plate with one big hole and an L-shaped plate. Travel to the
// plain parts starts outside them, not in a hole.
LstNesting generatedSheet(int count, int columns)
{
    LstNesting n;
    n.parts.push_back(lsttest::plate(120, 60, 3, 12));
    n.parts.push_back(lsttest::plate(90, 60, 0, 0));
    n.parts.push_back(lsttest::plate(150, 60, 1, 30));
    nkgeo::d2::InnerOuterPolygon l;
    const std::vector<nkgeo::Point2d> corners { { 0, 0 }, { 100, 0 }, { 100, 25 }, { 45, 25 }, { 45, 60 }, { 0, 60 } };
    nkgeo::d2::Path outline;
    for (std::size_t k = 0; k < corners.size(); ++k) {
        outline.emplace_back(corners[k], corners[(k + 1) % corners.size()]);
    }
    l.outerPolygon = nkgeo::d2::Polygon(outline);
    n.parts.push_back(l);
    constexpr double gap = 12.0;
    constexpr double border = 10.0;
    NestingLayout layout;
    double width = 0.0;
    double y = border;
    for (int placed = 0, row = 0; placed < count; ++row) {
        double x = border;
        for (int column = 0; column < columns && placed < count; ++column, ++placed) {
            const auto kind = static_cast<std::uint32_t>((row + column) % 4);
            layout.placements.push_back({ kind, lsttest::at(x, y) });
            x += n.parts[kind].outerPolygon.boundingBox().upper.x() + gap;
        }
        width = std::max(width, x - gap + border);
        y += 60.0 + gap;
    }
    n.sheet = lsttest::rectangle(0, 0, width, y - gap + border);
    n.layouts.push_back(layout);
    return n;
}

// A stretch of laser-off travel that crosses a contour cut before it.
struct CutCrossing {
    std::size_t travel = 0; // the first move of the travel
    std::size_t contour = 0;
    bool pieceCutFree = false; // the outline of a part, not a hole
    P at;
    double level = 0.0;
    double inside = 0.0; // distance from the sheet's nearest edge
};

struct TravelCrossings {
    std::size_t travels = 0;
    std::vector<CutCrossing> crossings; // the first crossing of each contour crossed, per travel
};

// Every travel of the head (a run of laser-off moves between two cuts) with
// what it crosses of the contours cut before it. The first 2 mm of a travel
// leave the contour just cut and are not counted, as the travel planning does
// not count them either.
TravelCrossings travelCrossings(const std::vector<Line>& head, const std::vector<Contour>& contours,
    const std::vector<std::size_t>& lastCut, const nkgeo::Box2d& sheet)
{
    TravelCrossings result;
    std::vector<nkgeo::Box2d> boxes;
    for (const Contour& c : contours) {
        nkgeo::Box2d box;
        for (const Line& e : c.chords) {
            box = nkgeo::united(box,
                nkgeo::Box2d { { std::min(e.a.x, e.b.x), std::min(e.a.y, e.b.y) },
                    { std::max(e.a.x, e.b.x), std::max(e.a.y, e.b.y) } });
        }
        boxes.push_back(box);
    }
    for (std::size_t k = 0; k < head.size();) {
        if (head[k].laserOn) {
            ++k;
            continue;
        }
        const std::size_t first = k;
        while (k < head.size() && !head[k].laserOn) {
            ++k;
        }
        // Only travel on to a further cut; the program's end is no travel.
        if (k == head.size() || first == 0) {
            continue;
        }
        ++result.travels;
        std::vector<bool> crossed(contours.size(), false);
        double along = 0.0;
        for (std::size_t m = first; m < k; ++m) {
            const Line& move = head[m];
            const double lowX = std::min(move.a.x, move.b.x);
            const double highX = std::max(move.a.x, move.b.x);
            const double lowY = std::min(move.a.y, move.b.y);
            const double highY = std::max(move.a.y, move.b.y);
            for (std::size_t c = 0; c < contours.size(); ++c) {
                const nkgeo::Box2d& box = boxes[c];
                if (crossed[c] || lastCut[c] >= first || box.lower.x() > highX || box.upper.x() < lowX
                    || box.lower.y() > highY || box.upper.y() < lowY) {
                    continue;
                }
                for (const Line& e : contours[c].chords) {
                    const std::optional<P> x = crossing(move, e);
                    if (!x) {
                        continue;
                    }
                    const double from = along + std::hypot(x->x - move.a.x, x->y - move.a.y);
                    if (from <= 2.0 || (m + 1 == k && std::hypot(x->x - move.b.x, x->y - move.b.y) <= 0.05)) {
                        continue;
                    }
                    crossed[c] = true;
                    const double inside = std::min({ x->x - sheet.lower.x(), x->y - sheet.lower.y(),
                        sheet.upper.x() - x->x, sheet.upper.y() - x->y });
                    result.crossings.push_back({ first, c, !contours[c].hole, *x, move.level, inside });
                    break;
                }
            }
            along += pathLength(move);
        }
    }
    return result;
}

// Generated nested sheets of 12, 100 and 400 parts cut with O2 and with N2:
// no travel crosses a contour already cut with the head below the lift the
// travel planning gives for it (20 mm over a cut contour, 80 mm over a piece
// cut free that no way round was found for). With N2 the head goes round the
// pieces cut free, through the 12 mm gaps between them where need be; what
// each sheet's travel crosses is printed, with where the crossings of pieces
// cut free lie.
TEST(LstRealSheetProgram, TravelOverContoursCutIsLiftedOnGeneratedSheets)
{
    struct Case {
        int parts;
        int columns;
        const char* gas;
    };
    for (const Case& c : { Case { 12, 4, "O2" }, Case { 12, 4, "N2" }, Case { 100, 10, "O2" }, Case { 100, 10, "N2" },
             Case { 400, 20, "O2" }, Case { 400, 20, "N2" } }) {
        SCOPED_TRACE(testing::Message() << c.parts << " parts, " << c.gas);
        const LstNesting n = generatedSheet(c.parts, c.columns);
        sheet::LstCreationParameters p;
        p.programName = "generated";
        p.lttIdentifier = std::string("LTT-") + c.gas;
        p.sheetThickness = 2.0;
        p.sheetMaterial = "St37";
        const std::string text = createLst(n, p, lsttest::productionServices());
        ASSERT_FALSE(text.empty());
        const lsttest::ReadResult read = lsttest::LstGrammarReader::read(text);
        ASSERT_EQ(read.error, "");
        ASSERT_EQ(read.programs.size(), 2u);
        const auto block = std::find_if(read.programs[1].sections.begin(), read.programs[1].sections.end(),
            [](const lsttest::ReadSection& s) { return s.name == "PROGRAMM"; });
        ASSERT_NE(block, read.programs[1].sections.end());
        ASSERT_TRUE(block->rows.at(0).text);
        const std::vector<Line> head
            = headMoves(asl::readNcText("START_TEXT\r\n" + *block->rows.at(0).text + "STOP_TEXT\r\n"));
        const std::vector<Contour> contours = placedContours(n, n.layouts[0]);
        const std::vector<std::size_t> lastCut = checkCutsFollowContours(head, contours, CutTolerance {});
        ASSERT_EQ(lastCut.size(), contours.size());
        const TravelCrossings found = travelCrossings(head, contours, lastCut, n.sheet.boundingBox());
        EXPECT_EQ(found.travels + 1, contours.size());

        const bool n2 = std::string(c.gas) == "N2";
        std::string pieces;
        std::size_t overPieces = 0;
        std::size_t beside = 0;
        for (const CutCrossing& x : found.crossings) {
            EXPECT_GE(x.level, n2 && x.pieceCutFree ? 80.0 : 20.0)
                << "travel " << x.travel << " crosses contour " << x.contour << " at " << x.at.x << " " << x.at.y;
            if (x.pieceCutFree) {
                ++overPieces;
                beside += x.inside <= 100.0 ? 1 : 0;
                pieces += "  travel " + std::to_string(x.travel) + " over part "
                    + std::to_string(contours[x.contour].part) + " at " + std::to_string(x.at.x) + " "
                    + std::to_string(x.at.y) + ", " + std::to_string(x.inside) + " mm from the sheet's edge, head at "
                    + std::to_string(x.level) + " mm\n";
            }
        }
        std::cout << c.parts << " parts, " << c.gas << ": " << found.travels << " travels, " << found.crossings.size()
                  << " crossings of contours cut, " << overPieces << " of pieces cut free (" << beside
                  << " within 100 mm of the sheet's edge)\n";
        if (n2) {
            EXPECT_EQ(pieces, "");
            std::cout << pieces;
        }
    }
}

// A point of a head move, `along` mm from its start; arcs as arcs.
P pointAlong(const Line& l, double along)
{
    if (l.arc) {
        const double a = l.startAngle + l.sweep * (along / l.arcLength);
        return { l.center.x + l.radius * std::cos(a), l.center.y + l.radius * std::sin(a) };
    }
    const double total = length(l);
    const double t = total == 0.0 ? 0.0 : along / total;
    return { l.a.x + t * (l.b.x - l.a.x), l.a.y + t * (l.b.y - l.a.y) };
}

// The distance of two straight segments: 0 where they cross, else the least
// distance of an end of one to the other.
double segmentDistance(P a, P b, P c, P d)
{
    if (properlyCrosses({ a, b }, { c, d })) {
        return 0.0;
    }
    return std::min({ distanceToLine(a, { c, d }), distanceToLine(b, { c, d }), distanceToLine(c, { a, b }),
        distanceToLine(d, { a, b }) });
}

// How close a stretch of a travel comes to a piece: clear of its margin,
// within it, or over the piece itself.
enum class Nearness { clear, close, over };

// Where a travel is: its move and the length along that move.
struct Along {
    std::size_t move = 0;
    double at = 0.0;
};

struct Stretch {
    Nearness kind = Nearness::clear;
    Along from;
    Along to;
    double least = INFINITY; // the least distance met to the piece's outline
    P at;
};

// The least distance the stretch of the move from `s0` to `s1` mm along it
// may have to the piece: its middle's distance less half its length, or
// exactly for two straight segments.
double leastPossible(const Line& move, double s0, double s1, const Contour& piece)
{
    const double half = (s1 - s0) / 2;
    const P m = pointAlong(move, s0 + half);
    double bound = INFINITY;
    for (const nkgeo::d2::Segment& s : piece.segments) {
        bound = std::min(bound,
            move.arc || s.isArc() ? distanceToSegment(m, s) - half
                                  : segmentDistance(pointAlong(move, s0), pointAlong(move, s1),
                                      { s.from.x(), s.from.y() }, { s.to.x(), s.to.y() }));
    }
    return bound;
}

// The stretches of move `m` from `s0` to `s1` mm along it, in order. Where
// the least possible distance settles nothing, the stretch is halved, down
// to a hundred-thousandth of a millimetre (where the distance changes by
// far less than that near its least).
void classifyStretch(const std::vector<Line>& head, std::size_t m, double s0, double s1, const Contour& piece,
    double clearance, std::vector<Stretch>& out)
{
    const Line& move = head[m];
    const double half = (s1 - s0) / 2;
    const P middle = pointAlong(move, s0 + half);
    const auto push = [&](Nearness kind, double least) {
        if (!out.empty() && out.back().kind == kind) {
            out.back().to = { m, s1 };
            if (least < out.back().least) {
                out.back().least = least;
                out.back().at = middle;
            }
            return;
        }
        out.push_back({ kind, { m, s0 }, { m, s1 }, least, middle });
    };
    const double bound = leastPossible(move, s0, s1, piece);
    if (bound >= clearance) {
        push(Nearness::clear, bound);
        return;
    }
    const double d = piece.distance(middle);
    // Off the outline by more than a micron all along, the stretch lies on one side of it.
    const bool oneSide = d - half > 1e-3;
    if (half < 1e-5 || (oneSide && d + half < clearance)) {
        // A stretch this short is as near as the nearest of its middle and ends.
        const double least
            = std::min({ d, piece.distance(pointAlong(move, s0)), piece.distance(pointAlong(move, s1)) });
        push(least >= clearance                    ? Nearness::clear
                : piece.inside(middle) && d > 1e-3 ? Nearness::over
                                                   : Nearness::close,
            least);
        return;
    }
    classifyStretch(head, m, s0, s0 + half, piece, clearance, out);
    classifyStretch(head, m, s0 + half, s1, piece, clearance, out);
}

// The least distance to the piece on the stretch of move `m` from `s0` to
// `s1` falls below `limit`: where it is found, or nothing.
std::optional<P> dipsBelow(const Line& move, double s0, double s1, const Contour& piece, double limit)
{
    if (leastPossible(move, s0, s1, piece) >= limit) {
        return std::nullopt;
    }
    const double half = (s1 - s0) / 2;
    const P middle = pointAlong(move, s0 + half);
    if (piece.distance(middle) < limit) {
        return middle;
    }
    if (half < 1e-5) {
        return std::nullopt;
    }
    if (const std::optional<P> below = dipsBelow(move, s0, s0 + half, piece, limit)) {
        return below;
    }
    return dipsBelow(move, s0 + half, s1, piece, limit);
}

std::optional<P> dipsBelow(const std::vector<Line>& head, Along from, Along to, const Contour& piece, double limit)
{
    for (std::size_t m = from.move; m <= to.move; ++m) {
        const double s0 = m == from.move ? from.at : 0.0;
        const double s1 = m == to.move ? to.at : pathLength(head[m]);
        if (s1 > s0) {
            if (const std::optional<P> below = dipsBelow(head[m], s0, s1, piece, limit)) {
                return below;
            }
        }
    }
    return std::nullopt;
}

// A travel that goes round pieces cut free keeps `clearance` off each of
// them, measured to their lines and arcs themselves, and never passes over
// one. Only where it leaves its start, or arrives at its end, nearer to a
// piece than that may it be nearer, and then no nearer than that end itself
// (the piece just cut, a pierce beside a piece). Gives "travel k: d mm from
// part p at x y" for each travel and piece that break this, "over part p"
// where the travel passes over it.
std::vector<std::string> travelsCloseToPiecesCutFree(const std::vector<Line>& head,
    const std::vector<Contour>& contours, const std::vector<std::size_t>& lastCut, double clearance)
{
    std::vector<std::string> found;
    std::vector<nkgeo::Box2d> boxes;
    for (const Contour& c : contours) {
        nkgeo::Box2d box;
        for (const Line& e : c.chords) {
            box = nkgeo::united(box,
                nkgeo::Box2d { { std::min(e.a.x, e.b.x), std::min(e.a.y, e.b.y) },
                    { std::max(e.a.x, e.b.x), std::max(e.a.y, e.b.y) } });
        }
        boxes.push_back(box);
    }
    for (std::size_t k = 0; k < head.size();) {
        if (head[k].laserOn) {
            ++k;
            continue;
        }
        const std::size_t first = k;
        while (k < head.size() && !head[k].laserOn) {
            ++k;
        }
        if (k == head.size() || first == 0) {
            continue;
        }
        // Lifted to 80 mm the head passes over the pieces; a travel in one
        // straight line did not go round them.
        const double level = head[first].level;
        if (level >= 80.0) {
            continue;
        }
        const P start = head[first].a;
        const P end = head[k - 1].b;
        bool straight = true;
        for (std::size_t m = first; m < k && straight; ++m) {
            // Within the thousandths the program's numbers are rounded to.
            straight = !head[m].arc && distanceToLine(head[m].a, { start, end }) < 2e-3
                && distanceToLine(head[m].b, { start, end }) < 2e-3;
        }
        nkgeo::Box2d reach;
        for (std::size_t m = first; m < k; ++m) {
            reach = nkgeo::united(reach,
                nkgeo::Box2d { { std::min(head[m].a.x, head[m].b.x) - clearance - 1.0,
                                   std::min(head[m].a.y, head[m].b.y) - clearance - 1.0 },
                    { std::max(head[m].a.x, head[m].b.x) + clearance + 1.0,
                        std::max(head[m].a.y, head[m].b.y) + clearance + 1.0 } });
        }
        for (std::size_t c = 0; c < contours.size(); ++c) {
            const Contour& piece = contours[c];
            if (piece.hole || lastCut[c] >= first) {
                continue;
            }
            const nkgeo::Box2d& box = boxes[c];
            if (box.lower.x() > reach.upper.x() || box.upper.x() < reach.lower.x() || box.lower.y() > reach.upper.y()
                || box.upper.y() < reach.lower.y()) {
                continue;
            }
            std::vector<Stretch> stretches;
            // Of a straight travel only its passing over a piece counts.
            for (std::size_t m = first; m < k; ++m) {
                classifyStretch(head, m, 0.0, pathLength(head[m]), piece, straight ? 2e-3 : clearance, stretches);
            }
            const auto report = [&](const char* what, double distance, P at) {
                found.push_back("travel " + std::to_string(first) + ": " + std::to_string(distance) + " mm " + what
                    + " part " + std::to_string(piece.part) + " at " + std::to_string(at.x) + " " + std::to_string(at.y)
                    + ", head at " + std::to_string(level) + " mm");
            };
            for (const Stretch& s : stretches) {
                if (s.kind == Nearness::over) {
                    report("over", s.least, s.at);
                }
            }
            if (straight) {
                continue;
            }
            const auto clear = [](const Stretch& s) { return s.kind == Nearness::clear; };
            const auto firstClear = std::find_if(stretches.begin(), stretches.end(), clear);
            if (firstClear == stretches.end()) {
                // Near the piece all the way: no nearer than the nearer end.
                const double limit = std::min(piece.distance(start), piece.distance(end)) - 1e-6;
                if (const std::optional<P> below
                    = dipsBelow(head, { first, 0.0 }, { k - 1, pathLength(head[k - 1]) }, piece, limit)) {
                    report("from", piece.distance(*below), *below);
                }
                continue;
            }
            const auto lastClear = std::find_if(stretches.rbegin(), stretches.rend(), clear).base() - 1;
            for (auto s = firstClear; s != lastClear; ++s) {
                if (s->kind == Nearness::close) {
                    report("from", s->least, s->at);
                }
            }
            if (firstClear != stretches.begin()) {
                if (const std::optional<P> below
                    = dipsBelow(head, { first, 0.0 }, firstClear->from, piece, piece.distance(start) - 1e-6)) {
                    report("from", piece.distance(*below), *below);
                }
            }
            if (lastClear + 1 != stretches.end()) {
                if (const std::optional<P> below = dipsBelow(
                        head, lastClear->to, { k - 1, pathLength(head[k - 1]) }, piece, piece.distance(end) - 1e-6)) {
                    report("from", piece.distance(*below), *below);
                }
            }
        }
    }
    return found;
}

// Discs, U-parts opening up and down, plain rectangles and rectangles with
// rounded corners, all 50 mm high, in rows of `columns`, `gap` mm apart both
// ways and `border` mm from the sheet's edges; the kinds shift from row to
// row so that the gaps do not line up.
LstNesting mixedSheet(int count, int columns, double gap, double border)
{
    LstNesting n;
    constexpr double height = 50.0;
    using nkgeo::d2::Segment;
    const auto polygonOf = [](const std::vector<nkgeo::Point2d>& corners) {
        nkgeo::d2::Path outline;
        for (std::size_t k = 0; k < corners.size(); ++k) {
            outline.emplace_back(corners[k], corners[(k + 1) % corners.size()]);
        }
        return nkgeo::d2::Polygon(outline);
    };
    nkgeo::d2::InnerOuterPolygon disc;
    disc.outerPolygon
        = nkgeo::d2::Polygon(nkgeo::d2::Path { Segment({ 50, 25 }, { 0, 25 }, { 25, 25 }, Segment::Type::arcCcw),
            Segment({ 0, 25 }, { 50, 25 }, { 25, 25 }, Segment::Type::arcCcw) });
    n.parts.push_back(disc);
    nkgeo::d2::InnerOuterPolygon up;
    up.outerPolygon
        = polygonOf({ { 0, 0 }, { 80, 0 }, { 80, 50 }, { 60, 50 }, { 60, 20 }, { 20, 20 }, { 20, 50 }, { 0, 50 } });
    n.parts.push_back(up);
    n.parts.push_back(lsttest::plate(70, height, 0, 0));
    nkgeo::d2::InnerOuterPolygon down;
    down.outerPolygon
        = polygonOf({ { 0, 0 }, { 20, 0 }, { 20, 30 }, { 60, 30 }, { 60, 0 }, { 80, 0 }, { 80, 50 }, { 0, 50 } });
    n.parts.push_back(down);
    nkgeo::d2::InnerOuterPolygon rounded;
    constexpr double r = 8.0;
    rounded.outerPolygon = nkgeo::d2::Polygon(nkgeo::d2::Path { Segment({ r, 0 }, { 60 - r, 0 }),
        Segment({ 60 - r, 0 }, { 60, r }, { 60 - r, r }, Segment::Type::arcCcw), Segment({ 60, r }, { 60, height - r }),
        Segment({ 60, height - r }, { 60 - r, height }, { 60 - r, height - r }, Segment::Type::arcCcw),
        Segment({ 60 - r, height }, { r, height }),
        Segment({ r, height }, { 0, height - r }, { r, height - r }, Segment::Type::arcCcw),
        Segment({ 0, height - r }, { 0, r }), Segment({ 0, r }, { r, 0 }, { r, r }, Segment::Type::arcCcw) });
    n.parts.push_back(rounded);
    NestingLayout layout;
    double width = 0.0;
    double y = border;
    for (int placed = 0, row = 0; placed < count; ++row) {
        double x = border;
        for (int column = 0; column < columns && placed < count; ++column, ++placed) {
            const auto kind = static_cast<std::uint32_t>((2 * row + column) % 5);
            layout.placements.push_back({ kind, lsttest::at(x, y) });
            x += n.parts[kind].outerPolygon.boundingBox().upper.x() + gap;
        }
        width = std::max(width, x - gap + border);
        y += height + gap;
    }
    n.sheet = lsttest::rectangle(0, 0, width, y - gap + border);
    n.layouts.push_back(layout);
    return n;
}

// The N2 program of the sheet's first layout, read back from its NC text:
// what of its travel comes nearer a piece cut free than 3 mm, one line each.
std::string travelTooNearPiecesCutFree(const LstNesting& n, const CutTolerance& tolerance)
{
    sheet::LstCreationParameters p;
    p.programName = "clearance";
    p.lttIdentifier = "LTT-N2";
    p.sheetThickness = 2.0;
    p.sheetMaterial = "St37";
    const std::string text = createLst(n, p, lsttest::productionServices());
    const lsttest::ReadResult read = lsttest::LstGrammarReader::read(text);
    if (text.empty() || read.error != "" || read.programs.size() != 2) {
        return "no program: " + read.error;
    }
    const auto block = std::find_if(read.programs[1].sections.begin(), read.programs[1].sections.end(),
        [](const lsttest::ReadSection& s) { return s.name == "PROGRAMM"; });
    if (block == read.programs[1].sections.end() || !block->rows.at(0).text) {
        return "no program block";
    }
    const std::vector<Line> head
        = headMoves(asl::readNcText("START_TEXT\r\n" + *block->rows.at(0).text + "STOP_TEXT\r\n"));
    const std::vector<Contour> contours = placedContours(n, n.layouts[0]);
    const std::vector<std::size_t> lastCut = checkCutsFollowContours(head, contours, tolerance);
    if (lastCut.size() != contours.size()) {
        return "a contour is not cut";
    }
    std::string close;
    for (const std::string& line : travelsCloseToPiecesCutFree(head, contours, lastCut, 3.0 - 1e-6)) {
        close += line + "\n";
    }
    return close;
}

// With N2 the head goes round the pieces cut free through the gaps between
// them, or, where no way keeps 3 mm off every one of them, straight over
// them lifted to 80 mm: on mixed sheets with gaps of 4 to 9 mm no travel
// below that lift comes nearer a piece cut free than 3 mm, measured to the
// true lines and arcs of the pieces, nor passes over one.
TEST(LstRealSheetProgram, TravelRoundPiecesCutFreeKeepsItsClearanceOnMixedSheets)
{
    struct Case {
        int parts;
        int columns;
        double gap;
        double border;
    };
    CutTolerance tolerance;
    tolerance.arc = 2e-3;
    tolerance.perimeterPerSegment = 2e-3;
    for (const Case& c : { Case { 400, 20, 8, 8 }, Case { 120, 12, 4, 6 }, Case { 120, 12, 5, 9 },
             Case { 120, 12, 6, 7 }, Case { 120, 12, 7, 8 }, Case { 120, 12, 9, 6 } }) {
        SCOPED_TRACE(
            testing::Message() << c.parts << " parts " << c.gap << " mm apart, " << c.border << " mm from the edges");
        EXPECT_EQ(travelTooNearPiecesCutFree(mixedSheet(c.parts, c.columns, c.gap, c.border), tolerance), "");
    }
}

// The clearance check itself, round a disc of radius 25 cut before the
// travel: a travel round it 3 mm off passes, one that comes nearer between
// its ends, passes over it, or arrives nearer than its end lies is found;
// leaving the disc just cut, arriving at a pierce beside it, going straight
// past it or lifted to 80 mm over it is not.
TEST(LstRealSheetProgram, ClearanceCheckFindsTravelTooNearAPieceCutFree)
{
    using nkgeo::d2::Segment;
    const nkgeo::d2::Polygon disc(
        nkgeo::d2::Path { Segment({ 125, 100 }, { 75, 100 }, { 100, 100 }, Segment::Type::arcCcw),
            Segment({ 75, 100 }, { 125, 100 }, { 100, 100 }, Segment::Type::arcCcw) });
    Contour piece;
    piece.segments.assign(disc.segments.begin(), disc.segments.end());
    piece.chords = chords(disc);
    const auto route = [](std::vector<P> points) {
        std::vector<Line> moves;
        for (std::size_t k = 1; k < points.size(); ++k) {
            moves.push_back({ points[k - 1], points[k] });
        }
        return moves;
    };
    struct Case {
        const char* what;
        std::vector<Line> moves;
        double level;
        const char* found; // "over", "from" or nothing
    };
    for (const Case& c : {
             Case { "round it 3 mm off", route({ { 60, 70 }, { 60, 128.001 }, { 140, 128.001 } }), 40.0, "" },
             Case {
                 "round it a little nearer", route({ { 60, 70 }, { 60, 127.9999 }, { 140, 127.9999 } }), 40.0, "from" },
             Case { "round it over its edge", route({ { 60, 70 }, { 60, 110 }, { 140, 110 } }), 40.0, "over" },
             Case { "leaving it from its edge", route({ { 100, 125 }, { 100, 127 }, { 140, 160 } }), 40.0, "" },
             Case { "arriving at a pierce beside it", route({ { 100, 160 }, { 127, 140 }, { 127, 100 } }), 40.0, "" },
             Case { "arriving past it nearer", route({ { 160, 60 }, { 125.6, 95 }, { 127.5, 100 } }), 40.0, "from" },
             Case { "straight past it", route({ { 60, 127 }, { 140, 127 } }), 40.0, "" },
             Case { "straight over it", route({ { 60, 110 }, { 140, 110 } }), 40.0, "over" },
             Case { "round it lifted over its edge", route({ { 60, 70 }, { 60, 110 }, { 140, 110 } }), 80.0, "" },
         }) {
        SCOPED_TRACE(c.what);
        // The disc cut, the travel, then a cut far off.
        std::vector<Line> head { { { 125, 100 }, { 125, 100.5 }, true } };
        for (Line move : c.moves) {
            move.level = c.level;
            head.push_back(move);
        }
        head.push_back({ { 300, 300 }, { 301, 300 }, true });
        const std::vector<std::string> found = travelsCloseToPiecesCutFree(head, { piece }, { 0 }, 3.0 - 1e-6);
        if (std::string(c.found).empty()) {
            EXPECT_EQ(found, std::vector<std::string> {});
        } else {
            const std::string expected = std::string(" mm ") + c.found + " part 0";
            EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const std::string& line) {
                return line.find(expected) != std::string::npos;
            })) << testing::PrintToString(found);
        }
    }
}

// The travel check itself, on a square hole and a square part each cut
// before a travel: a travel over the part is found with its level, one over
// the hole as a contour cut but not a piece cut free; a travel beside them,
// before their cut, or leaving the part from its edge over its first 2 mm is
// not; a travel to the program's end is no travel.
TEST(LstRealSheetProgram, TravelCheckFindsCrossingsOfContoursCutBefore)
{
    const auto square = [](double x, double y) {
        return std::vector<nkgeo::d2::Segment> { nkgeo::d2::Segment({ x, y }, { x + 10, y }),
            nkgeo::d2::Segment({ x + 10, y }, { x + 10, y + 10 }),
            nkgeo::d2::Segment({ x + 10, y + 10 }, { x, y + 10 }), nkgeo::d2::Segment({ x, y + 10 }, { x, y }) };
    };
    std::vector<Contour> contours(2);
    contours[0].segments = square(0, 0);
    contours[0].hole = true;
    contours[1].segments = square(100, 100);
    for (Contour& c : contours) {
        for (const nkgeo::d2::Segment& s : c.segments) {
            c.chords.push_back({ { s.from.x(), s.from.y() }, { s.to.x(), s.to.y() } });
        }
    }
    const nkgeo::Box2d sheet { { -1000, -1000 }, { 1000, 1000 } };
    const auto cut = [](std::vector<Line> travel) {
        // The hole and the part cut, then the travel with the laser off, then a last cut.
        std::vector<Line> head { { { 0, 0 }, { 10, 0 }, true }, { { 100, 100 }, { 110, 100 }, true } };
        head.insert(head.end(), travel.begin(), travel.end());
        head.push_back({ { 50, 50 }, { 51, 50 }, true });
        return head;
    };
    struct Case {
        const char* what;
        std::vector<Line> head;
        std::size_t travels;
        std::vector<std::pair<std::size_t, bool>> crossed; // contour, piece cut free
    };
    for (const Case& c : {
             Case { "over the part", cut({ { { 95, 105 }, { 120, 105 }, false, "", 7.5 } }), 1, { { 1, true } } },
             Case { "over the hole", cut({ { { -5, 5 }, { 5, 5 }, false, "", 4 } }), 1, { { 0, false } } },
             Case { "over both", cut({ { { -5, 5 }, { 60, 5 } }, { { 60, 5 }, { 105, 120 } } }), 1,
                 { { 0, false }, { 1, true } } },
             Case { "beside them", cut({ { { -5, 20 }, { 120, 20 } } }), 1, {} },
             Case { "leaving the part", cut({ { { 110, 105 }, { 110.5, 105 } }, { { 110.5, 105 }, { 109, 105 } } }), 1,
                 {} },
             Case { "back over the part", cut({ { { 110, 105 }, { 112.5, 105 } }, { { 112.5, 105 }, { 108, 105 } } }),
                 1, { { 1, true } } },
         }) {
        SCOPED_TRACE(c.what);
        const std::vector<std::size_t> lastCut { 0, 1 };
        const TravelCrossings found = travelCrossings(c.head, contours, lastCut, sheet);
        EXPECT_EQ(found.travels, c.travels);
        std::vector<std::pair<std::size_t, bool>> crossed;
        for (const CutCrossing& x : found.crossings) {
            crossed.emplace_back(x.contour, x.pieceCutFree);
            EXPECT_EQ(x.level, c.head[2].level);
        }
        EXPECT_EQ(crossed, c.crossed);
    }
    // Before their cut nothing is crossed; the moves after the last cut are no travel.
    std::vector<Line> before { { { 50, 50 }, { 51, 50 }, true }, { { 95, 105 }, { 120, 105 } },
        { { 0, 0 }, { 10, 0 }, true }, { { 100, 100 }, { 110, 100 }, true }, { { 95, 105 }, { 120, 105 } } };
    const TravelCrossings early = travelCrossings(before, contours, { 2, 3 }, sheet);
    EXPECT_EQ(early.travels, 1u);
    EXPECT_TRUE(early.crossings.empty());
}

// The crossing check itself: travel over a square cut before is found, also
// with the head at 40 mm; travel beside it, before its cut, leaving it from
// its edge or with the head lifted to 80 mm is not.
TEST(LstRealSheetProgram, CrossingCheckFindsTravelOverPartsCutFree)
{
    const std::vector<Line> square { { { 0, 0 }, { 10, 0 } }, { { 10, 0 }, { 10, 10 } }, { { 10, 10 }, { 0, 10 } },
        { { 0, 10 }, { 0, 0 } } };
    std::vector<Line> cut = square;
    for (Line& l : cut) {
        l.laserOn = true;
    }
    const Line over { { -5, 5 }, { 15, 5 } };
    const Line beside { { -5, 12 }, { 15, 12 } };
    const Line leaving { { 10, 5 }, { 20, 5 } };
    struct Case {
        std::vector<Line> head;
        std::vector<std::string> found;
    };
    std::vector<Line> overAfter = cut;
    overAfter.push_back(over);
    std::vector<Line> overBefore { over };
    overBefore.insert(overBefore.end(), cut.begin(), cut.end());
    std::vector<Line> besideAfter = cut;
    besideAfter.push_back(beside);
    std::vector<Line> leavingAfter = cut;
    leavingAfter.push_back(leaving);
    std::vector<Line> overLow = overAfter;
    overLow.back().level = 40.0;
    std::vector<Line> overLifted = overAfter;
    overLifted.back().level = 80.0;
    for (const Case& c : { Case { overAfter, { "travel 4 over part 0" } }, Case { overBefore, {} },
             Case { besideAfter, {} }, Case { leavingAfter, {} }, Case { { over }, { "part 0 is never cut" } },
             Case { overLow, { "travel 4 over part 0" } }, Case { overLifted, {} } }) {
        EXPECT_EQ(travelsOverPartsCutFree(c.head, { square }), c.found);
    }
}

// The cut check itself, on a square plate with a round hole: a program that
// pierces in the scrap and cuts the hole, then the outline, passes; a cut a
// hundredth off the arc, a hole cut halfway, the outline cut first, a pierce
// in the plate, a laser-on path leading nowhere and an uncut outline are
// each found.
TEST(LstRealSheetProgram, CutCheckFindsPathsOffShortOrOutOfOrder)
{
    LstNesting n;
    n.sheet = lsttest::rectangle(0, 0, 100, 100);
    nkgeo::d2::InnerOuterPolygon plate;
    plate.outerPolygon = lsttest::rectangle(0, 0, 40, 40);
    nkgeo::d2::Path circle;
    circle.emplace_back(nkgeo::Point2d { 25, 20 }, nkgeo::Point2d { 15, 20 }, nkgeo::Point2d { 20, 20 },
        nkgeo::d2::Segment::Type::arcCw);
    circle.emplace_back(nkgeo::Point2d { 15, 20 }, nkgeo::Point2d { 25, 20 }, nkgeo::Point2d { 20, 20 },
        nkgeo::d2::Segment::Type::arcCw);
    plate.innerPolygons.emplace_back(circle);
    n.parts.push_back(plate);
    NestingLayout layout;
    layout.placements.push_back({ 0, lsttest::at(0, 0) });
    const std::vector<Contour> contours = placedContours(n, layout);
    ASSERT_EQ(contours.size(), 2u);

    const std::string hole = "G0 X20 Y20\r\nTC_LASER_ON(1,\"S\",40,100)\r\nG1 X25 Y20\r\n"
                             "G2 X15 Y20 I-5 J0\r\nG2 X25 Y20 I5 J0\r\nTC_LASER_OFF(2)\r\n";
    const std::string outline = "G0 X-5 Y-5\r\nTC_LASER_ON(1,\"S\",40,100)\r\nG1 X0 Y0\r\n"
                                "G1 X40 Y0\r\nG1 X40 Y40\r\nG1 X0 Y40\r\nG1 X0 Y0\r\nTC_LASER_OFF(2)\r\n";
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    struct Case {
        std::string name;
        std::string program;
        std::string found; // in a failure message; empty: none
    };
    for (const Case& c :
        {
            Case { "holes first", hole + outline, "" },
            Case { "off the arc", replaced(hole, "I-5 J0", "I-5 J0.01") + outline, "perimeter" },
            Case { "hole cut halfway", replaced(hole, "G2 X25 Y20 I5 J0\r\n", "") + outline, "perimeter" },
            Case { "outline first", outline + hole, "hole 1 after outline 0" },
            Case { "pierce in the plate", replaced(hole, "G0 X20 Y20", "G0 X30 Y20") + outline, "pierces in the part" },
            Case { "path to nowhere midway", replaced(hole, "I5 J0\r\n", "I5 J0\r\nG1 X22 Y22\r\n") + outline,
                "leads into no contour" },
            Case { "path to nowhere at the end",
                hole + replaced(outline, "G1 X0 Y0\r\nTC", "G1 X0 Y0\r\nG1 X50 Y50\r\nTC"), "leads into no contour" },
            Case { "outline never cut", hole, "contour 0 is never cut" },
        }) {
        SCOPED_TRACE(c.name);
        std::string text = "START_TEXT\r\n";
        std::size_t line = 0;
        for (std::size_t from = 0, end; (end = (c.program + "M30\r\n").find("\r\n", from)) != std::string::npos;
             from = end + 2) {
            text += "N" + std::to_string(10 * ++line) + " " + (c.program + "M30\r\n").substr(from, end - from + 2);
        }
        const std::vector<Line> moves = headMoves(asl::readNcText(text + "STOP_TEXT\r\n"));
        testing::TestPartResultArray failures;
        {
            const testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            checkCutsFollowContours(moves, contours, CutTolerance { 1e-6, 1e-3, 1e-6, 0.0, 0.5 });
        }
        std::string messages;
        for (int k = 0; k < failures.size(); ++k) {
            messages += failures.GetTestPartResult(k).message() + std::string("\n");
        }
        if (c.found.empty()) {
            EXPECT_EQ(messages, "");
        } else {
            EXPECT_NE(messages.find(c.found), std::string::npos) << messages;
        }
    }
}

} // namespace
