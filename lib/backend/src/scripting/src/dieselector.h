#pragma once
// Which pairs of upper and lower die groups can make one bend, with which
// deduction and inner radius, best first.

#include <kelo/base/data/usertables/bendingrows.h>
#include <kelo/base/data/usertables/dierows.h>
#include <kelo/base/documentgraph/workstepspecificdata.h>

#include <cereal/cereal.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace kelo::backend {

struct DieSelector {
    using Option = rowapi::Row<rowapi::Type::bendDeduction>;
    using UpperDieGroup = rowapi::Row<rowapi::Type::upperDieGroup>;
    using LowerDieGroup = rowapi::Row<rowapi::Type::lowerDieGroup>;
    using DieGroupPriority = rowapi::Row<rowapi::Type::dieGroupPriority>;

    // Every key is required; the class version is read and not used.
    struct Query {
        double thickness = 0.0;
        // Radians.
        double bendAngle = 0.0;
        // The largest lower die opening the bend's flanges allow.
        double maxOpeningWidth = 0.0;

        template <class Archive> void serialize(Archive& ar, std::uint32_t /*version*/)
        {
            ar(cereal::make_nvp("thickness", thickness), cereal::make_nvp("bendAngle", bendAngle),
                cereal::make_nvp("maxOpeningWidth", maxOpeningWidth));
        }
    };

    struct Input {
        std::vector<Option> options;
        std::vector<UpperDieGroup> upperDieGroups;
        std::vector<LowerDieGroup> lowerDieGroups;
        std::vector<DieGroupPriority> dieGroupPriorities;
        bool addNeutralAxisChoice = false;
    };

    // Orders two choices for a bend of the given constructed radius.
    struct ChoiceOrder {
        double targetRadius;
        const Query& query;
        const Input& input;
        bool operator()(const BendDieChoice& lhs, const BendDieChoice& rhs) const;
    };

    static std::vector<BendDieChoice> select(const Input& input, const Query& query, double constructedInnerRadius);
    // The row of a die-group pair at an angle in degrees, interpolated from
    // the group's rows.
    static std::optional<Option> interpolateDeduction(std::vector<Option> group, double angle);
    static BendDieChoice toDieChoice(const Input& input, const Option& row);
    static BendDieChoice neutralAxisChoice(const Query& query, double constructedInnerRadius);
    static std::int32_t priorityOf(const Input& input, const BendDieChoice& choice);
};

} // namespace kelo::backend
