#include <nkcad/sheet/partdetection.h>
#include <nkcad/sheet/sheetdetection.h>
#include <nkcad/sheet/sheetfaceuseclasses.h>
#include <nkcad/sheet/sheetsurfacefeatures.h>
#include <nkcad/tube/rectangulartube.h>
#include <nkcad/tube/tubedetection.h>
#include <nkcore/nkstd/pooled/inorder.h>
#include <nkgeo/d3/brepgeometry.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

namespace nkcad {
namespace {

template <class List> double areaSum(const nkgeo::d3::Brep& brep, const List& uses)
{
    double sum = 0.0;
    for (const auto u : uses) {
        sum += nkgeo::d3::polyFaceArea(brep, nkgeo::d3::Brep::faceOf(u));
    }
    return sum;
}

double coveredArea(const Part& part)
{
    if (part.featureCount() == 0) {
        return 0.0;
    }
    const PartElement& first = part.feature(0);
    requireElementValue(first);
    if (const auto* sheet = std::get_if<Sheet>(&first)) {
        if (!sheet->brep) {
            return 0.0;
        }
        const SheetFaceUseClasses sets = classifySheetFaceUses(*sheet);
        const nkgeo::d3::Brep& b = *sheet->brep;
        // The faces across the thickness are not counted.
        return ((areaSum(b, sets.upperFaces) + areaSum(b, sets.upperBendFaces)) + areaSum(b, sets.lowerFaces))
            + areaSum(b, sets.lowerBendFaces);
    }
    if (const auto* tube = std::get_if<CircularTube>(&first)) {
        if (!tube->brep()) {
            return 0.0;
        }
        return areaSum(*tube->brep(), tube->outerFaceUses()) + areaSum(*tube->brep(), tube->innerFaceUses());
    }
    return 0.0;
}

bool isClosedRingSheet(const Part& part)
{
    if (part.featureCount() == 0 || part.feature(0).valueless_by_exception() || !part.isSheet()) {
        return false;
    }
    return !part.sheet().hasAcyclicSurfaceGraph();
}

} // namespace

std::vector<Part> detectSheetParts(const nkgeo::d3::Brep& brep, bool refine)
{
    if (!nkgeo::d3::hasFiniteExtent(brep)) {
        return {};
    }
    std::optional<Sheet> sheet = detectSheet(brep, refine);
    if (!sheet) {
        return {};
    }
    nkstd::vector<PartElement> elements = detectSheetFeatures(std::move(*sheet));
    std::vector<Part> parts;
    parts.emplace_back(brep, std::move(elements));
    return parts;
}

std::vector<Part> detectTubeParts(const nkgeo::d3::Brep& brep)
{
    if (!nkgeo::d3::hasFiniteExtent(brep)) {
        return {};
    }
    std::optional<CircularTube> tube = detectCircularTube(brep);
    if (!tube) {
        tube = detectRectangularTube(brep);
    }
    if (!tube) {
        return {};
    }
    nkstd::vector<PartElement> elements;
    elements.emplace_back(std::move(*tube));
    std::vector<Part> parts;
    parts.emplace_back(brep, std::move(elements));
    return parts;
}

std::vector<Part> rankParts(std::vector<Part>&& parts)
{
    if (parts.empty()) {
        return {};
    }
    const auto& body = parts.front().brep();
    const double total = body ? brepSurfaceArea(*body) : 0.0;
    // A body without measurable area explains nothing: every score is 0, and no
    // infinity or NaN reaches the sort.
    const double f = (total > 0.0 && std::isfinite(total)) ? 1.0 / total : 0.0;
    std::vector<std::pair<std::size_t, double>> scores;
    scores.reserve(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        double score = coveredArea(parts[i]) * f;
        if (!std::isfinite(score)) {
            score = 0.0;
        }
        scores.emplace_back(i, score);
    }
    // Flanges that close a ring cannot be laid flat: where the same body is a
    // tube, its walls are the tube's, and the tube ranks first however the
    // rounding of the two area sums falls.
    std::optional<double> tubeScore;
    for (const auto& [index, score] : scores) {
        if (parts[index].isTube()) {
            tubeScore = std::max(tubeScore.value_or(score), score);
        }
    }
    if (tubeScore) {
        for (auto& [index, score] : scores) {
            if (isClosedRingSheet(parts[index]) && score >= *tubeScore) {
                score = std::nextafter(*tubeScore, -std::numeric_limits<double>::infinity());
            }
        }
    }
    std::stable_sort(scores.begin(), scores.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<Part> ranked;
    ranked.reserve(parts.size());
    for (const auto& [index, score] : scores) {
        ranked.push_back(std::move(parts[index]));
    }
    return ranked;
}

std::vector<Part> detectParts(const nkgeo::d3::Brep& brep, bool refine)
{
    // The two detections only read the body, and on a sheet part the tube's
    // finds nothing after as long as the sheet's own: they run side by side.
    // A failure of the sheet's detection comes first, as one after the other.
    auto found = nkstd::pooled::inOrder(
        2, 2, [&](std::size_t i) { return i == 0 ? detectSheetParts(brep, refine) : detectTubeCandidates(brep); });
    std::vector<Part> parts = std::move(found[0]);
    std::move(found[1].begin(), found[1].end(), std::back_inserter(parts));
    return rankCandidates(std::move(parts));
}

} // namespace nkcad
