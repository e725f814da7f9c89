#pragma once
// Rows of the screw thread and tapping tables.

#include <kelo/base/data/usertables/row.h>
#include <kelo/base/data/usertables/rowlayout.h>
#include <kelo/base/data/usertables/tabletype.h>

#include <QString>

#include <cstdint>
#include <tuple>

namespace kelo::rowapi {

// A screw thread that can be tapped.
template <> struct Row<Type::screwThread> {
    QString identifier;
    QString name;
    double coreHoleDiameter = 0.0; // mm
    double minDepth = 0.0; // mm
    double symmetricTolerance = 0.01; // mm

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::screwThread> {
    using R = Row<Type::screwThread>;
    static constexpr auto fields = std::tuple { field("identifier", &R::identifier), field("name", &R::name),
        field("coreHoleDiameter", &R::coreHoleDiameter), field("minDepth", &R::minDepth),
        field("symmetricTolerance", &R::symmetricTolerance).from(1) };
};

// The tapping time per millimetre of thread for a process and a screw thread.
template <> struct Row<Type::tappingTimeParameters> {
    QString processId;
    QString screwThreadId;
    double unitTimePerMm = 0.0; // s per mm

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::tappingTimeParameters> {
    using R = Row<Type::tappingTimeParameters>;
    static constexpr auto fields = std::tuple { field("processId", &R::processId),
        field("screwThreadId", &R::screwThreadId), field("unitTimePerMm", &R::unitTimePerMm) };
};

} // namespace kelo::rowapi
