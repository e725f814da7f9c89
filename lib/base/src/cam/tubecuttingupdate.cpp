#include <kelo/base/cam/tubecuttingupdate.h>
#include <nkcad/sheet/part.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblyqueries.h>

namespace kelo::cam {

namespace {

// cos² of about 0.256 degrees.
constexpr double parallelCosineSquared = 0.9999800001000001;

} // namespace

nkgeo::CoordinateSystem3d rotationFromXAxis(const nkgeo::Vector3d& direction)
{
    const double a = direction[0];
    const double b = direction[1];
    const double c = direction[2];
    nkgeo::CoordinateSystem3d result;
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
    // A bent sheet closing a prism needs the sheet's common bend axis, which the
    // sheet model does not offer yet: such a sheet is not taken for a tube.
    return part.isTube();
}

AfterProcessingResult updateTubeCuttingAfterProcessing(const WorkStep& workStep)
{
    AfterProcessingResult result;
    if (!workStep.part || !isTubeCandidate(*workStep.part) || !workStep.inputAssembly) {
        return result;
    }
    nkgeo::Vector3d d {};
    if (workStep.part->isTube()) {
        d = nkgeo::normalized(workStep.part->tube().axisDirection());
    }
    auto clone = nkgeo::d3::clone(*nkgeo::d3::skipSingleChildLevels(workStep.inputAssembly), nullptr);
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
