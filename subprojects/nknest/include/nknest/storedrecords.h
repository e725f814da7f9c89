/*
 * Cereal calls these save and load templates by argument type and hands each load the class
 * version read from the archive, while each save writes the newest layout alone. A list is a count
 * followed by its elements, and each element goes through the overload of its own record type.
 * Older list versions held parallel lists instead, which the list loads pair up by position into
 * records. The binary form has no field names, so reads must follow the order of the writes
 * exactly. The list loads replace their target only after everything is read and checked, so an
 * exception leaves its old contents.
 */
#pragma once
// The stored form of the parts and boundaries of a nesting result, as older
// documents keep it in portable binary archives: parts in class version 3
// (versions 0 to 2 still read), boundaries in class version 2 (0 and 1 read).

#include <nkcore/nkexception.h>
#include <nkgeo/d2/stored/polygon.h>
#include <nkgeo/stored/sequence.h>

#include <cereal/cereal.hpp>
#include <nknest/records.h>

#include <cstdint>
#include <vector>

namespace nknest {

template <class Archive> void save(Archive& ar, const Part& part, std::uint32_t /*version*/)
{
    // mass after inputIndex: it came later.
    ar(part.iop, part.area, part.inputIndex, part.mass);
}

template <class Archive> void load(Archive& ar, Part& part, std::uint32_t version)
{
    ar(part.iop, part.area, part.inputIndex);
    // Set before the version test: a version 0 record ends here, and a reused object would
    // otherwise keep its old mass.
    part.mass = 0.0;
    if (version >= 1) {
        ar(part.mass);
    }
}

template <class Archive> void save(Archive& ar, const Boundary& boundary, std::uint32_t /*version*/)
{
    ar(boundary.polygon, boundary.area, boundary.maxWeight);
}

template <class Archive> void load(Archive& ar, Boundary& boundary, std::uint32_t version)
{
    ar(boundary.polygon, boundary.area);
    boundary.maxWeight = 0.0;
    if (version >= 1) {
        ar(boundary.maxWeight);
    }
}

namespace detail {

// `read` must consume exactly one element; the reference it gets to the newly appended entry holds
// only until the next append.
template <class Archive, class T, class Read> std::vector<T> loadList(Archive& ar, Read read)
{
    std::vector<T> values;
    nkgeo::stored::loadEach(values, nkgeo::stored::loadCount(ar), [&] { read(values.emplace_back()); });
    return values;
}

// The index and area lists of old archives hold one entry per polygon; fewer is a damaged archive.
inline void checkListLength(std::size_t got, std::size_t wanted)
{
    // A surplus is refused like a shortage, since entries are matched to polygons by index alone.
    if (got != wanted) {
        throw NKCerealException(
            "nesting result: list of " + std::to_string(got) + " entries for " + std::to_string(wanted) + " polygons");
    }
}

} // namespace detail

template <class Archive> void save(Archive& ar, const MultiPart& multi, std::uint32_t /*version*/)
{
    nkgeo::stored::saveCount(ar, multi.parts.size());
    for (const auto& part : multi.parts) {
        ar(part);
    }
}

template <class Archive> void load(Archive& ar, MultiPart& multi, std::uint32_t version)
{
    if (version >= 3) {
        multi.parts = detail::loadList<Archive, Part>(ar, [&](Part& p) { ar(p); });
        return;
    }
    // Version 2 stored polygons, indices and areas in that order, version 1 polygons and indices,
    // version 0 just the polygons.
    auto polygons = detail::loadList<Archive, nkgeo::d2::InnerOuterPolygon>(ar, [&](auto& p) { ar(p); });
    std::vector<std::int32_t> indices;
    std::vector<double> areas;
    if (version == 2) {
        indices = detail::loadList<Archive, std::int32_t>(ar, [&](std::int32_t& i) { ar(i); });
        areas = detail::loadList<Archive, double>(ar, [&](double& a) { ar(a); });
    } else if (version == 1) {
        // For example, a stored 0x0000000100000002 gives 2, and 0x00000000FFFFFFFF gives -1.
        for (std::uint64_t wide : detail::loadList<Archive, std::uint64_t>(ar, [&](std::uint64_t& i) { ar(i); })) {
            // A 64-bit size of the platform that wrote it; the index is its low half.
            indices.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(wide)));
        }
    } else {
        // Version 0 takes the position as index: three polygons get 0, 1 and 2.
        for (std::size_t i = 0; i < polygons.size(); ++i) {
            indices.push_back(static_cast<std::int32_t>(i));
        }
    }
    // Has to run before the polygons are moved into the records below.
    if (version < 2) {
        for (const auto& p : polygons) {
            areas.push_back(p.area());
        }
    }
    detail::checkListLength(indices.size(), polygons.size());
    detail::checkListLength(areas.size(), polygons.size());
    std::vector<Part> parts;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        // The braces follow the declaration order of Part, where mass comes before inputIndex,
        // unlike in the archive.
        parts.push_back({ std::move(polygons[i]), areas[i], 0.0, indices[i] });
    }
    multi.parts = std::move(parts);
}

template <class Archive> void save(Archive& ar, const MultiBoundary& multi, std::uint32_t /*version*/)
{
    nkgeo::stored::saveCount(ar, multi.boundaries.size());
    for (const auto& boundary : multi.boundaries) {
        ar(boundary);
    }
}

template <class Archive> void load(Archive& ar, MultiBoundary& multi, std::uint32_t version)
{
    if (version >= 2) {
        multi.boundaries = detail::loadList<Archive, Boundary>(ar, [&](Boundary& b) { ar(b); });
        return;
    }
    auto polygons = detail::loadList<Archive, nkgeo::d2::Polygon>(ar, [&](auto& p) { ar(p); });
    std::vector<double> areas;
    if (version == 1) {
        areas = detail::loadList<Archive, double>(ar, [&](double& a) { ar(a); });
    } else {
        for (const auto& p : polygons) {
            // The sign depends on the ring's direction; a signed area of -12 is kept as 12.
            areas.push_back(std::abs(p.signedArea()));
        }
    }
    detail::checkListLength(areas.size(), polygons.size());
    std::vector<Boundary> boundaries;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        boundaries.push_back({ std::move(polygons[i]), areas[i], 0.0 });
    }
    multi.boundaries = std::move(boundaries);
}

} // namespace nknest

// The loads branch on these numbers, so a changed layout needs a higher number here together with
// a branch that still reads the previous one.
CEREAL_CLASS_VERSION(nknest::MultiPart, 3)
CEREAL_CLASS_VERSION(nknest::Part, 1)
CEREAL_CLASS_VERSION(nknest::MultiBoundary, 2)
CEREAL_CLASS_VERSION(nknest::Boundary, 1)
