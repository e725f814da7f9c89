#include "boostpolygon.h"
#include "intrange.h"

#include <nkgeo/nest/intpolygonset.h>

#include <algorithm>

namespace nkgeo::d2 {

namespace bpl = boost::polygon;
namespace ops = boost::polygon::operators;

namespace {

// Boost.Polygon's rectilinear polygon formation leaks its partial tails when a
// ring repeats a vertex or runs back along its own edge (equal neighbouring
// coordinates in the compact form). Dropping repeated and collinear vertices
// leaves the same region; a ring with fewer than four corners left encloses
// nothing and comes back empty.
std::vector<std::int32_t> withoutDegenerateCorners(const RectilinearPolygon& polygon)
{
    if (polygon.coordinates.size() < 4 || polygon.coordinates.size() % 2 != 0) {
        return {};
    }
    IntRing points(toPoints(polygon));
    if (!withinIntRange(points)) {
        points = clippedToIntRange(points);
    }
    dropDegenerateCorners(points);
    if (points.size() < 4) {
        return {};
    }
    if (points[0].y != points[1].y) {
        std::rotate(points.begin(), points.begin() + 1, points.end());
    }
    std::vector<std::int32_t> c;
    c.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        c.push_back(i % 2 == 0 ? points[i].x : points[i].y);
    }
    return c;
}

// Every ring enters a set clipped into the range Boost.Polygon works in: the
// part of its region beyond that range is left out. A ring inside the range is
// used as it is.
const IntRing& inIntRange(const IntRing& ring, IntRing& clipped)
{
    if (withinIntRange(ring)) {
        return ring;
    }
    clipped = clippedToIntRange(ring);
    return clipped;
}

} // namespace

IntPolygonSet::IntPolygonSet()
    : data_(std::make_unique<Data>())
{
}
IntPolygonSet::IntPolygonSet(const IntPolygonSet& other)
    : data_(std::make_unique<Data>(*other.data_))
{
}
// A moved-from set stays a usable empty set.
IntPolygonSet::IntPolygonSet(IntPolygonSet&& other)
    : data_(std::make_unique<Data>())
{
    std::swap(data_, other.data_);
}
IntPolygonSet& IntPolygonSet::operator=(const IntPolygonSet& other)
{
    if (this != &other) {
        data_ = std::make_unique<Data>(*other.data_);
    }
    return *this;
}
IntPolygonSet& IntPolygonSet::operator=(IntPolygonSet&& other) noexcept
{
    std::swap(data_, other.data_);
    return *this;
}
IntPolygonSet::~IntPolygonSet() = default;

void IntPolygonSet::insert(const IntRing& ring)
{
    if (ring.size() < 2) {
        return;
    }
    IntRing clipped;
    data_->set.insert(bp::toBoost(inIntRange(ring, clipped)));
}

void IntPolygonSet::insert(const BoostPolygon<int>& polygon)
{
    const auto inside = [](const IntRing& r) { return withinIntRange(r); };
    if (inside(polygon.outer) && std::all_of(polygon.holes.begin(), polygon.holes.end(), inside)) {
        data_->set.insert(bp::toBoost(polygon));
        return;
    }
    // Clipping keeps a region minus its holes: each ring is clipped on its own,
    // and a hole wholly beyond the range has nothing left to take away.
    BoostPolygon<int> clipped;
    clipped.outer = clippedToIntRange(polygon.outer);
    if (clipped.outer.empty()) {
        return;
    }
    for (const IntRing& h : polygon.holes) {
        IntRing hole = clippedToIntRange(h);
        if (!hole.empty()) {
            clipped.holes.push_back(std::move(hole));
        }
    }
    data_->set.insert(bp::toBoost(clipped));
}

void IntPolygonSet::insertVertexSequence(const IntRing& ring, bool counterClockwise, bool isHole)
{
    IntRing clipped;
    const IntRing& inside = inIntRange(ring, clipped);
    std::vector<bp::Point> points;
    points.reserve(inside.size());
    for (const IntPoint& p : inside) {
        points.push_back(bp::toBoost(p));
    }
    data_->set.insert_vertex_sequence(points.begin(), points.end(),
        counterClockwise ? boost::polygon::COUNTERCLOCKWISE : boost::polygon::CLOCKWISE, isHole);
}

void IntPolygonSet::unite(const IntPolygonSet& other)
{
    ops::operator|=(data_->set, other.data_->set);
}

void IntPolygonSet::subtract(const IntPolygonSet& other)
{
    ops::operator-=(data_->set, other.data_->set);
}

void IntPolygonSet::intersect(const IntPolygonSet& other)
{
    ops::operator&=(data_->set, other.data_->set);
}

void IntPolygonSet::clear()
{
    // A fresh set: Boost's own clear would keep what the set has learnt of
    // its edges' angles, and the next Boolean would take another road.
    data_->set = boost::polygon::polygon_set_data<int>();
}

bool IntPolygonSet::empty() const
{
    return polygons().empty();
}

std::vector<IntRing> IntPolygonSet::polygons() const
{
    std::vector<bp::Polygon> out;
    data_->set.get(out);
    std::vector<IntRing> result;
    result.reserve(out.size());
    for (const bp::Polygon& p : out) {
        result.push_back(bp::fromBoostRing(p));
    }
    return result;
}

std::vector<BoostPolygon<int>> IntPolygonSet::polygonsWithHoles() const
{
    std::vector<bp::PolygonWithHoles> out;
    data_->set.get(out);
    std::vector<BoostPolygon<int>> result;
    result.reserve(out.size());
    for (const bp::PolygonWithHoles& p : out) {
        BoostPolygon<int> q;
        q.outer = bp::fromBoostRing(p);
        for (auto h = p.begin_holes(); h != p.end_holes(); ++h) {
            q.holes.push_back(bp::fromBoostRing(*h));
        }
        result.push_back(std::move(q));
    }
    return result;
}

std::int64_t IntPolygonSet::area() const
{
    std::int64_t sum = 0;
    for (const BoostPolygon<int>& p : polygonsWithHoles()) {
        sum += std::abs(d2::area(p.outer));
        for (const IntRing& h : p.holes) {
            sum -= std::abs(d2::area(h));
        }
    }
    return sum;
}

RectilinearPolygonSet::RectilinearPolygonSet()
    : data_(std::make_unique<Data>())
{
}
RectilinearPolygonSet::RectilinearPolygonSet(const RectilinearPolygonSet& other)
    : data_(std::make_unique<Data>(*other.data_))
{
}
// A moved-from set stays a usable empty set.
RectilinearPolygonSet::RectilinearPolygonSet(RectilinearPolygonSet&& other)
    : data_(std::make_unique<Data>())
{
    std::swap(data_, other.data_);
}
RectilinearPolygonSet& RectilinearPolygonSet::operator=(const RectilinearPolygonSet& other)
{
    if (this != &other) {
        data_ = std::make_unique<Data>(*other.data_);
    }
    return *this;
}
RectilinearPolygonSet& RectilinearPolygonSet::operator=(RectilinearPolygonSet&& other) noexcept
{
    std::swap(data_, other.data_);
    return *this;
}
RectilinearPolygonSet::~RectilinearPolygonSet() = default;

void RectilinearPolygonSet::insert(const RectilinearPolygon& polygon)
{
    const RectilinearPolygon checked(withoutDegenerateCorners(polygon));
    if (checked.coordinates.empty()) {
        return;
    }
    data_->set.insert(bp::toBoost(checked));
}

void RectilinearPolygonSet::insert(const RectilinearPolygon& polygon, bool isHole)
{
    const RectilinearPolygon checked(withoutDegenerateCorners(polygon));
    if (checked.coordinates.empty()) {
        return;
    }
    data_->set.insert(bp::toBoost(checked), isHole);
}

void RectilinearPolygonSet::insert(const RectilinearPolygonWithHoles& polygon)
{
    RectilinearPolygonWithHoles checked;
    checked.outer = RectilinearPolygon(withoutDegenerateCorners(polygon.outer));
    if (checked.outer.coordinates.empty()) {
        return;
    }
    for (const RectilinearPolygon& h : polygon.holes) {
        RectilinearPolygon hole(withoutDegenerateCorners(h));
        if (!hole.coordinates.empty()) {
            checked.holes.push_back(std::move(hole));
        }
    }
    data_->set.insert(bp::toBoost(checked));
}

void RectilinearPolygonSet::subtract(const RectilinearPolygonSet& other)
{
    ops::operator-=(data_->set, other.data_->set);
}

void RectilinearPolygonSet::intersect(const RectilinearPolygonSet& other)
{
    ops::operator&=(data_->set, other.data_->set);
}

void RectilinearPolygonSet::clear()
{
    // The set's orientation is fixed at its construction; clearing keeps it.
    data_->set.clear();
}

bool RectilinearPolygonSet::empty() const
{
    return polygonsWithHoles().empty();
}

std::vector<RectilinearPolygonWithHoles> RectilinearPolygonSet::polygonsWithHoles() const
{
    std::vector<bp::Polygon90WithHoles> out;
    data_->set.get(out);
    std::vector<RectilinearPolygonWithHoles> result;
    result.reserve(out.size());
    for (const bp::Polygon90WithHoles& p : out) {
        RectilinearPolygonWithHoles q;
        q.outer.coordinates.assign(p.begin_compact(), p.end_compact());
        for (auto h = p.begin_holes(); h != p.end_holes(); ++h) {
            q.holes.push_back(bp::fromBoost(*h));
        }
        result.push_back(std::move(q));
    }
    return result;
}

std::int64_t RectilinearPolygonSet::area() const
{
    std::int64_t sum = 0;
    for (const RectilinearPolygonWithHoles& p : polygonsWithHoles()) {
        sum += std::abs(d2::area(p.outer));
        for (const RectilinearPolygon& h : p.holes) {
            sum -= std::abs(d2::area(h));
        }
    }
    return sum;
}

} // namespace nkgeo::d2
