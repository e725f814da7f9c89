/*
 * Handles work step data by the index of its variant alternative: it decides whether changed data
 * calls for an update, builds empty data for an index and turns legacy data into the current form.
 * The bare numbers are positions, so reordering the alternatives would silently change which case
 * runs.
 */
#include <kelo/base/documentgraph/workstepspecificdata.h>

#include <spdlog/spdlog.h>

namespace kelo {

// Lets graphNodeProcessingState compare whole die choice maps with ==. Numbers must match exactly,
// without a tolerance.
bool operator==(const DieChoiceMapEntry& a, const DieChoiceMapEntry& b)
{
    const auto& x = a.bendDieChoice;
    const auto& y = b.bendDieChoice;
    return a.bendDescriptor == b.bendDescriptor && x.roundDeduction == y.roundDeduction
        && x.innerRadius == y.innerRadius && x.upperDieGroupId == y.upperDieGroupId
        && x.lowerDieGroupId == y.lowerDieGroupId && x.thickness == y.thickness && x.type == y.type;
}

namespace {
template <cam::WorkStepType T> using Content = WorkStepSpecificContent<T>;
using cam::WorkStepType;

template <std::size_t I> WorkStepSpecificData emptyAt()
{
    return WorkStepSpecificData(std::in_place_index<I>);
}
} // namespace

GraphNodeProcessingState graphNodeProcessingState(
    const WorkStepSpecificData& current, const WorkStepSpecificData& changed)
{
    switch (current.index()) {
    case 0:
        return GraphNodeProcessingState::Finished;
    case 2:
        // std::get throws when changed holds another alternative than current, so both arguments
        // must have the same index.
        return std::get<2>(changed).sheetFilter == std::get<2>(current).sheetFilter
            ? GraphNodeProcessingState::Finished
            : GraphNodeProcessingState::UpdateWorkStep;
    case 4:
        return GraphNodeProcessingState::Finished;
    case 6:
        return std::get<6>(changed).dieChoiceMap == std::get<6>(current).dieChoiceMap
            ? GraphNodeProcessingState::Finished
            : GraphNodeProcessingState::UpdateWorkStep;
    default:
        SPDLOG_ERROR("Missing implementation for graphNodeProcessingState");
        return GraphNodeProcessingState::Finished;
    }
}

WorkStepSpecificData emptyWorkStepSpecificData(std::size_t index)
{
    switch (index) {
    case 1:
        return emptyAt<1>();
    case 3:
        return emptyAt<3>();
    case 5:
        return emptyAt<5>();
    case 7:
        return emptyAt<7>();
    case 8:
        return emptyAt<8>();
    case 9:
        return emptyAt<9>();
    case 10:
        return emptyAt<10>();
    case 11:
        return emptyAt<11>();
    default:
        // A default-constructed variant holds its first alternative, so 0, 2, 4, 6 and indices
        // above 11 give index 0.
        return {};
    }
}

WorkStepSpecificData convertLegacyWorkStepSpecificData(const LegacyWorkStepSpecificData& legacy)
{
    switch (legacy.index()) {
    case 2: {
        Content<WorkStepType::sheet> content;
        content.sheetFilter.ids = std::get<2>(legacy).ids;
        return content;
    }
    case 4:
        return std::get<4>(legacy);
    case 6: {
        Content<WorkStepType::sheetBending> content;
        const auto& choices = std::get<6>(legacy);
        for (std::size_t i = 0; i < choices.size(); ++i) {
            // The position in the legacy list becomes the bend descriptor: choices p, q turn into
            // the entries (0, p) and (1, q).
            content.dieChoiceMap.push_back({ static_cast<std::int32_t>(i), choices[i] });
        }
        return content;
    }
    default:
        return emptyWorkStepSpecificData(legacy.index());
    }
}

} // namespace kelo
