#include "cam/recoloredclone.h"

#include <kelo/base/cam/applybenddeductions.h>
#include <kelo/base/cam/benddiechoice.h>
#include <kelo/base/cam/camexception.h>
#include <kelo/base/cam/twodimrepresentationbuilder.h>
#include <kelo/base/cam/workstepqueries.h>
#include <nkcad/bendgraph/connectivity.h>
#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkcad/nkcadexception.h>
#include <nkcad/sheet/part.h>
#include <nkcad/sheet/sheetfaceuseclasses.h>
#include <nkcad/sheet/sheetvalidity.h>
#include <nkcore/nkstd/pooled/hardwareconcurrency.h>
#include <nkcore/nkstd/pooled/inorder.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/brep.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <functional>
#include <map>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace kelo::cam {

namespace {

using BendMap = error::Map<bend::ReplyStateIndicator, bend::ReplyStateContent>;

constexpr double smallestInnerRadius = 1e-4;
constexpr std::size_t bendThreadsPerCore = 4;
const nkgeo::Vector3d teal { 0.0, 0.5, 0.5 };
const nkgeo::Vector3d green { 0.3, 0.6, 0.3 };
const nkgeo::Vector3d grey { 0.5, 0.5, 0.5 };

WorkStepResult unchanged(const WorkStep& step, std::optional<bend::ReplyStateIndicator> indicator)
{
    WorkStepResult result;
    result.workStep = step;
    if (indicator) {
        BendMap map;
        map.set(*indicator);
        result.replyStateIndicators.member<WorkStepType::sheetBending>() = map;
    }
    return result;
}

bool isBendableSheet(const nkcad::Part& part)
{
    return part.isSheet() && nkcad::isValidSheet(part.sheet()) && part.sheet().hasAcyclicSurfaceGraph();
}

// What reshaping one bend gave, or what it threw.
struct ReshapedBend {
    std::optional<DeductedBend> bend;
    std::exception_ptr failure;
};

// A flange's area with the changes of its bends made on it, or the bend whose
// change failed and what it threw.
struct ChangedFlange {
    nkgeo::d2::Area area;
    std::size_t failedBend = 0;
    std::exception_ptr failure;
};

// A flange and its bends among those reshaped, in bend order.
struct FlangeBends {
    nkgraph::Vertex vertex = nkcad::bendgraph::noVertex;
    std::vector<std::size_t> bends;
};

// The flange's area from `unfolded` with the changes of those of its bends
// that `taken` admits made on it in bend order; none where they change
// nothing. The changes are used up.
std::optional<ChangedFlange> changeFlange(const nkcad::bendgraph::BendGraph& unfolded, const FlangeBends& flange,
    std::vector<ReshapedBend>& bends, const std::function<bool(std::size_t)>& taken)
{
    std::vector<std::pair<std::size_t, FlangeChange>> changes;
    for (const std::size_t i : flange.bends) {
        if (!taken(i)) {
            continue;
        }
        auto& bend = *bends[i].bend;
        for (auto [vertex, change] : { std::pair { bend.u, &bend.changeU }, std::pair { bend.v, &bend.changeV } }) {
            if (vertex == flange.vertex && *change) {
                changes.emplace_back(i, std::move(**change));
                change->reset();
            }
        }
    }
    if (changes.empty()) {
        return std::nullopt;
    }
    ChangedFlange result { unfolded[flange.vertex].area, 0, nullptr };
    std::vector<FlangeChange> inTurn;
    for (auto& [bend, change] : changes) {
        inTurn.push_back(std::move(change));
    }
    std::size_t made = 0;
    try {
        applyInTurn(result.area, std::move(inTurn), made);
    } catch (...) {
        result.failedBend = changes[made].first;
        result.failure = std::current_exception();
    }
    return result;
}

// The changed graph: the first `count` bends of `unfolded` reshaped and their
// flanges changed. Every bend is computed from the unfolded graph alone, so
// the bends are reshaped side by side; each flange takes its bends' changes in
// bend order, as a loop over the bends would make them, as soon as the last
// of its bends is reshaped, while the other bends still are. What fails is
// thrown as that loop would have met it first.
nkcad::bendgraph::BendGraph reshaped(const nkcad::bendgraph::BendGraph& unfolded,
    const std::vector<BendDeduction>& deductions, std::size_t count, double thickness)
{
    std::vector<nkgraph::Edge> edges;
    for (const auto& edge : unfolded.edges()) {
        edges.push_back(edge);
    }
    // In vertex order, as the flanges' failures are compared below.
    std::map<nkgraph::Vertex, std::size_t> flangeOf;
    std::vector<std::vector<std::size_t>> flangesOfBend(count);
    for (std::size_t i = 0; i < count; ++i) {
        for (const nkgraph::Vertex vertex : { edges[i].source(), edges[i].target() }) {
            flangeOf.emplace(vertex, flangeOf.size());
        }
    }
    std::vector<FlangeBends> flanges(flangeOf.size());
    for (const auto& [vertex, k] : flangeOf) {
        flanges[k].vertex = vertex;
    }
    for (std::size_t i = 0; i < count; ++i) {
        for (const nkgraph::Vertex vertex : { edges[i].source(), edges[i].target() }) {
            const std::size_t k = flangeOf.at(vertex);
            if (flanges[k].bends.empty() || flanges[k].bends.back() != i) {
                flanges[k].bends.push_back(i);
                flangesOfBend[i].push_back(k);
            }
        }
    }
    // The bends of each flange still being reshaped: the worker that reshapes
    // the last of them changes the flange, where all of them succeeded.
    std::vector<std::atomic<std::size_t>> open(flanges.size());
    for (std::size_t k = 0; k < flanges.size(); ++k) {
        open[k].store(flanges[k].bends.size(), std::memory_order_relaxed);
    }
    std::vector<ReshapedBend> bends(count);
    std::vector<std::optional<ChangedFlange>> areas(flanges.size());
    const auto all = [](std::size_t) { return true; };
    // A thread for every bend, up to a few per core: with one worker per core
    // the bends beyond a multiple of the cores would run after the others,
    // each alone, while the other cores wait for them.
    const std::size_t threads = std::min(count, bendThreadsPerCore * nkstd::pooled::hardwareConcurrency());
    nkstd::pooled::inOrder(count, threads, [&](std::size_t i) {
        try {
            bends[i].bend.emplace(deductBend(i, deductions[i], unfolded, thickness, thickness / 2));
        } catch (...) {
            bends[i].failure = std::current_exception();
        }
        for (const std::size_t k : flangesOfBend[i]) {
            if (open[k].fetch_sub(1, std::memory_order_acq_rel) != 1) {
                continue;
            }
            const auto& own = flanges[k].bends;
            if (std::all_of(own.begin(), own.end(), [&](std::size_t j) { return !bends[j].failure; })) {
                areas[k] = changeFlange(unfolded, flanges[k], bends, all);
            }
        }
        return true;
    });
    std::size_t reached = 0;
    while (reached < count && !bends[reached].failure) {
        ++reached;
    }
    if (reached < count) {
        // A flange next to a failed bend takes the changes of the bends
        // before the first failure, as the loop would have made them.
        const auto before = [reached](std::size_t j) { return j < reached; };
        for (std::size_t k = 0; k < flanges.size(); ++k) {
            if (!areas[k]) {
                areas[k] = changeFlange(unfolded, flanges[k], bends, before);
            }
        }
    }
    // A change of a bend's flanges came before the next bend was reshaped;
    // the loop never made the changes of the bends from the first failure on.
    const ChangedFlange* first = nullptr;
    for (const auto& [vertex, k] : flangeOf) {
        const auto& area = areas[k];
        if (area && area->failure && area->failedBend < reached
            && (first == nullptr || area->failedBend < first->failedBend)) {
            first = &*area;
        }
    }
    if (first != nullptr) {
        std::rethrow_exception(first->failure);
    }
    if (reached < count) {
        std::rethrow_exception(bends[reached].failure);
    }
    nkcad::bendgraph::BendGraph changed(unfolded);
    // By position: two bends between the same flanges each keep their own
    // record. An edge names its record in its own graph.
    std::size_t i = 0;
    for (const auto& edge : changed.edges()) {
        if (i == count) {
            break;
        }
        changed[edge] = std::move(bends[i++].bend->bend);
    }
    for (std::size_t k = 0; k < flanges.size(); ++k) {
        if (areas[k]) {
            changed[flanges[k].vertex].area = std::move(areas[k]->area);
        }
    }
    return changed;
}

WorkStepResult rebuild(const WorkStep& step, const nkcad::bendgraph::BendGraph& unfolded,
    const std::vector<BendDeduction>& deductions, double thickness)
{
    // Die choices come from scripts: anything but a finite radius above the
    // smallest one and a finite deduction is refused. The bends before a
    // refused one are still reshaped: their failure comes first.
    std::size_t accepted = 0;
    while (accepted < deductions.size()) {
        const auto& d = deductions[accepted];
        if (!(d.innerRadius > smallestInnerRadius) || !std::isfinite(d.innerRadius)
            || !std::isfinite(d.roundDeduction)) {
            break;
        }
        ++accepted;
    }
    auto changed = reshaped(unfolded, deductions, accepted, thickness);
    if (accepted < deductions.size()) {
        return unchanged(step, bend::ReplyStateIndicator::undefinedError);
    }
    if (!nkcad::bendgraph::isConnected(changed)) {
        return unchanged(step, bend::ReplyStateIndicator::undefinedError);
    }
    auto deduction = std::make_shared<const nkcad::bendgraph::DeductionBendGraph>(
        std::move(changed), step.internalDetails.createWorkStepOptions.bendCorrection);
    auto rep
        = std::make_shared<const TwoDimRepresentation>(createTwoDimRepresentation(*deduction, std::nullopt, false));
    if (rep->innerOuterPolygons.empty()) {
        return unchanged(step, std::nullopt);
    }
    WorkStepResult result;
    BendMap map;
    if (rep->innerOuterPolygons.size() > 1) {
        map.set(bend::ReplyStateIndicator::multipleOuterContours);
    }
    result.status = map.empty() ? 1 : 2;
    result.replyStateIndicators.member<WorkStepType::sheetBending>() = map;
    result.workStep = step;
    result.workStep.twoDimRep = std::move(rep);
    result.workStep.assembly = bendingDisplayAssembly(step);
    result.workStep.internalDetails.deductionBendGraph = std::move(deduction);
    return result;
}

} // namespace

WorkStepResult updateBendDieChoice(const WorkStep& step)
{
    const auto& deductions = std::get<WorkStepDataContent<WorkStepType::sheetBending>>(step.content).bendDeductions;
    const auto& unfolded = step.internalDetails.bendGraph;
    if (!unfolded || deductions.size() != unfolded->numEdges()) {
        return unchanged(step, bend::ReplyStateIndicator::undefinedError);
    }
    try {
        const auto thickness = sheetThickness(step);
        if (!thickness) {
            return unchanged(step, bend::ReplyStateIndicator::undefinedError);
        }
        return rebuild(step, *unfolded, deductions, *thickness);
    } catch (const nkcad::Exception&) {
        return unchanged(step, bend::ReplyStateIndicator::invalidBend);
    } catch (const Exception&) {
        return unchanged(step, bend::ReplyStateIndicator::undefinedError);
    } catch (const NKexception&) {
        return unchanged(step, bend::ReplyStateIndicator::undefinedError);
    }
}

double radiusForDieOpening(double radius, double angle, double width)
{
    const double r = std::max(radius, 0.0);
    if (angle < std::numbers::pi) {
        return std::min(width / 2 / std::abs(std::sin(angle / 2)), r);
    }
    return std::min(r, width / 2);
}

std::shared_ptr<const nkgeo::d3::Assembly> bendingDisplayAssembly(const WorkStep& step)
{
    if (!step.part || !step.inputAssembly || !isBendableSheet(*step.part)) {
        return step.inputAssembly;
    }
    const auto classes = nkcad::classifySheetFaceUses(step.part->sheet());
    const bool flip = step.internalDetails.createWorkStepOptions.flipSide;
    return recoloredClone(*step.inputAssembly, [&](nkgeo::d3::Brep& body) {
        const auto paint = [&](const auto& uses, const nkgeo::Vector3d& color) {
            for (const auto use : uses) {
                const auto face = nkgeo::d3::Brep::faceOf(use);
                if (face.value() < body.faceCount()) {
                    body.setFaceColor(face, color);
                }
            }
        };
        // A face in two classes keeps the colour of the later one.
        paint(classes.upperBendFaces, flip ? grey : teal);
        paint(classes.lowerBendFaces, flip ? teal : grey);
        paint(classes.upperFaces, flip ? grey : green);
        paint(classes.lowerFaces, flip ? green : grey);
        paint(classes.sideFaces, grey);
    });
}

} // namespace kelo::cam
