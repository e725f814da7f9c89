#include <kelo/base/data/processtree/processtypehierarchy.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace kelo {

namespace {

using P = ProcessType;
using W = cam::WorkStepType;

struct TypeEntry {
    P parent;
    W workStep;
};

// Indexed by the process type's number.
constexpr auto hierarchy = std::to_array<TypeEntry>({
    { P::undefined, W::undefined }, // undefined
    { P::undefined, W::userDefined }, // manufacturing
    { P::undefined, W::undefined }, // semiManufactured
    { P::removalOperation, W::sheetCutting }, // sheetCutting
    { P::sheetCutting, W::sheetCutting }, // laserSheetCutting
    { P::manufacturing, W::joining }, // joining
    { P::semiManufactured, W::userDefinedBase }, // externalPart
    { P::semiManufactured, W::sheet }, // sheet
    { P::undefined, W::undefined }, // userDefinedBaseType
    { P::joining, W::joining }, // assembling
    { P::joining, W::joining }, // forceFitting
    { P::joining, W::joining }, // joiningByWelding
    { P::joining, W::joining }, // joiningByBrazing
    { P::joining, W::joining }, // bonding
    { P::joiningByWelding, W::joining }, // autogenousWelding
    { P::joiningByWelding, W::joining }, // arcWelding
    { P::joiningByWelding, W::joining }, // gasShieldedWelding
    { P::gasShieldedWelding, W::joining }, // migWelding
    { P::gasShieldedWelding, W::joining }, // magWelding
    { P::gasShieldedWelding, W::joining }, // tigWelding
    { P::gasShieldedWelding, W::joining }, // plasmaWelding
    { P::joiningByWelding, W::joining }, // laserWelding
    { P::joiningByWelding, W::joining }, // weldingWithPressure
    { P::weldingWithPressure, W::joining }, // resistanceWelding
    { P::weldingWithPressure, W::joining }, // studWelding
    { P::manufacturing, W::userDefined }, // forming
    { P::forming, W::userDefined }, // bendForming
    { P::bendForming, W::userDefined }, // bendingWithoutTool
    { P::sheetBending, W::sheetBending }, // dieBending
    { P::sheetBending, W::sheetBending }, // sheetMetalFolding
    { P::manufacturing, W::userDefined }, // cutting
    { P::cutting, W::userDefined }, // removalOperation
    { P::sheetCutting, W::sheetCutting }, // plasmaSheetCutting
    { P::sheetCutting, W::sheetCutting }, // waterJetSheetCutting
    { P::cutting, W::userDefined }, // machining
    { P::machining, W::userDefined }, // milling
    { P::machining, W::userDefined }, // turning
    { P::machining, W::userDefined }, // drilling
    { P::machining, W::userDefined }, // threading
    { P::machining, W::userDefined }, // mechanicalDeburring
    { P::cutting, W::userDefined }, // cleaning
    { P::manufacturing, W::userDefined }, // coating
    { P::coating, W::userDefined }, // sprayPainting
    { P::coating, W::transform }, // powderCoating
    { P::bendForming, W::sheetBending }, // sheetBending
    { P::manufacturing, W::userDefined }, // transport
    { P::manufacturing, W::packaging }, // packaging
    { P::mechanicalDeburring, W::userDefined }, // automaticMechanicalDeburring
    { P::mechanicalDeburring, W::userDefined }, // manualMechanicalDeburring
    { P::machining, W::userDefined }, // userDefinedMachining
    { P::userDefinedMachining, W::userDefined }, // userDefinedThreading
    { P::userDefinedMachining, W::userDefined }, // userDefinedCountersinking
    { P::machining, W::userDefined }, // slideGrinding
    { P::machining, W::userDefined }, // sheetTapping
    { P::semiManufactured, W::userDefinedBase }, // userDefinedTube
    { P::semiManufactured, W::tube }, // tube
    { P::removalOperation, W::tubeCutting }, // tubeCutting
});
static_assert(hierarchy.size() == static_cast<std::size_t>(processTypeCount), "one entry per process type");

constexpr std::size_t index(P type) noexcept
{
    return static_cast<std::size_t>(static_cast<std::int32_t>(type));
}

} // namespace

ProcessType parentProcessType(ProcessType type) noexcept
{
    return hierarchy[index(type)].parent;
}

cam::WorkStepType processTypeWorkStepType(ProcessType type) noexcept
{
    return hierarchy[index(type)].workStep;
}

bool isValidProcessType(ProcessType type) noexcept
{
    return type != ProcessType::undefined;
}

std::vector<ProcessType> childProcessTypes(ProcessType type)
{
    std::vector<ProcessType> children;
    for (int i = 0; i < processTypeCount; ++i) {
        const auto candidate = static_cast<ProcessType>(i);
        if (candidate != type && hierarchy[index(candidate)].parent == type) {
            children.push_back(candidate);
        }
    }
    return children;
}

void ancestorProcessTypes(ProcessType type, std::vector<ProcessType>& out)
{
    while (type != ProcessType::undefined) {
        type = parentProcessType(type);
        out.push_back(type);
    }
}

std::vector<ProcessType> ancestorProcessTypes(ProcessType type)
{
    std::vector<ProcessType> ancestors;
    ancestorProcessTypes(type, ancestors);
    return ancestors;
}

void descendantProcessTypes(ProcessType type, std::vector<ProcessType>& out)
{
    const std::vector<ProcessType> children = childProcessTypes(type);
    for (const ProcessType child : children) {
        descendantProcessTypes(child, out);
    }
    out.insert(out.end(), children.begin(), children.end());
}

std::vector<ProcessType> descendantProcessTypes(ProcessType type)
{
    std::vector<ProcessType> descendants;
    descendantProcessTypes(type, descendants);
    return descendants;
}

bool isAncestorProcessType(ProcessType ancestor, ProcessType type)
{
    const std::vector<ProcessType> ancestors = ancestorProcessTypes(type);
    return std::find(ancestors.begin(), ancestors.end(), ancestor) != ancestors.end();
}

} // namespace kelo
