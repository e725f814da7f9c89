#include "circlenestor.h"
#include "conversion.h"
#include "deadline.h"
#include "problem.h"
#include "sheets.h"

#include <nkcore/longwork.h>

#include <fmt/format.h>
#include <nknest/nest.h>
#include <nknest/nestexception.h>
#include <nknest/partcounter.h>
#include <nknest/rotations.h>
#include <nknest/sheetinstances.h>
#include <nknest/strategy.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace nknest {

namespace {

// The integer grid of a search has room for a few boundary sizes around the
// origin (its scale follows the boundary's size): a boundary lying further
// out is searched moved to the origin, by this vector, and the layouts are
// moved back. Zero for a boundary near the origin, so its layouts stay as
// they are.
nkgeo::Vector2d boundaryShift(const nkgeo::d2::Polygon& boundary)
{
    const auto& box = boundary.boundingBox();
    const double side = std::max(box.upper.x() - box.lower.x(), box.upper.y() - box.lower.y());
    double reach = 0.0;
    for (const double c : { box.lower.x(), box.lower.y(), box.upper.x(), box.upper.y() }) {
        reach = std::max(reach, std::abs(c));
    }
    if (!std::isfinite(reach) || !(side > 0.0) || reach <= 2.0 * side) {
        return nkgeo::Vector2d { 0.0, 0.0 };
    }
    return nkgeo::Vector2d { -box.lower.x(), -box.lower.y() };
}

std::vector<api::Nesting> movedBack(std::vector<api::Nesting> nestings, const nkgeo::Vector2d& shift)
{
    for (auto& nesting : nestings) {
        for (auto& placed : nesting.nestedParts) {
            placed.placement.origin[0] -= shift[0];
            placed.placement.origin[1] -= shift[1];
        }
    }
    return nestings;
}

} // namespace

api::InputIop preparePart(nkgeo::d2::InnerOuterPolygon iop, std::int32_t minCount, std::int32_t maxCount,
    std::vector<double> rotations, std::int32_t inputIndex)
{
    api::InputIop part;
    part.iop = std::move(iop);
    // Fresh: the polygon and no records yet.
    part.preprocessed.iop = part.iop;
    part.area = part.iop.area();
    part.minCount = minCount;
    part.maxCount = maxCount;
    part.rotations = std::move(rotations);
    part.inputIndex = inputIndex;
    return part;
}

namespace {

// A part drawn far from the boundary would leave the 32-bit grid (whose unit
// is the boundary's longer side over 23170) once scaled: such a part is moved
// so that its box starts where the boundary's box does. Returns the shift of
// every part, zero for the parts left where they are.
std::vector<nkgeo::Vector2d> movedNearTheBoundary(
    std::vector<api::InputIop>& parts, const api::GlobalSettings& settings)
{
    constexpr double farOnTheGrid = double(1 << 29);
    const double scale = detail::integerScale(settings);
    const auto& boundary = settings.targetBoundary.boundingBox().lower;
    std::vector<nkgeo::Vector2d> shifts(parts.size(), nkgeo::Vector2d { 0.0, 0.0 });
    for (std::size_t i = 0; i < parts.size(); ++i) {
        auto& part = parts[i];
        const auto& box = part.iop.outerPolygon.boundingBox();
        const double reach = std::max({ std::abs(box.lower.x() - boundary.x()), std::abs(box.lower.y() - boundary.y()),
            std::abs(box.upper.x() - boundary.x()), std::abs(box.upper.y() - boundary.y()) });
        if (!(reach * scale > farOnTheGrid)) {
            continue;
        }
        shifts[i] = nkgeo::Vector2d { box.lower.x() - boundary.x(), box.lower.y() - boundary.y() };
        nkgeo::CoordinateSystem2d move;
        move.origin = -shifts[i];
        part.iop = nkgeo::d2::transform(part.iop, move);
        // Records made for the part where it was drawn do not fit the moved one.
        part.preprocessed = { part.iop, {} };
    }
    return shifts;
}

std::vector<api::Nesting> nestOnGrid(std::vector<api::InputIop>& parts, const api::GlobalSettings& settings,
    std::int32_t maxSheets, const detail::Deadline& deadline)
{
    const nkcore::LongWork work("Nesting", fmt::format("{} parts", parts.size()));
    const Strategy strategy = chooseStrategy(parts, settings);
    if (strategy == Strategy::circles) {
        return detail::nestCircles(
            parts, settings, maxSheets < 0 ? std::numeric_limits<std::int32_t>::max() : maxSheets);
    }
    if (strategy == Strategy::singlePart) {
        // A part without area is no part to place.
        if (!(parts.front().iop.area() > 0.0)) {
            return {};
        }
        std::vector<api::Nesting> nestings;
        if (auto nesting = nestSinglePart(settings, parts.front())) {
            nestings.push_back(std::move(*nesting));
        }
        return nestings;
    }

    // Only the staircase (0) and arbitrary (1) concepts exist; a run list with
    // another value, or none, finds no layout.
    if (settings.angleConcepts.empty()
        || std::any_of(settings.angleConcepts.begin(), settings.angleConcepts.end(),
            [](std::int32_t c) { return c != 0 && c != 1; })) {
        spdlog::warn("nesting: angle concepts must be 0 or 1, and at least one");
        return {};
    }
    const std::int64_t sheetLimit = maxSheets < 0 ? std::numeric_limits<std::int32_t>::max() : maxSheets;
    return settings.nestClusters ? detail::clusterSheets(parts, settings, sheetLimit, deadline)
                                 : detail::sequentialSheets(parts, settings, sheetLimit, deadline);
}

// The layouts of the sorted, checked parts on the settings' boundary.
std::vector<api::Nesting> nestChecked(const std::vector<api::InputIop>& given, const api::GlobalSettings& settings,
    std::int32_t maxSheets, const detail::Deadline& deadline)
{
    std::vector<api::InputIop> parts = given;
    const std::vector<nkgeo::Vector2d> shifts = movedNearTheBoundary(parts, settings);
    std::vector<api::Nesting> nestings = nestOnGrid(parts, settings, maxSheets, deadline);
    // Placements of the moved parts, taken back to the parts as given.
    for (auto& nesting : nestings) {
        for (auto& np : nesting.nestedParts) {
            if (np.partIndex < shifts.size()) {
                nkgeo::CoordinateSystem2d shift;
                shift.origin = -shifts[np.partIndex];
                np.placement = nkgeo::compose(np.placement, shift);
            }
        }
    }
    return nestings;
}

// Refuses parts of which one sheet's search would hold more copies than the
// settings allow, before anything is made for them.
void checkSheetInstances(const std::vector<api::InputIop>& parts, const api::GlobalSettings& settings)
{
    const double sheetArea = std::abs(settings.targetBoundary.signedArea());
    std::int64_t total = 0;
    for (const auto& part : parts) {
        total += sheetInstances(sheetArea, part.area, part.maxCount);
    }
    if (total > settings.maxSheetInstances) {
        throw InstanceCountRefusedError(fmt::format("one sheet's search of the nesting parts would hold up to {} part "
                                                    "copies (each part's count, at most as many as the boundary's "
                                                    "area takes), more than the limit of {}",
            total, settings.maxSheetInstances));
    }
}

} // namespace

api::Result nest(const std::vector<api::InputIop>& input, const api::GlobalSettings& settings, std::int32_t maxSheets)
{
    // A limit on the whole call counts from here: sorting, preparing the parts
    // and their no-fit tables take from the same time as the searches.
    const detail::Deadline deadline
        = settings.timeLimitBoundsCall ? detail::Deadline(settings.timeLimit) : detail::Deadline();
    // The result lists the parts in this order, and placements refer to it.
    std::vector<api::InputIop> parts = input;
    std::sort(parts.begin(), parts.end(), partOrder);
    api::Result result;
    for (const auto& part : parts) {
        result.parts.parts.push_back({ part.iop, part.area, part.mass, part.inputIndex });
    }
    result.boundaries.boundaries.push_back({ settings.targetBoundary, settings.boundaryArea, settings.maxWeight });

    detail::checkInput(parts, settings);
    checkSheetInstances(parts, settings);
    if (parts.empty()) {
        return result;
    }
    try {
        const nkgeo::Vector2d shift = boundaryShift(settings.targetBoundary);
        if (shift[0] == 0.0 && shift[1] == 0.0) {
            result.nestings = nestChecked(parts, settings, maxSheets, deadline);
            return result;
        }
        api::GlobalSettings moved = settings;
        moved.targetBoundary = nkgeo::d2::translate(shift, settings.targetBoundary);
        result.nestings = movedBack(nestChecked(parts, moved, maxSheets, deadline), shift);
    } catch (const nkgeo::d2::SumTooLarge& e) {
        // The no-fit regions say which pair; every other sum of the parts lands here.
        throw SumRefusedError("a Minkowski sum of the nesting parts is refused: " + e.what());
    }
    return result;
}

} // namespace nknest
