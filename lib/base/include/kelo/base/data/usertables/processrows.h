#pragma once
// Rows of the process tree and of the per-process tables.

#include <kelo/base/data/usertables/row.h>
#include <kelo/base/data/usertables/rowlayout.h>
#include <kelo/base/data/usertables/tabletype.h>
#include <kelo/base/documentgraph/processtype.h>

#include <QString>

#include <cstdint>
#include <tuple>

namespace kelo::rowapi {

// One node of the process tree.
template <> struct Row<Type::process> {
    QString identifier;
    QString parentIdentifier;
    ProcessType type = ProcessType::undefined;
    QString name;
    QString costCenter;
    bool active = true;
    bool childrenActive = true;
    QString description;

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::process> {
    using R = Row<Type::process>;
    static constexpr auto fields = std::tuple { field("identifier", &R::identifier),
        field("parentIdentifier", &R::parentIdentifier), field("type", &R::type), field("name", &R::name),
        field("costCenter", &R::costCenter).from(1), field("active", &R::active),
        field("childrenActive", &R::childrenActive), field("description", &R::description) };
};

// The hourly rate of a process.
template <> struct Row<Type::processRate> {
    QString processId;
    double rate = 0.0; // currency per hour

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::processRate> {
    using R = Row<Type::processRate>;
    static constexpr auto fields = std::tuple { field("processId", &R::processId), field("rate", &R::rate) };
};

// The setup time of a process that has no specific time calculation.
template <> struct Row<Type::processSetupTimeFallback> {
    QString processId;
    double time = 0.0; // min

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::processSetupTimeFallback> {
    using R = Row<Type::processSetupTimeFallback>;
    static constexpr auto fields = std::tuple { field("processId", &R::processId), field("time", &R::time) };
};

// The unit time of a process that has no specific time calculation.
template <> struct Row<Type::processUnitTimeFallback> {
    QString processId;
    double time = 0.0; // min

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::processUnitTimeFallback> {
    using R = Row<Type::processUnitTimeFallback>;
    static constexpr auto fields = std::tuple { field("processId", &R::processId), field("time", &R::time) };
};

// Extra handling time of a process for parts above a mass.
template <> struct Row<Type::processHandlingTime> {
    QString processId;
    double mass = 0.0; // kg
    double setupTimeDelta = 0.0; // min
    double unitTimeDelta = 0.0; // min

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::processHandlingTime> {
    using R = Row<Type::processHandlingTime>;
    static constexpr auto fields = std::tuple { field("processId", &R::processId), field("mass", &R::mass),
        field("setupTimeDelta", &R::setupTimeDelta), field("unitTimeDelta", &R::unitTimeDelta) };
};

// The waiting time after a work step of a process.
template <> struct Row<Type::processIdlePeriod> {
    QString processId;
    double time = 0.0; // h

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::processIdlePeriod> {
    using R = Row<Type::processIdlePeriod>;
    static constexpr auto fields = std::tuple { field("processId", &R::processId), field("time", &R::time) };
};

// The smallest and largest part extents a process accepts, compared sorted, not per axis.
template <> struct Row<Type::dimensionConstraints> {
    QString processId;
    double minX = 0.0; // mm
    double minY = 0.0; // mm
    double minZ = 0.0; // mm
    double maxX = 0.0; // mm
    double maxY = 0.0; // mm
    double maxZ = 0.0; // mm

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::dimensionConstraints> {
    using R = Row<Type::dimensionConstraints>;
    static constexpr auto fields = std::tuple { field("processId", &R::processId), field("minX", &R::minX).from(1),
        field("minY", &R::minY).from(1), field("minZ", &R::minZ).from(1), field("maxX", &R::maxX),
        field("maxY", &R::maxY), field("maxZ", &R::maxZ) };
};

} // namespace kelo::rowapi
