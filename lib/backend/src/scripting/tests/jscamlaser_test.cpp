// cam.laser through a real engine: cutting times of whole parts against the
// motion model worked out by hand, the worked examples, and every refusal of
// bad input as a script error.
#include "scriptenginetesting.h"

#include <kelo/base/data/usertables/defaults/defaulttable.h>
#include <kelo/scripting/scriptapihelp.h>
#include <kelo/scripting/scriptengine.h>

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/laser/contourclass.h>
#include <nkcam/manufacturer/trumpf/laser/nozzledata.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::testing::runText;
namespace laser = nkcam::manufacturer::trumpf::laser;

// Script helpers the test bodies call. rect runs counter-clockwise from (x0, y0), and circle is
// one arc whose from and to coincide at (cx + r, cy). The hand-worked totals depend on these start
// points, because travel has to end where a contour begins: moving a start point means changing
// the travel distances in the tests as well.
const char* prelude = R"(
var u = kelo.geo.util;
var c = kelo.cam.laser;
var P = function (x, y) { return { entries: [x, y] }; };
var L = function (a, b, c, d) { return { type: "line", content: { from: P(a, b), to: P(c, d) } }; };
var A = function (a, b, c, d, cx, cy, ccw) {
    return { type: "arc", content: { from: P(a, b), to: P(c, d), center: P(cx, cy), ccw: ccw } };
};
var rect = function (x0, y0, x1, y1) { return [L(x0, y0, x1, y0), L(x1, y0, x1, y1), L(x1, y1, x0, y1), L(x0, y1, x0, y0)]; };
var poly = function (segments) { return u.outerPolygon(u.createIop(segments)); };
var rectangle = function (x0, y0, x1, y1) { return poly(rect(x0, y0, x1, y1)); };
var circle = function (cx, cy, r) { return poly([A(cx + r, cy, cx + r, cy, cx, cy, true)]); };
)";

// Seventeen significant digits bring a double back unchanged from its text, so the script
// calculates with the same speed as the C++ side. With the default six digits, 81.666… would
// arrive as 81.6667, and a contour of several seconds would be off by more than the 1e-9 tolerated
// below.
QString num(double value)
{
    return QString::number(value, 'g', 17);
}

// GoogleTest builds a new fixture for each TEST_F, so script state does not pass from one test to
// another. Within one test all bodies run in the same engine, which is what lets the refusal test
// check that the engine still answers afterwards.
class JsCamLaserTest : public ::testing::Test {
protected:
    // Puts the prelude in front of the body, so bodies may use c, u, P, L, A and the shape helpers
    // without declaring them.
    ScriptResult run(const QString& body) { return kelo::testing::runAfterPrelude(engine, prelude, body); }
    double number(const QString& body) { return kelo::testing::returned(run(body), body).toDouble(); }
    std::string error(const QString& body)
    {
        // The refusal table compares whole messages, so the script location has to come off first.
        // failure also gets the body, and the result is a std::string, which makes EXPECT_EQ
        // against a const char* compare text and not pointers.
        return kelo::testing::withoutLocation(kelo::testing::failure(run(body), body));
    }

    // One engine per test object; the helpers above all run their scripts in it.
    MainScriptEngine engine { false, false, {}, std::nullopt };
};

// The motion model by hand. A straight leg that reaches the speed v:
// accelerate from vin at a, cruise, brake to vout.
double leg(double length, double vin, double vout, double v, double a)
{
    // Distance from v² = vin² + 2·a·s. Braking is the same formula run backwards.
    const double accelerating = (v * v - vin * vin) / (2 * a);
    const double braking = (v * v - vout * vout) / (2 * a);
    // If the two ramps together were longer than the leg, the cruise term below would turn
    // negative and the sum would be a wrong but plausible time. The check reports that case; it
    // does not stop the calculation.
    EXPECT_LE(accelerating + braking, length) << "the leg must reach its speed";
    // Example: length 100, from 0 to 8.854 at v = 100 and a = 1000. The ramps take 0.1 s and
    // 0.0911 s over 5 and 4.961 mm, the remaining 90.04 mm take 0.9004 s, together 1.0915 s.
    return (v - vin) / a + (v - vout) / a + (length - accelerating - braking) / v;
}

// A rectangle from rest to rest: every corner is passed at 0.28·sqrt(a).
double rectangleTime(double w, double h, double v, double a)
{
    // Capped by v, since a corner cannot be passed faster than the contour is cut. With a = 10000
    // the corner speed is 28 mm/s, with a = 1000 about 8.85 mm/s.
    const double corner = std::min(0.28 * std::sqrt(a), v);
    // Three corners are passed at speed. The fourth is both start and end, so the first leg begins
    // at 0 and the last one ends at 0.
    return leg(w, 0, corner, v, a) + leg(h, corner, corner, v, a) + leg(w, corner, corner, v, a)
        + leg(h, corner, 0, v, a);
}

// A full circle as one arc: at most 0.28·sqrt(r·a), from rest to rest.
double circleTime(double r, double v, double a)
{
    // The arc limit grows with the radius. At a = 10000 a radius of 40 allows about 177 mm/s: a
    // cutting speed of 81.7 stays the limit, one of 191.7 is cut down to 177. A radius of 1.5
    // allows about 34.3 mm/s.
    const double w = std::min(0.28 * std::sqrt(r * a), v);
    const double length = 2 * std::numbers::pi * r;
    // Speeding up and braking take w²/(2a) each, so w²/a must fit into the circumference for the
    // formula below to hold.
    EXPECT_LE(w * w / a, length);
    return 2 * w / a + (length - w * w / a) / w;
}

// Travel from rest to rest along a straight line.
double travel(double length, double v, double a)
{
    // Below v²/a the move never reaches v: it accelerates over half the length and brakes over the
    // other half, each half taking sqrt(length / a). At exactly v²/a both branches give 2v/a, so
    // there is no jump between them.
    return length >= v * v / a ? length / v + v / a : 2 * std::sqrt(length / a);
}

// Looks up one row of the built-in tables, the speed for laserSheetCuttingSpeed and the pierce
// time for any other type passed. Thickness is compared exactly, so callers must pass the very
// value the table lists.
double defaultRow(kelo::rowapi::Type type, const char* material, const char* gas, double thickness)
{
    using kelo::rowapi::Type;
    const auto table = kelo::defaultTable(type);
    if (type == Type::laserSheetCuttingSpeed) {
        for (const auto& row : std::get<static_cast<std::size_t>(Type::laserSheetCuttingSpeed)>(table)) {
            if (row.sheetCuttingMaterialId == material && row.laserSheetCuttingGasId == gas
                && row.thickness == thickness) {
                return row.speed;
            }
        }
    } else {
        for (const auto& row : std::get<static_cast<std::size_t>(Type::laserSheetCuttingPierceTime)>(table)) {
            if (row.sheetCuttingMaterialId == material && row.laserSheetCuttingGasId == gas
                && row.thickness == thickness) {
                return row.time;
            }
        }
    }
    // Reached when no row matches. The failure is recorded and the test goes on with 0, so the
    // comparison in the caller fails too.
    ADD_FAILURE() << "no default row " << material << " " << gas << " " << thickness;
    return 0;
}

// The cut technology of an LTT that lists the default speed (m/min) for big
// contours, half of it for small ones, 10 m/s² and the default pierce time.
laser::CutTechnology technologyOf(double speed, double pierce, double thickness, laser::MaterialClass material)
{
    // Builds one identifier entry with its unit. The number serves both as map key and as the
    // identifier's own number, and data.values below must use the same keys.
    const auto unit = [](std::uint32_t n, const char* u) {
        return std::pair { n, nkcam::manufacturer::trumpf::program::Identifier { n, "", u, 'Z' } };
    };
    laser::LttData data;
    data.identifiers
        = { unit(490, "m/min"), unit(380, "m/min"), unit(270, "m/min"), unit(190, "m/s2"), unit(2090, "s") };
    // Speeds stay in m/min and the acceleration in m/s², as the units above say; the test then
    // expects the result in mm/s and mm/s². A speed of 4.9 should come out as 81.67 for big
    // contours and 40.83 for small ones.
    data.values = { { 490, speed / 2 }, { 380, speed * 0.75 }, { 270, speed }, { 190, 10.0 }, { 2090, pierce } };
    const std::vector<laser::LttEntry> entries { { "LTT", data } };
    // at(0) throws if nozzleData returns an empty list, which fails the test instead of reading
    // past the end.
    return laser::nozzleData({}, entries, thickness, material, false, std::nullopt).at(0);
}

TEST_F(JsCamLaserTest, CuttingTimesOfPartsAgainstTheMotionModelByHand)
{
    // One sheet per row. The numbers are written out by hand and checked against the default
    // tables first, so the expected times do not come from the code under test.
    struct Material {
        const char* material;
        const char* gas;
        double thickness;
        laser::MaterialClass materialClass;
        double speed; // m/min, big contours
        double pierce; // s
        bool holesAreSmall; // a hole of radius 1.5 (7.07 mm²) on this sheet
    };
    const Material materials[] = {
        { "1.0038", "O2", 3, laser::MaterialClass::structuralSteel, 4.9, 0.38, true },
        { "1.4301", "N2", 1, laser::MaterialClass::stainlessSteel, 11.5, 0.35, false },
    };
    // Travel at the axis limits of an L3050: 200 m/min and 17 m/s².
    const double vTravel = 200 * 1000.0 / 60;
    // At these limits a move needs v²/a, about 654 mm, to reach full speed. The moves in this test
    // are shorter, so travel takes its second branch, 2·sqrt(length / a).
    const double aTravel = 17000;
    // The 10 m/s² from technologyOf, in mm/s².
    const double a = 10000;
    // Where the head starts. The scripts below spell the same point as P(-50, -50), so both have
    // to change together.
    const double park[2] = { -50, -50 };

    for (const Material& m : materials) {
        SCOPED_TRACE(m.material);
        // Ties the hand-written speed to the built-in table: a changed default shows up here,
        // apart from any error in the time calculation.
        EXPECT_EQ(defaultRow(kelo::rowapi::Type::laserSheetCuttingSpeed, m.material, m.gas, m.thickness), m.speed);
        EXPECT_EQ(
            defaultRow(kelo::rowapi::Type::laserSheetCuttingPierceTime, m.material, m.gas, m.thickness), m.pierce);
        const laser::CutTechnology t = technologyOf(m.speed, m.pierce, m.thickness, m.materialClass);
        // From m/min to mm/s: 4.9 becomes 81.67 and 11.5 becomes 191.67.
        const double vBig = m.speed * 1000 / 60;
        const double vSmall = m.speed / 2 * 1000 / 60;
        // Index 2 holds the speed for big contours and index 0 the one for small ones. The script
        // below picks the hole speed by casting the contour class to such an index, so the enum
        // order and the array order have to agree.
        EXPECT_NEAR(t.cuttingSpeeds[2], vBig, 1e-12);
        EXPECT_NEAR(t.cuttingSpeeds[0], vSmall, 1e-12);
        EXPECT_EQ(t.cuttingAccelerations[0], a);
        EXPECT_EQ(t.pierceTimes[0], m.pierce);
        // The class depends on area and thickness together: the same 7.07 mm² hole is small on the
        // 3 mm sheet and not on the 1 mm sheet.
        const auto holeClass = laser::contourType(std::numbers::pi * 1.5 * 1.5, m.thickness);
        EXPECT_EQ(holeClass == laser::ContourType::smallContour, m.holesAreSmall);
        EXPECT_EQ(laser::contourType(200 * 100, m.thickness), laser::ContourType::bigContour);
        const double vHole = m.holesAreSmall ? vSmall : vBig;

        // The script side: the speeds come from the technology, the times from cam.laser.
        const QString speeds
            = QStringLiteral("var vBig = %1, vHole = %2, a = %3, pierce = %4, vT = %5, aT = %6;")
                  .arg(num(t.cuttingSpeeds[2]), num(t.cuttingSpeeds[static_cast<std::size_t>(holeClass)]),
                      num(t.cuttingAccelerations[0]), num(t.pierceTimes[0]), num(vTravel), num(aTravel));

        // A rectangle 200 × 100.
        const double rectangle
            = m.pierce + rectangleTime(200, 100, vBig, a) + travel(std::hypot(50.0, 50.0), vTravel, aTravel);
        // The travel ends at (0, 0), the first corner of the rectangle, hence hypot(50, 50). The
        // speeds string declares the variables and must come before the return statement.
        EXPECT_NEAR(number(speeds
                        + "return pierce + c.computeContourTime(rectangle(0, 0, 200, 100), vBig, a)"
                          " + c.computePointsTime([P(-50, -50), P(0, 0)], vT, aT);"),
            rectangle, 1e-9);

        // A circle of radius 40.
        const double circle = m.pierce + circleTime(40, vBig, a) + travel(std::hypot(390.0, 100.0), vTravel, aTravel);
        // The circle begins at its rightmost point, (300 + 40, 50), so the travel from (-50, -50)
        // covers 390 by 100.
        EXPECT_NEAR(number(speeds
                        + "return pierce + c.computeContourTime(circle(300, 50, 40), vBig, a)"
                          " + c.computePointsTime([P(-50, -50), P(340, 50)], vT, aT);"),
            circle, 1e-9);

        // A plate 300 × 200 with four holes of radius 1.5: holes first, then the outline.
        const double centres[4][2] = { { 50, 50 }, { 250, 50 }, { 250, 150 }, { 50, 150 } };
        // Five pierces: one for each of the four holes and one for the outline.
        double part = 5 * m.pierce + rectangleTime(300, 200, vBig, a);
        double x = park[0];
        double y = park[1];
        for (const auto& centre : centres) {
            part += circleTime(1.5, vHole, a);
            // Goes to the start point of the next hole, 1.5 to the right of its centre. Since a
            // full circle ends where it began, that point is also where the following travel
            // starts.
            part += travel(std::hypot(centre[0] + 1.5 - x, centre[1] - y), vTravel, aTravel);
            x = centre[0] + 1.5;
            y = centre[1];
        }
        // The last travel goes to the outline's first corner at the origin, so its length is
        // simply hypot(x, y).
        part += travel(std::hypot(x, y), vTravel, aTravel);
        // The script hands over the tour in one call, six points with five moves, while the C++
        // side adds up rest-to-rest moves. They agree only if computePointsTime stops at each
        // point, as it must for piercing.
        EXPECT_NEAR(number(speeds
                        + "var holes = [[50, 50], [250, 50], [250, 150], [50, 150]];"
                          "var total = 5 * pierce + c.computeContourTime(rectangle(0, 0, 300, 200), vBig, a);"
                          "var tour = [P(-50, -50)];"
                          "holes.forEach(function (h) {"
                          "  total += c.computeContourTime(circle(h[0], h[1], 1.5), vHole, a);"
                          "  tour.push(P(h[0] + 1.5, h[1]));"
                          "});"
                          "tour.push(P(0, 0));"
                          "return total + c.computePointsTime(tour, vT, aT);"),
            part, 1e-9);
    }
}

TEST_F(JsCamLaserTest, WorkedExamples)
{
    // With fewer than two points there is no move, and the result is exactly 0.
    EXPECT_EQ(number("return c.computePointsTime([], 1000, 5000);"), 0.0);
    EXPECT_EQ(number("return c.computePointsTime([P(3, 4)], 1000, 5000);"), 0.0);
    // Reaching 1000 mm/s and braking again needs 1000² / 5000 = 200 mm. A move of 100 stays below
    // that and takes 2·sqrt(100 / 5000); the move of 1000 on the next line takes 1 + 0.2 s.
    EXPECT_NEAR(number("return c.computePointsTime([P(0, 0), P(100, 0)], 1000, 5000);"), 2 * std::sqrt(0.02), 1e-12);
    EXPECT_NEAR(number("return c.computePointsTime([P(0, 0), P(1000, 0)], 1000, 5000);"), 1.2, 1e-12);
    // A repeated point is a move of length 0 and adds no time.
    EXPECT_NEAR(number("return c.computePointsTime([P(0, 0), P(1000, 0), P(1000, 0)], 1000, 5000);"), 1.2, 1e-12);
    // The three points lie on one line, yet the middle one is a stop: about 0.283 + 1.2 s, where a
    // single run over 1100 mm would take 1.3 s.
    EXPECT_NEAR(number("return c.computePointsTime([P(0, 0), P(100, 0), P(1100, 0)], 1000, 5000);"),
        2 * std::sqrt(0.02) + 1.2, 1e-12);

    // A gap of 5 is bridged by a line; a gap of 0.00005 is not.
    const double bridged = number("return c.computeSegmentsTime([L(0, 0, 100, 0), L(105, 0, 205, 0)], 100, 1000);");
    // The bridge counts as path at full speed, without a stop: 100 + 5 + 100 mm at 100 mm/s, plus
    // 0.1 s for one start and one stop.
    EXPECT_NEAR(bridged, 205.0 / 100 + 0.1, 1e-9);
    const double joined
        = number("return c.computeSegmentsTime([L(0, 0, 100, 0), L(100.00005, 0, 200.00005, 0)], 100, 1000);");
    EXPECT_NEAR(joined, 200.0 / 100 + 0.1, 1e-6);
    EXPECT_EQ(number("return c.computeSegmentsTime([], 100, 1000);"), 0.0);
    // The square runs without corner slow-down as segments, with it as a contour.
    EXPECT_NEAR(number("return c.computeSegmentsTime(rect(0, 0, 100, 100), 100, 1000);"), 4.1, 1e-9);
    // Corner speed is 0.28·sqrt(1000) = 8.854 mm/s. The first and last legs take 1.0915 s each and
    // the two between them 1.0831 s each.
    EXPECT_NEAR(number("return c.computeContourTime(rectangle(0, 0, 100, 100), 100, 1000);"), 4.349226, 1e-6);
    // Arcs slow the contour down, not the segments.
    const double arcs = number("return c.computeSegmentsTime([A(10, 0, 10, 0, 0, 0, true)], 100, 1000);");
    const double contour = number("return c.computeContourTime(circle(0, 0, 10), 100, 1000);");
    // The arc limit is 0.28·sqrt(10 · 1000) = 28 mm/s, so the 62.83 mm take 0.056 s for the ramps
    // and 2.216 s for the rest.
    EXPECT_NEAR(contour, 2.271995, 1e-6);
    EXPECT_LT(arcs, contour);
}

TEST_F(JsCamLaserTest, BadInputIsAScriptErrorNeverACrash)
{
    struct Case {
        const char* body;
        const char* error;
    };
    // Two kinds of refusal: a failed argument conversion, which names the position, parameter and
    // offending field, and the function's own checks, which begin with its name. Among the latter
    // are a line of length 0, an arc whose centre lies on its end points, and limits that are
    // refused even for an empty list. Points at ±1e308 are finite, but their distance of 2e308
    // overflows a double.
    const Case cases[] = {
        { "c.computeSegmentsTime([L(0, 0, 1, 0), L(1, 0, 1, 0)], 100, 1000);",
            "cam.laser.computeSegmentsTime():  Invalid segment(s) submitted." },
        { "c.computeSegmentsTime([L(0, 0, NaN, 0)], 100, 1000);",
            "cam.laser.computeSegmentsTime():  Invalid segment(s) submitted." },
        { "c.computeSegmentsTime([A(1, 0, 1, 0, 1, 0, true)], 100, 1000);",
            "cam.laser.computeSegmentsTime():  Invalid segment(s) submitted." },
        { "c.computeContourTime({ path: [] }, 100, 1000);",
            "Error converting script argument of type Polygon (argument 1 \"polygon\" is an object) for function "
            "\"computeContourTime\"" },
        // Text that is no number and booleans are no numbers: read as 0 or 1,
        // they would give a time for a speed nobody gave.
        { "c.computeContourTime(rectangle(0, 0, 1, 1), 'fast', 1000);",
            "Error converting script argument of type number (argument 2 \"vMax\" is a string) for function "
            "\"computeContourTime\"" },
        { "c.computeSegmentsTime([L(0, 0, 1, 0)], 100, true);",
            "Error converting script argument of type number (argument 3 \"aMax\" is a boolean) for function "
            "\"computeSegmentsTime\"" },
        { "c.computePointsTime([P(0, 0), P('x', 'y')], 100, 1000);",
            "Error converting script argument of type readonly Readonly<Point2>[] (argument 1 \"points\", field "
            "\"[1].entries[0]\" is a string) for function \"computePointsTime\"" },
        { "c.computePointsTime([P(0, 0), P(false, true)], 100, 1000);",
            "Error converting script argument of type readonly Readonly<Point2>[] (argument 1 \"points\", field "
            "\"[1].entries[0]\" is a boolean) for function \"computePointsTime\"" },
        { "c.computeContourTime(rectangle(0, 0, 1, 1), 100, {});",
            "Error converting script argument of type number (argument 3 \"aMax\" is an object) for function "
            "\"computeContourTime\"" },
        { "c.computePointsTime([P(0, 0), P(NaN, 1)], 100, 1000);",
            "cam.laser.computePointsTime():  Invalid point(s) submitted." },
        { "c.computePointsTime([P(0, 0), P(1, 1)], 0, 1000);",
            "cam.laser.computePointsTime():  vMax must be a positive finite number of mm/s, got 0." },
        { "c.computePointsTime([P(0, 0), P(1, 1)], -5, 1000);",
            "cam.laser.computePointsTime():  vMax must be a positive finite number of mm/s, got -5." },
        { "c.computeContourTime(rectangle(0, 0, 1, 1), NaN, 1000);",
            "cam.laser.computeContourTime():  vMax must be a positive finite number of mm/s, got nan." },
        { "c.computeSegmentsTime([], 100, Infinity);",
            "cam.laser.computeSegmentsTime():  aMax must be a positive finite number of mm/s^2, got inf." },
        { "c.computePointsTime([P(-1e308, 0), P(1e308, 0)], 100, 1000);",
            "cam.laser.computePointsTime():  The time is not a finite number: the geometry is out of range." },
        { "c.computeSegmentsTime([L(0, 0, 1, 0)], 100, 0);",
            "cam.laser.computeSegmentsTime():  aMax must be a positive finite number of mm/s^2, got 0." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The whole text must match, including the two spaces after the colon.
        EXPECT_EQ(error(QString::fromUtf8(c.body)), c.error);
    }
    // The engine still works after every refusal, and the text of a number is that number.
    EXPECT_NEAR(number("return c.computePointsTime([P(0, 0), P(1000, 0)], 1000, 5000);"), 1.2, 1e-12);
    // Numeric strings are converted, surrounding blanks and exponent included, so this is the same
    // 1000 mm move as above. Compare 'fast' and 'x' in the table, which are refused.
    EXPECT_NEAR(number("return c.computePointsTime([P('0', 0), P(' 1e3 ', 0)], '1000', 5000);"), 1.2, 1e-12);
}

TEST(JsCamLaserHelp, EntriesOfTheThreeFunctions)
{
    using kelo::backend::ScriptApiHelpEntry;
    const std::vector<ScriptApiHelpEntry> entries = kelo::backend::collectScriptApiHelp();
    // Finds an entry by its exact topic. A missing one is reported and replaced by an empty entry,
    // so the end iterator is not dereferenced and the checks that follow fail normally.
    const auto find = [&](const std::string& topic) {
        const auto found = std::find_if(
            entries.begin(), entries.end(), [&](const ScriptApiHelpEntry& e) { return e.topic == topic; });
        EXPECT_NE(found, entries.end()) << topic;
        return found == entries.end() ? ScriptApiHelpEntry {} : *found;
    };
    const auto module = find("kelo.cam.laser");
    EXPECT_EQ(module.brief, "Laser sheet cutting related functions");
    EXPECT_EQ(module.text,
        "\nAvailable functions:\n\n"
        "  computeContourTime     Compute the time it takes to traverse a given contour while not exceeding "
        "acceleration and velocity thresholds\n"
        "  computeSegmentsTime    Compute the time it takes to traverse a given list of segments while not exceeding "
        "acceleration and velocity thresholds\n"
        "  computePointsTime      Compute the time it takes to visit all listed points in their given order while not "
        "exceeding acceleration and velocity thresholds\n");
    // A function's topic is its full signature, so renaming a parameter or changing a type makes
    // this lookup fail.
    const auto segments
        = find("kelo.cam.laser.computeSegmentsTime(readonly Readonly<Segment>[] segments, number vMax, number aMax)");
    EXPECT_EQ(segments.text,
        "The Segments do not need to form a closed path.  Potential gaps are bridged by line segments internally.\n");
    const auto points
        = find("kelo.cam.laser.computePointsTime(readonly Readonly<Point2>[] points, number vMax, number aMax)");
    // No text beyond the brief is expected for this function.
    EXPECT_EQ(points.text, "");
    EXPECT_FALSE(points.isModule);
}

} // namespace
