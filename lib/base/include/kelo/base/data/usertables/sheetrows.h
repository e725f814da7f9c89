#pragma once
// Rows of the sheet tables: formats, moduli, prices, stock and priorities.

#include <kelo/base/data/usertables/row.h>
#include <kelo/base/data/usertables/rowlayout.h>
#include <kelo/base/data/usertables/tabletype.h>

#include <QString>

#include <cstdint>
#include <tuple>

namespace kelo::rowapi {

// A sheet format that parts are nested on.
template <> struct Row<Type::sheet> {
    QString identifier;
    QString name;
    QString sheetMaterialId;
    double dimX = 0.0; // mm
    double dimY = 0.0; // mm
    double thickness = 0.0; // mm
    QString description;

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::sheet> {
    using R = Row<Type::sheet>;
    static constexpr auto fields = std::tuple { field("identifier", &R::identifier), field("name", &R::name).from(1),
        field("description", &R::description).from(1),
        field("sheetMaterialId", &R::sheetMaterialId).namedBefore(3, "globalMaterialId"),
        field("dimX", &R::dimX).namedBefore(2, "length"), field("dimY", &R::dimY).namedBefore(2, "width"),
        field("thickness", &R::thickness) };
    // Version 0 has no name: the identifier stands for it.
    static void afterLoad(R& row, std::uint32_t version)
    {
        if (version == 0) {
            row.name = row.identifier;
        }
    }
};

// The steps in which the used part of a sheet is counted.
template <> struct Row<Type::sheetModulus> {
    QString sheetId;
    double xModulus = 0.0; // fraction of the x extent
    double yModulus = 0.0; // fraction of the y extent
    bool applyToAll = false;

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::sheetModulus> {
    using R = Row<Type::sheetModulus>;
    static constexpr auto fields = std::tuple { field("sheetId", &R::sheetId), field("xModulus", &R::xModulus),
        field("yModulus", &R::yModulus).from(1), field("applyToAll", &R::applyToAll).from(2) };
};

// The price of one sheet.
template <> struct Row<Type::sheetPrice> {
    QString sheetId;
    double pricePerSheet = 0.0; // currency per sheet

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::sheetPrice> {
    using R = Row<Type::sheetPrice>;
    static constexpr auto fields
        = std::tuple { field("sheetId", &R::sheetId), field("pricePerSheet", &R::pricePerSheet) };
};

// How many sheets of a format are in stock.
template <> struct Row<Type::sheetStock> {
    QString sheetId;
    std::int32_t count = 0; // sheets

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::sheetStock> {
    using R = Row<Type::sheetStock>;
    static constexpr auto fields = std::tuple { field("sheetId", &R::sheetId), field("count", &R::count) };
};

// The order in which sheet formats are tried: higher first.
template <> struct Row<Type::sheetPriority> {
    QString sheetId;
    std::int32_t priority = 0;

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::sheetPriority> {
    using R = Row<Type::sheetPriority>;
    static constexpr auto fields = std::tuple { field("sheetId", &R::sheetId), field("priority", &R::priority) };
};

} // namespace kelo::rowapi
