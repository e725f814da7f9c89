#include "stepnestor.h"

#include "boundarynestor.h"
#include "sheets.h"

#include <nknest/preprocessing.h>
#include <nknest/rotations.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace nknest::nesting {

namespace {

nkgeo::CoordinateSystem2d placementOf(
    const detail::Problem& problem, const detail::Variant& v, const nkgeo::d2::IntPoint& t)
{
    nkgeo::CoordinateSystem2d cs = rotationAboutOrigin(v.angle);
    // Grid units times the size of one unit.
    const double unit = 1.0 / problem.scale;
    cs.origin = nkgeo::Vector2d { t.x * unit, t.y * unit };
    return cs;
}

std::shared_ptr<const Input> sharedInput(const std::vector<api::InputIop>& parts)
{
    auto shared = std::make_shared<Input>();
    shared->parts = parts;
    return shared;
}

} // namespace

std::int64_t repeatableTimes(const std::vector<api::InputIop>& parts, const std::vector<std::int32_t>& placed,
    const std::vector<std::int64_t>& onSheet)
{
    std::int64_t repeatable = std::numeric_limits<std::int64_t>::max();
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const std::int64_t room = std::int64_t { parts[p].maxCount } - placed[p];
        if (room < 0) {
            return 0;
        }
        if (onSheet[p] > 0) {
            repeatable = std::min(repeatable, room / onSheet[p]);
        }
    }
    return repeatable;
}

PreparedInput buildNestingProblem(
    const std::vector<api::InputIop>& parts, const api::GlobalSettings& settings, const detail::Deadline& deadline)
{
    detail::checkInput(parts, settings);
    PreparedInput input;
    input.parts = parts;
    input.settings = settings;
    input.deadline = deadline;
    // Every concept's pre-steps then share one conversion per rotation.
    for (auto& part : input.parts) {
        if (deadline.stopsTables()) {
            throw detail::TimeRanOut();
        }
        if (part.iop.area() > 0.0) {
            part.preprocessed = preprocessPart(part.iop, part.rotations, settings, part.preprocessed);
        }
    }
    input.preStepResult = presteps::polygonInformationDispatch(
        input.parts, settings, detail::workerCount(settings.threadCount), deadline);
    return input;
}

StepNestor::StepNestor(PreparedInput prepared)
    : input(std::move(prepared))
    , counter(sharedInput(input.parts))
    , maxReached_(input.parts.size(), false)
{
    if (!input.settings.angleConcepts.empty() && input.preStepResult.has(input.settings.angleConcepts.back())) {
        counter.excluded = unplaceableParts();
    }
}

const detail::Problem& StepNestor::layoutProblem() const
{
    // The last search's layout is the one kept.
    return input.preStepResult.of(input.settings.angleConcepts.back());
}

std::vector<std::int32_t> StepNestor::unplaceableParts() const
{
    std::vector<std::int32_t> result;
    for (const InputDescriptor part : layoutProblem().unplaceableInputs()) {
        result.push_back(static_cast<std::int32_t>(part.value()));
    }
    return result;
}

void StepNestor::recordNesting(const std::vector<std::int64_t>& onSheet, std::int64_t times)
{
    for (std::size_t p = 0; p < input.parts.size(); ++p) {
        counter.addCount(static_cast<std::uint32_t>(p), static_cast<std::int32_t>(onSheet[p] * times));
        if (counter.placed[p] >= input.parts[p].maxCount) {
            maxReached_[p] = true;
        }
    }
}

std::int64_t StepNestor::step(std::int64_t sheetsLeft)
{
    // A part that fits nowhere never reaches its maximum, but it is offered
    // nothing either: the empty demand ends the run.
    if (input.parts.empty() || std::find(maxReached_.begin(), maxReached_.end(), false) == maxReached_.end()
        || sheetsLeft < 1) {
        return 0;
    }
    if (!nestings.empty()) {
        // Minimum counts play no part in laying the last layout again.
        const std::int64_t times = std::min(repeatableTimes(input.parts, counter.placed, lastOnSheet_), sheetsLeft);
        if (times > 0) {
            recordNesting(lastOnSheet_, times);
            nestings.back().multiplicity = static_cast<std::int32_t>(nestings.back().multiplicity + times);
            return times;
        }
    }

    const auto& settings = input.settings;
    std::vector<std::pair<std::int32_t, std::int32_t>> demand;
    const double sheetArea = std::abs(settings.targetBoundary.signedArea());
    for (const auto& [part, count] : counter.updateInstanceCounts(settings.targetBoundary)) {
        // Copies of one part never overlap, so no more of them than their
        // area allows fit on the sheet: counts from script input stay within
        // what the sheet can take, however large maxCount is.
        demand.emplace_back(part, std::min(count, detail::copiesThatFit(sheetArea, input.parts[part].area)));
    }
    auto nesting = nestSheet(std::move(demand));
    if (!nesting) {
        return 0;
    }
    std::vector<std::int64_t> placed(input.parts.size(), 0);
    for (const auto& part : nesting->nestedParts) {
        ++placed[part.partIndex];
    }
    recordNesting(placed, 1);
    nestings.push_back(std::move(*nesting));
    lastOnSheet_ = std::move(placed);
    return 1;
}

std::optional<api::Nesting> StepNestor::nestSheet(std::vector<std::pair<std::int32_t, std::int32_t>> demand)
{
    const auto& settings = input.settings;
    // Each sheet's search has what is left of the call's time. Once that has
    // passed a sheet still gets the search's first layout, which is always
    // placed to its end, and nothing more: the smallest limit, as 0 would
    // mean none.
    std::uint64_t timeLimitUs = static_cast<std::uint64_t>(settings.timeLimit);
    if (input.deadline.limited()) {
        timeLimitUs = std::max<std::uint64_t>(std::min(timeLimitUs, input.deadline.remainingUs()), 1);
    }
    // The no-fit tables are lent to the nestor for the search, not copied,
    // and come back however the search ends.
    BoundaryNestor nestor(
        *counter.input, settings.angleConcepts, std::move(input.preStepResult), input.weights, settings.threadCount);
    struct GiveBack {
        presteps::PolygonInformationByConcept& to;
        presteps::PolygonInformationByConcept& from;
        ~GiveBack() { to = std::move(from); }
    };
    bool found = false;
    {
        const GiveBack giveBack { input.preStepResult, nestor.preStepResult };
        nestor.setPopulation(settings.populationSize, settings.eliteCount);
        const ga::Termination termination(
            settings.generationLimit, settings.stagnationLimit, timeLimitUs, settings.stopWhenComplete);
        found = nestor.run(std::move(demand), termination);
    }
    if (!found) {
        return std::nullopt;
    }
    return decodeResult(nestor.best);
}

api::Nesting StepNestor::decodeResult(const detail::SearchResult& result) const
{
    const auto& problem = layoutProblem();
    api::Nesting nesting;
    for (const auto& instance : result.sequence) {
        if (!instance.placed()) {
            continue;
        }
        const auto& v = problem.parts[instance.part].variants[instance.variant];
        nesting.nestedParts.push_back({ instance.part, placementOf(problem, v, instance.position) });
    }
    nesting.multiplicity = 1;
    return nesting;
}

} // namespace nknest::nesting

namespace nknest {

double unusedAreaFraction(const nesting::PreparedInput& problem, const SheetNesting& entry, bool storedAreas)
{
    if (entry.placements.empty()) {
        return 1.0;
    }
    const double boundary = std::abs(problem.settings.targetBoundary.signedArea());
    double free = boundary;
    for (const auto& placement : entry.placements) {
        const auto& part = problem.parts.at(placement.partIndex);
        free -= storedAreas ? part.area : part.iop.area();
    }
    return free / boundary;
}

} // namespace nknest

namespace nknest::detail {

std::int32_t copiesThatFit(double sheetArea, double partArea)
{
    constexpr double most = std::numeric_limits<std::int32_t>::max();
    if (!(partArea > 0.0) || !(sheetArea >= 0.0)) {
        return std::numeric_limits<std::int32_t>::max();
    }
    // A hair over the quotient: a sheet exactly filled is not cut short by rounding.
    const double copies = std::floor(sheetArea / partArea * (1.0 + 1e-9));
    return copies >= most ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(copies);
}

std::vector<api::Nesting> sequentialSheets(const std::vector<api::InputIop>& parts, const api::GlobalSettings& settings,
    std::int64_t sheetLimit, const Deadline& deadline, bool probe)
{
    std::optional<nesting::PreparedInput> prepared;
    try {
        prepared = nesting::buildNestingProblem(parts, settings, deadline);
    } catch (const TimeRanOut&) {
        // A run whose time ends before its tables are complete found no layout.
        if (!probe) {
            spdlog::info("nesting: the time limit of {} us passed before the no-fit tables of {} parts were made",
                settings.timeLimit, parts.size());
        }
        return {};
    }
    nesting::StepNestor nestor(std::move(*prepared));
    if (nestor.input.preStepResult.angleConcepts.empty()) {
        return {};
    }
    // Parts nobody asked for do not count as missing.
    const std::size_t unplaceable
        = static_cast<std::size_t>(std::count_if(nestor.counter.excluded.begin(), nestor.counter.excluded.end(),
            [&](std::int32_t p) { return parts[static_cast<std::size_t>(p)].maxCount > 0; }));
    if (unplaceable == parts.size() || (settings.requireAllPlaceable && unplaceable > 0)) {
        if (!probe && unplaceable > 0) {
            spdlog::info("nesting: {} of {} parts fit nowhere on the boundary", unplaceable, parts.size());
        }
        return {};
    }
    stepUpTo(nestor, sheetLimit);
    return std::move(nestor.nestings);
}

} // namespace nknest::detail
