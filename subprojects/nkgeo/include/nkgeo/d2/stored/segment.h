#pragma once
// The stored form of segments for every cereal archive. Version 1 keeps the
// six fields as they are; version 0 (read only) kept a type code one below the
// enum's numbers and the defining points, and is rebuilt by the constructors.
// Binary archives of a newer version are refused; value trees without a
// version report the newest and read as the current form.

#include <nkgeo/d2/segment.h>
#include <nkgeo/stored/binaryversion.h>
#include <nkgeo/stored/values.h>
#include <nkgeo/stored/writtenversions.h>

#include <cereal/cereal.hpp>

#include <type_traits>

CEREAL_CLASS_VERSION(nkgeo::d2::Segment, 1)

namespace nkgeo::d2 {

template <class Archive> void Segment::serialize(Archive& ar, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        nkgeo::stored::refuseNewerInBinary<Archive>("nkgeo::d2::Segment", version);
        if (version == 0) {
            std::int32_t code = 0;
            Point2d f;
            Point2d t;
            ar(cereal::make_nvp("Type", code), cereal::make_nvp("from", f), cereal::make_nvp("to", t));
            if (code == 1 || code == 2) {
                Point2d c;
                ar(cereal::make_nvp("center", c));
                *this = Segment(f, t, c, code == 1 ? Type::arcCcw : Type::arcCw);
            } else {
                *this = Segment(f, t);
            }
            return;
        }
    }
    auto code = static_cast<std::int32_t>(type);
    constexpr bool binary
        = std::is_same_v<Archive,
              cereal::PortableBinaryOutputArchive> || std::is_same_v<Archive, cereal::PortableBinaryInputArchive>;
    if constexpr (binary) {
        // The first point carries the point's class version where it first
        // occurs; the other two follow as the bytes the archive makes of a
        // point after that, without its lookup of the version for each.
        nkgeo::stored::archiveRecord(ar, from);
        ar(cereal::binary_data(to.entries.data(), sizeof(to.entries)),
            cereal::binary_data(center.entries.data(), sizeof(center.entries)), radius, length, code);
    } else {
        ar(cereal::make_nvp("from", from), cereal::make_nvp("to", to), cereal::make_nvp("center", center),
            cereal::make_nvp("radius", radius), cereal::make_nvp("length", length), cereal::make_nvp("type", code));
    }
    if constexpr (Archive::is_loading::value) {
        type = static_cast<Type>(code);
    }
}

} // namespace nkgeo::d2
