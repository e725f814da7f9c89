#pragma once
// The kinds of work step a graph node can carry.

#include <nkcore/nkenum/nkenum.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace kelo::cam {

enum class WorkStepType : std::int32_t {
    undefined,
    sheet,
    sheetCutting,
    joining,
    tubeCutting,
    sheetBending,
    userDefined,
    userDefinedBase,
    packaging,
    transform,
    tube,
};

inline constexpr nkenum::Entry<WorkStepType> workStepTypeNames[] = {
    { WorkStepType::undefined, "undefined" },
    { WorkStepType::sheet, "sheet" },
    { WorkStepType::sheetCutting, "sheetCutting" },
    { WorkStepType::joining, "joining" },
    { WorkStepType::tubeCutting, "tubeCutting" },
    { WorkStepType::sheetBending, "sheetBending" },
    { WorkStepType::userDefined, "userDefined" },
    { WorkStepType::userDefinedBase, "userDefinedBase" },
    { WorkStepType::packaging, "packaging" },
    { WorkStepType::transform, "transform" },
    { WorkStepType::tube, "tube" },
};

constexpr std::span<const nkenum::Entry<WorkStepType>> enumEntries(WorkStepType)
{
    return workStepTypeNames;
}
constexpr std::string_view toString(WorkStepType value)
{
    return nkenum::nameIn(enumEntries(value), value);
}

} // namespace kelo::cam
