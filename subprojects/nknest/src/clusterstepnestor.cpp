#include "clusterstepnestor.h"

#include "problem.h"
#include "sheets.h"

#include <nkcore/nkstd/pooled/inorder.h>
#include <nkgeo/d2/polygon.h>
#include <nkgeo/nest/enclosingshapes.h>
#include <nkgeo/nest/polygonfrompoints.h>

#include <nknest/preprocessing.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace nknest::nesting {

namespace {

// The convex hull of the members' outlines, with every member's holes.
nkgeo::d2::InnerOuterPolygon clusterOutline(const api::InputIop& part, const std::vector<api::NestedPart>& members)
{
    std::vector<nkgeo::Point2d> points;
    nkgeo::d2::InnerOuterPolygon outline;
    for (const auto& member : members) {
        const auto placed = nkgeo::d2::transform(part.iop, member.placement);
        const auto& line = placed.outerPolygon.polyline();
        points.insert(points.end(), line.begin(), line.end());
        for (const auto& hole : placed.innerPolygons) {
            outline.innerPolygons.push_back(nkgeo::d2::oriented(hole, -1));
        }
    }
    outline.outerPolygon = nkgeo::d2::oriented(nkgeo::d2::polygonFromPoints(nkgeo::d2::convexHullRing(points), 1.0), 1);
    return outline;
}

// The parts with their records under the run's settings, so that every
// step's reduced problem reuses them instead of converting the parts again.
std::vector<api::InputIop>& preprocessedParts(std::vector<api::InputIop>& parts, const api::GlobalSettings& settings)
{
    detail::checkInput(parts, settings);
    for (auto& part : parts) {
        if (part.iop.area() > 0.0) {
            part.preprocessed = preprocessPart(part.iop, part.rotations, settings, part.preprocessed);
        }
    }
    return parts;
}

// The block of copies of part `i` that one sheet of `sub` holds, if the part
// is needed often enough for blocks of it to pay.
std::optional<Cluster> probeCluster(const std::vector<api::InputIop>& parts, std::size_t i,
    const api::GlobalSettings& sub, const detail::Deadline& deadline)
{
    const std::int64_t rest = parts[i].minCount;
    if (rest <= 0) {
        return std::nullopt;
    }
    api::InputIop single = parts[i];
    single.minCount = static_cast<std::int32_t>(rest);
    const auto sheets = detail::sequentialSheets({ single }, sub, 1, deadline, true);
    if (sheets.empty()) {
        return std::nullopt;
    }
    const auto n = static_cast<std::int64_t>(sheets.back().nestedParts.size());
    if (n <= 1 || rest <= n || static_cast<std::int64_t>(static_cast<double>(rest / n) * 0.9375) < 1) {
        return std::nullopt;
    }
    Cluster cluster;
    cluster.inputIndex = static_cast<std::uint32_t>(i);
    cluster.placements = sheets.back().nestedParts;
    for (auto& m : cluster.placements) {
        m.partIndex = cluster.inputIndex;
    }
    cluster.outline = clusterOutline(parts[i], cluster.placements);
    cluster.preprocessed.iop = cluster.outline;
    return cluster;
}

std::vector<Cluster> makeClusters(
    const std::vector<api::InputIop>& parts, const api::GlobalSettings& settings, const detail::Deadline& deadline)
{
    const auto& box = settings.targetBoundary.boundingBox();
    const double w = (box.upper.x() - box.lower.x()) / 16.0;
    const double h = (box.upper.y() - box.lower.y()) / 16.0;
    api::GlobalSettings sub = settings;
    sub.targetBoundary = nkgeo::d2::polygonFromPoints({ { 0, 0 }, { w, 0 }, { w, h }, { 0, h } }, 1.0);
    sub.boundaryArea = w * h;
    sub.maxWeight = settings.maxWeight * 0.00390625;
    sub.requireAllPlaceable = true;
    std::vector<std::size_t> probed;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].minCount > 0) {
            probed.push_back(i);
        }
    }
    const unsigned workers = detail::workerCount(settings.threadCount);
    // The probes are small searches that do not depend on each other, too
    // small for their evaluations to be shared out: side by side they run
    // each on one thread (a layout does not depend on the count of threads).
    // The first part whose probe throws throws, as if they ran in order.
    if (workers > 1 && probed.size() > 1) {
        sub.threadCount = 1;
    }
    auto probes = nkstd::pooled::inOrder(
        probed.size(), workers, [&](std::size_t k) { return probeCluster(parts, probed[k], sub, deadline); });
    std::vector<Cluster> clusters;
    for (auto& cluster : probes) {
        if (cluster) {
            clusters.push_back(std::move(*cluster));
        }
    }
    return clusters;
}

// One sheet of the reduced problem, laid as the sequential nesting lays its first.
std::vector<api::Nesting> runSingleStep(
    const std::vector<api::InputIop>& reduced, const api::GlobalSettings& settings, const detail::Deadline& deadline)
{
    return detail::sequentialSheets(reduced, settings, 1, deadline);
}

// The placements of a sheet of the reduced problem as placements of the real
// parts: a block is replaced by its members, composed after the block's
// placement. onSheet counts the copies of every real part laid.
api::Nesting expandPlacements(const std::vector<Cluster>& clusters,
    const std::vector<std::optional<std::size_t>>& clusterOf, const std::vector<std::uint32_t>& partOf,
    const api::Nesting& sheet, std::vector<std::int64_t>& onSheet)
{
    api::Nesting nesting;
    for (const auto& np : sheet.nestedParts) {
        if (const auto c = clusterOf[np.partIndex]) {
            for (const auto& member : clusters[*c].placements) {
                nesting.nestedParts.push_back({ member.partIndex, nkgeo::compose(np.placement, member.placement) });
                ++onSheet[member.partIndex];
            }
        } else {
            nesting.nestedParts.push_back({ partOf[np.partIndex], np.placement });
            ++onSheet[partOf[np.partIndex]];
        }
    }
    return nesting;
}

} // namespace

ClusterStepNestor::ClusterStepNestor(PreparedInput prepared)
    : input(std::move(prepared))
    , clusters(makeClusters(preprocessedParts(input.parts, input.settings), input.settings, input.deadline))
    , counter(std::make_shared<const Input>(Input { input.parts }))
{
}

std::int64_t ClusterStepNestor::step(std::int64_t sheetsLeft)
{
    const auto& parts = input.parts;
    const auto& settings = input.settings;
    std::vector<std::int32_t>& placed = counter.placed;
    // Sheets follow until every part has reached its maximum; a part that
    // fits nowhere ends the run through an empty sheet instead.
    bool maximaLeft = false;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        maximaLeft = maximaLeft || placed[p] < parts[p].maxCount;
    }
    if (!maximaLeft || sheetsLeft < 1) {
        return 0;
    }
    if (!nestings.empty()) {
        // Laid again, all at once, while the maxima of the parts on it allow.
        const std::int64_t times = std::min(repeatableTimes(parts, placed, lastOnSheet_), sheetsLeft);
        if (times > 0) {
            for (std::size_t p = 0; p < parts.size(); ++p) {
                counter.addPlaced(static_cast<std::uint32_t>(p), static_cast<std::int32_t>(lastOnSheet_[p] * times));
            }
            nestings.back().multiplicity = static_cast<std::int32_t>(nestings.back().multiplicity + times);
            return times;
        }
    }
    // The open quantities, most of a large one as blocks of copies.
    std::vector<api::InputIop> reduced;
    std::vector<std::optional<std::size_t>> clusterOf;
    std::vector<std::uint32_t> partOf;
    std::vector<std::int64_t> covered(parts.size(), 0);
    for (std::size_t c = 0; c < clusters.size(); ++c) {
        const auto& cluster = clusters[c];
        const auto n = static_cast<std::int64_t>(cluster.placements.size());
        const std::int64_t rest = std::int64_t { parts[cluster.inputIndex].minCount } - placed[cluster.inputIndex];
        if (rest <= n || n <= 1) {
            continue;
        }
        // Always leaves a sixteenth and the remainder as single copies to fill gaps.
        const auto copies = static_cast<std::int64_t>(static_cast<double>(rest / n) * 0.9375);
        if (copies == 0) {
            continue;
        }
        api::InputIop block;
        block.iop = cluster.outline;
        clusters[c].preprocessed = preprocess(cluster.outline, { 0.0 }, settings, cluster.preprocessed);
        block.preprocessed = clusters[c].preprocessed;
        block.minCount = block.maxCount = static_cast<std::int32_t>(copies);
        block.rotations = { 0.0 };
        block.area = block.iop.area();
        block.mass = static_cast<double>(n) * parts[cluster.inputIndex].mass;
        block.inputIndex = -1;
        reduced.push_back(std::move(block));
        clusterOf.push_back(c);
        partOf.push_back(cluster.inputIndex);
        covered[cluster.inputIndex] += n * copies;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::int64_t taken = placed[i] + covered[i];
        if (covered[i] < std::int64_t { parts[i].maxCount } - placed[i]) {
            api::InputIop rest = parts[i];
            rest.minCount = static_cast<std::int32_t>(std::max<std::int64_t>(parts[i].minCount - taken, 0));
            rest.maxCount = static_cast<std::int32_t>(parts[i].maxCount - taken);
            reduced.push_back(std::move(rest));
            clusterOf.push_back(std::nullopt);
            partOf.push_back(static_cast<std::uint32_t>(i));
        }
    }
    // Once a sheet is laid, the later ones are not lost to the time limit:
    // their tables are made whole and their searches keep the first layout.
    const auto sheet
        = runSingleStep(reduced, settings, nestings.empty() ? input.deadline : input.deadline.forSearchesOnly());
    if (sheet.empty()) {
        return 0;
    }
    std::vector<std::int64_t> onSheet(parts.size(), 0);
    api::Nesting nesting = expandPlacements(clusters, clusterOf, partOf, sheet.front(), onSheet);
    for (std::size_t p = 0; p < parts.size(); ++p) {
        counter.addPlaced(static_cast<std::uint32_t>(p), static_cast<std::int32_t>(onSheet[p]));
    }
    nesting.multiplicity = 1;
    nestings.push_back(std::move(nesting));
    lastOnSheet_ = std::move(onSheet);
    return 1;
}

} // namespace nknest::nesting

namespace nknest::detail {

std::vector<api::Nesting> clusterSheets(const std::vector<api::InputIop>& parts, const api::GlobalSettings& settings,
    std::int64_t sheetLimit, const Deadline& deadline)
{
    // The steps solve reduced problems of their own: no pre-steps for the whole input.
    nesting::PreparedInput prepared;
    prepared.parts = parts;
    prepared.settings = settings;
    prepared.deadline = deadline;
    nesting::ClusterStepNestor nestor(std::move(prepared));
    if (nestor.clusters.empty()) {
        return sequentialSheets(parts, settings, sheetLimit, deadline);
    }
    spdlog::debug("nesting: {} of {} parts pre-nested as blocks", nestor.clusters.size(), parts.size());
    stepUpTo(nestor, sheetLimit);
    return std::move(nestor.nestings);
}

} // namespace nknest::detail
