/*
 * Turns a work step into a packaging step and fills it by packing source assemblies into
 * containers. The fill checks its input, gives clones of the sources to the 3D nester and lays the
 * returned containers out in a row along x. Sheets bent along a single direction also carry a
 * shadow and a camera, from which they can be nested as prisms. Failed checks come back as a
 * result with a reply state indicator, not as an exception.
 */
#include <kelo/base/cam/nest3/nest3.h>
#include <kelo/base/cam/packagingworkstep.h>
#include <nkcad/bendgraph/paralleledges.h>
#include <nkcad/nkcadexception.h>
#include <nkcad/sheet/part.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblypath.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3tod2/outline.h>

#include <spdlog/spdlog.h>

#include <cmath>
#include <string>

namespace kelo::cam {

namespace {

using PackagingMap = error::Map<packaging::ReplyStateIndicator, packaging::ReplyStateContent>;

constexpr double axisAlongX = 1e-4;

// Leaves the status as constructed; only the successful paths set it to 1.
WorkStepResult failed(WorkStep step, packaging::ReplyStateIndicator indicator)
{
    WorkStepResult result;
    PackagingMap map;
    map.set(indicator);
    result.replyStateIndicators.member<WorkStepType::packaging>() = std::move(map);
    result.workStep = std::move(step);
    return result;
}

// A sheet whose bends all run parallel is packed by its outline along them.
void addPrismData(nest3::InputPart& input, const WorkStep& source)
{
    // Each early return leaves shadow and camera unset, and the source is still packed. Both are
    // set together at the end, because collectPrismParts needs the pair.
    if (!source.part || !source.part->isSheet()) {
        return;
    }
    const auto& sheet = source.part->sheet();
    const auto groups = nkcad::parallelEdgeClasses(sheet);
    // Exactly one class of parallel edges is needed: no bends give no axis, and bends in two
    // directions have no common one.
    if (groups.size() != 1 || groups.front().empty() || !sheet.brep) {
        return;
    }
    const auto node = findAssemblyOfBrep(source.assembly, sheet.brep.get());
    if (!node) {
        // No frame to turn the bend axis with: packed as a plain body.
        return;
    }
    nkgeo::Vector3d d;
    try {
        // The edges of the class are parallel, so any of them can supply the axis.
        d = nkcad::edgeDirectionAtMiddle(sheet, groups.front().back());
    } catch (const nkcad::Exception& e) {
        // No bend axis to look along: packed as a plain body.
        spdlog::info("Packed as a plain body: {}", e.what());
        return;
    }
    // The edge direction belongs to the frame of the node that holds the brep. Only the rotation
    // is applied, as a direction has no position to shift.
    const nkgeo::Vector3d a = nkgeo::d3::globalFrame(*node).rotationMatrix * d;
    nkgeo::d3::Camera3 camera;
    camera.center = nkgeo::Point3d::fromVector(a);
    // The up vector must not run along the axis: an axis (1, 0, 0) takes y, while (0, 1, 0) and
    // (0, 0, 1) take x.
    camera.up = std::abs(a[0]) > axisAlongX ? nkgeo::Vector3d { 0, 1, 0 } : nkgeo::Vector3d { 1, 0, 0 };
    input.prismBodyShadow = nkgeo::d3tod2::projectOutline(source.assembly, camera);
    input.prismBodyCamera = camera;
}

} // namespace

// Other step types get a default result. Accepted ones are copied, with their content replaced by
// empty packaging content.
WorkStepResult createPackagingWorkStep(const WorkStep& source)
{
    if (source.type != WorkStepType::userDefined && source.type != WorkStepType::packaging
        && source.type != WorkStepType::transform) {
        return {};
    }
    WorkStepResult result;
    result.status = 1;
    result.workStep = source;
    result.workStep.type = WorkStepType::packaging;
    result.workStep.content = WorkStepDataContent<WorkStepType::packaging> {};
    return result;
}

WorkStepResult updatePackagePackaging(
    const WorkStep& workStep, const std::vector<SourceWorkStep>& sources, const PackagingFillInput& package)
{
    WorkStep step = workStep;
    // Cleared before the checks, so that a failed update does not keep an earlier packing.
    step.assembly = nkgeo::d3::Assembly::create();
    step.content = WorkStepDataContent<WorkStepType::packaging> {};
    // Masses and multiplicities are matched to the sources by position, hence the equal lengths.
    if (sources.empty() || sources.size() != package.masses.size()
        || sources.size() != package.sourceMultiplicities.size()) {
        return failed(std::move(step), packaging::ReplyStateIndicator::undefinedError);
    }
    std::vector<nest3::InputPart> inputs;
    bool overweight = false;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const WorkStep& source = sources[i].workStep;
        if (!source.assembly) {
            return failed(std::move(step), packaging::ReplyStateIndicator::undefinedError);
        }
        if (package.masses[i] > package.maxWeight) {
            // The node shows only that some source is too heavy: the log says
            // which, every one of them.
            const std::string& name = source.assembly->name;
            spdlog::warn("No containers packed: source {}{} weighs {}, more than the {} one container may take", i,
                name.empty() ? std::string() : " (\"" + name + "\")", package.masses[i], package.maxWeight);
            overweight = true;
        }
        // From the first source that is too heavy on, the loop only checks the rest. A later
        // source without an assembly still turns the answer into undefinedError.
        if (overweight) {
            continue;
        }
        nest3::InputPart input;
        addPrismData(input, source);
        input.assembly = nkgeo::d3::clone(*source.assembly, nullptr);
        input.multiplicity = package.sourceMultiplicities[i];
        input.mass = package.masses[i];
        inputs.push_back(std::move(input));
    }
    if (overweight) {
        return failed(std::move(step), packaging::ReplyStateIndicator::overweightParts);
    }
    nest3::InputBin bin;
    for (std::size_t k = 0; k < 3; ++k) {
        // The corners may be given in either order: 800 and 0 become 0 to 800.
        bin.box.lower[k] = static_cast<double>(std::min(package.lower[k], package.upper[k]));
        bin.box.upper[k] = static_cast<double>(std::max(package.lower[k], package.upper[k]));
    }
    bin.maxWeight = package.maxWeight;
    const auto boxes = nest3::nest(inputs, bin, 0);
    if (boxes.empty()) {
        return failed(std::move(step), packaging::ReplyStateIndicator::undefinedError);
    }

    auto root = nkgeo::d3::Assembly::create();
    WorkStepDataContent<WorkStepType::packaging> content;
    for (const auto& box : boxes) {
        content.containerWeights.push_back(box.weight);
        auto container = nkgeo::d3::clone(*box.assembly, nullptr);
        // The shift is twice the width of the whole row so far. Containers 100 wide that begin at
        // x = 0 end up at 0, 200 and 600.
        if (!root->isEmpty()) {
            const auto placed = nkgeo::d3::worldBoundingBox(*root);
            container->coordinateSystem.origin[0] += 2 * (placed.upper[0] - placed.lower[0]);
        }
        root->addSubAssembly(std::move(container));
    }
    content.containerCount = static_cast<std::int32_t>(boxes.size());
    step.content = std::move(content);
    step.assembly = std::move(root);
    WorkStepResult result;
    result.status = 1;
    result.workStep = std::move(step);
    return result;
}

// Searches depth first and compares by pointer, so an equal but separate brep does not match. A
// node is tested before its children, and the first hit wins if the brep is used more than once.
std::shared_ptr<const nkgeo::d3::Assembly> findAssemblyOfBrep(
    const std::shared_ptr<const nkgeo::d3::Assembly>& node, const nkgeo::d3::Brep* brep)
{
    if (!node || !brep) {
        return nullptr;
    }
    if (node->brep().get() == brep) {
        return node;
    }
    for (const auto& child : node->subAssemblies) {
        if (auto found = findAssemblyOfBrep(child, brep)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace kelo::cam
