#pragma once
// Rows of the automatic mechanical deburring tables.

#include <kelo/base/data/usertables/row.h>
#include <kelo/base/data/usertables/rowlayout.h>
#include <kelo/base/data/usertables/tabletype.h>

#include <QString>

#include <cstdint>
#include <tuple>

namespace kelo::rowapi {

// The deburring material key of a sheet material.
template <> struct Row<Type::automaticMechanicalDeburringMaterial> {
    QString sheetMaterialId;
    QString automaticMechanicalDeburringMaterialId;

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::automaticMechanicalDeburringMaterial> {
    using R = Row<Type::automaticMechanicalDeburringMaterial>;
    static constexpr auto fields
        = std::tuple { field("sheetMaterialId", &R::sheetMaterialId).namedBefore(1, "globalMaterialId"),
              field("automaticMechanicalDeburringMaterialId", &R::automaticMechanicalDeburringMaterialId) };
};

// The parameters of automatic mechanical deburring for one deburring material.
template <> struct Row<Type::automaticMechanicalDeburringParameters> {
    QString automaticMechanicalDeburringMaterialId;
    double maxDimY = 0.0; // mm, working width
    double unitTimeBase = 0.0; // min per part
    double speed = 0.0; // m/min

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::automaticMechanicalDeburringParameters> {
    using R = Row<Type::automaticMechanicalDeburringParameters>;
    static constexpr auto fields
        = std::tuple { field("automaticMechanicalDeburringMaterialId", &R::automaticMechanicalDeburringMaterialId),
              field("maxDimY", &R::maxDimY), field("unitTimeBase", &R::unitTimeBase), field("speed", &R::speed) };
};

} // namespace kelo::rowapi
