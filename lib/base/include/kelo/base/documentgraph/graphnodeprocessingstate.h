#pragma once
// The stages a graph node passes through while the document graph is processed.

#include <nkcore/nkenum/nkenum.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace kelo {

enum class GraphNodeProcessingState : std::int32_t {
    CreateWorkStep,
    UpdateWorkStep,
    CreateSources,
    FillFromSources,
    AfterFillFromSources,
    Finished,
};

inline constexpr nkenum::Entry<GraphNodeProcessingState> graphNodeProcessingStateNames[] = {
    { GraphNodeProcessingState::CreateWorkStep, "CreateWorkStep" },
    { GraphNodeProcessingState::UpdateWorkStep, "UpdateWorkStep" },
    { GraphNodeProcessingState::CreateSources, "CreateSources" },
    { GraphNodeProcessingState::FillFromSources, "FillFromSources" },
    { GraphNodeProcessingState::AfterFillFromSources, "AfterFillFromSources" },
    { GraphNodeProcessingState::Finished, "Finished" },
};

constexpr std::span<const nkenum::Entry<GraphNodeProcessingState>> enumEntries(GraphNodeProcessingState)
{
    return graphNodeProcessingStateNames;
}
constexpr std::string_view toString(GraphNodeProcessingState value)
{
    return nkenum::nameIn(enumEntries(value), value);
}

} // namespace kelo
