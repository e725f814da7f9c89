#pragma once
// The nestor of one target boundary: the parts of a nesting input, the
// pre-step result of the angle concepts it searches, and the instances whose
// order, rotation and corner rule the genetic search decides.

#include "presteps.h"
#include "search.h"

#include <nknest/records.h>
#include <nknest/termination.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace nknest {

class BoundaryNestor {
public:
    // Concepts 0 and 1 whose problem was not computed or fits no part in any
    // rotation are dropped from `angleConcepts`, other values stay.
    BoundaryNestor(const nesting::Input& input, std::vector<std::int32_t> angleConcepts,
        presteps::PolygonInformationByConcept preStepResult, const detail::Weights& weights, std::int32_t threadCount);

    void setPopulation(std::int64_t populationSize, std::int64_t eliteCount);
    void setPopulationParameters(std::int64_t size, std::int64_t elite) { setPopulation(size, elite); }
    void resetBest();
    // (input index, count) pairs; `instances` gets the pair's position once
    // per instance. True when there is at least one instance. A negative
    // count throws std::length_error, after the pairs were taken over.
    bool setPartCounts(std::vector<std::pair<std::int32_t, std::int32_t>> counts);
    // One search per angle concept, each from the population the one before
    // left. False without instances or concepts, at a concept other than 0
    // and 1, or when a search found no layout; `best` holds the last one's.
    bool run(std::vector<std::pair<std::int32_t, std::int32_t>> counts, const ga::Termination& termination);

    std::int32_t threadCount = 0;
    std::vector<api::InputIop> parts;
    std::vector<std::int32_t> angleConcepts;
    presteps::PolygonInformationByConcept preStepResult;
    std::int64_t populationSize = 0;
    std::int64_t eliteCount = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> partCounts;
    std::vector<std::int32_t> instances;
    // Sequence items refer to input indices, not to `partCounts`.
    detail::SearchResult best;
    detail::Weights weights;
    std::vector<detail::SearchResult> evaluated;
};

} // namespace nknest
