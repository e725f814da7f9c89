/*
 * Builds a separate problem for each of the concepts 0 and 1 that the settings list. A concept
 * enters angleConcepts only after its problem is built, and has reads that list, so it tells a
 * built problem from a default one.
 */
#include "presteps.h"

#include <nkgeo/nest/angleconcept.h>

#include <algorithm>

namespace nknest::presteps {

bool PolygonInformationByConcept::has(nkgeo::d2::AngleConcept angleConcept) const
{
    return std::find(angleConcepts.begin(), angleConcepts.end(), angleConcept) != angleConcepts.end();
}

const detail::Problem& PolygonInformationByConcept::of(nkgeo::d2::AngleConcept angleConcept) const
{
    // Any value other than 0 gets the arbitrary problem, built or not.
    return angleConcept == 0 ? rectilinear : arbitrary;
}

PolygonInformationByConcept polygonInformationDispatch(const std::vector<api::InputIop>& parts,
    const api::GlobalSettings& settings, unsigned threads, const detail::Deadline& deadline)
{
    PolygonInformationByConcept result;
    for (const nkgeo::d2::AngleConcept angleConcept : settings.angleConcepts) {
        if ((angleConcept != 0 && angleConcept != 1) || result.has(angleConcept)) {
            continue;
        }
        (angleConcept == 0 ? result.rectilinear : result.arbitrary)
            = detail::buildProblem(parts, settings, threads, angleConcept, deadline);
        result.angleConcepts.push_back(angleConcept);
    }
    return result;
}

} // namespace nknest::presteps
