#pragma once
// Sets of integer polygons for the exact Boolean work of the nesting. The
// Boost.Polygon set lives behind a pointer so that its headers stay in the
// sources. Extraction is const but cleans the set in place: one set must not be
// read from two threads at once; distinct sets may be used concurrently.

#include <nkgeo/nest/inttypes.h>

#include <memory>
#include <vector>

namespace nkgeo::d2 {

class IntPolygonSet {
public:
    struct Data;

    IntPolygonSet();
    IntPolygonSet(const IntPolygonSet& other);
    IntPolygonSet(IntPolygonSet&& other);
    IntPolygonSet& operator=(const IntPolygonSet& other);
    IntPolygonSet& operator=(IntPolygonSet&& other) noexcept;
    ~IntPolygonSet();

    // Wound by the ring's own orientation; zero-length edges add nothing.
    void insert(const IntRing& ring);
    // The outer ring by its orientation, the holes as holes.
    void insert(const BoostPolygon<int>& polygon);
    // The points entered as a sequence of the given winding, as a hole or not.
    void insertVertexSequence(const IntRing& ring, bool counterClockwise, bool isHole);
    void unite(const IntPolygonSet& other);
    void subtract(const IntPolygonSet& other);
    void intersect(const IntPolygonSet& other);
    // Empty, as a new set is.
    void clear();

    bool empty() const;
    // One ring per connected region, holes joined to their outer ring by slits.
    std::vector<IntRing> polygons() const;
    std::vector<BoostPolygon<int>> polygonsWithHoles() const;
    // Twice the enclosed area.
    std::int64_t area() const;

    Data& data() const { return *data_; }

private:
    std::unique_ptr<Data> data_;
};

class RectilinearPolygonSet {
public:
    struct Data;

    RectilinearPolygonSet();
    RectilinearPolygonSet(const RectilinearPolygonSet& other);
    RectilinearPolygonSet(RectilinearPolygonSet&& other);
    RectilinearPolygonSet& operator=(const RectilinearPolygonSet& other);
    RectilinearPolygonSet& operator=(RectilinearPolygonSet&& other) noexcept;
    ~RectilinearPolygonSet();

    void insert(const RectilinearPolygon& polygon);
    void insert(const RectilinearPolygonWithHoles& polygon);
    // Entered as a hole (negative multiplicity) or as a region.
    void insert(const RectilinearPolygon& polygon, bool isHole);
    void subtract(const RectilinearPolygonSet& other);
    void intersect(const RectilinearPolygonSet& other);
    // Empty, as a new set is, keeping the storage it has grown.
    void clear();

    bool empty() const;
    std::vector<RectilinearPolygonWithHoles> polygonsWithHoles() const;
    std::int64_t area() const;

    Data& data() const { return *data_; }

private:
    std::unique_ptr<Data> data_;
};

using PolygonSet = IntPolygonSet;
using Polygon90Set = RectilinearPolygonSet;

// The polygons with holes of the set, in the set's own order.
inline std::vector<BoostPolygon<int>> extractPolygons(const IntPolygonSet& set)
{
    return set.polygonsWithHoles();
}

} // namespace nkgeo::d2
