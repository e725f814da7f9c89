#pragma once
// Rows of the sheet material tables: materials, their mappings to cutting and bending materials, scrap values.

#include <kelo/base/data/usertables/row.h>
#include <kelo/base/data/usertables/rowlayout.h>
#include <kelo/base/data/usertables/tabletype.h>

#include <QString>

#include <cstdint>
#include <tuple>

namespace kelo::rowapi {

// A sheet material; the other sheet-material tables refer to its identifier.
template <> struct Row<Type::sheetMaterial> {
    QString identifier;
    QString name;
    QString description;

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::sheetMaterial> {
    using R = Row<Type::sheetMaterial>;
    static constexpr auto fields = std::tuple { field("identifier", &R::identifier), field("name", &R::name),
        field("description", &R::description) };
};

// The density of a sheet material.
template <> struct Row<Type::sheetMaterialDensity> {
    QString sheetMaterialId;
    double density = 0.0; // kg/m³

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::sheetMaterialDensity> {
    using R = Row<Type::sheetMaterialDensity>;
    static constexpr auto fields
        = std::tuple { field("sheetMaterialId", &R::sheetMaterialId).namedBefore(1, "globalMaterialId"),
              field("density", &R::density) };
};

// The cutting material by which the laser cutting tables key a sheet material.
template <> struct Row<Type::sheetCuttingMaterialMapping> {
    QString sheetMaterialId;
    QString sheetCuttingMaterialId;

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::sheetCuttingMaterialMapping> {
    using R = Row<Type::sheetCuttingMaterialMapping>;
    static constexpr auto fields = std::tuple {
        field("sheetMaterialId", &R::sheetMaterialId).namedBefore(1, "globalMaterialId"),
        field("sheetCuttingMaterialId", &R::sheetCuttingMaterialId).namedBefore(1, "laserSheetCuttingMaterialId")
    };
};

// The bending material by which bending data key a sheet material.
template <> struct Row<Type::sheetBendingMaterialMapping> {
    QString sheetMaterialId;
    QString sheetBendingMaterialId;

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::sheetBendingMaterialMapping> {
    using R = Row<Type::sheetBendingMaterialMapping>;
    static constexpr auto fields
        = std::tuple { field("sheetMaterialId", &R::sheetMaterialId).namedBefore(1, "globalMaterialId"),
              field("sheetBendingMaterialId", &R::sheetBendingMaterialId).namedBefore(1, "bendMaterialId") };
};

// The value of scrap of a sheet material.
template <> struct Row<Type::sheetMaterialScrapValue> {
    QString sheetMaterialId;
    double scrapValue = 0.0; // currency per kg

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::sheetMaterialScrapValue> {
    using R = Row<Type::sheetMaterialScrapValue>;
    static constexpr auto fields
        = std::tuple { field("sheetMaterialId", &R::sheetMaterialId), field("scrapValue", &R::scrapValue) };
};

// A cutting material: the material class of the laser cutting tables.
template <> struct Row<Type::sheetCuttingMaterial> {
    QString identifier;
    QString name;

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::sheetCuttingMaterial> {
    using R = Row<Type::sheetCuttingMaterial>;
    static constexpr auto fields = std::tuple { field("identifier", &R::identifier), field("name", &R::name) };
};

// A bending material: the material class of the bending data.
template <> struct Row<Type::sheetBendingMaterial> {
    QString identifier;
    QString name;

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::sheetBendingMaterial> {
    using R = Row<Type::sheetBendingMaterial>;
    static constexpr auto fields = std::tuple { field("identifier", &R::identifier), field("name", &R::name) };
};

} // namespace kelo::rowapi
