/*
 * Checks nesting requests, runs the nesting library on them and turns its result into records, 2D
 * representations and a 3D assembly. Control goes from nestingSettings, which validates the input
 * and fixes the limits, through part preparation to runNesting. Two entry points share this path:
 * updateNestorInput serves the sheet work step and reports a missing layout by an indicator, while
 * nest2::nest returns nullopt for it. Invalid input leaves both as an Exception. The part index
 * given at preparation travels through the library and comes back in the records, which ties
 * placements to the caller's parts.
 */
#include <kelo/base/cam/camexception.h>
#include <kelo/base/cam/sheetnesting.h>
#include <kelo/base/cam/sheetpartlimit.h>
#include <kelo/base/cam/sumcrossinglimit.h>
#include <kelo/base/cam/workstepqueries.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d2/segmentrounding.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/brep.h>

#include <fmt/format.h>
#include <nknest/nest.h>
#include <nknest/nestexception.h>
#include <nknest/rotations.h>
#include <nknest/sheetinstances.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>

namespace kelo::cam {

namespace {

// Pi / 180, the factor from degrees to radians.
constexpr double degree = 0.017453292519943295;

[[noreturn]] void refuse(const std::string& what)
{
    throw Exception("Nesting input invalid: " + what);
}

bool finitePolygon(const nkgeo::d2::Polygon& polygon)
{
    const auto& box = polygon.boundingBox();
    for (std::size_t i = 0; i < 2; ++i) {
        if (!std::isfinite(box.lower[i]) || !std::isfinite(box.upper[i])) {
            return false;
        }
    }
    return true;
}

// Segments shorter than the geometry's resolution are dropped when a polygon
// is built, so a contour drawn smaller than it arrives with none.
constexpr const char* noSegmentLeft = "has no segment left: every segment is shorter than 1e-4, the resolution of "
                                      "the geometry";

// Why a contour is refused, or empty when it is not.
std::string contourFault(const nkgeo::d2::Polygon& polygon)
{
    // Tested first, since a polygon without segments has no points for its box to describe.
    if (polygon.segments.empty()) {
        return noSegmentLeft;
    }
    if (!finitePolygon(polygon)) {
        const auto& box = polygon.boundingBox();
        return fmt::format("has a point that is not finite (its box reaches from ({}, {}) to ({}, {}))", box.lower[0],
            box.lower[1], box.upper[0], box.upper[1]);
    }
    return {};
}

// Throws at the first fault found. The order matters: the boundary's contour is checked before its
// box is used for the extent and distance limits.
void checkInput(const NestorInput& input, const NestorConfig& config)
{
    if (!std::isfinite(input.nestingDistance) || input.nestingDistance < 0.) {
        refuse("the nesting distance must be a finite number not below 0");
    }
    if (!validTimeout(config.timeout)) {
        refuse(fmt::format("the timeout must be a finite number not below 0, found {}", config.timeout));
    }
    if (const auto fault = contourFault(input.targetBoundary); !fault.empty()) {
        refuse("the target boundary " + fault);
    }
    const auto& box = input.targetBoundary.boundingBox();
    // Written as a negated >= so that a NaN extent would be refused too, which a plain < would let
    // pass.
    if (!(box.upper[0] - box.lower[0] >= 1e-6) || !(box.upper[1] - box.lower[1] >= 1e-6)) {
        refuse(fmt::format("the target boundary has no extent: its box is {} x {}", box.upper[0] - box.lower[0],
            box.upper[1] - box.lower[1]));
    }
    // No two parts keep a distance beyond the boundary's larger side within
    // it, and the nesting grid cannot grow a part by such a distance.
    const double width = box.upper[0] - box.lower[0];
    const double height = box.upper[1] - box.lower[1];
    // Equality is allowed: in a box of 100 x 50 a distance of 100 passes and 101 is refused.
    if (input.nestingDistance > std::max(width, height)) {
        refuse(fmt::format("nesting distance is larger than the boundary: {} against its box of {} x {}",
            input.nestingDistance, width, height));
    }
    for (std::size_t i = 0; i < input.parts.size(); ++i) {
        const auto& part = input.parts[i];
        const auto which = "part " + std::to_string(i) + ": ";
        // Together the two tests also keep maxCount from being negative. A part with both counts
        // at 0 is accepted.
        if (part.minCount < 0 || part.maxCount < part.minCount) {
            refuse(which + "the counts must satisfy 0 <= minCount <= maxCount");
        }
        if (const auto fault = contourFault(part.iop.outerPolygon); !fault.empty()) {
            refuse(which + "the outer contour " + fault);
        }
        for (std::size_t k = 0; k < part.iop.innerPolygons.size(); ++k) {
            const auto& inner = part.iop.innerPolygons[k];
            // A hole without segments has no point to check.
            if (!inner.segments.empty() && !finitePolygon(inner)) {
                refuse(which + "inner contour " + std::to_string(k) + " " + contourFault(inner));
            }
        }
        for (const double angle : part.fixedRotations) {
            if (!std::isfinite(angle)) {
                refuse(which + "a fixed rotation is not finite");
            }
        }
    }
}

// The search of one sheet holds every copy that sheet may take: refused here,
// before the search or its tables are made, where they would be more than the
// program allows.
void checkSheetParts(const NestorInput& input, std::int64_t limit)
{
    // The sign of the area depends on the direction in which the contour runs, so only its size is
    // used.
    const double sheetArea = std::abs(input.targetBoundary.signedArea());
    std::int64_t total = 0;
    for (const auto& part : input.parts) {
        total += nknest::sheetInstances(sheetArea, part.iop.area(), part.maxCount);
    }
    // The sum runs over the parts in 64 bits, and a total equal to the limit still passes.
    if (total > limit) {
        refuse(
            fmt::format("one sheet would hold up to {} part copies (each part's count, at most as many as the target "
                        "boundary's area takes), more than the limit of {} (program setting {})",
                total, limit, maxSheetPartsSettingKey));
    }
}

// Passes on only the ends and, for an arc, the centre and kind, so measures given by the caller
// are left behind.
nkgeo::d2::Segment fresh(const nkgeo::d2::Segment& segment)
{
    return segment.isArc() ? nkgeo::d2::Segment(segment.from, segment.to, segment.center, segment.type)
                           : nkgeo::d2::Segment(segment.from, segment.to);
}

// Script values carry each segment's length and radius as given. A polygon
// whose measures are not those of its ends, centres and kinds is built afresh
// from these, so the nesting sees the true measures; one that agrees but for
// rounding is kept as given, so that the nesting's part is the caller's
// polygon to the bit and the caller finds it again by equality.
nkgeo::d2::Polygon rebuilt(const nkgeo::d2::Polygon& polygon)
{
    nkgeo::d2::Path path;
    path.reserve(polygon.segments.size());
    bool same = true;
    for (const auto& segment : polygon.segments) {
        // Appended before the comparison, so the path is complete even when an early segment
        // already differs and the polygon must be built from it.
        path.push_back(fresh(segment));
        same = same && nkgeo::d2::equalButForRounding(segment, path.back());
    }
    return same ? polygon : nkgeo::d2::Polygon(path);
}

nkgeo::d2::InnerOuterPolygon rebuilt(const nkgeo::d2::InnerOuterPolygon& iop)
{
    nkgeo::d2::InnerOuterPolygon out;
    out.outerPolygon = rebuilt(iop.outerPolygon);
    for (const auto& inner : iop.innerPolygons) {
        out.innerPolygons.push_back(rebuilt(inner));
    }
    return out;
}

nestingdata::Part toRecord(const nknest::Part& part)
{
    return { part.iop, part.area, 0, part.inputIndex };
}

// Boundary polygons are moved out of the library's result, while part outlines are copied by
// toRecord. The order of parts and boundaries is kept, because the nestings refer to them by
// index.
NestingResult toNestingResult(nknest::api::Result&& result)
{
    NestingResult out;
    for (auto& part : result.parts.parts) {
        out.parts.push_back(toRecord(part));
    }
    for (auto& boundary : result.boundaries.boundaries) {
        out.boundaries.push_back({ std::move(boundary.polygon), boundary.area, 0 });
    }
    for (auto& nesting : result.nestings) {
        nestingdata::api::Nesting n;
        n.targetBoundaryIndex = static_cast<std::uint32_t>(nesting.boundaryIndex);
        n.multiplicity = nesting.multiplicity;
        for (const auto& placed : nesting.nestedParts) {
            n.nestedParts.push_back({ placed.partIndex, placed.placement });
        }
        out.nestings.push_back(std::move(n));
    }
    return out;
}

} // namespace

bool validTimeout(double timeout)
{
    return std::isfinite(timeout) && timeout >= 0.;
}

// Zero stays zero, and any positive timeout becomes at least 1, so rounding cannot turn a tiny
// limit into none. For example, 1.5 seconds give 1500, and 0.0004 seconds give 0.4 ms, which
// rounds to 0 and is raised to 1.
std::int64_t timeoutMilliseconds(double timeout, bool seconds)
{
    if (!validTimeout(timeout)) {
        refuse(fmt::format("the timeout must be a finite number not below 0, found {}", timeout));
    }
    const double milliseconds = seconds ? timeout * 1000. : timeout;
    if (milliseconds == 0.) {
        return 0;
    }
    // 2^63 is the first double beyond the 64-bit integers.
    if (!(milliseconds < 9223372036854775808.)) {
        // Also catches a finite number of seconds that became infinite when multiplied by 1000;
        // llround would have no valid result for such values.
        return std::numeric_limits<std::int64_t>::max();
    }
    return std::max<std::int64_t>(std::llround(milliseconds), 1);
}

// Validation comes first, because the part count check reads areas that need sound contours. The
// flag sheetWorkStep decides two things: whether the timeout is read as seconds or as
// milliseconds, and whether clusters are nested.
nknest::api::GlobalSettings nestingSettings(const NestorInput& input, const NestorConfig& config, bool sheetWorkStep)
{
    checkInput(input, config);
    const auto maxSheetParts = configuredMaxSheetParts();
    checkSheetParts(input, maxSheetParts);
    nknest::api::GlobalSettings settings({ 0 }, rebuilt(input.targetBoundary), input.nestingDistance, 0.);
    // In 64 bits, and saturated: a long timeout stays a long one.
    settings.timeLimit = nknest::timeLimitFromMilliseconds(timeoutMilliseconds(config.timeout, sheetWorkStep));
    settings.nestClusters = sheetWorkStep;
    settings.requireAllPlaceable = true;
    settings.maxSumCrossings = configuredMaxSumCrossings();
    settings.maxSheetInstances = maxSheetParts;
    return settings;
}

// The settings are not read here, but updateNestorInput gets them from nestingSettings first, so
// the parts have passed its checks by then.
std::vector<nknest::api::InputIop> prepareNestingParts(const NestorInput& input, const nknest::api::GlobalSettings&)
{
    std::vector<nknest::api::InputIop> prepared;
    prepared.reserve(input.parts.size());
    for (std::size_t i = 0; i < input.parts.size(); ++i) {
        const auto& part = input.parts[i];
        auto outline = nkgeo::d2::oriented(rebuilt(part.iop), 1);
        std::vector<double> rotations;
        // Fixed rotations come in degrees and are handed on in radians, so 90 becomes about
        // 1.5708. An empty list does not forbid turning: the rotations are then worked out from
        // the outline.
        if (!part.fixedRotations.empty()) {
            for (const double angle : part.fixedRotations) {
                rotations.push_back(angle * degree);
            }
        } else {
            rotations = nknest::allowedRotations(outline);
        }
        // The rotations are found before the outline is moved away here. The position i becomes
        // the input index that toRecord later copies into the result.
        prepared.push_back(nknest::preparePart(
            std::move(outline), part.minCount, part.maxCount, std::move(rotations), static_cast<std::int32_t>(i)));
    }
    return prepared;
}

// Any count below 1 is passed on as -1, so 0 and negative requests are treated alike. The
// library's refusals are rethrown as Exception in the wording of the input checks; other
// exceptions pass through.
NestingResult runNesting(const std::vector<nknest::api::InputIop>& parts, const nknest::api::GlobalSettings& settings,
    std::int32_t numRelevantNestings)
{
    try {
        return toNestingResult(nknest::nest(parts, settings, numRelevantNestings < 1 ? -1 : numRelevantNestings));
    } catch (const nknest::SumRefusedError& e) {
        // The two refusals that depend on a configured limit also name the setting, so the reader
        // of the message knows what to change.
        throw Exception("Nesting input invalid: " + e.what() + " (program setting " + maxSumCrossingsSettingKey + ")");
    } catch (const nknest::InstanceCountRefusedError& e) {
        throw Exception("Nesting input invalid: " + e.what() + " (program setting " + maxSheetPartsSettingKey + ")");
    } catch (const nknest::NestingInputError& e) {
        throw Exception("Nesting input invalid: " + e.what());
    }
}

// Lays the nestings out one above another in y, each drawn once whatever its multiplicity. A node
// with the placement holds a child with the body, so the body itself stays in part coordinates.
std::shared_ptr<const nkgeo::d3::Assembly> nestingAssembly(const NestingResult& result, double thickness)
{
    std::map<std::uint32_t, std::shared_ptr<const nkgeo::d3::Brep>> bodies;
    const auto bodyOf = [&](std::uint32_t partIndex) {
        // The lookup inserts a null entry for a new index, which is filled below. Later placements
        // of that part share the same body instead of extruding it again.
        auto& body = bodies[partIndex];
        if (!body) {
            body = nkgeo::d3::Brep::fromArea(
                nkgeo::d2::createArea(result.parts.at(partIndex).iop), nkgeo::Vector3d { 0., 0., -thickness });
        }
        return body;
    };
    auto root = nkgeo::d3::Assembly::create();
    double offset = 0.;
    // Running backwards puts the last nesting at offset 0 and the first one at the top.
    for (auto nesting = result.nestings.rbegin(); nesting != result.nestings.rend(); ++nesting) {
        for (const auto& placed : nesting->nestedParts) {
            const auto& cs = placed.transformation;
            const double a = cs.rotationMatrix(0, 0);
            const double b = cs.rotationMatrix(1, 0);
            const double c = cs.rotationMatrix(0, 1);
            const double d = cs.rotationMatrix(1, 1);
            auto placement = nkgeo::d3::Assembly::create();
            placement->coordinateSystem.origin = nkgeo::Vector3d { cs.origin[0], cs.origin[1] + offset, 0. };
            auto& m = placement->coordinateSystem.rotationMatrix;
            m = nkgeo::Matrix<double, 3, 3>::identity();
            m(0, 0) = a;
            m(1, 0) = b;
            m(0, 1) = c;
            m(1, 1) = d;
            // The 2D determinant: 1 for a turn, -1 for a mirrored placement. With a = -1 and d = 1
            // it is -1, and the 3D determinant becomes (-1) * (-1) = 1, so a mirrored part is
            // turned over in space rather than reflected.
            m(2, 2) = a * d - b * c;
            auto body = nkgeo::d3::Assembly::create();
            body->setBrep(bodyOf(placed.partIndex));
            placement->addSubAssembly(std::move(body));
            root->addSubAssembly(std::move(placement));
        }
        const auto& box = result.boundaries.at(nesting->targetBoundaryIndex).polygon.boundingBox();
        // Leaves a gap of 10 between sheets: three boundaries of height 100 start at 0, 110 and
        // 220.
        offset += box.upper[1] - box.lower[1] + 10.;
    }
    return root;
}

// Works on a copy of the step, so a failure returns the step with an indicator and the default
// status. Input faults are not turned into indicators; they leave as exceptions from
// nestingSettings or runNesting.
WorkStepResult updateNestorInput(const WorkStep& workStep, const SheetUpdateInput& input)
{
    WorkStepResult reply;
    reply.workStep = workStep;
    const auto* sheet = std::get_if<WorkStepDataContent<WorkStepType::sheet>>(&workStep.content);
    const auto fail = [&](sheet::ReplyStateIndicator indicator) {
        auto& indicators = reply.replyStateIndicators.member<WorkStepType::sheet>();
        indicators.emplace();
        indicators->set(indicator);
        return reply;
    };
    if (!sheet) {
        return fail(sheet::ReplyStateIndicator::undefinedError);
    }
    const auto settings = nestingSettings(input.nestorInput, input.nestorConfig, true);
    auto result = runNesting(
        prepareNestingParts(input.nestorInput, settings), settings, input.nestorConfig.numRelevantNestings);
    if (result.nestings.empty()) {
        // The copied step may still carry an earlier layout, which must not be shown next to a
        // failed nesting.
        reply.workStep.twoDimRep.reset();
        reply.workStep.assembly.reset();
        return fail(sheet::ReplyStateIndicator::nestingFailed);
    }
    auto rep = std::make_shared<TwoDimRepresentation>();
    rep->nestingResult = std::move(result);
    // Beyond the segment limit the 3D assembly is left null, yet the step succeeds and carries the
    // 2D result. This reads rep, so it has to precede the move below.
    reply.workStep.assembly = nestingExceedsSegmentLimit(rep->nestingResult)
        ? nullptr
        : nestingAssembly(rep->nestingResult, sheet->sheetThickness);
    reply.workStep.twoDimRep = std::move(rep);
    reply.status = 1;
    return reply;
}

namespace nest2 {

std::optional<TwoDimRepresentation> nest(const NestorInput& input, const NestorConfig& config)
{
    // Passing false means that the timeout is in milliseconds and clusters are not nested, unlike
    // in updateNestorInput.
    auto settings = nestingSettings(input, config, false);
    // The caller's timeout is the budget of the whole call, the making of the
    // no-fit tables included: a timeout too short for them finds no layout.
    // The sheet work step keeps a limit per search and always gets a layout.
    settings.timeLimitBoundsCall = true;
    auto result = runNesting(prepareParts(input, settings), settings, config.numRelevantNestings);
    if (result.nestings.empty()) {
        return std::nullopt;
    }
    TwoDimRepresentation rep;
    rep.nestingResult = std::move(result);
    return rep;
}

} // namespace nest2

} // namespace kelo::cam
