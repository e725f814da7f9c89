#include <kelo/base/cam/applybenddeductions.h>
#include <kelo/base/cam/camexception.h>
#include <nkcad/bendgraph/bendlength.h>
#include <nkcad/nkcadexception.h>
#include <nkgeo/d2/area.h>
#include <nkgeo/d2/areapolygons.h>
#include <nkgeo/d2/areasplit.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d2/halfplanecut.h>
#include <nkgeo/d2/halfplanemeasure.h>
#include <nkgeo/d2/rectangleunion.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace kelo::cam {

namespace {

using nkcad::bendgraph::Frame2d;
using nkgeo::Point2d;
using nkgeo::d2::Area;
using nkgeo::d2::PlanarFaces;
constexpr double pi = std::numbers::pi;
constexpr double sameRadius = 1e-4;
constexpr double noArc = 1e-6;
constexpr double smallArea = 1e-4;
// Below it two regions only touch: the Booleans find no common face.
constexpr double noOverlap = 1e-9;
// The pieces of a boxed region are told apart by their contours.
constexpr double pieceTolerance = 1e-4;
// How far a region must keep from a line not to reach across it.
constexpr double clearance = 1e-6;

struct Range {
    double low;
    double high;
};

// The y range of a box; none for an empty one.
std::optional<Range> yRange(const nkgeo::Box2d& box)
{
    if (nkgeo::isEmpty(box) || !std::isfinite(box.lower[1]) || !std::isfinite(box.upper[1])) {
        return std::nullopt;
    }
    return Range { box.lower[1], box.upper[1] };
}

// The rectangle spanned by the two x and the two y values, whatever their
// order; empty where a value is not finite.
Area rectangle(double x0, double x1, double y0, double y1)
{
    for (const double value : { x0, x1, y0, y1 }) {
        if (!std::isfinite(value)) {
            return {};
        }
    }
    return nkgeo::d2::createArea(
        nkgeo::Box2d { { std::min(x0, x1), std::min(y0, y1) }, { std::max(x0, x1), std::max(y0, y1) } });
}

// The sides of that rectangle, counter-clockwise, its inside on their left;
// none where it has no extent or a value is not finite.
std::optional<std::vector<nkgeo::d2::DirectedLine>> rectangleSides(double x0, double x1, double y0, double y1)
{
    for (const double value : { x0, x1, y0, y1 }) {
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
    }
    const double xl = std::min(x0, x1), xh = std::max(x0, x1), yl = std::min(y0, y1), yh = std::max(y0, y1);
    if (!(xh > xl) || !(yh > yl)) {
        return std::nullopt;
    }
    return std::vector<nkgeo::d2::DirectedLine> { { Point2d(xl, yl), Point2d(xh, yl) },
        { Point2d(xh, yl), Point2d(xh, yh) }, { Point2d(xh, yh), Point2d(xl, yh) },
        { Point2d(xl, yh), Point2d(xl, yl) } };
}

Area rectangle(double x0, double x1, const std::optional<Range>& y)
{
    return y ? rectangle(x0, x1, y->low, y->high) : Area {};
}

Area placed(const Area& area, const Frame2d& frame)
{
    Area copy(area);
    copy.transform(frame);
    return copy;
}

// The regions that are not empty, each placed.
std::vector<Area> placedAll(std::vector<Area> regions, const Frame2d& frame)
{
    std::vector<Area> out;
    for (Area& region : regions) {
        if (!region.isEmptyOperand()) {
            region.transform(frame);
            out.push_back(std::move(region));
        }
    }
    return out;
}

Area common(const Area& a, const Area& b)
{
    return nkgeo::d2::intersection(Area(a), Area(b));
}

// The part of the region inside the rectangle spanned by the two x and the two
// y values: cut on the region's own loops, by the Booleans where they cannot.
Area within(const PlanarFaces& region, double x0, double x1, double y0, double y1)
{
    if (const auto sides = rectangleSides(x0, x1, y0, y1)) {
        if (auto cut = nkgeo::d2::cutLeftOfLines(region, *sides)) {
            return std::move(*cut);
        }
    }
    return common(region.area(), rectangle(x0, x1, y0, y1));
}

Area within(const Area& region, double x0, double x1, double y0, double y1)
{
    return within(PlanarFaces(region), x0, x1, y0, y1);
}

Area within(const PlanarFaces& region, double x0, double x1, const std::optional<Range>& y)
{
    return y ? within(region, x0, x1, y->low, y->high) : common(region.area(), Area {});
}

Area within(const Area& region, double x0, double x1, const std::optional<Range>& y)
{
    return y ? within(region, x0, x1, y->low, y->high) : common(region, Area {});
}

void unite(Area& target, Area other)
{
    target.booleanOperation(std::move(other), 0, 1);
}

void subtract(Area& target, Area other)
{
    target.booleanOperation(std::move(other), 2, 1);
}

bool isEmpty(const Area& area)
{
    return area.isEmptyOperand();
}

// The frame moved by d along its own x axis, its y axis the x axis turned by +90 degrees.
Frame2d movedAlongX(const Frame2d& frame, double d)
{
    const double xx = frame.rotationMatrix.entries[0];
    const double xy = frame.rotationMatrix.entries[1];
    return nkcad::bendgraph::makeFrame2d(frame.origin[0] + d * xx, frame.origin[1] + d * xy, xx, xy, -xy, xx);
}

// The boxes of the connected pieces of an area.
std::vector<nkgeo::Box2d> pieceBoxes(const Area& area)
{
    std::vector<nkgeo::Box2d> boxes;
    if (isEmpty(area)) {
        return boxes;
    }
    for (const auto& piece : nkgeo::d2::innerOuterPolygons(area, pieceTolerance, pieceTolerance, pieceTolerance)) {
        boxes.push_back(piece.outerPolygon.boundingBox());
    }
    return boxes;
}

// Flange growth next to a bend whose radius changes by delta; from a
// half turn on the flanges are parallel and move by the change itself.
double flangeExtension(double delta, double angle)
{
    return std::abs(angle) < pi ? delta * std::tan(std::abs(angle) / 2) : delta;
}

// The line x = c of the bend frame placed by the flange's frame, run so that
// the flange's side of it (x < c where `flangeBelow`, else x > c) is on its left.
nkgeo::d2::DirectedLine placedLineAtX(double c, bool flangeBelow, const Frame2d& frame)
{
    nkgeo::d2::DirectedLine line { nkgeo::apply(frame, Point2d(c, 0)), nkgeo::apply(frame, Point2d(c, 1)) };
    const Point2d kept = nkgeo::apply(frame, Point2d(flangeBelow ? c - 1 : c + 1, 0));
    const auto d = line.to - line.from;
    const auto k = kept - line.from;
    if (d.x() * k.y() - d.y() * k.x() < 0.0) {
        std::swap(line.from, line.to);
    }
    return line;
}

// The line, where the regions cut from the flange (all in the flange's frame,
// each taken from the flange) are all of the flange on the line's right:
// none of them reaches to its left, and the largest measures as much as the
// flange there, within what the Booleans tell apart.
std::optional<nkgeo::d2::DirectedLine> cutAlong(
    const Area& flange, const std::vector<Area>& cut, const nkgeo::d2::DirectedLine& line)
{
    double largest = 0.0;
    for (const Area& region : cut) {
        if (!(nkgeo::d2::measureLeftOfLines(region, { line }) < noOverlap)) {
            return std::nullopt;
        }
        largest = std::max(largest, region.area());
    }
    const double beyond = nkgeo::d2::measureLeftOfLines(flange, { { line.to, line.from } });
    if (cut.empty() || !(std::abs(beyond - largest) < noOverlap)) {
        return std::nullopt;
    }
    return line;
}

} // namespace

bool leftOf(const nkgeo::Box2d& box, const nkgeo::d2::DirectedLine& line)
{
    if (nkgeo::isEmpty(box)) {
        return true;
    }
    const auto d = line.to - line.from;
    const double length = std::hypot(d.x(), d.y());
    if (!(length > 0.0)) {
        return false;
    }
    for (const Point2d corner :
        { box.lower, box.upper, Point2d(box.lower.x(), box.upper.y()), Point2d(box.upper.x(), box.lower.y()) }) {
        const auto k = corner - line.from;
        if (!((d.x() * k.y() - d.y() * k.x()) / length > clearance)) {
            return false;
        }
    }
    return true;
}

std::pair<Area, Area> splitFlangeAtBendZone(const PlanarFaces& flange, const PlanarFaces& zone, int s, double x0,
    double y0, double c, double D, double e, double L, bool flag)
{
    if (D == 0.0) {
        return {};
    }
    const double sigma = e > 0 ? 1.0 : -1.0;
    const double px = x0 + e + 0.05 * sigma;
    const double py0 = y0 - 0.2 * s;
    const double py1 = y0 + D * s;
    // The flange next to the strip's end: measured on the flange's loops
    // first, cut out only when its box is needed.
    std::optional<Area> probe;
    const auto cutProbe = [&] { return within(flange, x0, px, py0, py1); };
    if (const auto sides = rectangleSides(x0, px, py0, py1)) {
        if (nkgeo::d2::measureLeftOfLines(flange, *sides) < smallArea) {
            return {};
        }
    } else {
        probe = cutProbe();
        if (isEmpty(*probe) || probe->area() < smallArea) {
            return {};
        }
    }
    const double w = e < 0 ? x0 + L / 2 : x0 - L / 2;
    // Whether the flange reaches past the strip's end (beyond y0 on the side
    // s) within the old arc length from x0: measured on the flange's loops,
    // no region is built for it.
    const bool reachesBeyond = nkgeo::d2::measureLeftOfLines(flange,
                                   { { Point2d(x0 - s, y0), Point2d(x0, y0) }, { Point2d(w, y0), Point2d(w, y0 + e) } })
        >= smallArea;
    if (!reachesBeyond) {
        if (!probe) {
            probe = cutProbe();
        }
        const auto probeBox = probe->boundingBox();
        std::optional<double> limit;
        if (s < 0 && probeBox.lower[1] > y0 - D && probeBox.lower[1] < y0) {
            limit = probeBox.lower[1];
        } else if (s > 0 && probeBox.upper[1] < y0 + D && probeBox.upper[1] > y0) {
            limit = probeBox.upper[1];
        }
        if (limit) {
            Area corner = within(flange, x0, x0 + e, y0 - 0.1 * s, *limit);
            Area moved(corner);
            return { std::move(corner), std::move(moved) };
        }
    }
    const double xa = e + L <= 0 ? -e : 0.0;
    const double xb = e > 0 ? -e : 0.0;
    // A region that does not reach into the rectangle is not cut for it.
    const auto reachSides = rectangleSides(xa, xb, y0, y0 + D * s);
    const auto reachOf = [&](const PlanarFaces& region) {
        if (reachSides && nkgeo::d2::measureLeftOfLines(region, *reachSides) < noOverlap) {
            return Area {};
        }
        return within(region, xa, xb, y0, y0 + D * s);
    };
    const Area flangeReach = reachOf(flange);
    const Area zoneReach = reachOf(zone);
    const double xo = e > 0 ? x0 - L : x0 + L;
    const auto cut = [&](double yb) { return std::pair<Area, Area> { Area {}, within(flange, xo, x0 + e, yb, y0) }; };
    if (!isEmpty(flangeReach)) {
        const auto box = flangeReach.boundingBox();
        if (s < 0 && box.upper[1] < y0 - c) {
            return cut(box.upper[1]);
        }
        if (s > 0 && box.lower[1] > y0 + c) {
            return cut(box.lower[1]);
        }
    }
    if (!isEmpty(zoneReach) && zoneReach.area() > smallArea) {
        const auto box = zoneReach.boundingBox();
        return cut(s < 0 ? box.upper[1] : box.lower[1]);
    }
    if (!flag) {
        return {};
    }
    return cut(y0 + c * s);
}

void FlangeChange::applyTo(Area& flange, bool nothingAddedBeyond) &&
{
    if (!added && nothingAddedBeyond && along) {
        if (auto cut = nkgeo::d2::cutLeftOfLines(flange, { *along })) {
            flange = std::move(*cut);
            regions.clear();
            return;
        }
    }
    if (added) {
        regions.insert(regions.begin(), std::move(flange));
        flange = nkgeo::d2::uniteAll(std::move(regions));
    } else {
        flange = nkgeo::d2::subtractAll(std::move(flange), std::move(regions));
    }
}

void applyInTurn(Area& flange, std::vector<FlangeChange> changes, std::size_t& made)
{
    // The boxes of the regions added so far.
    std::vector<nkgeo::Box2d> added;
    made = 0;
    for (FlangeChange& change : changes) {
        bool nothingAddedBeyond = false;
        if (change.along) {
            const nkgeo::d2::DirectedLine line = *change.along;
            nothingAddedBeyond = std::all_of(
                added.begin(), added.end(), [&line](const nkgeo::Box2d& box) { return leftOf(box, line); });
        }
        if (change.added) {
            for (const Area& region : change.regions) {
                added.push_back(region.boundingBox());
            }
        }
        std::move(change).applyTo(flange, nothingAddedBeyond);
        ++made;
    }
}

DeductedBend deductBend(std::size_t bendIndex, const BendDeduction& deduction,
    const nkcad::bendgraph::BendGraph& unfolded, double t, double halfThickness)
{
    std::optional<nkgraph::Edge> found;
    std::size_t index = 0;
    for (const auto& edge : unfolded.edges()) {
        if (index++ == bendIndex) {
            found = edge;
            break;
        }
    }
    if (!found) {
        throw nkcad::Exception("Invalid bend encountered");
    }
    DeductedBend result;
    result.u = found->source();
    result.v = found->target();
    result.bend = unfolded[*found];
    const auto* sideU = nkcad::bendgraph::sideOf(result.bend, result.u);
    const auto* sideV = nkcad::bendgraph::sideOf(result.bend, result.v);
    if (sideU == nullptr || sideV == nullptr) {
        throw nkcad::Exception("Invalid bend encountered");
    }
    Frame2d su = sideU->bendFrame;
    Frame2d sv = sideV->bendFrame;
    const auto& data = nkcad::bendgraph::standardData(result.bend);
    const double r = data.radius;
    double a = data.angle;
    Area zone(data.area);
    const double ri = deduction.innerRadius;
    const double newRadius = ri + t;
    bool reshaped = false;

    // A bend past a half turn is bent to the half turn: the zone beyond it goes.
    if (std::abs(a) > pi) {
        const auto box = zone.tightBoundingBox();
        if (nkgeo::isEmpty(box)) {
            a = pi;
        } else {
            const double rho = a > 0 ? r - t : r;
            const double x0 = std::min(std::abs(a) * rho + 0.1, pi * rho);
            const double x1 = std::max(std::abs(a) * rho + 0.1, pi * rho);
            subtract(zone, rectangle(x0, x1, yRange(box)));
            sv = movedAlongX(sv, (std::abs(a) - pi) * rho);
            a = a > 0 ? pi : -pi;
            reshaped = true;
        }
    }

    const double delta = newRadius - r;
    if (delta < -sameRadius) {
        // A tighter die: each flange grows towards the bend, the zone shrinks.
        const double oldRho = a >= 0 ? r - t : r;
        const double newRho = a >= 0 ? ri : newRadius;
        const double ext = std::abs(flangeExtension(delta, a));
        Area stretched = nkcad::stretchBendZone(std::move(zone), oldRho, newRho, std::abs(a));
        auto y = yRange(stretched.tightBoundingBox());
        if (y) {
            y = Range { y->low - 0.1, y->high + 0.1 };
        }
        const Area ru = rectangle(-(ext + 0.1), 0.0, y);
        const Area rv = rectangle(std::abs(a) * newRho, std::abs(a) * newRho + ext, y);
        const Frame2d fu = movedAlongX(su, ext);
        const Frame2d fv = movedAlongX(sv, std::abs(a) * (oldRho - newRho) - ext);
        result.changeV = FlangeChange { true,
            { placed(within(stretched, std::abs(a) * newRho, std::abs(a) * newRho + ext, y), fv) }, std::nullopt };
        result.changeU = FlangeChange { true, { placed(within(stretched, -(ext + 0.1), 0.0, y), fu) }, std::nullopt };
        Area strips(ru);
        unite(strips, Area(rv));
        subtract(stretched, std::move(strips));
        zone = std::move(stretched);
        su = fu;
        sv = fv;
        reshaped = true;
    } else if (delta > sameRadius) {
        // A wider die: each flange gives a strip next to the bend to the zone.
        const double ext = flangeExtension(delta, a);
        const double arc = a < 0 ? -a * r : (r - t) * a;
        const Area fu = placed(unfolded[result.u].area, nkcad::bendgraph::inverse(su));
        const Area fv = placed(unfolded[result.v].area, nkcad::bendgraph::inverse(sv));
        // Each region is read once for the many measures and cuts below.
        const PlanarFaces readU(fu);
        const PlanarFaces readV(fv);
        const PlanarFaces readZone(zone);
        const Point2d up(0, 1);
        // The strips are united at once; so below are the pieces each region
        // takes at the strips' ends.
        std::vector<Area> strips;
        if (nkgeo::isEmpty(zone.tightBoundingBox())) {
            if (arc > noArc) {
                throw Exception("Error when applying the bend deductions. Bend without bend area encountered");
            }
            const Area meeting = nkgeo::d2::shiftedOverlap(fu, fv, Point2d(0, 0), up, 0.2, 0.1);
            for (const auto& box : pieceBoxes(meeting)) {
                strips.push_back(within(readU, -ext, 0.0, yRange(box)));
                strips.push_back(within(readV, arc, arc + ext, yRange(box)));
            }
        } else {
            const Area meetingU = nkgeo::d2::shiftedOverlap(fu, zone, Point2d(0, 0), up, 0.2, 0.1);
            for (const auto& box : pieceBoxes(meetingU)) {
                strips.push_back(within(readU, -ext, 0.0, yRange(box)));
            }
            const Area meetingV = nkgeo::d2::shiftedOverlap(zone, fv, Point2d(arc, 0), Point2d(arc, 1), 0.2, 0.1);
            for (const auto& box : pieceBoxes(meetingV)) {
                strips.push_back(within(readV, arc, arc + ext, yRange(box)));
            }
        }
        const Area joined = nkgeo::d2::uniteAll(std::move(strips));
        const auto y = yRange(joined.boundingBox());
        const PlanarFaces readJoined(joined);
        const Area nu = within(readJoined, -ext, 0.0, y);
        const Area nv = within(readJoined, arc, arc + ext, y);
        const bool flag = arc != 0.0 && std::abs(ext) / std::abs(arc) > 0.35;
        std::vector<Area> newZone { joined };
        std::vector<Area> cutU { nu };
        std::vector<Area> cutV { nv };
        const double D = 5 * halfThickness;
        const auto ends
            = [&](const Area& strip, const PlanarFaces& flange, double x0, double e, std::vector<Area>& cut) {
                  for (const auto& box : pieceBoxes(strip)) {
                      for (const auto& [s, y0] : { std::pair { -1, box.lower[1] }, std::pair { 1, box.upper[1] } }) {
                          auto [toZone, fromFlange]
                              = splitFlangeAtBendZone(flange, readZone, s, x0, y0, halfThickness, D, e, arc, flag);
                          newZone.push_back(std::move(toZone));
                          cut.push_back(std::move(fromFlange));
                      }
                  }
              };
        ends(nu, readU, 0.0, -ext, cutU);
        ends(nv, readV, arc, ext, cutV);
        newZone.push_back(zone);
        // The pieces are cut from the flange together, not united first.
        result.changeU = FlangeChange { false, placedAll(std::move(cutU), su), std::nullopt };
        result.changeV = FlangeChange { false, placedAll(std::move(cutV), sv), std::nullopt };
        // A strip that is the flange's whole edge along the bend is cut
        // along its inner side where no other change of the flange reaches it.
        result.changeU->along
            = cutAlong(unfolded[result.u].area, result.changeU->regions, placedLineAtX(-ext, true, su));
        result.changeV->along
            = cutAlong(unfolded[result.v].area, result.changeV->regions, placedLineAtX(arc + ext, false, sv));
        const double oldRho = a < 0 ? r : r - t;
        const double newRho = a < 0 ? newRadius : ri;
        // Where the zone and the strips are rectangles that fill their box, as
        // at a straight bend of a plain flange, the box is their union.
        auto filled = nkgeo::d2::filledRectangle(newZone);
        zone = nkcad::stretchBendZone(
            filled ? std::move(*filled) : nkgeo::d2::uniteAll(std::move(newZone)), oldRho, newRho, std::abs(a));
        su = movedAlongX(su, -ext);
        sv = movedAlongX(sv, (r - newRadius) * std::abs(a) + ext);
        reshaped = true;
    }

    const double s = a > 0 ? ri : newRadius;
    const double deductionLength = std::abs(a) * newRadius + deduction.roundDeduction - std::abs(a) * s;
    result.bend.data = nkcad::bendgraph::BendDataStandard(newRadius, a, std::move(zone), deductionLength);
    if (reshaped) {
        result.bend.vertexBendData
            = { nkcad::bendgraph::VertexBendData { result.u, su }, nkcad::bendgraph::VertexBendData { result.v, sv } };
    }
    return result;
}

AppliedBendDeduction applyBendDeductions(std::size_t bendIndex, const BendDeduction& deduction,
    const nkcad::bendgraph::BendGraph& unfolded, const nkcad::bendgraph::BendGraph& changed, double t,
    double halfThickness)
{
    DeductedBend deducted = deductBend(bendIndex, deduction, unfolded, t, halfThickness);
    AppliedBendDeduction result { deducted.u, deducted.v, std::move(deducted.bend), changed[deducted.u].area,
        changed[deducted.v].area };
    if (deducted.changeU) {
        std::move(*deducted.changeU).applyTo(result.areaU);
    }
    if (deducted.changeV) {
        std::move(*deducted.changeV).applyTo(result.areaV);
    }
    return result;
}

} // namespace kelo::cam
