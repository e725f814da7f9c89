/*
 * Lays copies of one tube part along bars of a given length and builds an assembly that shows the
 * bars. updateTubeNesting takes the step's assembly as the single part, works out how many fit on
 * a bar, and splits the wanted count into full bars and one partly filled bar. The returned step
 * carries the bars in the same assembly field. Input that cannot be nested gives a step with
 * neither nesting nor assembly, still with status 1.
 */
#include <kelo/base/cam/tubenesting.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblyqueries.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelo::cam {

namespace {

// Script input reaches the length, the distance and the count: a tiny pitch
// on a long bar must not allocate millions of placements, nor a huge count
// millions of bodies.
constexpr double maxPartsPerBar = 100000.;
constexpr std::int64_t maxShownParts = 10000;

struct Extents {
    double x = 0.;
    double y = 0.;
    double z = 0.;
};

// The box's extents along the axes of the assembly's parent frame.
Extents extentsOf(const nkgeo::Box3d& box, const nkgeo::CoordinateSystem3d& cs)
{
    double lo[3] = { std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
        std::numeric_limits<double>::max() };
    double hi[3] = { -lo[0], -lo[1], -lo[2] };
    // The three bits of corner pick lower or upper for x, y and z, which visits all eight corners;
    // a rotated box can have its extreme at any of them.
    for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = { (corner & 1) ? box.upper[0] : box.lower[0], (corner & 2) ? box.upper[1] : box.lower[1],
            (corner & 4) ? box.upper[2] : box.lower[2] };
        for (std::size_t row = 0; row < 3; ++row) {
            const double q = cs.rotationMatrix(row, 0) * p[0] + cs.rotationMatrix(row, 1) * p[1]
                + cs.rotationMatrix(row, 2) * p[2] + cs.origin[row];
            lo[row] = std::min(lo[row], q);
            hi[row] = std::max(hi[row], q);
        }
    }
    return { hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2] };
}

WorkStepResult done(WorkStep&& step)
{
    WorkStepResult reply;
    reply.status = 1;
    reply.workStep = std::move(step);
    return reply;
}

// Clears both fields, so that no result of an earlier nesting outlives input that no longer fits.
WorkStepResult withoutNesting(WorkStep&& step)
{
    std::get<WorkStepDataContent<WorkStepType::tube>>(step.content).tubeNestingResult.reset();
    step.assembly.reset();
    return done(std::move(step));
}

std::shared_ptr<const nkgeo::d3::Assembly> barsAssembly(
    const nkgeo::d3::Assembly& part, const Extents& extents, const TubeNestingResult& result)
{
    auto root = nkgeo::d3::Assembly::create();
    const double gap = std::min(extents.y, extents.z);
    const auto& partCs = part.coordinateSystem;
    double rowOffset = 0.;
    for (const auto& nesting : result.nestings) {
        // Equal bars are stacked in a grid of k by k. Five bars give k = 3: three in the first
        // row, two in the second, none in the third.
        const auto k = static_cast<std::int64_t>(std::ceil(std::sqrt(static_cast<double>(nesting.multiplicity))));
        for (std::int64_t r = 0; r < k; ++r) {
            double columnOffset = 0.;
            for (std::int64_t c = r * k; c < r * k + k && c < nesting.multiplicity; ++c) {
                for (const auto& placement : nesting.transformations) {
                    auto copy = nkgeo::d3::clone(part, root);
                    // The part's own placement applies first, then its place on the bar, then the
                    // grid offset: rows along y, columns along z.
                    copy->coordinateSystem.rotationMatrix = placement.rotationMatrix * partCs.rotationMatrix;
                    copy->coordinateSystem.origin = placement.rotationMatrix * partCs.origin + placement.origin
                        + nkgeo::Vector3d { 0., rowOffset + static_cast<double>(r) * (extents.y + gap), columnOffset };
                    root->addSubAssembly(std::move(copy));
                }
                columnOffset += extents.z + gap;
            }
        }
        // Moves on by k rows even if the last ones are empty, plus a wider gap that sets the next
        // group apart.
        rowOffset += static_cast<double>(k) * (extents.y + gap) + 2 * gap;
    }
    return root;
}

} // namespace

WorkStepResult updateTubeNesting(const WorkStep& step, const TubeNestingInput& input)
{
    WorkStep w = step;
    // The step must hold tube content; std::get throws otherwise.
    auto& content = std::get<WorkStepDataContent<WorkStepType::tube>>(w.content);
    // A copy of the shared pointer, which keeps the part alive when w.assembly is replaced below.
    const auto part = w.assembly;
    if (!part || part->isEmpty()) {
        return withoutNesting(std::move(w));
    }
    const auto box = nkgeo::d3::boundingBox(*part);
    // Lower above upper marks a box without any geometry.
    if (box.lower[0] > box.upper[0] || box.lower[1] > box.upper[1] || box.lower[2] > box.upper[2]) {
        return withoutNesting(std::move(w));
    }
    const auto extents = extentsOf(box, part->coordinateSystem);
    const double length = input.length;
    const double distance = input.nestingDistance;
    if (!std::isfinite(extents.x) || extents.x < 2e-6 || !std::isfinite(length) || !std::isfinite(distance)
        || input.multiplicity < 0) {
        return withoutNesting(std::move(w));
    }
    // The small allowance lets a part exactly as long as the bar fit despite rounding. The minimum
    // of 2e-6 above keeps e positive.
    const double e = extents.x - 1e-6;
    const double pitch = e + distance;
    if (e > length || !(pitch > 0.)) {
        return withoutNesting(std::move(w));
    }
    // The first part needs only its length, each further one a full pitch. For a bar of 6000,
    // parts of 1000 and a distance of 5, the quotient is about 4.98, so 4 + 1 = 5 parts fit.
    const double perBar = std::floor((length - e) / pitch) + 1.;
    if (!(perBar >= 1.) || perBar > maxPartsPerBar) {
        return withoutNesting(std::move(w));
    }
    const auto n = static_cast<std::int32_t>(perBar);
    std::vector<nkgeo::CoordinateSystem3d> placements(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        placements[static_cast<std::size_t>(i)].origin = nkgeo::Vector3d { static_cast<double>(i) * pitch, 0., 0. };
    }
    // With 5 parts per bar, a count of 12 gives 2 full bars and a rest of 2, stored as one nesting
    // used twice and one with two placements. A count of 0 gives a result without nestings.
    const std::int32_t fullBars = input.multiplicity / n;
    const std::int32_t rest = input.multiplicity % n;
    TubeNestingResult result;
    result.inputLength = length;
    if (fullBars >= 1) {
        result.nestings.push_back({ placements, fullBars });
    }
    if (rest >= 1) {
        result.nestings.push_back({ { placements.begin(), placements.begin() + rest }, 1 });
    }
    // Above that many parts the bars are not shown; the nesting stays.
    w.assembly = input.multiplicity <= maxShownParts ? barsAssembly(*part, extents, result) : nullptr;
    content.tubeNestingResult = std::move(result);
    return done(std::move(w));
}

} // namespace kelo::cam
