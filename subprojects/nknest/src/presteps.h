#pragma once
// What the pre-steps hand to the search: one problem per angle concept that
// a run asks for, computed once and only read afterwards.

#include "problem.h"

#include <cstdint>
#include <vector>

namespace nknest::presteps {

struct PolygonInformationByConcept {
    // The concepts computed, in the order the settings list them, each once.
    std::vector<std::int32_t> angleConcepts;
    detail::Problem arbitrary;
    detail::Problem rectilinear;

    bool has(std::int32_t angleConcept) const;
    // The problem of concept 0 or 1; the caller checks `has` first.
    const detail::Problem& of(std::int32_t angleConcept) const;
};

// Checks the input (NestingInputError) and builds the problem of every
// concept 0 and 1 in the settings' list; other values are skipped. Throws
// TimeRanOut once `deadline` passes before the problems are complete.
PolygonInformationByConcept polygonInformationDispatch(const std::vector<api::InputIop>& parts,
    const api::GlobalSettings& settings, unsigned threads, const detail::Deadline& deadline = {});

} // namespace nknest::presteps

namespace nknest {
using PolygonInformation = presteps::PolygonInformationByConcept;
} // namespace nknest
