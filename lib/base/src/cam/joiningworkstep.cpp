/*
 * Splits an assembly into groups of equal parts for joining, and puts the processed parts back
 * together. updateJoiningAfterProcessing makes one source per group, with an input at the origin
 * and a list of its occurrences. Once the sources carry a processed assembly, updatePackageJoining
 * and createJoiningSteps place a copy at each occurrence, the first into one assembly, the second
 * into one step per source. mergeJoiningSteps then carries the comments and camera orientations of
 * earlier steps over to the new ones.
 */
#include <kelo/base/cam/joiningworkstep.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblypath.h>
#include <nkgeo/d3/assemblyqueries.h>

#include <optional>

namespace kelo::cam {

namespace {

bool isEmptyAssembly(const std::shared_ptr<const nkgeo::d3::Assembly>& assembly)
{
    return !assembly || assembly->isEmpty();
}

// Descends through levels with a single child to the first one that branches, since joining needs
// at least two parts. Null if the step has no input.
std::shared_ptr<const nkgeo::d3::Assembly> splitLevel(const WorkStep& workStep)
{
    if (!workStep.inputAssembly) {
        return nullptr;
    }
    return nkgeo::d3::skipSingleChildLevels(workStep.inputAssembly);
}

} // namespace

std::shared_ptr<nkgeo::d3::Assembly> placeAtOccurrence(
    const nkgeo::d3::Assembly& geometry, const nkgeo::d3::Assembly& occurrence)
{
    auto copy = nkgeo::d3::clone(geometry, nullptr);
    // The geometry's own frame is applied first, then the occurrence's global frame. This fits
    // sources whose input was moved to the origin; the geometry itself is not changed.
    copy->coordinateSystem = nkgeo::compose(nkgeo::d3::globalFrame(occurrence), geometry.coordinateSystem);
    return copy;
}

WorkStepResult createJoiningWorkStep(const WorkStep& source)
{
    WorkStepResult result;
    result.workStep = source;
    const bool typeFits = source.type == WorkStepType::undefined || source.type == WorkStepType::joining
        || source.type == WorkStepType::userDefinedBase;
    // On either early return the caller gets the source step back unchanged, without status 1.
    if (!typeFits) {
        return result;
    }
    const auto level = splitLevel(source);
    if (!level || level->subAssemblies.size() < 2) {
        return result;
    }
    result.status = 1;
    result.workStep.type = WorkStepType::joining;
    result.workStep.content = WorkStepDataContent<WorkStepType::joining> {};
    return result;
}

AfterProcessingResult updateJoiningAfterProcessing(const WorkStep& workStep)
{
    AfterProcessingResult result;
    const auto level = splitLevel(workStep);
    if (!level || level->subAssemblies.size() < 2) {
        return result;
    }
    std::vector<std::shared_ptr<const nkgeo::d3::Assembly>> children(
        level->subAssemblies.begin(), level->subAssemblies.end());
    for (const auto& group : nkgeo::d3::isomorphicGroups(std::move(children))) {
        SourceWorkStep source;
        auto atOrigin = nkgeo::d3::clone(*group.front(), nullptr);
        // The group's first member stands for all of them, so its own position must go; the
        // positions live on in arcEntries.
        atOrigin->coordinateSystem = nkgeo::CoordinateSystem3d {};
        source.workStep.inputAssembly = std::move(atOrigin);
        for (const auto& member : group) {
            source.arcEntries.push_back(IndividualSource { member });
        }
        result.sources.push_back(std::move(source));
    }
    result.status = 1;
    return result;
}

WorkStepResult updatePackageJoining(const WorkStep& workStep, const std::vector<SourceWorkStep>& sources)
{
    WorkStepResult result;
    result.workStep = workStep;
    // No sources at all is reported as an error. Sources that merely have empty geometry are
    // skipped below, and the result still gets status 1, if need be with an empty assembly.
    if (sources.empty()) {
        error::Map<joining::ReplyStateIndicator, joining::ReplyStateContent> indicators;
        indicators.set(joining::ReplyStateIndicator::undefinedError);
        result.replyStateIndicators.member<WorkStepType::joining>() = indicators;
        return result;
    }
    auto root = nkgeo::d3::Assembly::create();
    for (const auto& source : sources) {
        const auto& geometry = source.workStep.assembly;
        if (isEmptyAssembly(geometry)) {
            continue;
        }
        for (const auto& occurrence : source.arcEntries) {
            // An entry whose place in the input assembly was lost has nowhere to put a copy.
            if (occurrence.assembly) {
                root->addSubAssembly(placeAtOccurrence(*geometry, *occurrence.assembly));
            }
        }
    }
    result.status = 1;
    result.workStep.assembly = std::move(root);
    return result;
}

namespace joining {

std::vector<JoiningStep> createJoiningSteps(const std::vector<SourceWorkStep>& sources)
{
    std::vector<JoiningStep> steps;
    for (const auto& source : sources) {
        const auto& geometry = source.workStep.assembly;
        if (isEmptyAssembly(geometry)) {
            continue;
        }
        JoiningStep step;
        for (const auto& occurrence : source.arcEntries) {
            if (occurrence.assembly) {
                step.entries.push_back(placeAtOccurrence(*geometry, *occurrence.assembly));
            }
        }
        // A source with geometry but no placed occurrence still yields a step, one without
        // entries.
        steps.push_back(std::move(step));
    }
    return steps;
}

// Compares the entries as multisets, so their order is irrelevant: A, B, C matches A, C, B. Two
// steps without entries match.
bool stepsMatch(const JoiningStep& a, const JoiningStep& b)
{
    const auto& p = a.entries;
    const auto& n = b.entries;
    if (p.size() != n.size()) {
        return false;
    }
    // A stored step may hold an entry without geometry; it matches nothing.
    const auto same = [](const JoiningStepEntry& x, const JoiningStepEntry& y) {
        return x && y && nkgeo::d3::isIsomorphic(*x, *y);
    };
    // Skips the common beginning, which leaves the costlier counting to the rest. In the example
    // only B and C are counted.
    std::size_t first = 0;
    while (first < p.size() && same(p[first], n[first])) {
        ++first;
    }
    for (std::size_t i = first; i < p.size(); ++i) {
        // Each kind of part is counted once, at its first place after the common beginning.
        bool seen = false;
        for (std::size_t j = first; j < i && !seen; ++j) {
            seen = same(p[j], p[i]);
        }
        if (seen) {
            continue;
        }
        std::size_t inNew = 0;
        for (std::size_t j = first; j < n.size(); ++j) {
            inNew += same(n[j], p[i]) ? 1 : 0;
        }
        // Counting may start at i, as no equal entry lies between first and i. Since both lists
        // have the same length, equal counts for every kind in p leave no room for a foreign entry
        // in n.
        std::size_t inPrevious = 0;
        for (std::size_t j = i; j < p.size(); ++j) {
            inPrevious += same(p[j], p[i]) ? 1 : 0;
        }
        if (inNew == 0 || inNew != inPrevious) {
            return false;
        }
    }
    return true;
}

// Returns exactly one step per computed step: first those without a predecessor, then the others
// in the order of the previous steps. Previous steps that found no partner are dropped.
std::vector<JoiningStep> mergeJoiningSteps(
    const std::vector<JoiningStep>& previous, const std::vector<JoiningStep>& computed)
{
    std::vector<std::optional<std::size_t>> assigned(previous.size());
    const auto isTaken = [&](std::size_t k) {
        for (const auto& a : assigned) {
            // An unassigned previous step holds no value and so never equals k.
            if (a == k) {
                return true;
            }
        }
        return false;
    };
    for (std::size_t i = 0; i < previous.size(); ++i) {
        // A later free match replaces an earlier one: each previous step ends
        // with the last free new step that matches it.
        for (std::size_t k = 0; k < computed.size(); ++k) {
            if (!isTaken(k) && stepsMatch(previous[i], computed[k])) {
                // Overwriting frees the earlier choice for later previous steps. If two previous
                // steps both match new steps 0 and 1, the first ends with 1 and the second gets 0.
                assigned[i] = k;
            }
        }
    }
    // With as many new steps as previous ones, a single unmatched previous step
    // is the one whose geometry changed: it keeps the one new step left over.
    std::size_t unassignedCount = 0;
    std::size_t unassignedIndex = 0;
    for (std::size_t i = 0; i < assigned.size(); ++i) {
        if (!assigned[i]) {
            ++unassignedCount;
            unassignedIndex = i;
        }
    }
    // Assigned indices are distinct, so equal sizes leave exactly one new step free. With
    // assignments 0, none, 2 the middle one gets 1. With two or more unmatched the pairing would
    // be ambiguous, and they stay unassigned.
    if (unassignedCount == 1 && previous.size() == computed.size()) {
        for (std::size_t k = 0; k < computed.size(); ++k) {
            if (!isTaken(k)) {
                assigned[unassignedIndex] = k;
                break;
            }
        }
    }

    std::vector<JoiningStep> result;
    result.reserve(computed.size());
    for (std::size_t k = 0; k < computed.size(); ++k) {
        if (!isTaken(k)) {
            result.push_back(computed[k]);
        }
    }
    for (std::size_t i = 0; i < previous.size(); ++i) {
        if (assigned[i]) {
            // Geometry comes from the new step, camera orientation and comment from the previous
            // one.
            result.push_back(
                JoiningStep { computed[*assigned[i]].entries, previous[i].cameraOrientation, previous[i].comment });
        }
    }
    return result;
}

} // namespace joining

} // namespace kelo::cam
