/*
 * Compile-time tables that pair column positions with value rules, selected by specializing on the
 * row type. The pass in valuechecks.cpp uses each position as a std::get index into
 * RowMembers<T>::members, so the numbers here must follow the member order there. The names in the
 * trailing comments are not checked by the compiler; when members are inserted or reordered, the
 * positions have to be updated by hand.
 */
#pragma once
// The rule of every ruled column, per row type, in increasing column order.
// A column without an entry accepts every value.

#include <kelo/base/data/usertables/tabletype.h>

#include <array>
#include <cstdint>

namespace kelo {

// The first four rules are tested on doubles, the next two on 32-bit integers and the last two on
// texts. An isValid overload accepts any value under a rule it does not handle, so a rule paired
// with a column of another kind compiles but reports nothing. A new rule needs a case in the
// matching overload.
enum class ValueRule : std::uint8_t {
    positive, // a number > 0; NaN passes
    greaterThanZero, // a number > 0; NaN fails
    nonNegative, // a number >= 0; NaN passes
    unitInterval, // 0 <= number <= 1; NaN fails
    positiveInteger, // an integer > 0
    nonNegativeInteger, // an integer >= 0
    nonEmptyText, // at least one character
    // Text from which no geometry can be read fails in the same way as impossible dimensions.
    tubeProfileGeometry // JSON text of a possible tube cross-section
};

// Has to remain usable in constant expressions, since the check pass reads entries as constexpr
// values. The column counts from zero, and a default-constructed entry would put the positive rule
// on column 0.
struct RuledColumn {
    std::uint32_t column = 0;
    ValueRule rule = ValueRule::positive;
};

// Fallback for row types without a specialization: the empty array makes the check pass expand to
// no loops, so such a table yields no value errors. A new table type therefore compiles without
// rules until it is given a specialization.
template <rowapi::Type N> struct ValueRules {
    static constexpr std::array<RuledColumn, 0> columns {};
};

template <> struct ValueRules<rowapi::Type::sheetMaterial> {
    // The array size is deduced from the entries, here one, so adding an entry needs no count to
    // be changed. A null text counts as empty and is reported, whereas a text of blanks only
    // passes.
    static constexpr std::array columns { RuledColumn { 0, ValueRule::nonEmptyText } /* identifier */ };
};

template <> struct ValueRules<rowapi::Type::sheetMaterialDensity> {
    // Densities of 0 and -1 are both reported, but NaN passes under this rule.
    static constexpr std::array columns { RuledColumn { 1, ValueRule::positive } /* density */ };
};

// Only the mass has to exceed zero. A row of five zeros gives a single error, at column 0, because
// the four times accept 0.
template <> struct ValueRules<rowapi::Type::bendTime> {
    static constexpr std::array columns { RuledColumn { 0, ValueRule::positive } /* mass */,
        RuledColumn { 1, ValueRule::nonNegative } /* setupTime */,
        RuledColumn { 2, ValueRule::nonNegative } /* setupTimePerBend */,
        RuledColumn { 3, ValueRule::nonNegative } /* unitTime */,
        RuledColumn { 4, ValueRule::nonNegative } /* unitTimePerBend */ };
};

// The positions are not contiguous: columns 0, 4, 6 and 8 have no entry, so the factors sit at 3,
// 5, 7 and 9. Numbering the entries consecutively would apply the rule to the wrong members.
template <> struct ValueRules<rowapi::Type::bendTimeParameters> {
    static constexpr std::array columns { RuledColumn { 1, ValueRule::nonNegative } /* thickness */,
        RuledColumn { 2, ValueRule::nonNegative } /* bendLineNetLength */,
        RuledColumn { 3, ValueRule::nonNegative } /* setupTimeFactor */,
        RuledColumn { 5, ValueRule::nonNegative } /* setupTimePerBendFactor */,
        RuledColumn { 7, ValueRule::nonNegative } /* unitTimeFactor */,
        RuledColumn { 9, ValueRule::nonNegative } /* unitTimePerBendFactor */ };
};

// A thickness of 0 passes here, unlike in the laser cutting tables below, which use the positive
// rule for it.
template <> struct ValueRules<rowapi::Type::bendRateParameters> {
    static constexpr std::array columns { RuledColumn { 1, ValueRule::nonNegative } /* thickness */,
        RuledColumn { 2, ValueRule::nonNegative } /* bendLineNetLength */,
        RuledColumn { 3, ValueRule::nonNegative } /* hourlyRateFactor */ };
};

template <> struct ValueRules<rowapi::Type::bendLineConstraint> {
    static constexpr std::array columns { RuledColumn { 1, ValueRule::nonNegative } /* thickness */,
        RuledColumn { 2, ValueRule::nonNegative } /* maxNetLength */ };
};

template <> struct ValueRules<rowapi::Type::laserSheetCuttingGas> {
    static constexpr std::array columns { RuledColumn { 0, ValueRule::nonEmptyText } /* identifier */ };
};

// Speed 0 is reported but NaN is not; tubeCuttingSpeed uses the stricter rule that reports both.
template <> struct ValueRules<rowapi::Type::laserSheetCuttingSpeed> {
    static constexpr std::array columns { RuledColumn { 2, ValueRule::positive } /* thickness */,
        RuledColumn { 3, ValueRule::positive } /* speed */ };
};

// A pierce time of 0 passes, while a thickness of 0 fails. The tube counterpart,
// tubeCuttingPierceTime, rejects 0 for the time as well.
template <> struct ValueRules<rowapi::Type::laserSheetCuttingPierceTime> {
    static constexpr std::array columns { RuledColumn { 2, ValueRule::positive } /* thickness */,
        RuledColumn { 3, ValueRule::nonNegative } /* time */ };
};

template <> struct ValueRules<rowapi::Type::laserSheetCuttingRate> {
    static constexpr std::array columns { RuledColumn { 2, ValueRule::nonNegative } /* rate */ };
};

template <> struct ValueRules<rowapi::Type::laserSheetCuttingMinArea> {
    static constexpr std::array columns { RuledColumn { 2, ValueRule::positive } /* thickness */,
        RuledColumn { 3, ValueRule::positive } /* area */ };
};

// The maximum comes before the minimum in column order. A minimum of 0 passes but a maximum of 0
// does not. Each cell is judged alone, so the two are not compared: maximum 3 with minimum 5 gives
// no error here.
template <> struct ValueRules<rowapi::Type::laserSheetCuttingMaxThickness> {
    static constexpr std::array columns { RuledColumn { 2, ValueRule::positive } /* maxThickness */,
        RuledColumn { 3, ValueRule::nonNegative } /* minThickness */ };
};

// Column 1 has no entry. Dimensions and the weight limit must exceed zero, while the price,
// columns 7 to 9 and the packaging's own weight may be 0. A row with a valid identifier, dimX 0,
// price 0 and otherwise positive numbers gives one error, at column 2.
template <> struct ValueRules<rowapi::Type::packaging> {
    static constexpr std::array columns { RuledColumn { 0, ValueRule::nonEmptyText } /* identifier */,
        RuledColumn { 2, ValueRule::positive } /* dimX */, RuledColumn { 3, ValueRule::positive } /* dimY */,
        RuledColumn { 4, ValueRule::positive } /* dimZ */, RuledColumn { 5, ValueRule::positive } /* maxWeight */,
        RuledColumn { 6, ValueRule::nonNegative } /* price */, RuledColumn { 7, ValueRule::nonNegative } /* tr */,
        RuledColumn { 8, ValueRule::nonNegative } /* tep */, RuledColumn { 9, ValueRule::nonNegative } /* tea */,
        RuledColumn { 10, ValueRule::nonNegative } /* packagingWeight */ };
};

// Rules start at column 3; the three columns before it are not checked in this pass. All four
// numbers may be 0, so a transport free of charge is valid.
template <> struct ValueRules<rowapi::Type::transportationCosts> {
    static constexpr std::array columns { RuledColumn { 3, ValueRule::nonNegative } /* fixedCosts */,
        RuledColumn { 4, ValueRule::nonNegative } /* minCosts */,
        RuledColumn { 5, ValueRule::nonNegative } /* kmKgFactor */,
        RuledColumn { 6, ValueRule::nonNegative } /* kmFactor */ };
};

template <> struct ValueRules<rowapi::Type::process> {
    static constexpr std::array columns { RuledColumn { 0, ValueRule::nonEmptyText } /* identifier */ };
};

template <> struct ValueRules<rowapi::Type::processRate> {
    static constexpr std::array columns { RuledColumn { 1, ValueRule::nonNegative } /* rate */ };
};

template <> struct ValueRules<rowapi::Type::processSetupTimeFallback> {
    static constexpr std::array columns { RuledColumn { 1, ValueRule::nonNegative } /* time */ };
};

template <> struct ValueRules<rowapi::Type::processUnitTimeFallback> {
    static constexpr std::array columns { RuledColumn { 1, ValueRule::nonNegative } /* time */ };
};

// Columns 1 and 2 carry no rule, which is why the dimensions start at 3.
template <> struct ValueRules<rowapi::Type::sheet> {
    static constexpr std::array columns { RuledColumn { 0, ValueRule::nonEmptyText } /* identifier */,
        RuledColumn { 3, ValueRule::positive } /* dimX */, RuledColumn { 4, ValueRule::positive } /* dimY */,
        RuledColumn { 5, ValueRule::positive } /* thickness */ };
};

// Both ends of the interval are included: 0.0 and 1.0 pass, 1.01 and -0.1 fail. NaN fails too,
// unlike under the positive and nonNegative rules used for most other numbers.
template <> struct ValueRules<rowapi::Type::sheetModulus> {
    static constexpr std::array columns { RuledColumn { 1, ValueRule::unitInterval } /* xModulus */,
        RuledColumn { 2, ValueRule::unitInterval } /* yModulus */ };
};

template <> struct ValueRules<rowapi::Type::sheetPrice> {
    static constexpr std::array columns { RuledColumn { 1, ValueRule::nonNegative } /* pricePerSheet */ };
};

template <> struct ValueRules<rowapi::Type::upperDieGroup> {
    static constexpr std::array columns { RuledColumn { 0, ValueRule::nonEmptyText } /* identifier */,
        RuledColumn { 3, ValueRule::nonNegative } /* radius */ };
};

template <> struct ValueRules<rowapi::Type::lowerDieGroup> {
    static constexpr std::array columns { RuledColumn { 0, ValueRule::nonEmptyText } /* identifier */,
        RuledColumn { 3, ValueRule::nonNegative } /* openingWidth */ };
};

// The base time may be 0, but the largest width and the speed may not.
template <> struct ValueRules<rowapi::Type::automaticMechanicalDeburringParameters> {
    static constexpr std::array columns { RuledColumn { 1, ValueRule::positive } /* maxDimY */,
        RuledColumn { 2, ValueRule::nonNegative } /* unitTimeBase */,
        RuledColumn { 3, ValueRule::positive } /* speed */ };
};

// Lower bounds accept 0 and upper bounds do not, so an all-zero row gives three errors, at columns
// 4, 5 and 6. Whether a lower bound stays below its upper bound is not tested: minX 50 with maxX
// 20 passes.
template <> struct ValueRules<rowapi::Type::dimensionConstraints> {
    static constexpr std::array columns { RuledColumn { 1, ValueRule::nonNegative } /* minX */,
        RuledColumn { 2, ValueRule::nonNegative } /* minY */, RuledColumn { 3, ValueRule::nonNegative } /* minZ */,
        RuledColumn { 4, ValueRule::positive } /* maxX */, RuledColumn { 5, ValueRule::positive } /* maxY */,
        RuledColumn { 6, ValueRule::positive } /* maxZ */ };
};

// A tolerance of 0 is valid, whereas the hole diameter and the depth must exceed zero.
template <> struct ValueRules<rowapi::Type::screwThread> {
    static constexpr std::array columns { RuledColumn { 2, ValueRule::positive } /* coreHoleDiameter */,
        RuledColumn { 3, ValueRule::positive } /* minDepth */,
        RuledColumn { 4, ValueRule::nonNegative } /* symmetricTolerance */ };
};

template <> struct ValueRules<rowapi::Type::tappingTimeParameters> {
    static constexpr std::array columns { RuledColumn { 2, ValueRule::positive } /* unitTimePerMm */ };
};

template <> struct ValueRules<rowapi::Type::tubeMaterialDensity> {
    static constexpr std::array columns { RuledColumn { 1, ValueRule::positive } /* density */ };
};

// The whole JSON text is one cell, so the error gives column 3 without telling which dimension
// inside the text failed.
template <> struct ValueRules<rowapi::Type::tubeProfile> {
    static constexpr std::array columns { RuledColumn { 3, ValueRule::tubeProfileGeometry } /* geometryJson */ };
};

template <> struct ValueRules<rowapi::Type::tube> {
    static constexpr std::array columns { RuledColumn { 5, ValueRule::positive } /* dimX */ };
};

// The two entries need different rule kinds: the length is tested as a double, the multiplicity as
// an integer. A multiplicity of 0 is reported.
template <> struct ValueRules<rowapi::Type::upperDieUnit> {
    static constexpr std::array columns { RuledColumn { 1, ValueRule::positive } /* dimX */,
        RuledColumn { 2, ValueRule::positiveInteger } /* multiplicity */ };
};

template <> struct ValueRules<rowapi::Type::lowerDieUnit> {
    static constexpr std::array columns { RuledColumn { 1, ValueRule::positive } /* dimX */,
        RuledColumn { 2, ValueRule::positiveInteger } /* multiplicity */ };
};

// A count of 0 is a valid stock, and -1 is reported.
template <> struct ValueRules<rowapi::Type::sheetStock> {
    static constexpr std::array columns { RuledColumn { 1, ValueRule::nonNegativeInteger } /* count */ };
};

template <> struct ValueRules<rowapi::Type::sheetPriority> {
    static constexpr std::array columns { RuledColumn { 1, ValueRule::nonNegativeInteger } /* priority */ };
};

// Combines a floating-point rule and an integer rule; 0 passes in both columns.
template <> struct ValueRules<rowapi::Type::dieGroupPriority> {
    static constexpr std::array columns { RuledColumn { 3, ValueRule::nonNegative } /* sheetThickness */,
        RuledColumn { 4, ValueRule::nonNegativeInteger } /* priority */ };
};

// NaN is reported here as well as 0, because greaterThanZero accepts only numbers that compare
// above zero. Using positive instead would let NaN through.
template <> struct ValueRules<rowapi::Type::tubeCuttingSpeed> {
    static constexpr std::array columns { RuledColumn { 2, ValueRule::greaterThanZero } /* speed */ };
};

template <> struct ValueRules<rowapi::Type::tubeCuttingPierceTime> {
    static constexpr std::array columns { RuledColumn { 2, ValueRule::greaterThanZero } /* time */ };
};

template <> struct ValueRules<rowapi::Type::tubePrice> {
    static constexpr std::array columns { RuledColumn { 1, ValueRule::nonNegative } /* pricePerTube */ };
};

template <> struct ValueRules<rowapi::Type::tubeStock> {
    static constexpr std::array columns { RuledColumn { 1, ValueRule::nonNegativeInteger } /* count */ };
};

// A scrap value of 0 passes; only numbers below zero are reported, so NaN passes too.
template <> struct ValueRules<rowapi::Type::tubeMaterialScrapValue> {
    static constexpr std::array columns { RuledColumn { 1, ValueRule::nonNegative } /* scrapValue */ };
};

} // namespace kelo
