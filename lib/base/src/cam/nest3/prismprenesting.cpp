/*
 * Nests prism-like parts by their two-dimensional shadows and builds a stack of upright parts from
 * each layout. Parts with a usable shadow are turned into the frame of their camera, the shadows
 * are nested on one face of the bin box, and the layouts are lifted back into space. Two indices
 * must be kept apart on the way: a profile index counts the collected prisms, a part index counts
 * the caller's input parts. An empty result of the last step means that no stack was made.
 */
#include <kelo/base/cam/nest3/prismprenesting.h>
#include <kelo/base/cam/sheetpartlimit.h>
#include <kelo/base/cam/sumcrossinglimit.h>
#include <nkgeo/box.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblypath.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/camera.h>

#include <nknest/nest.h>
#include <nknest/nestexception.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kelo::cam::nest3 {

namespace {

// A shadow from a script may be anything: only a closed outline of finite
// points with an area can stand a prism on it.
bool usableProfile(const nkgeo::d2::Polygon& profile)
{
    if (profile.segments.empty()) {
        return false;
    }
    const auto& box = profile.boundingBox();
    for (std::size_t k = 0; k < 2; ++k) {
        // Both extents must exceed 1e-6, so a box of 100 by 0 is refused: nothing can stand on a
        // line.
        if (!std::isfinite(box.lower[k]) || !std::isfinite(box.upper[k]) || !(box.upper[k] - box.lower[k] > 1e-6)) {
            return false;
        }
    }
    return true;
}

nkgeo::Box3d placedBox(const nkgeo::d3::Assembly& assembly, const nkgeo::CoordinateSystem3d& cs)
{
    // Measured on a clone, so that the caller's assembly keeps its own frame.
    auto copy = nkgeo::d3::clone(assembly, nullptr);
    copy->coordinateSystem = cs;
    return nkgeo::d3::worldBoundingBox(*copy);
}

// A mirroring 2D placement turns the prism over as well, so the 3D placement
// never mirrors the part.
nkgeo::CoordinateSystem3d lifted(const nkgeo::CoordinateSystem2d& placement)
{
    const auto& r = placement.rotationMatrix;
    // The sign of the 2D determinant becomes the z entry, which keeps the 3D determinant positive.
    // A mirror with the diagonal (1, -1) has determinant -1, so the diagonal becomes (1, -1, -1):
    // a half turn about x instead of a reflection.
    const double d = r(0, 0) * r(1, 1) - r(0, 1) * r(1, 0) < 0. ? -1. : 1.;
    nkgeo::CoordinateSystem3d l;
    l.rotationMatrix = nkgeo::Matrix<double, 3, 3> {};
    for (std::size_t i = 0; i < 2; ++i) {
        for (std::size_t j = 0; j < 2; ++j) {
            l.rotationMatrix(i, j) = r(i, j);
        }
    }
    l.rotationMatrix(2, 2) = d;
    // The height stays 0 here; a prism turned over then reaches below the floor until
    // preNestPrisms raises it.
    l.origin = nkgeo::Vector3d { placement.origin[0], placement.origin[1], 0. };
    return l;
}

std::vector<ProfileNesting> toProfileNestings(const nknest::api::Result& result)
{
    std::vector<ProfileNesting> out;
    for (const auto& nesting : result.nestings) {
        ProfileNesting n;
        n.count = nesting.multiplicity;
        for (const auto& placed : nesting.nestedParts) {
            // The placed index refers to the nester's own part list. Its inputIndex leads back to
            // the position in the profiles, which nestProfiles handed over as k.
            n.placements.push_back({ result.parts.parts.at(placed.partIndex).inputIndex, placed.placement });
        }
        if (!n.placements.empty() && n.count > 0) {
            out.push_back(std::move(n));
        }
    }
    return out;
}

} // namespace

// Parts that do not qualify are skipped, so positions in the result differ from those in the
// input. With parts 0 and 2 accepted, the second prism sits at position 1 and carries partIndex 2.
std::vector<PrismPart> collectPrismParts(const std::vector<InputPart>& parts)
{
    std::vector<PrismPart> prisms;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto& part = parts[i];
        if (!part.prismBodyShadow || !part.prismBodyCamera || !part.assembly || part.multiplicity <= 0
            || part.flattenDepth != 0 || !usableProfile(*part.prismBodyShadow)) {
            continue;
        }
        PrismPart prism;
        prism.partIndex = static_cast<std::int32_t>(i);
        prism.coordinateSystem
            = nkgeo::compose(nkgeo::d3::orthonormalFrame(*part.prismBodyCamera), part.assembly->coordinateSystem);
        const auto box = placedBox(*part.assembly, prism.coordinateSystem);
        if (nkgeo::isEmpty(box)) {
            continue;
        }
        prism.profile = *part.prismBodyShadow;
        // The extent along z is the prism height only because the box was taken in the camera's
        // frame, not in the part's own.
        prism.height = box.upper[2] - box.lower[2];
        prism.multiplicity = part.multiplicity;
        prism.mass = part.mass;
        prisms.push_back(std::move(prism));
    }
    return prisms;
}

// Picks the bin face to nest on by the tallest profile, trying z, then y, then x as the standing
// direction. In a bin of 1200 by 800 by 600, a height of 500 gives 1200 by 800, 700 gives 1200 by
// 600 and 900 gives 800 by 600. The comparison is strict: a height of 600 no longer stands along
// z, and 1200 yields nullopt.
std::optional<std::vector<ProfileNesting>> nestPrismProfiles(
    const InputBin& bin, const std::vector<PrismProfile>& profiles, std::int64_t timeLimitInMilliseconds)
{
    double h = 0.;
    for (const auto& profile : profiles) {
        h = std::max(h, profile.height);
    }
    const double dx = bin.box.upper[0] - bin.box.lower[0];
    const double dy = bin.box.upper[1] - bin.box.lower[1];
    const double dz = bin.box.upper[2] - bin.box.lower[2];
    nkgeo::Point2d upper;
    if (h < dz) {
        upper = { dx, dy };
    } else if (h < dy) {
        upper = { dx, dz };
    } else if (h < dx) {
        upper = { dy, dz };
    } else {
        return std::nullopt;
    }
    // An empty bin box has no rectangle to nest into.
    if (!(upper[0] > 0.) || !(upper[1] > 0.)) {
        return std::nullopt;
    }
    return nestProfiles({ 0., 0. }, upper, profiles, bin.maxWeight, timeLimitInMilliseconds);
}

std::vector<ProfileNesting> nestProfiles(const nkgeo::Point2d& lower, const nkgeo::Point2d& upper,
    const std::vector<PrismProfile>& profiles, double weightLimit, std::int64_t timeLimitInMilliseconds)
{
    nknest::api::GlobalSettings setup({ 0 }, nkgeo::d2::createRectangle(lower, upper), 0., weightLimit);
    setup.timeLimit = nknest::timeLimitFromMilliseconds(timeLimitInMilliseconds);
    setup.populationSize = 20;
    setup.eliteCount = 3;
    setup.generationLimit = 50;
    setup.stagnationLimit = 5;
    setup.keepHoles = true;
    setup.nestClusters = true;
    setup.requireAllPlaceable = false;
    setup.stopWhenComplete = true;
    // Exceeding a configured limit ends in the refusals that preNestPrisms catches and logs with
    // the matching setting key.
    setup.maxSumCrossings = configuredMaxSumCrossings();
    setup.maxSheetInstances = configuredMaxSheetParts();
    std::vector<nknest::api::InputIop> prepared;
    prepared.reserve(profiles.size());
    for (std::size_t k = 0; k < profiles.size(); ++k) {
        const auto& profile = profiles[k];
        nkgeo::d2::InnerOuterPolygon iop;
        // Outlines may arrive with either winding, so they are brought to the same one. No inner
        // polygons are set.
        iop.outerPolygon = nkgeo::d2::oriented(profile.profile, 1);
        std::vector<double> rotations { 0. };
        if (!iop.outerPolygon.isCircle()) {
            // Quarter turns are offered to the nester. A circle looks the same at every angle, so
            // one rotation is enough for it.
            rotations = { 0., M_PI / 2, M_PI, 3 * M_PI / 2 };
        }
        auto part = nknest::preparePart(std::move(iop), profile.multiplicity, profile.multiplicity,
            std::move(rotations), static_cast<std::int32_t>(k));
        part.mass = profile.mass;
        prepared.push_back(std::move(part));
    }
    return toProfileNestings(nknest::nest(prepared, setup, -1));
}

std::vector<PrismStack> preNestPrisms(
    const std::vector<InputPart>& parts, const InputBin& bin, std::int64_t timeLimitInMilliseconds)
{
    const auto prisms = collectPrismParts(parts);
    if (prisms.empty()) {
        return {};
    }
    std::vector<PrismProfile> profiles;
    profiles.reserve(prisms.size());
    for (const auto& prism : prisms) {
        // Must keep the order of the prisms, because profileIndex is later used to look up the
        // prism itself.
        profiles.push_back({ prism.profile, prism.height, prism.multiplicity, prism.mass });
    }
    std::optional<std::vector<ProfileNesting>> nestings;
    try {
        nestings = nestPrismProfiles(bin, profiles, timeLimitInMilliseconds);
    } catch (const nknest::SumRefusedError& e) {
        spdlog::warn("The prism profiles do not nest: {} (program setting {})", e.what(), maxSumCrossingsSettingKey);
        return {};
    } catch (const nknest::InstanceCountRefusedError& e) {
        spdlog::warn("The prism profiles do not nest: {} (program setting {})", e.what(), maxSheetPartsSettingKey);
        return {};
    } catch (const nknest::NestingInputError& e) {
        // Without a 2D layout the prisms are packed one by one.
        spdlog::warn("The prism profiles do not nest: {}", e.what());
        return {};
    }
    if (!nestings) {
        return {};
    }
    std::vector<PrismStack> stacks;
    for (const auto& nesting : *nestings) {
        PrismStack stack;
        stack.assembly = nkgeo::d3::Assembly::create();
        // Count says how many times the layout occurs, while the mass summed below is that of a
        // single stack.
        stack.count = nesting.count;
        for (const auto& placed : nesting.placements) {
            const auto& prism = prisms.at(static_cast<std::size_t>(placed.profileIndex));
            // The prism is first turned into its camera frame, then moved to its place in the
            // layout.
            auto t = nkgeo::compose(lifted(placed.placement), prism.coordinateSystem);
            auto copy = nkgeo::d3::clone(*parts[static_cast<std::size_t>(prism.partIndex)].assembly, nullptr);
            copy->coordinateSystem = t;
            const auto box = nkgeo::d3::worldBoundingBox(*copy);
            // Sets the lowest point on z = 0. A prism of height 50 that was turned over may span
            // -50 to 0, and is then raised by 50. The frame has to be assigned once before to
            // measure this box, and again afterwards to apply the shift.
            t.origin[2] -= box.lower[2];
            copy->coordinateSystem = t;
            stack.assembly->addSubAssembly(std::move(copy));
            stack.placements.push_back({ prism.partIndex, t });
            stack.mass += prism.mass;
        }
        stacks.push_back(std::move(stack));
    }
    return stacks;
}

} // namespace kelo::cam::nest3
