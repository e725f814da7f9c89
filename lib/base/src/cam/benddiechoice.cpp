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
#include <cmath>
#include <iterator>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

namespace kelo::cam {

namespace {

using BendMap = error::Map<bend::ReplyStateIndicator, bend::ReplyStateContent>;

constexpr double smallestInnerRadius = 1e-4;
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

WorkStepResult rebuild(const WorkStep& step, const nkcad::bendgraph::BendGraph& unfolded,
    const std::vector<BendDeduction>& deductions, double thickness)
{
    // Every bend is computed from the unfolded graph alone, so the bends are
    // reshaped side by side; only the flange areas of the changed graph gather
    // the changes of all bends at a flange, in bend order, as one after the
    // other would make them.
    nkcad::bendgraph::BendGraph changed(unfolded);
    std::vector<nkgraph::Edge> edges;
    for (const auto& edge : changed.edges()) {
        edges.push_back(edge);
    }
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
    const std::size_t threads = nkstd::pooled::hardwareConcurrency();
    auto bends = nkstd::pooled::inOrder(accepted, threads,
        [&](std::size_t i) { return deductBend(i, deductions[i], unfolded, thickness, thickness / 2); });
    if (accepted < deductions.size()) {
        return unchanged(step, bend::ReplyStateIndicator::undefinedError);
    }
    std::map<nkgraph::Vertex, std::vector<FlangeChange>> changesOf;
    for (std::size_t i = 0; i < bends.size(); ++i) {
        auto& bend = bends[i];
        // By position: two bends between the same flanges each keep their own record.
        changed[edges[i]] = std::move(bend.bend);
        for (auto [vertex, change] : { std::pair { bend.u, &bend.changeU }, std::pair { bend.v, &bend.changeV } }) {
            if (*change) {
                changesOf[vertex].push_back(std::move(**change));
            }
        }
    }
    std::vector<std::pair<nkgraph::Vertex, std::vector<FlangeChange>>> flanges(
        std::make_move_iterator(changesOf.begin()), std::make_move_iterator(changesOf.end()));
    auto areas = nkstd::pooled::inOrder(flanges.size(), threads, [&](std::size_t k) {
        nkgeo::d2::Area area(unfolded[flanges[k].first].area);
        for (auto& change : flanges[k].second) {
            std::move(change).applyTo(area);
        }
        return area;
    });
    for (std::size_t k = 0; k < flanges.size(); ++k) {
        changed[flanges[k].first].area = std::move(areas[k]);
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
