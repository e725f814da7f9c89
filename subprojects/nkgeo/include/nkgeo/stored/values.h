#pragma once
// The stored forms of the geometry values, for every cereal archive (portable
// binary and the value archives). Each value is a record whose components are
// one sequence named "entries"; the coordinate system keeps the origin and the
// matrix as records. Every type is versioned: 0, but 1 for the coordinate systems.

#include <nkgeo/box.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d3/cameraorientation.h>
#include <nkgeo/stored/binaryversion.h>
#include <nkgeo/stored/writtenversions.h>

#include <cereal/cereal.hpp>
#include <cereal/types/array.hpp>

#include <cstdint>

namespace nkgeo {

template <class Archive, class T, std::size_t N> void serialize(Archive& ar, Point<T, N>& p, std::uint32_t /*version*/)
{
    ar(cereal::make_nvp("entries", p.entries));
}

template <class Archive, class T, std::size_t N> void serialize(Archive& ar, Vector<T, N>& v, std::uint32_t /*version*/)
{
    ar(cereal::make_nvp("entries", v.entries));
}

template <class Archive, class T, std::size_t R, std::size_t C>
void serialize(Archive& ar, Matrix<T, R, C>& m, std::uint32_t /*version*/)
{
    ar(cereal::make_nvp("entries", m.entries));
}

// The matrix was named "rotationMatrix" up to version 0; only archives with
// names see the difference.
template <class Archive, class T, std::size_t N>
void serialize(Archive& ar, CoordinateSystem<T, N>& cs, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        stored::refuseNewerInBinary<Archive>(
            N == 2 ? "nkgeo::CoordinateSystem2d" : "nkgeo::CoordinateSystem3d", version);
    }
    if constexpr (std::is_same_v<Archive, cereal::PortableBinaryOutputArchive>) {
        // Binary archives write no names.
        stored::saveRecord(ar, cs.origin);
        stored::saveRecord(ar, cs.rotationMatrix);
    } else {
        ar(cereal::make_nvp("origin", cs.origin),
            cereal::make_nvp(version == 0 ? "rotationMatrix" : "unitaryMatrix", cs.rotationMatrix));
    }
}

template <class Archive, class T, std::size_t N> void serialize(Archive& ar, Box<T, N>& b, std::uint32_t /*version*/)
{
    ar(cereal::make_nvp("lower", b.lower), cereal::make_nvp("upper", b.upper));
}

} // namespace nkgeo

namespace nkgeo::d3 {

// The side vector is not stored: it follows from the other two.
template <class Archive, class T> void save(Archive& ar, const CameraOrientation<T>& o, std::uint32_t /*version*/)
{
    ar(cereal::make_nvp("center", o.center), cereal::make_nvp("direction", o.direction), cereal::make_nvp("up", o.up));
}

template <class Archive, class T> void load(Archive& ar, CameraOrientation<T>& o, std::uint32_t /*version*/)
{
    ar(cereal::make_nvp("center", o.center), cereal::make_nvp("direction", o.direction), cereal::make_nvp("up", o.up));
    o.side = cross(o.direction, o.up);
}

} // namespace nkgeo::d3

CEREAL_CLASS_VERSION(nkgeo::CoordinateSystem2d, 1)
