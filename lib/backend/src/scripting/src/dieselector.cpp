#include "dieselector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelo::backend {

namespace {

constexpr double degreesPerRadian = 57.29577951308232;
constexpr double radiansPerDegree = 0.017453292519943295;
// Bends at least this sharp are made at the constructed radius whatever die.
constexpr double sharpBendAngle = 2.6179938779914944;

// The radius a lower die of that opening lets the sheet take at most.
double limitInnerRadiusByOpeningWidth(double radius, double angle, double openingWidth)
{
    const double clamped = std::max(radius, 0.0);
    if (angle < std::numbers::pi) {
        return std::min(clamped, (openingWidth / 2.0) / std::abs(std::sin(angle / 2.0)));
    }
    return std::min(clamped, openingWidth / 2.0);
}

double roundFromSharpDeduction(double angle, double outerRadius, double sharpDeduction)
{
    const double d = std::abs(angle) < std::numbers::pi / 2.0 ? outerRadius * std::tan(angle / 2.0) : outerRadius;
    return 2.0 * d + sharpDeduction - angle * outerRadius;
}

template <class Row> const Row* findGroup(const std::vector<Row>& rows, const QString& identifier)
{
    const auto it
        = std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return row.identifier == identifier; });
    return it == rows.end() ? nullptr : &*it;
}

// Halves away from zero, in steps of 1/32.
double roundToThirtySecond(double value)
{
    constexpr double step = 1.0 / 32.0;
    const double magnitude = std::abs(value);
    const double rest = std::fmod(magnitude, step);
    const double rounded = rest < step / 2.0 ? magnitude - rest : magnitude - rest + step;
    return std::copysign(rounded, value);
}

bool sameRow(const DieSelector::Option& a, const DieSelector::Option& b)
{
    return a.sheetBendingMaterialId == b.sheetBendingMaterialId && a.upperDieGroupId == b.upperDieGroupId
        && a.lowerDieGroupId == b.lowerDieGroupId && a.thickness == b.thickness && a.bendAngle == b.bendAngle
        && a.innerRadius == b.innerRadius && a.sharpDeduction == b.sharpDeduction;
}

} // namespace

std::optional<DieSelector::Option> DieSelector::interpolateDeduction(std::vector<Option> group, double angle)
{
    if (group.empty()) {
        return std::nullopt;
    }
    std::sort(group.begin(), group.end(), [](const Option& a, const Option& b) { return a.bendAngle < b.bendAngle; });
    group.erase(std::unique(group.begin(), group.end(), sameRow), group.end());
    if (group.size() == 1) {
        if (std::abs(angle - group.front().bendAngle) < 0.5) {
            return group.front();
        }
        return std::nullopt;
    }
    if (group.back().bendAngle + 5.0 < angle) {
        return std::nullopt;
    }
    Option synthetic = group.front();
    synthetic.bendAngle = 0.0;
    synthetic.innerRadius = 5000.0;
    synthetic.sharpDeduction = 0.0;
    group.insert(group.begin(), synthetic);
    const auto found
        = std::find_if(group.begin(), group.end(), [&](const Option& row) { return row.bendAngle >= angle; });
    std::size_t hiIndex = 1;
    if (found == group.end()) {
        hiIndex = group.size() - 1;
    } else if (found != group.begin()) {
        hiIndex = static_cast<std::size_t>(found - group.begin());
    }
    const Option& lo = group[hiIndex - 1];
    const Option& hi = group[hiIndex];
    Option result = group.front();
    result.bendAngle = std::clamp(angle, -180.0, 180.0);
    // Equal support angles give no slope: the lower row stands.
    const double span = hi.bendAngle - lo.bendAngle;
    const double share = span == 0.0 ? 0.0 : (angle - lo.bendAngle) / span;
    result.innerRadius = lo.innerRadius + (hi.innerRadius - lo.innerRadius) * share;
    if (result.innerRadius <= 0.0002) {
        result.innerRadius = 0.0002;
    }
    result.sharpDeduction = lo.sharpDeduction + (hi.sharpDeduction - lo.sharpDeduction) * share;
    return result;
}

BendDieChoice DieSelector::toDieChoice(const Input& input, const Option& row)
{
    const double angle = row.bendAngle * radiansPerDegree;
    double innerRadius = row.innerRadius;
    if (const auto* lower = findGroup(input.lowerDieGroups, row.lowerDieGroupId);
        lower != nullptr && lower->openingWidth != 0.0) {
        innerRadius = limitInnerRadiusByOpeningWidth(row.innerRadius, angle, lower->openingWidth);
    }
    BendDieChoice choice;
    choice.roundDeduction = roundFromSharpDeduction(angle, innerRadius + row.thickness, row.sharpDeduction);
    choice.innerRadius = innerRadius;
    choice.upperDieGroupId = row.upperDieGroupId;
    choice.lowerDieGroupId = row.lowerDieGroupId;
    choice.thickness = row.thickness;
    choice.type = BendDieChoiceType::database;
    choice.sharpDeduction = row.sharpDeduction;
    return choice;
}

BendDieChoice DieSelector::neutralAxisChoice(const Query& query, double constructedInnerRadius)
{
    BendDieChoice choice;
    // A bend upwards and one downwards by the same angle lengthen the flat part
    // alike: with the signed angle a downward bend would shorten it.
    choice.roundDeduction = -0.5 * std::abs(query.bendAngle) * query.thickness;
    choice.innerRadius = constructedInnerRadius;
    choice.thickness = query.thickness;
    choice.type = BendDieChoiceType::neutralAxis;
    choice.sharpDeduction = 0.0;
    return choice;
}

std::int32_t DieSelector::priorityOf(const Input& input, const BendDieChoice& choice)
{
    const auto it = std::find_if(
        input.dieGroupPriorities.begin(), input.dieGroupPriorities.end(), [&](const DieGroupPriority& row) {
            return row.upperDieGroupId == choice.upperDieGroupId && row.lowerDieGroupId == choice.lowerDieGroupId;
        });
    return it == input.dieGroupPriorities.end() ? 0 : it->priority;
}

bool DieSelector::ChoiceOrder::operator()(const BendDieChoice& lhs, const BendDieChoice& rhs) const
{
    const auto* lhsUpper = findGroup(input.upperDieGroups, lhs.upperDieGroupId);
    const auto* rhsUpper = findGroup(input.upperDieGroups, rhs.upperDieGroupId);
    const auto* lhsLower = findGroup(input.lowerDieGroups, lhs.lowerDieGroupId);
    const auto* rhsLower = findGroup(input.lowerDieGroups, rhs.lowerDieGroupId);
    const auto unsuitable = [&](const BendDieChoice& choice, const LowerDieGroup* lower) {
        return targetRadius > 1.75 * choice.innerRadius
            || (lower != nullptr && lower->openingWidth > query.maxOpeningWidth);
    };
    const auto closer = [&]() {
        const double dl = std::abs(roundToThirtySecond(lhs.innerRadius) - targetRadius);
        const double dr = std::abs(roundToThirtySecond(rhs.innerRadius) - targetRadius);
        if (dr > dl) {
            return true;
        }
        if (dl > dr) {
            return false;
        }
        if (lhsUpper == nullptr || rhsUpper == nullptr) {
            return false;
        }
        if (rhsUpper->radius > lhsUpper->radius) {
            return true;
        }
        if (rhsUpper->radius < lhsUpper->radius) {
            return false;
        }
        return lhsLower != nullptr && rhsLower != nullptr && rhsLower->openingWidth > lhsLower->openingWidth;
    };
    const auto byPriority = [&]() {
        const auto lp = priorityOf(input, lhs);
        const auto rp = priorityOf(input, rhs);
        if (lp != rp) {
            return lp > rp;
        }
        return closer();
    };
    const bool lhsUnsuitable = unsuitable(lhs, lhsLower);
    const bool rhsUnsuitable = unsuitable(rhs, rhsLower);
    if (lhs.type == BendDieChoiceType::database) {
        if (rhs.type == BendDieChoiceType::neutralAxis) {
            return !lhsUnsuitable;
        }
        if (lhsUnsuitable) {
            return rhsUnsuitable && closer();
        }
        if (rhsUnsuitable) {
            return true;
        }
        return byPriority();
    }
    if (rhs.type == BendDieChoiceType::database) {
        return rhsUnsuitable;
    }
    return byPriority();
}

std::vector<BendDieChoice> DieSelector::select(const Input& input, const Query& query, double constructedInnerRadius)
{
    std::vector<BendDieChoice> result;
    const double thickness = query.thickness;
    if (!input.options.empty()) {
        double best = 0.0;
        for (const auto& option : input.options) {
            if (std::abs(option.thickness - thickness) < std::abs(best - thickness)) {
                best = option.thickness;
            }
        }
        std::vector<Option> filtered;
        for (const auto& option : input.options) {
            if (std::abs(option.thickness - best) < 0.05) {
                filtered.push_back(option);
            }
        }
        const double degrees = query.bendAngle * degreesPerRadian;
        while (!filtered.empty()) {
            const Option key = filtered.back();
            std::vector<Option> group;
            std::vector<Option> rest;
            for (auto& option : filtered) {
                const bool same = option.upperDieGroupId == key.upperDieGroupId
                    && option.lowerDieGroupId == key.lowerDieGroupId && option.thickness == key.thickness;
                (same ? group : rest).push_back(std::move(option));
            }
            filtered = std::move(rest);
            if (auto row = interpolateDeduction(std::move(group), degrees)) {
                result.push_back(toDieChoice(input, *row));
            }
        }
    }
    if (input.addNeutralAxisChoice) {
        result.push_back(neutralAxisChoice(query, constructedInnerRadius));
    }
    // The order is no strict weak ordering for every mix of choices: a merge
    // sort stays within the range whatever the comparisons answer.
    const ChoiceOrder order { constructedInnerRadius + 0.01, query, input };
    const bool sharp = std::abs(query.bendAngle) >= sharpBendAngle;
    const auto overwriteRadii = [&]() {
        if (sharp) {
            for (auto& choice : result) {
                choice.innerRadius = constructedInnerRadius;
            }
        }
    };
    if (constructedInnerRadius >= thickness) {
        std::stable_sort(result.begin(), result.end(), order);
        overwriteRadii();
    } else {
        overwriteRadii();
        std::stable_sort(result.begin(), result.end(), order);
    }
    return result;
}

} // namespace kelo::backend
