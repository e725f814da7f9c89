/*
 * Builds the solid bodies the tests work on and turns STEP text back into boundary
 * representations. Bent shapes start in profile(), which draws a closed cross-section in the plane
 * z = 0 and sweeps it; tray() fuses such pieces to a base, and corrugated() retraces the same walk
 * to place its holes. Bodies are taken by value and handed on by move, so no state is shared
 * between calls. A failed kit operation throws in the builders, except that corrugated() returns
 * null when a hole fails, and the fixture readers answer a missing file with an empty result.
 */
#include "sheetbodies.h"

#include <kelo/testing/fixtures.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/prebrep.h>
#include <nkgeo/d3/stepimport.h>
#include <nkgeo/kit/bodyops.h>
#include <nkgeo/kit/curve.h>
#include <nkgeo/kit/facesfromcurves.h>
#include <nkgeo/kit/primitives.h>
#include <nkgeo/kit/solidboolean.h>
#include <nkgeo/kit/stepwrite.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace sheetbodies {

using nkgeo::Point2d;
using nkgeo::Point3d;
using nkgeo::Vector3d;
namespace kit = nkgeo::kit;

std::shared_ptr<const nkgeo::d3::Brep> brepOf(kit::Body body)
{
    return nkgeo::d3::Brep::fromKitBody(std::move(body));
}

kit::Body plate(double length, double width, double thickness)
{
    return kit::makeBox(Point3d(0, 0, 0), length, width, thickness);
}

namespace {

// A plane vector for walking the section; at() lifts it to z = 0 when a curve needs a 3D point.
struct P2 {
    double x;
    double y;
};
P2 operator+(P2 a, P2 b)
{
    return { a.x + b.x, a.y + b.y };
}
P2 operator*(double s, P2 a)
{
    return { s * a.x, s * a.y };
}
Point3d at(P2 p)
{
    return Point3d(p.x, p.y, 0);
}

} // namespace

// Walks the section's bottom line from the origin, drawing each flange and bend together with its
// parallel at `thickness` to the left. A positive angle turns left, a negative one right, in
// degrees. `bendRadius` is the inner radius, and `radii` overrides it for the first bends, as far
// as it reaches.
kit::Body profile(double thickness, double bendRadius, double width, const std::vector<double>& lengths,
    const std::vector<double>& angles, const std::vector<double>& radii)
{
    // This also rejects an empty `lengths`, so the walk has at least one flange.
    if (lengths.size() != angles.size() + 1) {
        throw std::invalid_argument("one more flange than bends");
    }
    std::vector<kit::Curve> curves;
    P2 p { 0, 0 };
    double heading = 0.0; // degrees
    const auto dir = [&] {
        const double a = heading * std::numbers::pi / 180;
        return P2 { std::cos(a), std::sin(a) };
    };
    const auto left = [&] {
        const P2 d = dir();
        return P2 { -d.y, d.x };
    };
    // Both starting corners are kept because the walk overwrites p and the heading, and the
    // closing line at this end is drawn last.
    const P2 start = p;
    const P2 startB = p + thickness * left();
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const P2 n = left();
        const P2 q = p + lengths[i] * dir();
        // A flange of length 0 joins two bends directly.
        if (lengths[i] > 0) {
            curves.push_back(kit::lineCurve(at(p), at(q)));
            curves.push_back(kit::lineCurve(at(p + thickness * n), at(q + thickness * n)));
        }
        p = q;
        if (i == angles.size()) {
            break;
        }
        const double a = angles[i];
        const double radius = i < radii.size() ? radii[i] : bendRadius;
        if (a > 0) {
            // A left bend has its centre on the upper side, so the bottom line takes the outer
            // arc. With thickness 2, radius 2, heading 0 and p = (30, 0), a 90 degree bend has
            // centre (30, 4), runs from -90 to 0 degrees and ends at p = (34, 4).
            const P2 c = p + (radius + thickness) * n;
            const double phi0 = heading - 90;
            curves.push_back(kit::arcCurve(at(c), radius + thickness, phi0, phi0 + a));
            curves.push_back(kit::arcCurve(at(c), radius, phi0, phi0 + a));
            heading += a;
            const double phi = (phi0 + a) * std::numbers::pi / 180;
            p = c + (radius + thickness) * P2 { std::cos(phi), std::sin(phi) };
        } else {
            // A right bend has its centre below, so the bottom line takes the inner arc. With
            // radius 2, heading 0 and p = (30, 0), a bend of -90 has centre (30, -2) and ends at p
            // = (32, -2). As the angle is negative, the arcs are given from phi0 + a up to phi0,
            // keeping their angles ascending as in the other branch.
            const P2 c = p + (-radius) * n;
            const double phi0 = heading + 90;
            curves.push_back(kit::arcCurve(at(c), radius, phi0 + a, phi0));
            curves.push_back(kit::arcCurve(at(c), radius + thickness, phi0 + a, phi0));
            heading += a;
            const double phi = (phi0 + a) * std::numbers::pi / 180;
            p = c + radius * P2 { std::cos(phi), std::sin(phi) };
        }
    }
    curves.push_back(kit::lineCurve(at(start), at(startB)));
    // left() now uses the heading after the last bend, so this line is square to the last flange
    // and meets the ends of both outlines.
    curves.push_back(kit::lineCurve(at(p), at(p + thickness * left())));
    kit::Body faces;
    if (!kit::addFacesFromCurves(faces, curves, 1e-6).success) {
        throw std::runtime_error("profile section not closed");
    }
    return kit::makePrism(faces, width);
}

// Each cylinder starts 1 below zMin and ends 1 above zMax, so its end faces never coincide with
// faces at those heights: for 0 to 2 it runs from -1 to 3.
kit::Body withHoles(kit::Body body, const std::vector<Point2d>& centres, double radius, double zMin, double zMax)
{
    for (const Point2d& c : centres) {
        kit::Body cylinder = kit::makeCylinder(Point3d(c.x(), c.y(), zMin - 1), radius, zMax - zMin + 2);
        if (!kit::solidBooleanOperation(body, std::move(cylinder), kit::BooleanType::subtract)) {
            throw std::runtime_error("hole not cut");
        }
    }
    return body;
}

// Cuts polygonal holes, with corners 5 from their centres, on a grid of pitch 20 with ten to a
// row. The row count rounds up: 25 holes need 3 rows and a plate of 220 x 80, the last row being
// half filled.
kit::Body perforatedPlate(double thickness, int holes, int sides)
{
    const int perRow = 10;
    const int rows = (holes + perRow - 1) / perRow;
    const double pitch = 20.0;
    kit::Body plate = kit::makeBox(Point3d(0, 0, 0), pitch * (perRow + 1), pitch * (rows + 1), thickness);
    for (int i = 0; i < holes; ++i) {
        // Row and column come from integer division: hole 13 is at column 3, row 1, so its centre
        // is (80, 40).
        const double cx = pitch * (1 + i % perRow);
        const double cy = pitch * (1 + i / perRow);
        std::vector<kit::Curve> curves;
        for (int k = 0; k < sides; ++k) {
            // The end of one side and the start of the next come from the same expression, so
            // neighbouring corners match; only the last corner, at a full turn, may differ from
            // the first by rounding.
            const double a0 = 2 * std::numbers::pi * k / sides;
            const double a1 = 2 * std::numbers::pi * (k + 1) / sides;
            curves.push_back(kit::lineCurve(Point3d(cx + 5 * std::cos(a0), cy + 5 * std::sin(a0), 0),
                Point3d(cx + 5 * std::cos(a1), cy + 5 * std::sin(a1), 0)));
        }
        kit::Body section;
        if (!kit::addFacesFromCurves(section, curves, 1e-6).success) {
            throw std::runtime_error("hole section not closed");
        }
        kit::Body hole = kit::makePrism(section, thickness + 2);
        // The prism is 2 longer than the plate is thick and is lowered by 1, so it stands out on
        // both sides. The cut runs only if the placement succeeded.
        if (!kit::placeBody(hole, Point3d(0, 0, -1), Vector3d(1, 0, 0), Vector3d(0, 1, 0))
            || !kit::solidBooleanOperation(plate, std::move(hole), kit::BooleanType::subtract)) {
            throw std::runtime_error("hole not cut");
        }
    }
    return plate;
}

// `height` is the outer height from the underside: with height 20, thickness 2 and radius 2 the
// bend ends at 4 and the upright part adds 16. Length and width must exceed twice the relief, or
// no flange length remains.
kit::Body tray(double length, double width, double height, double thickness, double radius)
{
    // Corner reliefs: each flange stops this far from the corners.
    const double relief = radius + thickness + 1.0;
    kit::Body base = kit::makeBox(Point3d(0, 0, 0), length, width, thickness);
    // A profile runs along its local x with the material above local y = 0 and
    // is swept along local x cross y; local y is up. Each flange starts 1 inside
    // the base edge so that the two fuse, and is swept along the edge.
    struct Side {
        Point3d origin;
        Vector3d outward;
        double along;
    };
    // The sweep direction is outward cross up, which decides at which end of its edge each origin
    // lies. For the first side, (1, 0, 0) cross (0, 0, 1) is (0, -1, 0), so that flange starts at
    // width - relief and runs down to relief.
    const Side sides[] = {
        { Point3d(length - 1.0, width - relief, 0), Vector3d(1, 0, 0), width - 2 * relief },
        { Point3d(1.0, relief, 0), Vector3d(-1, 0, 0), width - 2 * relief },
        { Point3d(relief, width - 1.0, 0), Vector3d(0, 1, 0), length - 2 * relief },
        { Point3d(length - relief, 1.0, 0), Vector3d(0, -1, 0), length - 2 * relief },
    };
    for (const Side& side : sides) {
        kit::Body piece = profile(thickness, radius, side.along, { 1.0, height - radius - thickness }, { 90.0 });
        if (!kit::placeBody(piece, side.origin, side.outward, Vector3d(0, 0, 1))) {
            throw std::runtime_error("flange not placed");
        }
        if (!kit::solidBooleanOperation(base, std::move(piece), kit::BooleanType::unite)) {
            throw std::runtime_error("flange not fused");
        }
    }
    return base;
}

kit::Body placed(kit::Body body, const Point3d& origin, const Vector3d& xAxis, const Vector3d& yAxis)
{
    if (!kit::placeBody(body, origin, xAxis, yAxis)) {
        throw std::runtime_error("body not placed");
    }
    return body;
}

std::filesystem::path fixturesRoot()
{
    return kelo::testing::fixturesRoot();
}

std::string stepText(const kit::Body& body)
{
    kit::StepWriteModel model;
    model.records.push_back({ "part", &body, {} });
    const auto text = kit::writeStep(model);
    if (!text) {
        throw std::runtime_error("body not written");
    }
    return *text;
}

// Returns the text with the faces of its first closed shell in different orders: as listed,
// reversed, then with each later face moved to the front. Faces #1, #2, #3 give 1-2-3, 3-2-1,
// 2-1-3 and 3-1-2. Everything outside the list stays as it was.
std::vector<std::string> faceOrders(const std::string& text)
{
    const std::string shell = "CLOSED_SHELL('',(";
    const auto at = text.find(shell);
    // A missing shell carries npos through to `end`, so the one check below covers both a missing
    // start and a missing end.
    const auto end = at == std::string::npos ? at : text.find(')', at + shell.size());
    if (end == std::string::npos) {
        throw std::runtime_error("no closed shell in the file");
    }
    const std::string list = text.substr(at + shell.size(), end - at - shell.size());
    std::vector<std::string> faces;
    const std::regex reference("#[0-9]+");
    for (std::sregex_iterator it(list.begin(), list.end(), reference), last; it != last; ++it) {
        faces.push_back(it->str());
    }
    const auto listed = [&](const std::vector<std::string>& order) {
        std::string joined;
        for (const auto& face : order) {
            joined += (joined.empty() ? "" : ",") + face;
        }
        return text.substr(0, at + shell.size()) + joined + text.substr(end);
    };
    std::vector<std::string> texts { listed(faces), listed({ faces.rbegin(), faces.rend() }) };
    for (std::size_t i = 1; i < faces.size(); ++i) {
        auto order = faces;
        // Rotating just the first i + 1 entries brings face i to the front and keeps the others in
        // their relative order.
        std::rotate(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(i),
            order.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        texts.push_back(listed(order));
    }
    return texts;
}

std::vector<std::shared_ptr<const nkgeo::d3::Brep>> stepBreps(const std::string& text)
{
    std::vector<std::shared_ptr<const nkgeo::d3::Brep>> breps;
    const auto assembly = nkgeo::d3::readStep(text);
    if (!assembly) {
        return breps;
    }
    // In the order a walk of the tree meets the bodies first, each node
    // before its children: the tree's own body list follows object addresses,
    // so its first body changes from run to run.
    std::vector<const nkgeo::d3::PreBrep*> seen;
    std::vector<const nkgeo::d3::Assembly*> pending { assembly.get() };
    while (!pending.empty()) {
        const nkgeo::d3::Assembly* node = pending.back();
        pending.pop_back();
        const auto& pre = node->preBrep();
        // A body used by several nodes is taken once, at its first occurrence. It is noted as seen
        // before its brep is requested, so one that yields none is not tried again.
        if (pre && std::find(seen.begin(), seen.end(), pre.get()) == seen.end()) {
            seen.push_back(pre.get());
            if (auto brep = pre->brep()) {
                breps.push_back(brep);
            }
        }
        // The stack hands out the last pushed node first, so children are pushed in reverse to be
        // visited in their listed order.
        for (auto child = node->subAssemblies.rbegin(); child != node->subAssemblies.rend(); ++child) {
            if (*child) {
                pending.push_back(child->get());
            }
        }
    }
    return breps;
}

// No fixtures folder, an unopened file and unreadable STEP text all give an empty list, so a
// caller cannot tell them apart.
std::vector<std::shared_ptr<const nkgeo::d3::Brep>> fixtureBreps(const std::string& relative)
{
    const auto root = fixturesRoot();
    if (root.empty()) {
        return {};
    }
    std::ifstream in(root / relative, std::ios::binary);
    if (!in) {
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return stepBreps(text.str());
}

std::shared_ptr<const nkgeo::d3::Brep> fixtureBrep(const std::string& relative)
{
    const auto breps = fixtureBreps(relative);
    return breps.empty() ? nullptr : breps.front();
}

// 21 flanges 30 long (t 2, r 2, width 100) joined by 20 bends of alternately
// `angle` and -`angle` degrees; with `holes`, five holes of radius 3 through
// each of the first 20 flanges.
std::shared_ptr<const nkgeo::d3::Brep> corrugated(double angle, bool holes)
{
    // These values build the profile and also steer the hole positions below, so both uses must
    // stay in step.
    const double t = 2;
    const double r = 2;
    const double length = 30;
    std::vector<double> lengths(21, length);
    std::vector<double> angles;
    for (int i = 0; i < 20; ++i) {
        angles.push_back(i % 2 == 0 ? angle : -angle);
    }
    kit::Body body = profile(t, r, 100, lengths, angles);
    double px = 0;
    double py = 0;
    double heading = 0;
    for (int i = 0; holes && i < 20; ++i) {
        const double a = heading * std::numbers::pi / 180;
        const double dx = std::cos(a);
        const double dy = std::sin(a);
        const double nx = -dy;
        const double ny = dx;
        for (int k = 0; k < 5; ++k) {
            kit::Body hole = kit::makeCylinder(nkgeo::Point3d(0, 0, -5), 3, 10);
            // The centre lies midway along the flange and halfway through the sheet, at z = 10,
            // 30, 50, 70 and 90 of the width 100.
            const nkgeo::Point3d at(px + length / 2 * dx + t / 2 * nx, py + length / 2 * dy + t / 2 * ny, 10 + 20 * k);
            // The axes z and (dx, dy, 0) make the cylinder's own z axis point along the sheet
            // normal (nx, ny). It reaches 5 to each side of the centre, well past the 1 of sheet
            // there.
            if (!kit::placeBody(hole, at, nkgeo::Vector3d(0, 0, 1), nkgeo::Vector3d(dx, dy, 0))
                || !kit::solidBooleanOperation(body, std::move(hole), kit::BooleanType::subtract)) {
                return nullptr;
            }
        }
        // On to the next flange's start, as the profile walks its bottom line.
        px += length * dx;
        py += length * dy;
        const double bend = angles[i];
        // Unlike phi0 in profile(), this angle already includes the bend and points from the
        // centre to the bend's end. For a first bend of 60 degrees it is -30, the centre is (30,
        // 4) and the next flange starts at about (33.46, 2).
        const double phi0 = bend > 0 ? heading - 90 + bend : heading + 90 + bend;
        const double radius = bend > 0 ? r + t : r;
        const double cx = bend > 0 ? px + (r + t) * nx : px - r * nx;
        const double cy = bend > 0 ? py + (r + t) * ny : py - r * ny;
        px = cx + radius * std::cos(phi0 * std::numbers::pi / 180);
        py = cy + radius * std::sin(phi0 * std::numbers::pi / 180);
        heading += bend;
    }
    return brepOf(std::move(body));
}

} // namespace sheetbodies
