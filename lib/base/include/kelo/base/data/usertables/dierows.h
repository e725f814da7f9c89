#pragma once
// Rows of the bending die tables: die groups, dies and die units.

#include <kelo/base/data/usertables/row.h>
#include <kelo/base/data/usertables/rowlayout.h>
#include <kelo/base/data/usertables/tabletype.h>

#include <QString>

#include <cstdint>
#include <tuple>

namespace kelo::rowapi {

// A group of upper bending dies with one radius.
template <> struct Row<Type::upperDieGroup> {
    QString identifier;
    QString name;
    QString exportIdentifier;
    double radius = 0.0; // mm

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::upperDieGroup> {
    using R = Row<Type::upperDieGroup>;
    static constexpr auto fields = std::tuple { field("identifier", &R::identifier), field("radius", &R::radius),
        field("name", &R::name).from(1), field("exportIdentifier", &R::exportIdentifier).from(2) };
    // Version 0 has no name: the identifier stands for it.
    static void afterLoad(R& row, std::uint32_t version)
    {
        if (version == 0) {
            row.name = row.identifier;
        }
    }
};

// A group of lower bending dies with one opening width.
template <> struct Row<Type::lowerDieGroup> {
    QString identifier;
    QString name;
    QString exportIdentifier;
    double openingWidth = 0.0; // mm

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::lowerDieGroup> {
    using R = Row<Type::lowerDieGroup>;
    static constexpr auto fields
        = std::tuple { field("identifier", &R::identifier), field("openingWidth", &R::openingWidth),
              field("name", &R::name).from(1), field("exportIdentifier", &R::exportIdentifier).from(2) };
    // Version 0 has no name: the identifier stands for it.
    static void afterLoad(R& row, std::uint32_t version)
    {
        if (version == 0) {
            row.name = row.identifier;
        }
    }
};

// An upper bending die of a die group.
template <> struct Row<Type::upperDie> {
    QString identifier;
    QString name;
    QString upperDieGroupId;
    QString description;

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::upperDie> {
    using R = Row<Type::upperDie>;
    static constexpr auto fields = std::tuple { field("identifier", &R::identifier), field("name", &R::name),
        field("upperDieGroupId", &R::upperDieGroupId), field("description", &R::description) };
};

// A lower bending die of a die group.
template <> struct Row<Type::lowerDie> {
    QString identifier;
    QString name;
    QString lowerDieGroupId;
    QString description;

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::lowerDie> {
    using R = Row<Type::lowerDie>;
    static constexpr auto fields = std::tuple { field("identifier", &R::identifier), field("name", &R::name),
        field("lowerDieGroupId", &R::lowerDieGroupId), field("description", &R::description) };
};

// Segments of one length from which an upper die is put together.
template <> struct Row<Type::upperDieUnit> {
    QString upperDieId;
    double dimX = 0.0; // mm, segment length
    std::int32_t multiplicity = 0;

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::upperDieUnit> {
    using R = Row<Type::upperDieUnit>;
    static constexpr auto fields = std::tuple { field("upperDieId", &R::upperDieId), field("dimX", &R::dimX),
        field("multiplicity", &R::multiplicity) };
};

// Segments of one length from which a lower die is put together.
template <> struct Row<Type::lowerDieUnit> {
    QString lowerDieId;
    double dimX = 0.0; // mm, segment length
    std::int32_t multiplicity = 0;

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::lowerDieUnit> {
    using R = Row<Type::lowerDieUnit>;
    static constexpr auto fields = std::tuple { field("lowerDieId", &R::lowerDieId), field("dimX", &R::dimX),
        field("multiplicity", &R::multiplicity) };
};

} // namespace kelo::rowapi
