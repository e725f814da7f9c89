#pragma once
// The cross-section of a tube, a rectangle or a circle with a wall thickness
// (lengths in mm; a tube runs along X), and its JSON text, which tube profile
// rows keep in geometryJson: {"type": "rectangular" or "circular", "content":
// {members}}.

#include <kelo/base/api/tubeprofilegeometrytype.h>
#include <nkcore/classversions.h>
#include <nkqtbase/varianttag.h>

#include <QString>

#include <cereal/cereal.hpp>

#include <cstdint>
#include <optional>
#include <variant>

namespace kelo::api {

template <TubeProfileGeometryType T> struct TubeProfileGeometryContent;

template <> struct TubeProfileGeometryContent<TubeProfileGeometryType::rectangular> {
    double dimY = 0.0; // outer extent along Y
    double dimZ = 0.0; // outer extent along Z
    double thickness = 0.0;

    template <class Archive> void serialize(Archive& ar, std::uint32_t)
    {
        ar(cereal::make_nvp("dimY", dimY), cereal::make_nvp("dimZ", dimZ), cereal::make_nvp("thickness", thickness));
    }

    bool operator==(const TubeProfileGeometryContent&) const = default;
};

template <> struct TubeProfileGeometryContent<TubeProfileGeometryType::circular> {
    double outerRadius = 0.0;
    double thickness = 0.0;

    template <class Archive> void serialize(Archive& ar, std::uint32_t)
    {
        ar(cereal::make_nvp("outerRadius", outerRadius), cereal::make_nvp("thickness", thickness));
    }

    bool operator==(const TubeProfileGeometryContent&) const = default;
};

using TubeProfileGeometry = std::variant<TubeProfileGeometryContent<TubeProfileGeometryType::rectangular>,
    TubeProfileGeometryContent<TubeProfileGeometryType::circular>>;

// Compact, keys in name order, the content with "serialization_version" 0:
// {"content":{"dimY":40,"dimZ":20,"serialization_version":0,"thickness":2},"type":"rectangular"}.
QString tubeProfileGeometryToJson(const TubeProfileGeometry& geometry);

// No value for text that is no such object: no JSON, a kind other than
// exactly "rectangular" or "circular", a member missing or not a number.
std::optional<TubeProfileGeometry> tubeProfileGeometryFromJson(const QString& json);

// From the cross-section as a tube part keeps it: two lengths and whether it
// is circular. A circle takes the first length as its outer radius.
TubeProfileGeometry tubeProfileGeometryFromOutline(
    double firstLength, double secondLength, bool circular, double thickness);

// The translated kind ("rectangle", "circle") and the lengths with one
// decimal: "rectangle-40.0x20.0x2.0", "circle-15.0x1.5".
QString tubeProfileGeometryDisplayText(const TubeProfileGeometry& geometry);

} // namespace kelo::api

// Script values and JSON text: {"type": kind name, "content": its members}.
template <> struct nkqtbase::VariantTag<kelo::api::TubeProfileGeometry> {
    using type = kelo::api::TubeProfileGeometryType;
};

NK_CLASS_VERSION(kelo::api::TubeProfileGeometryContent<kelo::api::TubeProfileGeometryType::rectangular>)
NK_CLASS_VERSION(kelo::api::TubeProfileGeometryContent<kelo::api::TubeProfileGeometryType::circular>)
