/*
 * Answers adjacency questions about a solid from index tables in a shared, constant topology; a
 * copy shares that data and keeps its own face colours. A use packs an index and a side into one
 * number: the lowest bit is the side, the bits above it the index, so flipping that bit gives the
 * twin on the other side. Queries build on each other: a face use leads to its loop uses, these to
 * edge uses, and the partner across an edge to the neighbouring face use.
 */
#include <nkgeo/d3/brep.h>

#include <algorithm>

namespace nkgeo::d3 {
namespace {

// The grey of faces that carry no colour of their own.
const Vector3d defaultGrey { 0.6, 0.6, 0.6 };

} // namespace

Brep::Brep()
    : m_sharedData(std::make_shared<const BrepSharedData>())
{
}

// The colours are derived from the shared topology, so the pointer must not be null and
// m_sharedData has to be initialised before m_faceColors.
Brep::Brep(std::shared_ptr<const BrepSharedData> sharedData)
    : m_sharedData(std::move(sharedData))
    , m_faceColors(defaultFaceColors())
{
}

// The self reference is never copied: it belongs to the owner of this object.
Brep::Brep(const Brep& other)
    : std::enable_shared_from_this<Brep>()
    , m_sharedData(other.m_sharedData)
    , m_faceColors(other.m_faceColors)
{
}

// Leaves other with a null data pointer: it must be assigned again before its topology is queried.
Brep::Brep(Brep&& other) noexcept
    : std::enable_shared_from_this<Brep>()
    , m_sharedData(std::move(other.m_sharedData))
    , m_faceColors(std::move(other.m_faceColors))
{
}

// The self reference stays with this object here too.
Brep& Brep::operator=(const Brep& other)
{
    m_sharedData = other.m_sharedData;
    m_faceColors = other.m_faceColors;
    return *this;
}

Brep& Brep::operator=(Brep&& other) noexcept
{
    m_sharedData = std::move(other.m_sharedData);
    m_faceColors = std::move(other.m_faceColors);
    return *this;
}

Brep::~Brep() = default;

std::shared_ptr<Brep> Brep::create()
{
    return std::make_shared<Brep>();
}

std::shared_ptr<Brep> Brep::create(std::shared_ptr<const BrepSharedData> sharedData)
{
    return std::make_shared<Brep>(std::move(sharedData));
}

// Copies the colours but shares the body data, and gives the copy an owner of its own.
std::shared_ptr<Brep> makeSharedBrep(const Brep& brep)
{
    return std::make_shared<Brep>(brep);
}

std::vector<Vector3d> Brep::defaultFaceColors() const
{
    // The kit's colours count only as a complete set, one per face; otherwise all faces turn grey.
    if (topology().kitFaceColors.size() == faceCount()) {
        return topology().kitFaceColors;
    }
    return std::vector<Vector3d>(faceCount(), defaultGrey);
}

Vector3d Brep::kitFaceColor(FaceDescriptor f) const
{
    const auto& colors = topology().kitFaceColors;
    return f.value() < colors.size() ? colors[f.value()] : defaultGrey;
}

Brep::List Brep::innerLoops(FaceDescriptor f) const
{
    const auto [first, last] = topology().faceLoopRanges[f.value()];
    List loops;
    // The first loop of the range is the outer one. Range (4, 6) gives 5 and 6, range (4, 4) gives
    // nothing. The test against 0 ends the loop should l wrap around.
    for (std::uint32_t l = first + 1; l <= last && l != 0; ++l) {
        loops.push_back(l);
    }
    return loops;
}

std::vector<LoopUseDescriptor> Brep::loopUses(FaceUseDescriptor u) const
{
    std::vector<LoopUseDescriptor> uses;
    for (const auto l : innerLoops(faceOf(u))) {
        // Inner loop 5 seen from side 1 becomes use 11.
        uses.emplace_back((l << 1) | (u.value() & 1));
    }
    return uses;
}

std::vector<EdgeUseDescriptor> Brep::edgeUses(LoopUseDescriptor lu) const
{
    const List& list = topology().loopEdgeUses[lu.value() >> 1];
    std::vector<EdgeUseDescriptor> uses;
    uses.reserve(list.size());
    if ((lu.value() & 1) == 0) {
        for (const auto e : list) {
            uses.emplace_back(e);
        }
    } else {
        // The back side walks the loop the other way with each use replaced by its twin: 4, 6, 8
        // becomes 9, 7, 5.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            uses.emplace_back(*it ^ 1u);
        }
    }
    return uses;
}

EdgeUseDescriptor Brep::partnerEdgeUse(EdgeUseDescriptor eu) const
{
    const List& list = edgeUses(edgeOf(eu));
    const auto it = std::find(list.begin(), list.end(), eu.value());
    const std::size_t p = static_cast<std::size_t>(it - list.begin());
    const std::uint32_t twin = eu.value() ^ 1u;
    const std::uint32_t next = list[(p + 1) % list.size()];
    const std::uint32_t prev = list[(p + list.size() - 1) % list.size()];
    // In the radial list 4, 8, 9, 5 the partner of 4 is 8; for 8 the next entry is its twin 9, so
    // the previous one, 4, is taken. An edge with a single coedge has just the two twins, and the
    // twin itself is returned.
    return EdgeUseDescriptor(next != twin ? next : prev);
}

std::vector<FaceUseDescriptor> Brep::adjacentFaceUses(FaceUseDescriptor u) const
{
    std::vector<EdgeUseDescriptor> uses = edgeUses(outerLoopUse(u));
    for (const auto lu : loopUses(u)) {
        const auto inner = edgeUses(lu);
        uses.insert(uses.end(), inner.begin(), inner.end());
    }
    std::vector<FaceUseDescriptor> faces;
    faces.reserve(uses.size());
    for (const auto e : uses) {
        faces.push_back(faceUseOf(partnerEdgeUse(e)));
    }
    // commonOuterEdges searches this result by bisection, so it must stay sorted.
    std::sort(faces.begin(), faces.end());
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    return faces;
}

// Neighbours across holes pass the adjacency test, yet edges are compared on the outer loops
// alone, so the result can be empty for adjacent faces.
std::vector<EdgeDescriptor> Brep::commonOuterEdges(FaceUseDescriptor a, FaceUseDescriptor b) const
{
    const auto adjacent = adjacentFaceUses(a);
    if (!std::binary_search(adjacent.begin(), adjacent.end(), b)) {
        return {};
    }
    const auto usesB = edgeUses(outerLoopUse(b));
    std::vector<EdgeDescriptor> edges;
    for (const auto e : edgeUses(outerLoopUse(a))) {
        const EdgeDescriptor edge = edgeOf(e);
        if (std::any_of(usesB.begin(), usesB.end(), [&](EdgeUseDescriptor x) { return edgeOf(x) == edge; })) {
            edges.push_back(edge);
        }
    }
    return edges;
}

} // namespace nkgeo::d3
