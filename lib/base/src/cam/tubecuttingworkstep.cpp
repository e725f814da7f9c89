/*
 * Builds a tube cutting step, with profile, length and unrolled drawing, from a step that holds a
 * tube or a bent sheet tube. createTubeCuttingWorkStep checks the input, derives the profile and
 * the layered drawing by the kind of part, and measures the length from the cut layer. Where a
 * perimeter is known, the distance between the seam edges must agree with it. If a check fails,
 * the caller gets a default result, or one that lists the undetected features.
 */
#include <kelo/base/cam/bentsheettube.h>
#include <kelo/base/cam/partsides.h>
#include <kelo/base/cam/rectangularprofile.h>
#include <kelo/base/cam/tubecuttinglayered.h>
#include <kelo/base/cam/tubecuttingupdate.h>
#include <kelo/base/cam/tubecuttingworkstep.h>
#include <nkcad/sheet/part.h>
#include <nkcad/tube/rectangulartube.h>
#include <nkcad/tube/tubeunrolling.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblyqueries.h>

#include <spdlog/spdlog.h>

#include <cmath>
#include <numbers>

namespace kelo::cam {

namespace {

// These numbers must match the layer positions that createTubeCuttingLayered fills.
constexpr std::uint32_t cutLayer = 0;
constexpr std::uint32_t seamLayer = 2;
// Relative below a perimeter of 1, absolute above.
constexpr double widthTolerance = 1e-4;

// The extent of a layer's segments along one axis; none without segments.
std::optional<std::pair<double, double>> layerExtent(const nkgeo::d2::Layered& layered, std::uint32_t layer, int axis)
{
    std::optional<std::pair<double, double>> extent;
    for (const auto& path : layered.paths(layer)) {
        for (const auto& segment : path) {
            // The box of the segment is used rather than its end points, so that an arc bulging
            // beyond its ends counts in full.
            const auto box = segment.boundingBox();
            const double lo = box.lower[static_cast<std::size_t>(axis)];
            const double hi = box.upper[static_cast<std::size_t>(axis)];
            if (!extent) {
                extent = std::pair { lo, hi };
            } else {
                extent->first = std::min(extent->first, lo);
                extent->second = std::max(extent->second, hi);
            }
        }
    }
    return extent;
}

} // namespace

// The unrolled band has the tube axis along x, so the length is the x extent of the cut layer,
// from the outermost point of one end cut to that of the other.
std::optional<double> tubeLength(const nkgeo::d2::Layered& layered)
{
    const auto extent = layerExtent(layered, cutLayer, 0);
    if (!extent) {
        return std::nullopt;
    }
    return extent->second - extent->first;
}

std::optional<nkgeo::d2::Layered> unrollCircularTube(const nkcad::Part& part)
{
    auto outline = nkcad::unrollTubeOuterSurface(part.tube());
    if (!outline) {
        return std::nullopt;
    }
    // bendZones stays empty, so the drawing gets no bend lines.
    TwoDimRepresentation rep;
    rep.innerOuterPolygons.push_back(std::move(*outline));
    return createTubeCuttingLayered(rep);
}

WorkStepResult createTubeCuttingWorkStep(const WorkStep& source, const std::optional<CreateWorkStepOptions>& options)
{
    const WorkStepResult empty;
    if (!source.inputAssembly || !nkgeo::d3::skipSingleChildLevels(source.inputAssembly)) {
        return empty;
    }
    const auto& part = source.part;
    if (!part || !isTubeCandidate(*part)) {
        return empty;
    }

    std::optional<error::Map<tubeCutting::ReplyStateIndicator, tubeCutting::ReplyStateContent>> indicators;
    const auto unassigned = unassignedFaces(*part, 1);
    if (!unassigned.empty()) {
        error::Map<tubeCutting::ReplyStateIndicator, tubeCutting::ReplyStateContent> map;
        map.set(tubeCutting::ReplyStateIndicator::undetectedFeatures, UndetectedFeaturesContent { unassigned });
        // Faces that belong to no known feature stop the step, unless the caller asked for tube
        // cutting explicitly. In that case the step is built all the same and the faces are
        // reported with it under status 2.
        if (!options || options->workStepType != WorkStepType::tubeCutting) {
            WorkStepResult refused;
            refused.replyStateIndicators.member<WorkStepType::tubeCutting>() = std::move(map);
            return refused;
        }
        indicators = std::move(map);
    }

    const auto assembly = nkgeo::d3::skipSingleChildLevels(source.inputAssembly);
    std::optional<TubeProfileShape> profile;
    // The outer surface's length around the axis, which the unrolled band must span.
    std::optional<double> perimeter;
    std::optional<nkgeo::d2::Layered> layered;
    if (part->isSheet()) {
        // If no rectangle is recognized, profile and perimeter stay empty: the step can still be
        // made, but the width check below is skipped.
        if (const auto rectangle = recognizeRectangularProfile(assembly, part->sheet())) {
            profile = *rectangle;
            perimeter = rectangularPerimeter(*rectangle, part->sheet());
        }
        layered = unrollBentSheetTube(*part, 0);
    } else {
        // Round and rectangular tubes alike: the section from the tube's faces,
        // the band from its outer surface.
        const nkcad::TubeSection section = nkcad::tubeSection(part->tube());
        if (section.sides) {
            profile = RectangularShape { section.sides->first, section.sides->second };
        } else {
            profile = CircularShape { section.outerRadius };
        }
        perimeter = section.perimeter;
        layered = unrollCircularTube(*part);
    }
    if (!layered) {
        return empty;
    }
    const auto length = tubeLength(*layered);
    if (!length) {
        // Without a cut there is no tube length: no step rather than an infinite one.
        SPDLOG_ERROR("Unrolled tube has no cut contour to measure its length from");
        return empty;
    }

    if (perimeter) {
        const auto seam = layerExtent(*layered, seamLayer, 1);
        // Seam segments lie on the lower and upper edge of the band, so their y extent is its
        // width. Without any seam the width is 0 and a real perimeter fails the check.
        const double width = seam ? seam->second - seam->first : 0.;
        // A perimeter of 200 allows a deviation of 0.02, one of 0.5 allows 0.0001.
        const double tolerance = *perimeter > 1.0 ? widthTolerance * *perimeter : widthTolerance;
        if (std::abs(width - *perimeter) > tolerance) {
            SPDLOG_ERROR("Unrolled tube does not match the profile's outer contour");
            return empty;
        }
    }

    WorkStepResult result;
    result.workStep = source;
    result.workStep.type = WorkStepType::tubeCutting;
    // The step gets the input assembly with all its levels; the level-skipping one served only to
    // recognize the profile.
    result.workStep.assembly = source.inputAssembly;
    WorkStepDataContent<WorkStepType::tubeCutting> content;
    // length was measured before layered is moved into the content below.
    content.extrusionLength = *length;
    content.profile = profile;
    content.layered = std::move(*layered);
    result.workStep.content = std::move(content);
    result.status = indicators ? 2 : 1;
    if (indicators) {
        result.replyStateIndicators.member<WorkStepType::tubeCutting>() = std::move(*indicators);
    }
    return result;
}

} // namespace kelo::cam
