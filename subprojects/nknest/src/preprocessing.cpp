/*
 * Prepares a part's grid polygon and coarse shapes for each wanted rotation, reusing earlier
 * records where angle and settings match. preprocess completes matching records; for a new angle
 * it turns the polygon of a record some quarter turns away, or converts the part if there is none.
 * complete takes the same two routes for each coarse shape. Records are filled privately and then
 * shared, so an existing one is copied before it is extended.
 */
#include "conversion.h"
#include "integerparts.h"

#include <nknest/preprocessing.h>
#include <nknest/rotations.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace nknest {

namespace api {

bool PreprocessedIopImpl::matches(double a, const GlobalSettings& s) const
{
    // The angles are compared as a plain difference without wrapping at a full turn, so an angle
    // just below a full turn does not match 0. Only the settings listed here decide whether a
    // record can be reused.
    return std::abs(a - angle) < angleTolerance
        && nkgeo::d2::isAlmostEqual(settings.targetBoundary, s.targetBoundary, 1e-4)
        && std::abs(settings.nestingDistance - s.nestingDistance) < 0.01
        && std::abs(settings.polygonizationTolerance - s.polygonizationTolerance) < 0.01
        && settings.keepHoles == s.keepHoles;
}

bool PreprocessedIopImpl::hasShape(std::int32_t angleConcept) const
{
    // An empty outer ring stands for a shape not computed yet. Every concept other than 0 is
    // answered from the arbitrary shape.
    if (angleConcept == 0) {
        return !rectilinearShape.outer.coordinates.empty();
    }
    return !arbitraryShape.outer.empty();
}

void PreprocessedIopImpl::rectilinearShapeRotatedInto(PreprocessedIopImpl& target) const
{
    // The target's angle must be set before this call, as the number of turns comes from it.
    target.rectilinearShape = rotatedByQuarterTurns(rectilinearShape, quarterTurnDifference(target.angle, angle));
}

void PreprocessedIopImpl::arbitraryShapeRotatedInto(PreprocessedIopImpl& target) const
{
    target.arbitraryShape = rotatedByQuarterTurns(arbitraryShape, quarterTurnDifference(target.angle, angle));
}

void PreprocessedIopImpl::computeRectilinearShape(double scale)
{
    // Works from this record's grid polygon, which must be filled first and be on the grid of the
    // same scale.
    rectilinearShape = detail::angleConcept0Data(polygon, scale);
}

void PreprocessedIopImpl::computeArbitraryShape(double scale)
{
    arbitraryShape = detail::angleConcept1Data(polygon, scale);
}

} // namespace api

namespace {

// The record's angle stays the one its polygon is turned by: a relative found
// within the tolerance of a quarter turn away gives its own angle plus whole
// quarter turns, so placements turn the part exactly as the grid polygon is.
double derivedAngle(double foundAngle, double difference)
{
    const double turns = std::round(difference / halfPi);
    double angle = foundAngle + turns * halfPi;
    // For example, 4.81 plus one quarter turn is 6.38, which wraps to 0.10.
    if (angle >= twoPi) {
        angle -= twoPi;
    }
    if (angle < 0.0) {
        angle += twoPi;
    }
    return angle;
}

void complete(api::PreprocessedIopImpl& record, const api::PreprocessedData& data, const api::GlobalSettings& settings,
    std::int32_t angleConcept, double scale)
{
    // Looked up per concept, because a related record may hold one shape and lack the other.
    const auto relative = findQuarterTurnRelativeWithShape(data, record.angle, settings, angleConcept);
    if (angleConcept == 0) {
        if (relative) {
            (*relative)->rectilinearShapeRotatedInto(record);
        } else {
            record.computeRectilinearShape(scale);
        }
    } else if (relative) {
        (*relative)->arbitraryShapeRotatedInto(record);
    } else {
        record.computeArbitraryShape(scale);
    }
}

// Publishes a filled record as a shared, immutable form; the record is left empty.
void sharePreprocessedForm(api::PreprocessedIop& out, std::shared_ptr<api::PreprocessedIopImpl>& record)
{
    out = api::PreprocessedIop(std::move(record));
}

} // namespace

std::optional<api::PreprocessedIop> findPreprocessed(
    const api::PreprocessedData& data, double angle, const api::GlobalSettings& settings)
{
    // The first match in stored order wins.
    for (const auto& entry : data.variants) {
        if (entry->matches(angle, settings)) {
            return entry;
        }
    }
    return std::nullopt;
}

std::optional<api::PreprocessedIop> findQuarterTurnRelativeWithShape(
    const api::PreprocessedData& data, double angle, const api::GlobalSettings& settings, std::int32_t angleConcept)
{
    const std::vector<double> relatives = quarterTurnRelatives(angle);
    for (const auto& entry : data.variants) {
        if (!entry->hasShape(angleConcept)) {
            continue;
        }
        for (double relative : relatives) {
            if (entry->matches(relative, settings)) {
                return entry;
            }
        }
    }
    return std::nullopt;
}

api::PreprocessedData preprocess(const nkgeo::d2::InnerOuterPolygon& iop, const std::vector<double>& rotations,
    const api::GlobalSettings& settings, const api::PreprocessedData& previous)
{
    // Conversions grow the outer ring and shrink the holes by their winding:
    // they work on the part wound outer counter-clockwise, holes clockwise,
    // whichever way it was drawn. The data keeps the part as given.
    nkgeo::d2::InnerOuterPolygon working = nkgeo::d2::oriented(iop, 1);
    // Without holes, both the grid polygon and the coarse shapes are made from the outer ring
    // alone. matches compares keepHoles, so such a record is not reused for a run that keeps them.
    if (!settings.keepHoles) {
        working.innerPolygons.clear();
    }
    api::PreprocessedData result = previous;
    const double scale = detail::integerScale(settings);
    // An existing record gets only the shapes it lacks, a new one gets each listed concept; values
    // other than 0 and 1 are passed over.
    auto completeAll = [&](api::PreprocessedIopImpl& record, bool onlyMissing) {
        for (const std::int32_t c : settings.angleConcepts) {
            if ((c == 0 || c == 1) && !(onlyMissing && record.hasShape(c))) {
                complete(record, result, settings, c, scale);
            }
        }
    };
    for (const double angle : normalizedAngles(rotations)) {
        auto found = std::find_if(result.variants.begin(), result.variants.end(),
            [&](const api::PreprocessedIop& entry) { return entry->matches(angle, settings); });
        if (found != result.variants.end()) {
            // The stored record may also be held by `previous`, so a copy is completed and then
            // replaces the entry in `result` only.
            auto record = std::make_shared<api::PreprocessedIopImpl>(**found);
            completeAll(*record, true);
            sharePreprocessedForm(*found, record);
            continue;
        }
        auto record = std::make_shared<api::PreprocessedIopImpl>();
        record->settings = settings;
        std::optional<api::PreprocessedIop> relative;
        // Only the polygon is needed here, so a relative counts even without coarse shapes.
        // Records made earlier in this call are searched too: for rotations of 0 and a quarter
        // turn, the second is turned from the first.
        for (const auto& entry : result.variants) {
            for (double r : quarterTurnRelatives(angle)) {
                if (entry->matches(r, settings)) {
                    relative = entry;
                    break;
                }
            }
            if (relative) {
                break;
            }
        }
        if (relative) {
            const double difference = quarterTurnDifference(angle, (*relative)->angle);
            record->angle = derivedAngle((*relative)->angle, difference);
            // Where the exact angle crosses 0 the wanted one is kept, as any
            // angle within the tolerance stands for it.
            if (std::abs(record->angle - angle) >= angleTolerance) {
                // Since matches does not wrap, a derived angle just below a full turn would not be
                // found again for a wanted 0.
                record->angle = angle;
            }
            record->polygon = rotatedByQuarterTurns((*relative)->polygon, difference);
        } else {
            record->angle = angle;
            record->polygon = integerPartPolygon(working, rotationAboutOrigin(angle), settings);
        }
        // No record is added for this angle, so findPreprocessed returns nothing for it and
        // variantsOf leaves the rotation out.
        if (record->polygon.outer.empty()) {
            continue;
        }
        // Taken from the final angle, which may differ slightly from the requested one, so that it
        // agrees with the polygon.
        record->rotation = rotationAboutOrigin(record->angle);
        completeAll(*record, false);
        // Appended only once complete: the new entry starts empty, and the searches above
        // dereference every entry.
        sharePreprocessedForm(result.variants.emplace_back(), record);
    }
    return result;
}

} // namespace nknest
