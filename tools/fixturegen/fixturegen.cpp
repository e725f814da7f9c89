// The generator of the profile models in fixtures/generated/: a sheet-metal
// profile swept along z, with holes and rounded cut-outs through its flanges,
// written as a STEP file, and beside it a JSON file with its parameters and
// its figures in closed form (flanges, bends, the flat length at six
// K-factors, the positions of the holes and cut-outs in the flat, the volume
// and the surface area), checked against the kit's figures of the file read
// back.
//
//     kelo_fixturegen <spec.json> <output folder>
//
// The spec is the "spec" member of a model's JSON file, or a file holding only
// that member: {"name", "kind": "profile", "t", "r", "width", "flanges"
// (outer lengths), "angles" (degrees), "holes": [{"flange", "along",
// "across", "diameter"}], "cutouts": [{"flange", "length", "width",
// "corner_radius" (0 when absent), "along", "across"}]}. The conventions the JSON file states
// are those of every generated profile: the cross-section lies in z = 0, flange
// 0 starts at x = 0 along +x with the material on 0 <= y <= t, and each bend
// turns left (counter-clockwise) for a positive angle.
#include <nkgeo/d2/segment.h>
#include <nkgeo/kit/body.h>
#include <nkgeo/kit/bodyops.h>
#include <nkgeo/kit/facesfromcurves.h>
#include <nkgeo/kit/indexedbody.h>
#include <nkgeo/kit/mesh.h>
#include <nkgeo/kit/primitives.h>
#include <nkgeo/kit/solidboolean.h>
#include <nkgeo/kit/step.h>
#include <nkgeo/kit/stepwrite.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using json = nlohmann::ordered_json;
using nkgeo::Point2d;
using nkgeo::Point3d;
using nkgeo::Vector2d;
using nkgeo::Vector3d;
using nkgeo::d2::Segment;
namespace kit = nkgeo::kit;

constexpr double pi = std::numbers::pi;
// The two tables run in parallel: index k picks the number for the arithmetic here and the text
// for the JSON key in kNames, so an entry added to one needs its partner at the same place in the
// other.
const double kFactors[] = { 0.33, 0.38, 0.4, 0.44, 0.47, 0.5 };
const char* const kNames[] = { "0.33", "0.38", "0.4", "0.44", "0.47", "0.5" };

// One hole or cut-out, told apart by the hole flag, which decides which of the sizes below count.
// The positions along and across are those of the centre, along being measured from the same
// reference as the flange's outer length.
struct Opening {
    std::size_t flange = 0;
    double along = 0.0;
    double across = 0.0;
    // A hole: its diameter; a cut-out: length (along the flange), width and corner radius.
    double diameter = 0.0;
    double length = 0.0;
    double width = 0.0;
    double cornerRadius = 0.0;
    bool hole = true;

    double area() const
    {
        // Rounding replaces four corner squares of side cornerRadius by one full circle, which
        // takes away (4 - pi) times the radius squared. A cut-out of 20 by 10 with radius 2 has
        // 200 - 0.8584 * 4 = 196.57.
        return hole ? pi * diameter * diameter / 4 : length * width - (4 - pi) * cornerRadius * cornerRadius;
    }
    // Each corner gives up two straight pieces of one radius and gains a quarter circle, so the
    // four lose 8 - 2 pi radii together: 20 by 10 with radius 2 has 60 - 3.43 = 56.57.
    double perimeter() const { return hole ? pi * diameter : 2 * (length + width) - (8 - 2 * pi) * cornerRadius; }
};

// The input after the checks of readSpec: at least one flange, one angle fewer than flanges, and
// openings that name existing flanges. The source member keeps the spec as read, so that the
// output JSON can carry it and be fed back in as input.
struct Spec {
    std::string name;
    double t = 0.0;
    double r = 0.0;
    double width = 0.0;
    std::vector<double> flanges;
    std::vector<double> angles;
    std::vector<Opening> openings;
    json source;
};

struct Flange {
    // The straight part on the side where flange 0 has y = 0, the material on its left.
    Point2d start;
    Point2d end;
    Vector2d direction;
    Vector2d normal; // into the material
    double setbackStart = 0.0;
    double setbackEnd = 0.0;
    double straight = 0.0;
};

// A bend between flange i and flange i + 1, where i is its index in the list. The sign of angle
// survives only in left; sweep and both setbacks are computed from its magnitude.
struct Bend {
    double angle = 0.0; // degrees, signed
    Point2d center;
    double setbackOuter = 0.0;
    double setbackInner = 0.0;
    bool left = true;
    double sweep() const { return std::abs(angle) * pi / 180; }
};

double number(const json& j, const char* key)
{
    // The test for the key comes first because operator[] on a const json must not be given a
    // missing key.
    if (!j.contains(key) || !j[key].is_number()) {
        throw std::runtime_error(std::string("the spec needs the number \"") + key + "\"");
    }
    return j[key].get<double>();
}

Spec readSpec(const std::filesystem::path& path)
{
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    json file = json::parse(in);
    // A generated JSON file and a bare spec are both accepted, the former recognised by its "spec"
    // member.
    const json spec = file.contains("spec") ? file["spec"] : file;
    if (spec.value("kind", "") != "profile") {
        throw std::runtime_error("only profiles are made: \"kind\": \"profile\"");
    }
    Spec s;
    s.source = spec;
    s.name = spec.at("name").get<std::string>();
    s.t = number(spec, "t");
    s.r = number(spec, "r");
    s.width = number(spec, "width");
    s.flanges = spec.at("flanges").get<std::vector<double>>();
    s.angles = spec.at("angles").get<std::vector<double>>();
    // Since angles.size() + 1 is at least 1, an empty flange list is refused here too, and section
    // may take the first and last flange unchecked. One flange with no angles passes and gives a
    // flat plate.
    if (s.flanges.size() != s.angles.size() + 1 || !(s.t > 0) || !(s.r >= 0) || !(s.width > 0)) {
        throw std::runtime_error("a profile has one flange more than bends, t > 0, r >= 0 and a width");
    }
    for (const auto& h : spec.value("holes", json::array())) {
        Opening o;
        o.flange = h.at("flange").get<std::size_t>();
        o.along = number(h, "along");
        o.across = number(h, "across");
        o.diameter = number(h, "diameter");
        s.openings.push_back(o);
    }
    for (const auto& c : spec.value("cutouts", json::array())) {
        Opening o;
        o.hole = false;
        o.flange = c.at("flange").get<std::size_t>();
        o.along = number(c, "along");
        o.across = number(c, "across");
        o.length = number(c, "length");
        o.width = number(c, "width");
        o.cornerRadius = c.value("corner_radius", 0.0);
        // A larger radius would make the straight sides in roundedRectangle run backwards.
        // Equality is allowed: the side shrinks to nothing and is left out there.
        if (2 * o.cornerRadius > std::min(o.length, o.width)) {
            throw std::runtime_error("a cut-out's corner radius is at most half its length and width");
        }
        s.openings.push_back(o);
    }
    // Checked once for holes and cut-outs together, because profileBody and generate index the
    // flanges with this number without a check of their own.
    for (const Opening& o : s.openings) {
        if (o.flange >= s.flanges.size()) {
            throw std::runtime_error("an opening names a flange the profile does not have");
        }
    }
    return s;
}

// The walk along the side of the profile where flange 0 has y = 0.
void walk(const Spec& s, std::vector<Flange>& flanges, std::vector<Bend>& bends)
{
    // All bends are worked out before the first flange, since a flange needs the setbacks at both
    // of its ends.
    for (const double a : s.angles) {
        Bend b;
        b.angle = a;
        b.left = a > 0;
        // The distance from the virtual sharp of the outer faces to the start of the arc. With r =
        // 2, t = 1 and 90 degrees it is 3 * tan(45) = 3, and 2 on the inner side.
        b.setbackOuter = (s.r + s.t) * std::tan(b.sweep() / 2);
        b.setbackInner = s.r * std::tan(b.sweep() / 2);
        bends.push_back(b);
    }
    Point2d p(0.0, 0.0);
    double heading = 0.0;
    for (std::size_t i = 0; i < s.flanges.size(); ++i) {
        Flange f;
        f.direction = Vector2d(std::cos(heading), std::sin(heading));
        f.normal = Vector2d(-f.direction.y(), f.direction.x());
        f.setbackStart = i > 0 ? bends[i - 1].setbackOuter : 0.0;
        f.setbackEnd = i < bends.size() ? bends[i].setbackOuter : 0.0;
        // What the bends leave of the outer length. Outer lengths 20 and 30 with one 90 degree
        // bend of setback 3 leave 17 and 27.
        f.straight = s.flanges[i] - f.setbackStart - f.setbackEnd;
        // Zero is accepted, where two arcs meet without a straight part between them; section then
        // leaves the line out. The negated comparison also refuses a NaN.
        if (!(f.straight >= 0)) {
            throw std::runtime_error("flange " + std::to_string(i) + " is shorter than its setbacks");
        }
        f.start = p;
        f.end = p + f.straight * f.direction;
        flanges.push_back(f);
        // No bend follows the last flange, so the loop must leave before bends[i] is read.
        if (i == bends.size()) {
            break;
        }
        Bend& b = bends[i];
        // The walked side is the convex one in a left bend, at radius r + t with the centre on the
        // material's side, and the concave one in a right bend, at radius r with the centre on the
        // other side. With r = 2 and t = 1, a flange ending at (17, 0) gets the centre (17, 3) for
        // 90 degrees and (17, -2) for -90.
        b.center = b.left ? f.end + (s.r + s.t) * f.normal : f.end - s.r * f.normal;
        heading += b.angle * pi / 180;
        // The normal after the turn leads from the centre to the start of the next flange. From
        // the centre (17, 3) and a heading of 90 degrees, n is (-1, 0) and p becomes (20, 3), so
        // the outer face lies at x = 20, as the outer length of 20 asks.
        const Vector2d n(-std::sin(heading), std::cos(heading));
        p = b.left ? b.center - (s.r + s.t) * n : b.center + s.r * n;
    }
}

// The cross-section, counter-clockwise: along the first side to the last
// flange's free edge, back along the other side, and across flange 0's free edge.
std::vector<Segment> section(const Spec& s, const std::vector<Flange>& flanges, const std::vector<Bend>& bends)
{
    std::vector<Segment> loop;
    for (std::size_t i = 0; i < flanges.size(); ++i) {
        if (flanges[i].straight > 0) {
            loop.emplace_back(flanges[i].start, flanges[i].end);
        }
        if (i < bends.size()) {
            loop.emplace_back(flanges[i].end, flanges[i + 1].start, bends[i].center,
                bends[i].left ? Segment::Type::arcCcw : Segment::Type::arcCw);
        }
    }
    const Flange& last = flanges.back();
    loop.emplace_back(last.end, last.end + s.t * last.normal);
    // The index is unsigned, so it is tested before it is lowered: the body still runs for flange
    // 0 and the loop then ends without relying on a negative value.
    for (std::size_t i = flanges.size(); i-- > 0;) {
        const Flange& f = flanges[i];
        if (f.straight > 0) {
            loop.emplace_back(f.end + s.t * f.normal, f.start + s.t * f.normal);
        }
        if (i > 0) {
            const Flange& before = flanges[i - 1];
            // On the way back a bend is passed in the opposite sense, so a left bend is clockwise
            // here. Its radius is also the other one: r where the first side had r + t, and the
            // reverse.
            loop.emplace_back(f.start + s.t * f.normal, before.end + s.t * before.normal, bends[i - 1].center,
                bends[i - 1].left ? Segment::Type::arcCw : Segment::Type::arcCcw);
        }
    }
    // The last edge ends on the very point the loop started from, so no rounding gap is left at
    // the seam.
    loop.emplace_back(flanges[0].start + s.t * flanges[0].normal, flanges[0].start);
    return loop;
}

// A rounded rectangle from (0, 0) to (length, width), counter-clockwise.
std::vector<Segment> roundedRectangle(double length, double width, double radius)
{
    std::vector<Segment> loop;
    const auto line = [&](Point2d a, Point2d b) {
        // Drops a side that the corner radii have used up, such as the bottom of a 10 long outline
        // with radius 5, which would run from (5, 0) to (5, 0).
        if (std::hypot(b.x() - a.x(), b.y() - a.y()) > 1e-9) {
            loop.emplace_back(a, b);
        }
    };
    const auto corner = [&](Point2d a, Point2d b, Point2d c) {
        // With radius 0 no arc is added and neighbouring sides meet in the sharp corner, since
        // both then end at the same point.
        if (radius > 0) {
            loop.emplace_back(a, b, c, Segment::Type::arcCcw);
        }
    };
    const double r = radius;
    line(Point2d(r, 0), Point2d(length - r, 0));
    corner(Point2d(length - r, 0), Point2d(length, r), Point2d(length - r, r));
    line(Point2d(length, r), Point2d(length, width - r));
    corner(Point2d(length, width - r), Point2d(length - r, width), Point2d(length - r, width - r));
    line(Point2d(length - r, width), Point2d(r, width));
    corner(Point2d(r, width), Point2d(0, width - r), Point2d(r, width - r));
    line(Point2d(0, width - r), Point2d(0, r));
    corner(Point2d(0, r), Point2d(r, 0), Point2d(r, r));
    return loop;
}

// Sweeps the cross-section along z by the width, then subtracts one tool for each opening from the
// same body. The flanges and bends must be those walk made from this spec, because positions are
// looked up by flange index. A section that does not close or a cut that fails throws, so no
// partly cut body is returned.
kit::Body profileBody(const Spec& s, const std::vector<Flange>& flanges, const std::vector<Bend>& bends)
{
    kit::Body faces;
    if (!kit::addFaceFromLoops(faces, { section(s, flanges, bends) }, 1e-9)) {
        throw std::runtime_error("the cross-section does not close");
    }
    kit::Body body = kit::makePrism(faces, s.width);
    for (const Opening& o : s.openings) {
        const Flange& f = flanges[o.flange];
        // Turns the distance from the virtual sharp into one from the start of the straight part,
        // where f.start lies. With a setback of 3, along = 15 means 12 from f.start. For flange 0
        // both are the same.
        const double along = o.along - f.setbackStart;
        // The tool runs through the flange from a tenth of the thickness
        // before its side y = 0 to a tenth beyond its side y = t: the tool's
        // own z is the flange's normal, its own y runs toward -z.
        kit::Body tool;
        Point2d origin;
        double z = 0.0;
        if (o.hole) {
            tool = kit::makeCylinder(Point3d(0, 0, 0), o.diameter / 2, 1.2 * s.t);
            origin = f.start + along * f.direction - 0.1 * s.t * f.normal;
            z = o.across;
        } else {
            kit::Body outline;
            if (!kit::addFaceFromLoops(outline, { roundedRectangle(o.length, o.width, o.cornerRadius) }, 1e-9)) {
                throw std::runtime_error("a cut-out's outline does not close");
            }
            tool = kit::makePrism(outline, 1.2 * s.t);
            // The outline has its corner at its own origin while the spec gives the centre, hence
            // the step back by half the length.
            origin = f.start + (along - o.length / 2) * f.direction - 0.1 * s.t * f.normal;
            // The step goes up by half the width because the tool's y runs downward: across = 50
            // and width = 10 place the origin at z = 55 and the cut from 55 to 45.
            z = o.across + o.width / 2;
        }
        // The y direction has to be -z: the flange's direction crossed with (0, 0, -1) is its
        // normal, which sends the tool into the sheet. Placing comes before subtracting, and the
        // tool is given up to the subtraction, so each opening builds its own.
        if (!kit::placeBody(tool, Point3d(origin.x(), origin.y(), z), Vector3d(f.direction.x(), f.direction.y(), 0),
                Vector3d(0, 0, -1))
            || !kit::solidBooleanOperation(body, std::move(tool), kit::BooleanType::subtract)) {
            throw std::runtime_error("an opening could not be cut");
        }
    }
    return body;
}

// A point or direction of the cross-section's plane, at the height z.
template <class Entries> json vector3(const Entries& p, double z = 0.0)
{
    return json::array({ p.entries[0], p.entries[1], z });
}

// The kinds of the surfaces of the file's faces, by the STEP entity names.
std::map<std::string, int> faceKinds(const std::string& text)
{
    // The first pass notes the type name of each numbered entity, the second follows each face to
    // its surface. Two passes let a face stand before the surface it refers to.
    std::map<std::string, std::string> entities;
    const std::regex entity(R"(#(\d+)\s*=\s*([A-Z_0-9]+)\s*\()");
    for (std::sregex_iterator it(text.begin(), text.end(), entity), end; it != end; ++it) {
        entities[(*it)[1]] = (*it)[2];
    }
    std::map<std::string, int> kinds;
    // Captures the reference after the list of bounds. In ADVANCED_FACE('',(#31),#20,.T.) that is
    // 20, and with #20=PLANE( in the text the face counts as a plane.
    const std::regex face(R"(ADVANCED_FACE\s*\(\s*'[^']*'\s*,\s*\([^)]*\)\s*,\s*#(\d+))");
    for (std::sregex_iterator it(text.begin(), text.end(), face), end; it != end; ++it) {
        // A number the first pass did not find yields an empty name here and is counted as
        // "other".
        const std::string& kind = entities[(*it)[1]];
        ++kinds[kind == "PLANE" ? "plane" : kind == "CYLINDRICAL_SURFACE" ? "cylinder" : "other"];
    }
    return kinds;
}

// Builds the body from the spec, works out the same part's figures from formulas alone, and
// compares these with what is measured on the STEP text read back. The figures must stay
// independent of the body, or the comparison would prove nothing. Returns 0 when the checks pass
// and 1 when one fails; a spec or model that cannot be made throws instead.
int generate(const std::filesystem::path& specPath, const std::filesystem::path& folder)
{
    const Spec s = readSpec(specPath);
    std::vector<Flange> flanges;
    std::vector<Bend> bends;
    walk(s, flanges, bends);
    const kit::Body body = profileBody(s, flanges, bends);

    kit::StepWriteModel model;
    // The record takes the body's address, so body has to outlive the writing.
    model.records.push_back({ s.name, &body, {} });
    model.header[0] = s.name + ".step";
    const auto text = kit::writeStep(model);
    if (!text) {
        throw std::runtime_error("the kit did not write the model");
    }

    // Closed-form figures.
    double straight = 0.0;
    for (const Flange& f : flanges) {
        straight += f.straight;
    }
    double arcs = 0.0;
    double sideArcs = 0.0;
    for (const Bend& b : bends) {
        // The area of a ring sector, sweep * ((r + t)^2 - r^2) / 2, rewritten. For 90 degrees, r =
        // 2 and t = 1 it is 1.5708 * 2.5 = 3.927.
        arcs += b.sweep() * s.t * (s.r + s.t / 2);
        // The lengths of the inner and the outer arc together, r and r + t times the sweep.
        sideArcs += b.sweep() * (2 * s.r + s.t);
    }
    const double crossSection = s.t * straight + arcs;
    double openingArea = 0.0;
    double openingPerimeter = 0.0;
    for (const Opening& o : s.openings) {
        openingArea += o.area();
        openingPerimeter += o.perimeter();
    }
    // Each opening counts with its full area, so the closed forms hold for openings that lie
    // within a straight part and do not overlap. Outer lengths 20 and 30, r = 2, t = 1, one 90
    // degree bend and width 100 give (44 + 3.927) * 100 = 4792.7 without openings.
    const double volume = crossSection * s.width - s.t * openingArea;
    // Two end faces, then the strips swept along the width: both sides of the straights, the arcs
    // and the two free edges. An opening takes its area from both sides of the sheet and adds its
    // wall, perimeter times t.
    const double area
        = 2 * crossSection + (2 * straight + sideArcs + 2 * s.t) * s.width - 2 * openingArea + openingPerimeter * s.t;

    // The flat: the start of each flange's straight part along the developed length.
    std::vector<std::vector<double>> flatStart(std::size(kFactors));
    // Each list gets one entry more than there are flanges, the last being the whole flat length.
    // For straights 17 and 27, r = 2, t = 1, 90 degrees and K = 0.5 it holds 0, 20.927 and 47.927.
    for (std::size_t k = 0; k < std::size(kFactors); ++k) {
        double x = 0.0;
        for (std::size_t i = 0; i < flanges.size(); ++i) {
            flatStart[k].push_back(x);
            x += flanges[i].straight;
            if (i < bends.size()) {
                x += bends[i].sweep() * (s.r + kFactors[k] * s.t);
            }
        }
        flatStart[k].push_back(x);
    }

    json out;
    out["name"] = s.name;
    out["kind"] = "profile";
    out["units"] = "mm";
    out["generator"] = "kelo_fixturegen 1";
    out["spec"] = s.source;
    out["conventions"] = json::array({
        "Units: mm and degrees. Positions of holes and cut-outs are their centres.",
        "Part frame (before placement): the cross-section lies in the XY plane and is swept along +Z from z=0 to "
        "z=width.",
        "Flange 0 starts with its free edge at x=0 and runs along +X; the sheet occupies 0<=y<=t along flange 0.",
        "Bend angle A is the deflection from flat (0 = no bend, 90 = right angle); included angle = 180-|A|. A>0 "
        "turns left (counter-clockwise seen from +Z), A<0 turns right.",
        "Inner radius r is on the concave side of each bend, outer radius r+t on the convex side; both coaxial.",
        "Flange lengths are outer dimensions measured parallel to the flange: from the free edge, or from the "
        "virtual sharp of a bend, i.e. the intersection of the outer mould lines (extended convex-side surfaces) of "
        "the two flanges of that bend. In a Z the two ends of the middle flange refer to opposite surfaces.",
        "Hole/cut-out 'along' is measured along flange 'flange' from the same reference as its length (free edge for "
        "flange 0, else the virtual sharp of the preceding bend); 'across' from the z=0 side; cut-out 'length' runs "
        "along the flange, 'width' across.",
        "Flat pattern frame: x along the developed length from the free edge of flange 0, y = across (= z of the "
        "part).",
    });
    // These strings are text for the reader of the JSON and are not evaluated, so a change to the
    // arithmetic in walk or in this function has to be repeated here by hand.
    out["formulas"] = {
        { "setback_outer", "SB = (r+t)*tan(|A|/2)" },
        { "setback_inner", "SBi = r*tan(|A|/2)" },
        { "straight_length", "F_i = L_i - SB(bend before flange i) - SB(bend after flange i)" },
        { "bend_allowance", "BA(k) = |A|_rad * (r + k*t)" },
        { "bend_deduction", "BD(k) = 2*SB - BA(k)" },
        { "flat_length", "sum_i F_i + sum_j BA_j(k) = sum_i L_i - sum_j BD_j(k)" },
        { "cross_section_area", "t*sum_i F_i + sum_j |A_j|_rad*t*(r+t/2) = t*flat_length(k=0.5)" },
        { "volume", "cross_section_area*width - t*sum(hole and cut-out areas)" },
        { "surface_area",
            "2*cross_section_area + (2*sum_i F_i + sum_j |A_j|_rad*(2r+t) + 2t)*width - 2*sum(opening areas) + "
            "t*sum(opening perimeters)" },
        { "cutout_area", "length*width - (4-pi)*corner_radius^2; hole pi*d^2/4" },
        { "cutout_perimeter", "2*(length+width) - (8-2pi)*corner_radius; hole pi*d" },
    };
    out["k_factors"] = json::array();
    for (const double k : kFactors) {
        out["k_factors"].push_back(k);
    }
    out["t"] = s.t;
    out["r"] = s.r;
    out["width"] = s.width;
    out["cross_section_area"] = crossSection;
    out["flanges"] = json::array();
    for (std::size_t i = 0; i < flanges.size(); ++i) {
        const Flange& f = flanges[i];
        // The inner length puts back the smaller inner setbacks: a flange of outer length 20 with
        // a straight part of 17 and one inner setback of 2 has 19.
        const double innerStart = i > 0 ? bends[i - 1].setbackInner : 0.0;
        const double innerEnd = i < bends.size() ? bends[i].setbackInner : 0.0;
        json range;
        for (std::size_t k = 0; k < std::size(kFactors); ++k) {
            // The K-factor moves the straight part along the flat but does not change its length.
            range[kNames[k]] = json::array({ flatStart[k][i], flatStart[k][i] + f.straight });
        }
        out["flanges"].push_back({
            { "index", i },
            { "length_outer", s.flanges[i] },
            { "length_inner", f.straight + innerStart + innerEnd },
            { "straight_length", f.straight },
            { "setback_start", f.setbackStart },
            { "setback_end", f.setbackEnd },
            { "direction", vector3(f.direction) },
            { "normal", vector3(f.normal) },
            { "straight_start_point", vector3(f.start) },
            { "straight_end_point", vector3(f.end) },
            { "flat_straight_range", range },
        });
    }
    out["bends"] = json::array();
    for (std::size_t j = 0; j < bends.size(); ++j) {
        const Bend& b = bends[j];
        json allowance;
        json deduction;
        json zone;
        for (std::size_t k = 0; k < std::size(kFactors); ++k) {
            const double ba = b.sweep() * (s.r + kFactors[k] * s.t);
            allowance[kNames[k]] = ba;
            // What the two outer lengths exceed the flat by: 2 * 3 - 3.927 = 2.073, and 20 + 30 -
            // 2.073 is the flat length of 47.927 at K = 0.5.
            deduction[kNames[k]] = 2 * b.setbackOuter - ba;
            // The zone runs from the end of the flange before the bend to the start of the one
            // after it, 17 to 20.927 in that example. Index j + 1 is valid since a flange follows
            // each bend.
            zone[kNames[k]] = json::array({ flatStart[k][j] + flanges[j].straight, flatStart[k][j + 1] });
        }
        out["bends"].push_back({
            { "index", j },
            { "between_flanges", json::array({ j, j + 1 }) },
            { "angle_deg", b.angle },
            { "direction", b.left ? "left (counter-clockwise about +Z of the part frame)" : "right (clockwise)" },
            { "included_angle_deg", 180 - std::abs(b.angle) },
            { "inner_radius", s.r },
            { "outer_radius", s.r + s.t },
            { "setback_outer", b.setbackOuter },
            { "setback_inner", b.setbackInner },
            { "arc_length_inner", b.sweep() * s.r },
            { "arc_length_outer", b.sweep() * (s.r + s.t) },
            { "axis_point", vector3(b.center) },
            { "axis_direction", json::array({ 0.0, 0.0, 1.0 }) },
            { "bend_allowance", allowance },
            { "bend_deduction", deduction },
            { "flat_bend_zone", zone },
        });
    }
    json flatLength;
    json flatSize;
    for (std::size_t k = 0; k < std::size(kFactors); ++k) {
        flatLength[kNames[k]] = flatStart[k].back();
        flatSize[kNames[k]] = json::array({ flatStart[k].back(), s.width });
    }
    out["flat_length"] = flatLength;
    out["flat_size"] = flatSize;
    out["holes"] = json::array();
    out["cutouts"] = json::array();
    for (const Opening& o : s.openings) {
        const Flange& f = flanges[o.flange];
        // The same shift as in profileBody; the two must agree, or the reported centres would not
        // be where the body was cut.
        const double along = o.along - f.setbackStart;
        json flat;
        for (std::size_t k = 0; k < std::size(kFactors); ++k) {
            flat[kNames[k]] = json::array({ flatStart[k][o.flange] + along, o.across });
        }
        json entry;
        // The size before the entry is added is the entry's own position, so holes and cut-outs
        // are numbered separately, each from 0.
        entry["index"] = (o.hole ? out["holes"] : out["cutouts"]).size();
        entry["flange"] = o.flange;
        if (o.hole) {
            entry["along"] = o.along;
            entry["across"] = o.across;
            entry["diameter"] = o.diameter;
        } else {
            entry["length"] = o.length;
            entry["width"] = o.width;
            entry["corner_radius"] = o.cornerRadius;
            entry["along"] = o.along;
            entry["across"] = o.across;
        }
        entry["region"] = "flange " + std::to_string(o.flange);
        // The centre lies half the thickness into the sheet from the walked side. For a flange
        // starting at (20, 3) along +y, 12 along it with t = 1 gives (19.5, 15).
        entry["center_mid_surface"] = vector3(f.start + along * f.direction + (s.t / 2) * f.normal, o.across);
        entry["axis"] = vector3(f.normal);
        if (!o.hole) {
            entry["length_direction"] = vector3(f.direction);
            entry["width_direction"] = json::array({ 0.0, 0.0, 1.0 });
        }
        entry["area"] = o.area();
        entry["volume_removed"] = o.area() * s.t;
        entry["flat_center"] = flat;
        (o.hole ? out["holes"] : out["cutouts"]).push_back(entry);
    }

    // The file read back as every reader of the program reads it.
    const auto read = kit::readStepText(*text);
    json failures = json::array();
    json verification;
    // Evaluated from left to right, so the prototype is looked at only when the text was read and
    // holds exactly one.
    verification["step_read"] = read && read->prototypes.size() == 1 && read->prototypes[0].body;
    const double tolerance = 1e-6;
    if (verification["step_read"]) {
        const kit::Body& back = *read->prototypes[0].body;
        const kit::IndexedBody indexed(back);
        const auto& topology = indexed.topology();
        const auto kinds = faceKinds(*text);
        // The body in memory is measured as well, but only the figures of the file are judged. The
        // pair shows whether a deviation was there before writing.
        const auto built = kit::massValues(body);
        const auto measured = kit::massValues(back);
        const auto box = kit::tightBox(back);
        out["volume"] = { { "analytic", volume }, { "kit_model", built.volume }, { "kit_step", measured.volume },
            { "rel_error", std::abs(measured.volume - volume) / volume } };
        out["surface_area"] = { { "analytic", area }, { "kit_step", measured.area },
            { "rel_error", std::abs(measured.area - area) / area } };
        verification["solids"] = topology.solids.size();
        verification["shells"] = topology.shells.size();
        // The map holds only kinds that occurred, and at throws on a missing key, hence the count
        // before it.
        verification["faces"]
            = { { "total", topology.faces.size() }, { "plane", kinds.count("plane") ? kinds.at("plane") : 0 },
                  { "cylinder", kinds.count("cylinder") ? kinds.at("cylinder") : 0 },
                  { "other", kinds.count("other") ? kinds.at("other") : 0 } };
        verification["bbox_step"] = { { "min", json::array({ box.lower[0], box.lower[1], box.lower[2] }) },
            { "max", json::array({ box.upper[0], box.upper[1], box.upper[2] }) } };
        if (topology.solids.size() != 1 || topology.shells.size() != 1) {
            failures.push_back("the file holds more than one solid or shell");
        }
        // Written as a negated comparison so that a NaN volume fails as well. The tolerance is
        // relative: a volume of 4792.7 may be off by about 0.0048.
        if (!(std::abs(measured.volume - volume) <= tolerance * volume)) {
            failures.push_back("the volume of the file differs from the closed form");
        }
        if (!(std::abs(measured.area - area) <= tolerance * area)) {
            failures.push_back("the surface area of the file differs from the closed form");
        }
    } else {
        // In this case the JSON carries no "volume" and no "surface_area" member, as both are
        // filled in only from the file read back.
        failures.push_back("the file does not read back");
    }
    verification["tolerances"] = { { "volume_rel", tolerance }, { "area_rel", tolerance } };
    verification["failures"] = failures;
    verification["passed"] = failures.empty();
    out["verification"] = verification;

    std::filesystem::create_directories(folder);
    // Both files are written even after a failed check, with the outcome in the JSON's
    // "verification" member. Binary mode keeps line ends untranslated, so the STEP file holds the
    // same bytes that were read back above.
    std::ofstream(folder / (s.name + ".step"), std::ios::binary) << *text;
    std::ofstream(folder / (s.name + ".json"), std::ios::binary) << out.dump(2) << "\n";
    for (const auto& f : failures) {
        std::fprintf(stderr, "kelo_fixturegen: %s: %s\n", s.name.c_str(), f.get<std::string>().c_str());
    }
    return failures.empty() ? 0 : 1;
}

} // namespace

// The exit status tells the caller apart three cases: 0 for a model that passed, 1 for one written
// with failed checks, 2 for a wrong number of arguments or an exception, such as a spec that does
// not parse.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kelo_fixturegen <spec.json> <output folder>\n");
        return 2;
    }
    try {
        return generate(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelo_fixturegen: %s\n", e.what());
        return 2;
    }
}
