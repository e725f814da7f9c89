#pragma once
// Rows of the laser cutting tables: gases, speeds, pierce times, rates, minimum areas, thickness ranges.

#include <kelo/base/data/usertables/row.h>
#include <kelo/base/data/usertables/rowlayout.h>
#include <kelo/base/data/usertables/tabletype.h>

#include <QString>

#include <cstdint>
#include <tuple>

namespace kelo::rowapi {

// A cutting gas of laser cutting.
template <> struct Row<Type::laserSheetCuttingGas> {
    QString identifier;
    QString name;

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::laserSheetCuttingGas> {
    using R = Row<Type::laserSheetCuttingGas>;
    static constexpr auto fields = std::tuple { field("identifier", &R::identifier), field("name", &R::name) };
};

// The cutting speed for a cutting material, a gas and a sheet thickness.
template <> struct Row<Type::laserSheetCuttingSpeed> {
    QString sheetCuttingMaterialId;
    QString laserSheetCuttingGasId;
    double thickness = 0.0; // mm
    double speed = 0.0; // m/min

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::laserSheetCuttingSpeed> {
    using R = Row<Type::laserSheetCuttingSpeed>;
    static constexpr auto fields = std::tuple {
        field("sheetCuttingMaterialId", &R::sheetCuttingMaterialId).namedBefore(1, "laserSheetCuttingMaterialId"),
        field("laserSheetCuttingGasId", &R::laserSheetCuttingGasId), field("thickness", &R::thickness),
        field("speed", &R::speed)
    };
};

// The pierce time for a cutting material, a gas and a sheet thickness.
template <> struct Row<Type::laserSheetCuttingPierceTime> {
    QString sheetCuttingMaterialId;
    QString laserSheetCuttingGasId;
    double thickness = 0.0; // mm
    double time = 0.0; // s

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::laserSheetCuttingPierceTime> {
    using R = Row<Type::laserSheetCuttingPierceTime>;
    static constexpr auto fields = std::tuple {
        field("sheetCuttingMaterialId", &R::sheetCuttingMaterialId).namedBefore(1, "laserSheetCuttingMaterialId"),
        field("laserSheetCuttingGasId", &R::laserSheetCuttingGasId), field("thickness", &R::thickness),
        field("time", &R::time)
    };
};

// The hourly rate of laser cutting for a cutting material and a gas.
template <> struct Row<Type::laserSheetCuttingRate> {
    QString sheetCuttingMaterialId;
    QString laserSheetCuttingGasId;
    double rate = 0.0; // currency per hour

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::laserSheetCuttingRate> {
    using R = Row<Type::laserSheetCuttingRate>;
    static constexpr auto fields = std::tuple {
        field("sheetCuttingMaterialId", &R::sheetCuttingMaterialId).namedBefore(1, "laserSheetCuttingMaterialId"),
        field("laserSheetCuttingGasId", &R::laserSheetCuttingGasId), field("rate", &R::rate)
    };
};

// The smallest contour area for a cutting material, a gas and a sheet thickness.
template <> struct Row<Type::laserSheetCuttingMinArea> {
    QString sheetCuttingMaterialId;
    QString laserSheetCuttingGasId;
    double thickness = 0.0; // mm
    double area = 0.0; // mm², smallest contour area that can be cut

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::laserSheetCuttingMinArea> {
    using R = Row<Type::laserSheetCuttingMinArea>;
    static constexpr auto fields = std::tuple {
        field("sheetCuttingMaterialId", &R::sheetCuttingMaterialId).namedBefore(1, "laserSheetCuttingMaterialId"),
        field("laserSheetCuttingGasId", &R::laserSheetCuttingGasId), field("thickness", &R::thickness),
        field("area", &R::area)
    };
};

// The range of sheet thicknesses a cutting material and a gas can cut.
template <> struct Row<Type::laserSheetCuttingMaxThickness> {
    QString sheetCuttingMaterialId;
    QString laserSheetCuttingGasId;
    double maxThickness = 0.0; // mm
    double minThickness = 0.0; // mm

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::laserSheetCuttingMaxThickness> {
    using R = Row<Type::laserSheetCuttingMaxThickness>;
    static constexpr auto fields = std::tuple {
        field("sheetCuttingMaterialId", &R::sheetCuttingMaterialId).namedBefore(2, "laserSheetCuttingMaterialId"),
        field("laserSheetCuttingGasId", &R::laserSheetCuttingGasId), field("maxThickness", &R::maxThickness),
        field("minThickness", &R::minThickness).from(1)
    };
};

} // namespace kelo::rowapi
