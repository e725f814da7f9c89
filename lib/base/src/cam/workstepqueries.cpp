/*
 * Answers questions about work steps and their geometry, such as the thickness, the default side
 * to flip to, the bend graphs present and whether contours exceed the segment limit. It also makes
 * a copy of an assembly whose faces are coloured by whether they look along a given direction.
 * Apart from that copy, these are read-only lookups on the data passed in.
 */
#include "cam/recoloredclone.h"

#include <kelo/base/cam/partsides.h>
#include <kelo/base/cam/workstepqueries.h>
#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkcad/sheet/part.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>

namespace kelo::cam {

namespace {

constexpr double smallestThickness = 1e-4;
// cos² of about 0.256 degrees: closer than that a face counts as facing along the direction.
constexpr double parallelCosineSquared = 0.9999800001000001;
const nkgeo::Vector3d facingColor { 0.3, 0.6, 0.3 };
const nkgeo::Vector3d otherColor { 0.5, 0.5, 0.5 };

// The use of the face that looks out of the body; the front use for a face
// with no solid on either side.
nkgeo::d3::FaceUseDescriptor outwardFaceUse(const nkgeo::d3::Brep& body, nkgeo::d3::FaceDescriptor face)
{
    const auto [front, back] = nkgeo::d3::Brep::faceUses(face);
    const auto outside
        = [&body](nkgeo::d3::FaceUseDescriptor use) { return body.shellRegion(body.faceUseShell(use)) == 0; };
    // The back use is chosen only if it alone borders region 0; a face with solid on both sides
    // also gets the front use.
    return !outside(front) && outside(back) ? back : front;
}

std::size_t segmentCount(const nkgeo::d2::InnerOuterPolygon& iop)
{
    std::size_t count = iop.outerPolygon.segments.size();
    for (const auto& inner : iop.innerPolygons) {
        count += inner.segments.size();
    }
    return count;
}

} // namespace

std::optional<double> sheetThickness(const WorkStep& workStep)
{
    if (workStep.type == WorkStepType::sheet) {
        const double t = std::get<WorkStepDataContent<WorkStepType::sheet>>(workStep.content).sheetThickness;
        // A sheet step answers from its own content alone: a thickness below the limit gives no
        // value, and neither part nor 2D input is consulted.
        return t >= smallestThickness ? std::optional<double>(t) : std::nullopt;
    }
    if (workStep.part && workStep.part->isSheet()) {
        return workStep.part->sheet().thickness;
    }
    if (workStep.part && workStep.part->isTube()) {
        return nkcad::tubeWallThickness(workStep.part->tube());
    }
    if (workStep.twoDimInput) {
        return workStep.twoDimInput->thickness;
    }
    return std::nullopt;
}

CreateWorkStepOptions defaultFlipSide(const nkcad::Part& part)
{
    int side0 = 0;
    int side1 = 0;
    for (std::int32_t i = 0; i < part.elementCount(); ++i) {
        const auto& element = part.element(static_cast<std::uint32_t>(i));
        if (element.valueless_by_exception()) {
            // Visiting a valueless variant throws std::bad_variant_access. Without this call,
            // holds_alternative would return false and the element would be passed over silently.
            std::visit([](const auto&) {}, element);
        }
        if (std::holds_alternative<nkcad::Pocket>(element)) {
            (singleSidedFeatureSide(part, static_cast<std::uint32_t>(i)) == 1 ? side1 : side0) += 1;
        }
    }
    CreateWorkStepOptions options;
    // The flip is chosen if side 0 has more pockets: 3 against 1 gives true, while a tie of 2
    // against 2, or no pockets, gives false.
    options.flipSide = side1 < side0;
    return options;
}

bool hasBendGraph(const WorkStep& workStep)
{
    return workStep.internalDetails.bendGraph != nullptr;
}

bool hasDeductionBendGraph(const WorkStep& workStep)
{
    return workStep.internalDetails.deductionBendGraph != nullptr;
}

std::shared_ptr<const nkcad::bendgraph::BendGraph> bendGraph(const WorkStep& workStep)
{
    return workStep.internalDetails.bendGraph;
}

std::shared_ptr<const nkcad::bendgraph::BendGraph> derivedBendGraph(const WorkStep& workStep)
{
    // The deduction bend graph must be present, which hasDeductionBendGraph tells; the pointer is
    // dereferenced unchecked.
    return workStep.internalDetails.deductionBendGraph->deductedBendGraph();
}

bool exceedsSegmentLimit(const nkgeo::d2::InnerOuterPolygon& iop)
{
    return segmentCount(iop) > segmentLimit;
}

bool nestingExceedsSegmentLimit(const NestingResult& nestingResult)
{
    std::size_t count = 0;
    for (const auto& nesting : nestingResult.nestings) {
        for (const auto& placed : nesting.nestedParts) {
            // Segments count once per placement, not once per part: a part of 100 segments placed
            // five times adds 500. Each partIndex must be a valid index into parts.
            count += segmentCount(nestingResult.parts[placed.partIndex].iop);
        }
    }
    return count > segmentLimit;
}

std::shared_ptr<nkgeo::d3::Assembly> colorFacesByNormal(
    const nkgeo::d3::Assembly& assembly, const nkgeo::Vector3d& direction)
{
    return recoloredClone(assembly, [&](nkgeo::d3::Brep& body) {
        const double dd = dot(direction, direction);
        for (std::uint32_t f = 0; f < body.faceCount(); ++f) {
            const nkgeo::d3::FaceDescriptor face(f);
            // The surface normal of a face reversed in its shell points into the
            // body; the face use's normal is the one a viewer sees.
            const nkgeo::Vector3d n = nkgeo::d3::faceNormal(body, outwardFaceUse(body, face), 0.5, 0.5);
            const double m = dot(n, direction);
            // Comparing squares lets both vectors have any length. For a unit normal and direction
            // (0, 0, 2), dd is 4: a face looking up gives m = 2 and passes. One looking down gives
            // m = -2, whose square passes too, so the sign test below is needed. A zero direction
            // leaves m at 0 and gives every face otherColor.
            const bool parallel = m * m >= dot(n, n) * dd * parallelCosineSquared;
            body.setFaceColor(face, parallel && m > 0 ? facingColor : otherColor);
        }
    });
}

} // namespace kelo::cam
