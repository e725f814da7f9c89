/*
 * Expands requested part counts into a flat list of instances and searches layouts for them, one
 * problem per usable angle concept. The constructor filters the concepts once against the pre-step
 * result. After that, run() rebuilds the instances, gathers the problems and keeps the outcome in
 * `best`. It reads the sizes last given to setPopulation(), which are 0 until then. `evaluated` is
 * handed to the search by run() and is not cleared by resetBest(), so its content carries over
 * from one run to the next.
 */
#include "boundarynestor.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace nknest {

namespace {

bool placesAnything(const presteps::PolygonInformationByConcept& info, std::int32_t angleConcept)
{
    if (!info.has(angleConcept)) {
        return false;
    }
    const auto& parts = info.of(angleConcept).parts;
    return std::any_of(parts.begin(), parts.end(), [](const auto& p) { return !p.variants.empty(); });
}

// The concepts of the list, in order and with repetitions, that the search
// can use: 0 and 1 only where their problem gives some part a variant.
std::vector<std::int32_t> usableAngleConcepts(const PolygonInformation& info, std::vector<std::int32_t> concepts)
{
    std::erase_if(concepts, [&info](std::int32_t c) { return (c == 0 || c == 1) && !placesAnything(info, c); });
    return concepts;
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647.
std::int32_t clamped(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

BoundaryNestor::BoundaryNestor(const nesting::Input& input, std::vector<std::int32_t> concepts,
    presteps::PolygonInformationByConcept result, const detail::Weights& w, std::int32_t threads)
    : threadCount(threads)
    , parts(input.parts)
    , angleConcepts(std::move(concepts))
    , preStepResult(std::move(result))
    , weights(w)
{
    // Filtered here and not in the initialiser list, because `angleConcepts` is declared before
    // `preStepResult` and would be initialised while that member does not exist yet.
    angleConcepts = usableAngleConcepts(preStepResult, std::move(angleConcepts));
}

void BoundaryNestor::setPopulation(std::int64_t size, std::int64_t elite)
{
    populationSize = size;
    eliteCount = elite;
}

void BoundaryNestor::resetBest()
{
    best = detail::SearchResult {};
}

bool BoundaryNestor::setPartCounts(std::vector<std::pair<std::int32_t, std::int32_t>> counts)
{
    resetBest();
    instances.clear();
    partCounts = std::move(counts);
    for (std::size_t i = 0; i < partCounts.size(); ++i) {
        // Tested before the cast below, which would turn -1 into a huge unsigned count.
        if (partCounts[i].second < 0) {
            throw std::length_error("negative instance count");
        }
        instances.insert(instances.end(), static_cast<std::size_t>(partCounts[i].second), static_cast<std::int32_t>(i));
    }
    return !instances.empty();
}

bool BoundaryNestor::run(std::vector<std::pair<std::int32_t, std::int32_t>> counts, const ga::Termination& termination)
{
    if (!setPartCounts(std::move(counts)) || angleConcepts.empty()) {
        return false;
    }
    std::vector<const detail::Problem*> problems;
    bool known = true;
    for (const std::int32_t c : angleConcepts) {
        // An unknown concept ends the list but does not cancel the search: with {1, 7, 0} only
        // concept 1 is searched and `best` is filled, yet the result is false.
        if (c != 0 && c != 1) {
            known = false;
            break;
        }
        problems.push_back(&preStepResult.of(c));
    }
    if (problems.empty()) {
        return false;
    }
    // The search works on input indices; instances of one pair stay together.
    std::vector<std::uint32_t> inputs;
    // Counts {(3, 2), (0, 1)} give instances {0, 0, 1} and therefore inputs {3, 3, 0}.
    inputs.reserve(instances.size());
    for (const std::int32_t pair : instances) {
        inputs.push_back(static_cast<std::uint32_t>(partCounts[static_cast<std::size_t>(pair)].first));
    }
    const detail::SearchSettings settings { clamped(populationSize), clamped(eliteCount),
        detail::workerCount(threadCount), weights };
    best = detail::search(problems, inputs, settings, termination, evaluated);
    return known && best.placedCount > 0;
}

} // namespace nknest
