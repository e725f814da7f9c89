/*
 * Marks paths and single points, measures the sheet's thickness and picks the code for switching
 * the laser on. The marking routines look up the cut technology for its gas, travel to the start,
 * then switch the laser on and emit the movement. The shared laserOn flag decides whether a
 * switch-off has to come first.
 */
#include <nkcam/manufacturer/trumpf/laser/cuttechnologychoice.h>
#include <nkcam/manufacturer/trumpf/laser/sheet.h>

#include <algorithm>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

// The parameter set of evaporating and of point features.
constexpr std::int32_t evaporateCode = 400;

bool markPath(
    Sheet& sheet, std::string_view technology, const nkgeo::d2::Path& path, const ContourPass& pass, std::int32_t code)
{
    // An empty path counts as done and emits nothing; path.front() below needs at least one
    // segment.
    if (path.empty()) {
        return true;
    }
    const CutTechnology cut = cutTechnology(sheet.laserTechnology, technology);
    sheet.travelTo(path.front().from, static_cast<std::int32_t>(cut.gas), false, 0.0);
    // A non-zero pass mode replaces the caller's 500 or 600 with 400.
    sheet.emitLaserOn(5, std::string(technology), 0, pass.mode != 0 ? evaporateCode : code);
    sheet.emitPath(path, false, 0);
    return true;
}

} // namespace

std::int32_t Sheet::laserOnCode(std::int32_t contourClass, bool leadIn)
{
    // Class 1 gives 200, or 210 with a lead-in; classes other than 0 and 1 share 100.
    const std::int32_t normal = contourClass == 0 ? 300 : contourClass == 1 ? 200 : 100;
    return leadIn ? normal + 10 : normal;
}

bool Sheet::markPoint(std::string_view technology, const nkgeo::Point2d& p, const ContourPass& pass, bool direct,
    double minimumTravelLevel)
{
    if (pass.mode != 2 && pass.mode != 3) {
        return false;
    }
    if (laserOn) {
        emitLaserOff(3);
    }
    const CutTechnology cut = cutTechnology(laserTechnology, technology);
    const auto gas = static_cast<std::int32_t>(cut.gas);
    const bool dot = pass.mode == 2;
    // A dot is a circle so small that the head stays on the point.
    const nkgeo::Point2d start = dot ? p : nkgeo::Point2d { p.x() - pass.radius, p.y() };
    const nkgeo::Point2d centre = dot ? nkgeo::Point2d { p.x() + 0.01, p.y() } : p;
    travelTo(start, gas, direct, minimumTravelLevel);
    emitLaserOn(5, std::string(technology), 0, evaporateCode);
    emitMovement(nkgeo::d2::Segment(start, start, centre, nkgeo::d2::Segment::Type::arcCcw), false, 0, asl::Action {});
    if (dot) {
        addItem(WaitG4 { 0.1 });
    }
    emitLaserOff(4);
    laserOn = false;
    return true;
}

void Sheet::measureThicknessAt(nkgeo::Point2d p, std::int32_t gasType)
{
    // A point that fails either margin test is pulled to 5 mm inside the edges: on a 300 by 200
    // sheet, (2, 250) becomes (5, 195).
    if (isOutsideInnerMargin(p) || isOutsideOuterMargin(p)) {
        const double dimX = laserTechnology.sheet.dimX;
        const double dimY = laserTechnology.sheet.dimY;
        // On a sheet narrower than 10 mm the lower bound wins.
        p = nkgeo::Point2d { std::max(5.0, std::min(p.x(), dimX - 5.0)), std::max(5.0, std::min(p.y(), dimY - 5.0)) };
    }
    travelTo(p, gasType, false, 0.0);
    // The laser can still be on here, because travelTo returns early when the head already stands
    // at p and no slow travel is due.
    if (laserOn) {
        emitLaserOff(3);
    }
    addItem(SheetThick {});
    emitVerbatim(asl::Action { asl::Instruction { asl::Opcode::STOPRE, 0 } });
}

bool Sheet::markPath500(std::string_view technology, const nkgeo::d2::Path& path, const ContourPass& pass)
{
    return markPath(*this, technology, path, pass, 500);
}

bool Sheet::markPath600(std::string_view technology, const nkgeo::d2::Path& path, const ContourPass& pass)
{
    return markPath(*this, technology, path, pass, 600);
}

} // namespace nkcam::manufacturer::trumpf::laser
