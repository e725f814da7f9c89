#pragma once
// Reply-state indicators: what a processing step of a node reported, one
// optional indicator map per work-step type. Only the presence of an indicator
// matters, except undetectedFeatures, which lists the faces it could not place.

#include <kelo/base/cam/worksteptype.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace kelo::cam {

// Tag of the outer map: one indicator map per work-step type.
struct ReplyStateIndicators { };

// Content of an indicator that carries nothing but its presence.
struct EmptyReplyStateContent {
    friend bool operator==(const EmptyReplyStateContent&, const EmptyReplyStateContent&) = default;
};

// Content of undetectedFeatures: the descriptors of faces no feature claimed.
struct UndetectedFeaturesContent {
    std::vector<std::uint32_t> unassignedFaceDescriptors;
    friend bool operator==(const UndetectedFeaturesContent&, const UndetectedFeaturesContent&) = default;
};

namespace error {

// One optional content per indicator of I; I's enumerators count from 0 and
// Traits<I>::count says how many there are. The content type of an indicator
// is Traits<I>::Content<i>.
template <class I> struct Traits;

template <class I, class C> class Map;

} // namespace error

#define KELO_CAM_SIMPLE_INDICATORS(ns, ...)                                                                            \
    namespace ns {                                                                                                     \
    enum class ReplyStateIndicator : std::int32_t { __VA_ARGS__ };                                                     \
    struct ReplyStateContent { };                                                                                      \
    }

KELO_CAM_SIMPLE_INDICATORS(undefined, undefinedError)
KELO_CAM_SIMPLE_INDICATORS(sheet, undefinedError, nestingFailed)
KELO_CAM_SIMPLE_INDICATORS(laser, undefinedError, undetectedFeatures, multipleOuterContours, unused0)
KELO_CAM_SIMPLE_INDICATORS(joining, undefinedError)
KELO_CAM_SIMPLE_INDICATORS(tubeCutting, undefinedError, undetectedFeatures)
KELO_CAM_SIMPLE_INDICATORS(bend, undefinedError, multipleOuterContours, contourInBend, invalidBend, undetectedFeatures)
KELO_CAM_SIMPLE_INDICATORS(userDefined, undefinedError)
KELO_CAM_SIMPLE_INDICATORS(userDefinedBase, undefinedError)
KELO_CAM_SIMPLE_INDICATORS(packaging, undefinedError, insufficientPackageVolume, overweightParts)
KELO_CAM_SIMPLE_INDICATORS(transform, undefinedError)
KELO_CAM_SIMPLE_INDICATORS(tube, undefinedError)

#undef KELO_CAM_SIMPLE_INDICATORS

namespace error {

template <class I, std::size_t N, int FaceListIndex = -1> struct TraitsBase {
    static constexpr std::size_t count = N;
    // The indicator whose content lists face descriptors, -1 when none has one.
    static constexpr int faceListIndex = FaceListIndex;
};

template <> struct Traits<undefined::ReplyStateIndicator> : TraitsBase<undefined::ReplyStateIndicator, 1> {
};
template <> struct Traits<sheet::ReplyStateIndicator> : TraitsBase<sheet::ReplyStateIndicator, 2> {
};
template <> struct Traits<laser::ReplyStateIndicator> : TraitsBase<laser::ReplyStateIndicator, 4, 1> {
};
template <> struct Traits<joining::ReplyStateIndicator> : TraitsBase<joining::ReplyStateIndicator, 1> {
};
template <> struct Traits<tubeCutting::ReplyStateIndicator> : TraitsBase<tubeCutting::ReplyStateIndicator, 2, 1> {
};
template <> struct Traits<bend::ReplyStateIndicator> : TraitsBase<bend::ReplyStateIndicator, 5, 4> {
};
template <> struct Traits<userDefined::ReplyStateIndicator> : TraitsBase<userDefined::ReplyStateIndicator, 1> {
};
template <> struct Traits<userDefinedBase::ReplyStateIndicator> : TraitsBase<userDefinedBase::ReplyStateIndicator, 1> {
};
template <> struct Traits<packaging::ReplyStateIndicator> : TraitsBase<packaging::ReplyStateIndicator, 3> {
};
template <> struct Traits<transform::ReplyStateIndicator> : TraitsBase<transform::ReplyStateIndicator, 1> {
};
template <> struct Traits<tube::ReplyStateIndicator> : TraitsBase<tube::ReplyStateIndicator, 1> {
};

// Every indicator's content is a face list (for the one Traits names) or
// nothing; storing both kinds as the face-list record keeps the map a plain
// array while access stays by indicator.
template <class I, class C> class Map {
public:
    static constexpr std::size_t count = Traits<I>::count;

    bool has(I indicator) const { return slot(indicator).has_value(); }
    // Throws NKexception "Out of range" when the indicator is absent.
    const UndetectedFeaturesContent& at(I indicator) const;
    UndetectedFeaturesContent& at(I indicator);
    void set(I indicator, UndetectedFeaturesContent content = {}) { slot(indicator) = std::move(content); }
    void reset(I indicator) { slot(indicator).reset(); }
    bool empty() const
    {
        for (const auto& s : m_slots) {
            if (s) {
                return false;
            }
        }
        return true;
    }

    const std::optional<UndetectedFeaturesContent>& slot(I indicator) const
    {
        return m_slots[static_cast<std::size_t>(indicator)];
    }
    std::optional<UndetectedFeaturesContent>& slot(I indicator) { return m_slots[static_cast<std::size_t>(indicator)]; }

    friend bool operator==(const Map&, const Map&) = default;

private:
    std::array<std::optional<UndetectedFeaturesContent>, count> m_slots;
};

[[noreturn]] void throwOutOfRange();

template <class I, class C> const UndetectedFeaturesContent& Map<I, C>::at(I indicator) const
{
    const auto& s = slot(indicator);
    if (!s) {
        throwOutOfRange();
    }
    return *s;
}

template <class I, class C> UndetectedFeaturesContent& Map<I, C>::at(I indicator)
{
    auto& s = slot(indicator);
    if (!s) {
        throwOutOfRange();
    }
    return *s;
}

template <class Ns> using TypeMap = Map<typename Ns::ReplyStateIndicator, typename Ns::ReplyStateContent>;

// The outer map: an optional indicator map per work-step type, in the order of
// the work-step types.
template <> class Map<WorkStepType, ReplyStateIndicators> {
public:
    using Members = std::tuple<std::optional<Map<undefined::ReplyStateIndicator, undefined::ReplyStateContent>>,
        std::optional<Map<sheet::ReplyStateIndicator, sheet::ReplyStateContent>>,
        std::optional<Map<laser::ReplyStateIndicator, laser::ReplyStateContent>>,
        std::optional<Map<joining::ReplyStateIndicator, joining::ReplyStateContent>>,
        std::optional<Map<tubeCutting::ReplyStateIndicator, tubeCutting::ReplyStateContent>>,
        std::optional<Map<bend::ReplyStateIndicator, bend::ReplyStateContent>>,
        std::optional<Map<userDefined::ReplyStateIndicator, userDefined::ReplyStateContent>>,
        std::optional<Map<userDefinedBase::ReplyStateIndicator, userDefinedBase::ReplyStateContent>>,
        std::optional<Map<packaging::ReplyStateIndicator, packaging::ReplyStateContent>>,
        std::optional<Map<transform::ReplyStateIndicator, transform::ReplyStateContent>>,
        std::optional<Map<tube::ReplyStateIndicator, tube::ReplyStateContent>>>;
    static constexpr std::size_t count = 11;

    // Not constexpr on purpose: with a constant-evaluable constructor the
    // compiler clears the whole, mostly unused storage of the maps (about
    // 4 KB a node) instead of writing their presence flags only.
    Map() noexcept { }

    template <WorkStepType T> auto& member() { return std::get<static_cast<std::size_t>(T)>(members); }
    template <WorkStepType T> const auto& member() const { return std::get<static_cast<std::size_t>(T)>(members); }

    bool empty() const
    {
        return std::apply([](const auto&... m) { return (!m.has_value() && ...); }, members);
    }

    friend bool operator==(const Map&, const Map&) = default;

    Members members;
};

using ReplyStateMap = Map<WorkStepType, ReplyStateIndicators>;

// Unites two maps: an indicator is present when either side has it; the face
// lists of an indicator both sides report are joined, sorted and made unique.
// The left map is taken over.
ReplyStateMap merge(ReplyStateMap left, const ReplyStateMap& right);
template <class I, class C> Map<I, C> merge(Map<I, C> left, const Map<I, C>& right)
{
    for (std::size_t i = 0; i < Map<I, C>::count; ++i) {
        const auto indicator = static_cast<I>(i);
        const auto& r = right.slot(indicator);
        if (!r) {
            continue;
        }
        auto& l = left.slot(indicator);
        if (!l) {
            l = *r;
            continue;
        }
        if (static_cast<int>(i) == Traits<I>::faceListIndex) {
            auto& list = l->unassignedFaceDescriptors;
            list.insert(list.end(), r->unassignedFaceDescriptors.begin(), r->unassignedFaceDescriptors.end());
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
        }
    }
    return left;
}

} // namespace error

// The reply state indicators of both blocks in one.
inline error::ReplyStateMap mergeIndicators(error::ReplyStateMap first, const error::ReplyStateMap& second)
{
    return error::merge(std::move(first), second);
}
inline error::ReplyStateMap mergeReplyStateIndicators(error::ReplyStateMap first, const error::ReplyStateMap& second)
{
    return error::merge(std::move(first), second);
}

} // namespace kelo::cam
