#include "circlenestor.h"
#include "problem.h"
#include "sheets.h"

#include <nkcore/longwork.h>

#include <fmt/format.h>
#include <nknest/nest.h>
#include <nknest/partcounter.h>
#include <nknest/rotations.h>
#include <nknest/strategy.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace nknest {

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

api::Result nest(const std::vector<api::InputIop>& input, const api::GlobalSettings& settings, std::int32_t maxSheets)
{
    // The result lists the parts in this order, and placements refer to it.
    std::vector<api::InputIop> parts = input;
    std::sort(parts.begin(), parts.end(), preparedPartLess);
    api::Result result;
    for (const auto& part : parts) {
        result.parts.parts.push_back({ part.iop, part.area, part.mass, part.inputIndex });
    }
    result.boundaries.boundaries.push_back({ settings.targetBoundary, settings.boundaryArea, settings.maxWeight });

    detail::checkInput(parts, settings);
    if (parts.empty()) {
        return result;
    }
    const nkcore::LongWork work("Nesting", fmt::format("{} parts", parts.size()));
    const Strategy strategy = chooseStrategy(parts, settings);
    if (strategy == Strategy::circles) {
        result.nestings = detail::nestCircles(
            parts, settings, maxSheets < 0 ? std::numeric_limits<std::int32_t>::max() : maxSheets);
        return result;
    }
    if (strategy == Strategy::singlePart) {
        // A part without area is no part to place.
        if (!(parts.front().iop.area() > 0.0)) {
            return result;
        }
        if (auto nesting = nestSinglePart(settings, parts.front())) {
            result.nestings.push_back(std::move(*nesting));
        }
        return result;
    }

    // Only the staircase (0) and arbitrary (1) concepts exist; a run list with
    // another value, or none, finds no layout.
    if (settings.angleConcepts.empty()
        || std::any_of(settings.angleConcepts.begin(), settings.angleConcepts.end(),
            [](std::int32_t c) { return c != 0 && c != 1; })) {
        spdlog::warn("nesting: angle concepts must be 0 or 1, and at least one");
        return result;
    }
    const std::int64_t sheetLimit = maxSheets < 0 ? std::numeric_limits<std::int32_t>::max() : maxSheets;
    result.nestings = settings.nestClusters ? detail::clusterSheets(parts, settings, sheetLimit)
                                            : detail::sequentialSheets(parts, settings, sheetLimit);
    return result;
}

} // namespace nknest
