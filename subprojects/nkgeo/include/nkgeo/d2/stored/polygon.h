#pragma once
// The stored forms of chains, polygons and regions with holes for every cereal
// archive. A chain is a counted segment list; a polygon (version 0) its
// segment list; a region (version 0) its outer polygon and a counted list of holes.
//
// A polygon loads back as it was saved: a closed list is rebuilt by the path
// constructor; a list that is not closed within 1e-4 is accepted only when the
// path constructor leaves it unchanged (an empty or open polygon that a save
// wrote), otherwise it fails with "Non-closed Path".
//
// Do not include cereal/types/vector.hpp next to this header for Path: the
// chain has its own save and load.

#include <nkcore/nkexception.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/stored/segment.h>
#include <nkgeo/stored/sequence.h>
#include <nkgeo/stored/writtenversions.h>

namespace nkgeo::d2 {

template <class Archive> void save(Archive& ar, const Path& path)
{
    stored::saveCount(ar, path.size());
    for (const auto& s : path) {
        stored::archiveRecord(ar, s);
    }
}

template <class Archive> void load(Archive& ar, Path& path)
{
    Path loaded;
    stored::loadEach(loaded, stored::loadCount(ar), [&] {
        loaded.emplace_back();
        ar(loaded.back());
    });
    path = std::move(loaded);
}

template <class Archive> void save(Archive& ar, const Polygon& polygon, std::uint32_t /*version*/)
{
    save(ar, polygon.segments);
}

// Leaves the polygon unchanged when the list cannot be a polygon's.
template <class Archive> void load(Archive& ar, Polygon& polygon, std::uint32_t /*version*/)
{
    Path path;
    load(ar, path);
    Polygon rebuilt(path);
    if (!isClosed(path, 1e-4) && rebuilt.segments != path) {
        throw NKCerealException("Non-closed Path");
    }
    polygon.segments = std::move(rebuilt.segments);
    polygon.assignFutures();
}

template <class Archive> void save(Archive& ar, const InnerOuterPolygon& value, std::uint32_t /*version*/)
{
    stored::archiveRecord(ar, value.outerPolygon);
    stored::saveCount(ar, value.innerPolygons.size());
    for (const auto& inner : value.innerPolygons) {
        stored::archiveRecord(ar, inner);
    }
}

template <class Archive> void load(Archive& ar, InnerOuterPolygon& value, std::uint32_t /*version*/)
{
    ar(value.outerPolygon);
    std::vector<Polygon> inner;
    stored::loadEach(inner, stored::loadCount(ar), [&] {
        inner.emplace_back();
        ar(inner.back());
    });
    value.innerPolygons = std::move(inner);
}

} // namespace nkgeo::d2
