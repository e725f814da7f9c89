#pragma once
// Rows of the shipping and cost tables: packagings, transportation costs, surcharges.

#include <kelo/base/data/usertables/row.h>
#include <kelo/base/data/usertables/rowlayout.h>
#include <kelo/base/data/usertables/tabletype.h>

#include <QString>

#include <cstdint>
#include <tuple>

namespace kelo::rowapi {

// A package (box or pallet) that finished articles are packed into.
template <> struct Row<Type::packaging> {
    QString identifier;
    QString name;
    double dimX = 0.0; // mm, inner extent
    double dimY = 0.0; // mm
    double dimZ = 0.0; // mm
    double maxWeight = 0.0; // kg, package included
    double price = 0.0; // currency per package
    double tr = 0.0; // min, setup per package
    double tep = 0.0; // min, packing per package
    double tea = 0.0; // min, packing per article
    double packagingWeight = 0.0; // kg

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::packaging> {
    using R = Row<Type::packaging>;
    static constexpr auto fields = std::tuple { field("identifier", &R::identifier), field("name", &R::name),
        field("dimX", &R::dimX).namedBefore(1, "length"), field("dimY", &R::dimY).namedBefore(1, "width"),
        field("dimZ", &R::dimZ).namedBefore(1, "height"), field("maxWeight", &R::maxWeight), field("price", &R::price),
        field("tr", &R::tr), field("tep", &R::tep), field("tea", &R::tea),
        field("packagingWeight", &R::packagingWeight).from(2) };
    // Versions 0 and 1 have no packaging weight: every row gets 0.
    static void afterLoad(R& row, std::uint32_t version)
    {
        if (version < 2) {
            row.packagingWeight = 0.0;
        }
    }
};

// The transport price of packages of one packaging over a range of distances.
template <> struct Row<Type::transportationCosts> {
    QString identifier;
    QString name;
    QString packagingId;
    double fixedCosts = 0.0; // currency per package
    double minCosts = 0.0; // currency
    double kmKgFactor = 0.0; // currency per km and kg
    double kmFactor = 0.0; // currency per km
    double minDistance = 0.0; // km
    double maxDistance = 10000.0; // km, first distance the row no longer covers

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::transportationCosts> {
    using R = Row<Type::transportationCosts>;
    static constexpr auto fields = std::tuple { field("packagingId", &R::packagingId),
        field("fixedCosts", &R::fixedCosts), field("minCosts", &R::minCosts), field("kmKgFactor", &R::kmKgFactor),
        field("identifier", &R::identifier).from(1), field("name", &R::name).from(1),
        field("kmFactor", &R::kmFactor).from(1), field("minDistance", &R::minDistance).from(2),
        field("maxDistance", &R::maxDistance).from(2) };
};

// A relative surcharge: its costs are multiplied by 1 + value.
template <> struct Row<Type::surcharge> {
    QString name;
    QString type; // productionOverheadFactor, materialCostsFactor or globalFactor in the scripts
    double value = 0.0;
    QString description;

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::surcharge> {
    using R = Row<Type::surcharge>;
    static constexpr auto fields = std::tuple { field("name", &R::name), field("type", &R::type),
        field("value", &R::value), field("description", &R::description) };
};

} // namespace kelo::rowapi
