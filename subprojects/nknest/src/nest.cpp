#include "circlenestor.h"
#include "problem.h"
#include "search.h"
#include "sheets.h"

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

namespace {

nkgeo::CoordinateSystem2d placementOf(
    const detail::Problem& problem, const detail::Variant& v, const nkgeo::d2::IntPoint& t)
{
    nkgeo::CoordinateSystem2d cs = rotationAboutOrigin(v.angle);
    cs.origin = nkgeo::Vector2d { t.x / problem.scale, t.y / problem.scale };
    return cs;
}

} // namespace

namespace detail {

std::vector<api::Nesting> sequentialSheets(
    const std::vector<api::InputIop>& parts, const api::GlobalSettings& settings, std::int64_t sheetLimit)
{
    std::vector<api::Nesting> nestings;
    const unsigned threads = workerCount(settings.threadCount);
    // One problem per distinct angle concept, in the order the runs use them;
    // they differ in their shapes only, not in which rotations fit.
    std::vector<std::pair<std::int32_t, Problem>> built;
    std::vector<const Problem*> runs;
    for (const std::int32_t angleConcept : settings.angleConcepts) {
        if (std::none_of(built.begin(), built.end(),
                [angleConcept](const auto& entry) { return entry.first == angleConcept; })) {
            built.emplace_back(angleConcept, buildProblem(parts, settings, threads, angleConcept));
        }
    }
    for (const std::int32_t angleConcept : settings.angleConcepts) {
        for (const auto& entry : built) {
            if (entry.first == angleConcept) {
                runs.push_back(&entry.second);
            }
        }
    }
    if (runs.empty()) {
        return nestings;
    }
    // The last run's layout is the one kept.
    const Problem& problem = *runs.back();
    std::size_t unplaceable = 0;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        if (problem.parts[p].variants.empty() && parts[p].maxCount > 0) {
            ++unplaceable;
        }
    }
    if (unplaceable == parts.size() || (settings.requireAllPlaceable && unplaceable > 0)) {
        spdlog::info("nesting: {} of {} parts fit nowhere on the boundary", unplaceable, parts.size());
        return nestings;
    }

    auto shared = std::make_shared<nesting::Input>();
    shared->parts = parts;
    PartCounter counter(shared);
    for (std::size_t p = 0; p < parts.size(); ++p) {
        if (problem.parts[p].variants.empty()) {
            counter.excluded.push_back(static_cast<std::int32_t>(p));
        }
    }
    // Set once a part's placed count reaches its maximum; a part that fits
    // nowhere never gets there, but it is offered nothing either.
    std::vector<bool> maxReached(parts.size(), false);
    auto record = [&](const std::vector<std::int64_t>& onSheet, std::int64_t times) {
        for (std::size_t p = 0; p < parts.size(); ++p) {
            counter.addPlaced(static_cast<std::uint32_t>(p), static_cast<std::int32_t>(onSheet[p] * times));
            if (counter.placed[p] >= parts[p].maxCount) {
                maxReached[p] = true;
            }
        }
    };
    std::vector<std::int64_t> lastOnSheet;
    std::int64_t sheets = 0;

    while (sheets < sheetLimit && std::find(maxReached.begin(), maxReached.end(), false) != maxReached.end()) {
        if (!nestings.empty()) {
            // The last layout is laid again while every part on it has room
            // below its maximum; minimum counts play no part in this. All the
            // repetitions the maxima allow are counted at once: a count near
            // the 32-bit limit must not mean as many rounds.
            std::int64_t repeatable = std::numeric_limits<std::int64_t>::max();
            for (std::size_t p = 0; p < parts.size(); ++p) {
                const std::int64_t room = std::int64_t { parts[p].maxCount } - counter.placed[p];
                if (room < 0) {
                    repeatable = 0;
                } else if (lastOnSheet[p] > 0) {
                    repeatable = std::min(repeatable, room / lastOnSheet[p]);
                }
            }
            const std::int64_t times = std::min(repeatable, sheetLimit - sheets);
            if (times > 0) {
                record(lastOnSheet, times);
                nestings.back().multiplicity = static_cast<std::int32_t>(nestings.back().multiplicity + times);
                sheets += times;
                continue;
            }
        }

        std::vector<std::uint32_t> instances;
        std::int64_t room = settings.maxInstancesPerSheet;
        for (const auto& [part, count] : counter.updateInstanceCounts(settings.targetBoundary)) {
            const std::int64_t taken = std::min<std::int64_t>(count, room);
            instances.insert(instances.end(), static_cast<std::size_t>(taken), static_cast<std::uint32_t>(part));
            room -= taken;
        }
        if (instances.empty()) {
            break;
        }
        ga::Termination termination(settings.generationLimit, settings.stagnationLimit,
            static_cast<std::uint64_t>(settings.timeLimit), settings.stopWhenComplete);
        SearchSettings searchSettings { settings.populationSize, settings.eliteCount, threads };
        const Evaluation best = search(runs, instances, searchSettings, termination);
        if (best.placedCount == 0) {
            break;
        }

        std::vector<std::int64_t> placed(parts.size(), 0);
        api::Nesting nesting;
        for (const auto& instance : best.sequence) {
            if (!instance.placed()) {
                continue;
            }
            ++placed[instance.part];
            const auto& v = problem.parts[instance.part].variants[instance.variant];
            nesting.nestedParts.push_back({ instance.part, placementOf(problem, v, instance.position) });
        }
        record(placed, 1);
        nesting.multiplicity = 1;
        nestings.push_back(std::move(nesting));
        lastOnSheet = std::move(placed);
        sheets += 1;
    }
    return nestings;
}

} // namespace detail

api::InputIop preparePart(nkgeo::d2::InnerOuterPolygon iop, std::int32_t minCount, std::int32_t maxCount,
    std::vector<double> rotations, std::int32_t inputIndex)
{
    api::InputIop part;
    part.iop = std::move(iop);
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
