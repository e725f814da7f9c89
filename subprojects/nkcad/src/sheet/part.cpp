/*
 * Works out which faces of a body the elements of a part cover, and what share of the body's area
 * that is. The kind of an element decides where its face uses come from. The part joins the lists
 * of its elements into one without duplicates, and the ratio sets the area of that list against
 * the area of region 0.
 */
#include <nkcad/sheet/part.h>
#include <nkcad/sheet/partelementqueries.h>
#include <nkcad/sheet/sheetfaceuseclasses.h>
#include <nkcad/sheet/sheetvalidity.h>
#include <nkgeo/d3/brepgeometry.h>

#include <algorithm>
#include <cmath>

namespace nkcad {
namespace {

using FaceUses = nkstd::vector<nkgeo::d3::FaceUseDescriptor>;

// The face uses one element covers, by the element's kind.
FaceUses featureFaces(const PartElement& element)
{
    return std::visit(
        [](const auto& e) -> FaceUses {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, Sheet>) {
                return classifiedSheetFaceUses(e);
            } else if constexpr (std::is_same_v<T, Protrusion>) {
                return protrusionFaceUses(e);
            } else if constexpr (std::is_same_v<T, Beading>) {
                return e.faces();
            } else if constexpr (std::is_same_v<T, Pocket>) {
                return protrusionFaceUses(e.protrusion);
            } else if constexpr (std::is_same_v<T, Countersinking>) {
                return e.faces();
            } else {
                return e.faceUses();
            }
        },
        element);
}

} // namespace

FaceUses elementFaceUses(const PartElement& element)
{
    return featureFaces(element);
}

double brepSurfaceArea(const nkgeo::d3::Brep& brep)
{
    if (brep.regionCount() == 0) {
        return 0.0;
    }
    double total = 0.0;
    for (const auto shell : brep.regionShells(0)) {
        double sum = 0.0;
        for (const auto use : brep.shellFaceUses(shell)) {
            // The lowest bit of a face use tells the side and the rest is the face index: use 7
            // belongs to face 3.
            sum += nkgeo::d3::polyFaceArea(brep, nkgeo::d3::FaceDescriptor(use >> 1));
        }
        total += sum;
    }
    return total;
}

FaceUses Part::faceUses() const
{
    FaceUses uses;
    if (m_brep) {
        uses.reserve(m_brep->faceUseCount());
    }
    for (const auto& element : m_features) {
        const FaceUses more = elementFaceUses(element);
        uses.insert(uses.end(), more.begin(), more.end());
    }
    // unique only drops equal neighbours, so the list is sorted first. A use left in twice would
    // count its area twice in coveredAreaRatio.
    std::sort(uses.begin(), uses.end());
    uses.erase(std::unique(uses.begin(), uses.end()), uses.end());
    return uses;
}

double Part::coveredAreaRatio() const
{
    if (!isSheet() || !m_brep || !isValidSheet(sheet())) {
        return 0.0;
    }
    const double total = brepSurfaceArea(*m_brep);
    double covered = 0.0;
    for (const auto use : faceUses()) {
        // A use whose face index lies past the end of this body is left out of the sum.
        if (use.value() / 2 < m_brep->faceCount()) {
            covered += nkgeo::d3::polyFaceArea(*m_brep, nkgeo::d3::Brep::faceOf(use));
        }
    }
    return coveredShare(covered, total);
}

double coveredShare(double covered, double total)
{
    const double q = covered / total;
    // The negated test also catches NaN, so 0 / 0 gives 0.
    if (!(q > 0.0)) {
        return 0.0;
    }
    // Rounding in the two sums is absorbed: 0.9999999995 and 1.02 both give exactly 1.
    return q >= 1.0 - 1e-9 ? 1.0 : q;
}

void Part::rebindSheetGraphs()
{
    for (auto& element : m_features) {
        requireElementValue(element);
        if (auto* s = std::get_if<Sheet>(&element)) {
            // Each graph holds its own reference to the body, so both have to be set.
            s->surfaceGraph.setBrep(m_brep);
            s->lowerSurfaceGraph.setBrep(m_brep);
        }
    }
}

} // namespace nkcad
