/*
 * Strips from fitting variants the holes that none of them could lie in, since a hole with less
 * area than the smallest outer ring cannot enclose any. It first finds that smallest area, then
 * copies the variants with just the holes that reach it. The rectilinear path does both in one
 * call; the integer path takes the threshold from its caller, so a range can be filtered against
 * an area found over a larger set.
 */
#include <nknest/fittingvariant.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace nknest::presteps {

namespace {

// Absolute values make the result independent of winding, and holes are not subtracted. Without
// any variant it is the largest int64 value.
template <class Variant> std::int64_t smallest(const std::vector<std::vector<Variant>>& variants)
{
    std::int64_t threshold = std::numeric_limits<std::int64_t>::max();
    for (const auto& input : variants) {
        for (const auto& variant : input) {
            threshold = std::min(threshold, std::abs(nkgeo::d2::area(variant.polygon.outer)));
        }
    }
    return threshold;
}

template <class Variant> Variant withoutSmallHoles(const Variant& variant, std::int64_t threshold)
{
    Variant record;
    record.polygon.outer = variant.polygon.outer;
    for (const auto& hole : variant.polygon.holes) {
        // The bound is inclusive: with outer areas 400 and 90, a hole of 90 stays and one of 89
        // goes.
        if (std::abs(nkgeo::d2::area(hole)) >= threshold) {
            record.polygon.holes.push_back(hole);
        }
    }
    record.rotation = variant.rotation;
    return record;
}

template <class Variant>
void appendWithoutSmallHoles(typename std::vector<std::vector<Variant>>::const_iterator first,
    typename std::vector<std::vector<Variant>>::const_iterator last, std::vector<std::vector<Variant>>& result,
    std::int64_t threshold)
{
    // An input without variants still appends an empty list, so the appended entries match the
    // inputs one for one.
    for (auto input = first; input != last; ++input) {
        std::vector<Variant> records;
        records.reserve(input->size());
        for (const auto& variant : *input) {
            records.push_back(withoutSmallHoles(variant, threshold));
        }
        result.push_back(std::move(records));
    }
}

} // namespace

std::int64_t smallestOuterArea(const std::vector<std::vector<RectilinearFittingVariant>>& variants)
{
    return smallest(variants);
}

std::int64_t smallestOuterArea(const std::vector<std::vector<IntegerFittingVariant>>& variants)
{
    return smallest(variants);
}

std::vector<std::vector<RectilinearFittingVariant>> removeSmallHoles(
    const std::vector<std::vector<RectilinearFittingVariant>>& variants)
{
    std::vector<std::vector<RectilinearFittingVariant>> result;
    result.reserve(variants.size());
    appendWithoutSmallHoles<RectilinearFittingVariant>(
        variants.begin(), variants.end(), result, smallestOuterArea(variants));
    return result;
}

void removeSmallHoles(std::vector<std::vector<IntegerFittingVariant>>::const_iterator first,
    std::vector<std::vector<IntegerFittingVariant>>::const_iterator last,
    std::vector<std::vector<IntegerFittingVariant>>& result, std::int64_t threshold)
{
    appendWithoutSmallHoles<IntegerFittingVariant>(first, last, result, threshold);
}

} // namespace nknest::presteps
