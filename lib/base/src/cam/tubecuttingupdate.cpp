/*
 * Prepares a tube step from a processed part. updateTubeCuttingAfterProcessing accepts real tubes
 * and sheets bent into a closed four-sided ring, takes their axis direction, and hands back a
 * source step whose cloned assembly is turned so that this axis lies along X. Tube nesting
 * measures and repeats parts along X, so it depends on this orientation.
 */
#include <kelo/base/cam/tubecuttingupdate.h>
#include <nkcad/sheet/bendframes.h>
#include <nkcad/sheet/bendtests.h>
#include <nkcad/sheet/part.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblyqueries.h>

#include <cmath>
#include <numbers>

namespace kelo::cam {

namespace {

// cos² of about 0.256 degrees.
constexpr double parallelCosineSquared = 0.9999800001000001;
constexpr std::size_t tubeBendCount = 4;
constexpr double rightAngleTolerance = 0.01;

// Four bends of about 90 degrees, all along one axis, closing a ring of faces.
bool isBentSheetTube(const nkcad::Sheet& sheet)
{
    const auto& graph = sheet.surfaceGraph;
    if (!nkcad::isPrismBody(sheet) || sheet.hasAcyclicSurfaceGraph() || graph.numEdges() != tubeBendCount) {
        return false;
    }
    for (const auto& edge : graph.edges()) {
        const double angle = nkcad::bendAngleAndRadius(edge, graph).first;
        // Written as a negated comparison so that an angle that is not a number is rejected too.
        if (!(std::abs(std::numbers::pi / 2 - std::abs(angle)) < rightAngleTolerance)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Returns the rotation that takes direction onto the X axis; direction must have length 1. For (0,
// 1, 0), m and k are both 1 and the second column becomes (1, 0, 0), so Y is turned onto X.
nkgeo::CoordinateSystem3d rotationFromXAxis(const nkgeo::Vector3d& direction)
{
    const double a = direction[0];
    const double b = direction[1];
    const double c = direction[2];
    nkgeo::CoordinateSystem3d result;
    // Directions close to X or to -X keep the default system; this also keeps m, the divisor
    // below, away from zero.
    if (a * a >= parallelCosineSquared * (a * a + b * b + c * c)) {
        return result;
    }
    const double m = b * b + c * c;
    const double k = (1 - a) / m;
    // Column-major: each axis of the system is three consecutive entries.
    result.rotationMatrix.entries = { a, -b, -c, b, a + k * c * c, -k * b * c, c, -k * b * c, a + k * b * b };
    return result;
}

bool isTubeCandidate(const nkcad::Part& part)
{
    if (part.isSheet() && isBentSheetTube(part.sheet())) {
        return true;
    }
    return part.isTube();
}

AfterProcessingResult updateTubeCuttingAfterProcessing(const WorkStep& workStep)
{
    AfterProcessingResult result;
    if (!workStep.part || !isTubeCandidate(*workStep.part) || !workStep.inputAssembly) {
        return result;
    }
    nkgeo::Vector3d d {};
    if (workStep.part->isSheet()) {
        d = nkgeo::normalized(nkcad::bendDirection(workStep.part->sheet()));
    } else if (workStep.part->isTube()) {
        d = nkgeo::normalized(workStep.part->tube().axisDirection());
    }
    auto clone = nkgeo::d3::clone(*nkgeo::d3::skipSingleChildLevels(workStep.inputAssembly), nullptr);
    // Replaces the clone's own placement, origin included; the input assembly is left as it was.
    clone->coordinateSystem = rotationFromXAxis(d);

    SourceWorkStep source;
    source.workStep.type = WorkStepType::tube;
    source.workStep.part = workStep.part;
    source.workStep.assembly = std::move(clone);
    source.workStep.content = WorkStepDataContent<WorkStepType::tube> {};
    result.sources.push_back(std::move(source));
    result.status = 1;
    return result;
}

} // namespace kelo::cam
