#pragma once
// Rows of the bending tables: times, rate and time parameters, bend-line limits, deductions, die-group priorities.

#include <kelo/base/data/usertables/row.h>
#include <kelo/base/data/usertables/rowlayout.h>
#include <kelo/base/data/usertables/tabletype.h>

#include <QString>

#include <cstdint>
#include <tuple>

namespace kelo::rowapi {

// Die-bending times of a part up to a given mass.
template <> struct Row<Type::bendTime> {
    double mass = 0.0; // kg
    double setupTime = 0.0; // min
    double setupTimePerBend = 0.0; // min
    double unitTime = 0.0; // min
    double unitTimePerBend = 0.0; // min

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::bendTime> {
    using R = Row<Type::bendTime>;
    static constexpr auto fields = std::tuple { field("mass", &R::mass), field("setupTime", &R::setupTime),
        field("setupTimePerBend", &R::setupTimePerBend), field("unitTime", &R::unitTime).from(1),
        field("unitTimePerBend", &R::unitTimePerBend) };
    // Version 0 has no unit time: every row gets 0, whatever it held.
    static void afterLoad(R& row, std::uint32_t version)
    {
        if (version == 0) {
            row.unitTime = 0.0;
        }
    }
};

// Factors and additions to the bendTime values of one bending material, from a thickness and a bend-line length on.
template <> struct Row<Type::bendTimeParameters> {
    QString sheetBendingMaterialId;
    double thickness = 0.0; // mm
    double bendLineNetLength = 0.0; // mm
    double setupTimeFactor = 1.0;
    double setupTimeDelta = 0.0; // min
    double setupTimePerBendFactor = 1.0;
    double setupTimePerBendDelta = 0.0; // min
    double unitTimeFactor = 1.0;
    double unitTimeDelta = 0.0; // min
    double unitTimePerBendFactor = 1.0;
    double unitTimePerBendDelta = 0.0; // min

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::bendTimeParameters> {
    using R = Row<Type::bendTimeParameters>;
    static constexpr auto fields
        = std::tuple { field("sheetBendingMaterialId", &R::sheetBendingMaterialId).namedBefore(1, "bendMaterialId"),
              field("thickness", &R::thickness), field("bendLineNetLength", &R::bendLineNetLength),
              field("setupTimeFactor", &R::setupTimeFactor), field("setupTimeDelta", &R::setupTimeDelta),
              field("setupTimePerBendFactor", &R::setupTimePerBendFactor),
              field("setupTimePerBendDelta", &R::setupTimePerBendDelta), field("unitTimeFactor", &R::unitTimeFactor),
              field("unitTimeDelta", &R::unitTimeDelta), field("unitTimePerBendFactor", &R::unitTimePerBendFactor),
              field("unitTimePerBendDelta", &R::unitTimePerBendDelta) };
};

// Factor and addition to the hourly rate of die bending of one bending material, from a thickness and a bend-line
// length on.
template <> struct Row<Type::bendRateParameters> {
    QString sheetBendingMaterialId;
    double thickness = 0.0; // mm
    double bendLineNetLength = 0.0; // mm
    double hourlyRateFactor = 1.0;
    double hourlyRateDelta = 0.0; // currency per hour

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::bendRateParameters> {
    using R = Row<Type::bendRateParameters>;
    static constexpr auto fields
        = std::tuple { field("sheetBendingMaterialId", &R::sheetBendingMaterialId).namedBefore(1, "bendMaterialId"),
              field("thickness", &R::thickness), field("bendLineNetLength", &R::bendLineNetLength),
              field("hourlyRateFactor", &R::hourlyRateFactor), field("hourlyRateDelta", &R::hourlyRateDelta) };
};

// The longest bend line of one bending material from a sheet thickness on.
template <> struct Row<Type::bendLineConstraint> {
    QString sheetBendingMaterialId;
    double thickness = 0.0; // mm
    double maxNetLength = 0.0; // mm

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::bendLineConstraint> {
    using R = Row<Type::bendLineConstraint>;
    static constexpr auto fields
        = std::tuple { field("sheetBendingMaterialId", &R::sheetBendingMaterialId).namedBefore(1, "bendMaterialId"),
              field("thickness", &R::thickness), field("maxNetLength", &R::maxNetLength) };
};

// Bend deduction and inner radius of one bend angle, for a bending material, a thickness and a pair of die groups.
template <> struct Row<Type::bendDeduction> {
    QString sheetBendingMaterialId;
    QString upperDieGroupId;
    QString lowerDieGroupId;
    double thickness = 0.0; // mm
    double bendAngle = 0.0; // degree
    double innerRadius = 0.0; // mm
    double sharpDeduction = 0.0; // mm

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::bendDeduction> {
    using R = Row<Type::bendDeduction>;
    static constexpr auto fields
        = std::tuple { field("sheetBendingMaterialId", &R::sheetBendingMaterialId).namedBefore(1, "bendMaterialId"),
              field("upperDieGroupId", &R::upperDieGroupId), field("lowerDieGroupId", &R::lowerDieGroupId),
              field("thickness", &R::thickness), field("bendAngle", &R::bendAngle),
              field("innerRadius", &R::innerRadius), field("sharpDeduction", &R::sharpDeduction) };
};

// The priority of a pair of die groups for one bending material from a sheet thickness on.
template <> struct Row<Type::dieGroupPriority> {
    QString upperDieGroupId;
    QString lowerDieGroupId;
    QString sheetBendingMaterialId;
    double sheetThickness = 0.0; // mm
    std::int32_t priority = 0;

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::dieGroupPriority> {
    using R = Row<Type::dieGroupPriority>;
    static constexpr auto fields = std::tuple { field("upperDieGroupId", &R::upperDieGroupId),
        field("lowerDieGroupId", &R::lowerDieGroupId), field("sheetBendingMaterialId", &R::sheetBendingMaterialId),
        field("sheetThickness", &R::sheetThickness), field("priority", &R::priority) };
};

} // namespace kelo::rowapi
