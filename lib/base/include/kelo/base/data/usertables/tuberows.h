#pragma once
// Rows of the tube tables.

#include <kelo/base/data/usertables/row.h>
#include <kelo/base/data/usertables/rowlayout.h>
#include <kelo/base/data/usertables/tabletype.h>

#include <QString>

#include <cstdint>
#include <tuple>

namespace kelo::rowapi {

// A material that tubes are made of.
template <> struct Row<Type::tubeMaterial> {
    QString identifier;
    QString name;
    QString description;

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::tubeMaterial> {
    using R = Row<Type::tubeMaterial>;
    static constexpr auto fields = std::tuple { field("identifier", &R::identifier), field("name", &R::name),
        field("description", &R::description) };
};

// The density of a tube material.
template <> struct Row<Type::tubeMaterialDensity> {
    QString tubeMaterialId;
    double density = 0.0; // kg/m³

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::tubeMaterialDensity> {
    using R = Row<Type::tubeMaterialDensity>;
    static constexpr auto fields
        = std::tuple { field("tubeMaterialId", &R::tubeMaterialId), field("density", &R::density) };
};

// A cross-section of tubes; geometryJson is kept as text, unread.
template <> struct Row<Type::tubeProfile> {
    QString identifier;
    QString name;
    QString description;
    QString geometryJson;

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::tubeProfile> {
    using R = Row<Type::tubeProfile>;
    static constexpr auto fields = std::tuple { field("identifier", &R::identifier), field("name", &R::name),
        field("description", &R::description), field("geometryJson", &R::geometryJson) };
};

// A specification (standard) that tubes are made to.
template <> struct Row<Type::tubeSpecification> {
    QString identifier;
    QString name;
    QString description;

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::tubeSpecification> {
    using R = Row<Type::tubeSpecification>;
    static constexpr auto fields = std::tuple { field("identifier", &R::identifier), field("name", &R::name),
        field("description", &R::description) };
};

// A stock tube: material, profile, specification and length.
template <> struct Row<Type::tube> {
    QString identifier;
    QString name;
    QString tubeMaterialId;
    QString tubeProfileId;
    QString tubeSpecificationId;
    double dimX = 0.0; // mm, length

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::tube> {
    using R = Row<Type::tube>;
    static constexpr auto fields = std::tuple { field("identifier", &R::identifier), field("name", &R::name),
        field("tubeMaterialId", &R::tubeMaterialId), field("tubeProfileId", &R::tubeProfileId),
        field("tubeSpecificationId", &R::tubeSpecificationId), field("dimX", &R::dimX) };
};

// A tube cutting technology.
template <> struct Row<Type::tubeCuttingProcess> {
    QString identifier;
    QString name;

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::tubeCuttingProcess> {
    using R = Row<Type::tubeCuttingProcess>;
    static constexpr auto fields = std::tuple { field("identifier", &R::identifier), field("name", &R::name) };
};

// The tube cutting technology a process uses for a tube material.
template <> struct Row<Type::tubeCuttingProcessMapping> {
    QString processId;
    QString tubeMaterialId;
    QString tubeCuttingProcessId;

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::tubeCuttingProcessMapping> {
    using R = Row<Type::tubeCuttingProcessMapping>;
    static constexpr auto fields = std::tuple { field("processId", &R::processId),
        field("tubeMaterialId", &R::tubeMaterialId), field("tubeCuttingProcessId", &R::tubeCuttingProcessId) };
};

// The cutting speed of a tube cutting technology up to a wall thickness.
template <> struct Row<Type::tubeCuttingSpeed> {
    QString tubeCuttingProcessId;
    double thickness = 0.0; // mm
    double speed = 0.0; // m/min

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::tubeCuttingSpeed> {
    using R = Row<Type::tubeCuttingSpeed>;
    static constexpr auto fields = std::tuple { field("tubeCuttingProcessId", &R::tubeCuttingProcessId),
        field("thickness", &R::thickness), field("speed", &R::speed) };
};

// The pierce time of a tube cutting technology up to a wall thickness.
template <> struct Row<Type::tubeCuttingPierceTime> {
    QString tubeCuttingProcessId;
    double thickness = 0.0; // mm
    double time = 0.0; // s

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::tubeCuttingPierceTime> {
    using R = Row<Type::tubeCuttingPierceTime>;
    static constexpr auto fields = std::tuple { field("tubeCuttingProcessId", &R::tubeCuttingProcessId),
        field("thickness", &R::thickness), field("time", &R::time) };
};

// The price of one stock tube.
template <> struct Row<Type::tubePrice> {
    QString tubeId;
    double pricePerTube = 0.0; // currency per tube

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::tubePrice> {
    using R = Row<Type::tubePrice>;
    static constexpr auto fields = std::tuple { field("tubeId", &R::tubeId), field("pricePerTube", &R::pricePerTube) };
};

// How many tubes of a kind are in stock.
template <> struct Row<Type::tubeStock> {
    QString tubeId;
    std::int32_t count = 0; // tubes

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::tubeStock> {
    using R = Row<Type::tubeStock>;
    static constexpr auto fields = std::tuple { field("tubeId", &R::tubeId), field("count", &R::count) };
};

// The value of scrap of a tube material.
template <> struct Row<Type::tubeMaterialScrapValue> {
    QString tubeMaterialId;
    double scrapValue = 0.0; // currency per kg

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::tubeMaterialScrapValue> {
    using R = Row<Type::tubeMaterialScrapValue>;
    static constexpr auto fields
        = std::tuple { field("tubeMaterialId", &R::tubeMaterialId), field("scrapValue", &R::scrapValue) };
};

} // namespace kelo::rowapi
