#pragma once
// The program's handle on one body: descriptor queries answered from the shared
// topology index, and per-copy face colours. Held by shared pointer to const
// wherever it is used, so copies of parts, sheets and graphs share one body.

#include <nkcore/classversions.h>
#include <nkgeo/d3/brepshareddata.h>
#include <nkgeo/d3/descriptors.h>
#include <nkgeo/vector.h>

#include <cereal/cereal.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/string.hpp>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace nkgeo::d2 {
class Area;
} // namespace nkgeo::d2

namespace nkgeo::d3 {

using EdgeDescriptor = std::uint32_t;

class Brep : public std::enable_shared_from_this<Brep> {
public:
    using List = BrepTopology::List;

    Brep();
    explicit Brep(std::shared_ptr<const BrepSharedData> sharedData);
    Brep(const Brep& other);
    Brep(Brep&& other) noexcept;
    Brep& operator=(const Brep& other);
    Brep& operator=(Brep&& other) noexcept;
    ~Brep();

    static std::shared_ptr<Brep> create();
    static std::shared_ptr<Brep> create(std::shared_ptr<const BrepSharedData> sharedData);
    // The area swept along the vector by the vector's length (along +z when the
    // vector has no direction); a body without faces for an empty area.
    static std::shared_ptr<Brep> fromArea(const d2::Area& area, const Vector3d& vector);
    // The common path of every freshly built kit body.
    static std::shared_ptr<Brep> fromKitBody(kit::Body body);

    const std::shared_ptr<const BrepSharedData>& sharedData() const { return m_sharedData; }
    const BrepTopology& topology() const { return m_sharedData->topology(); }

    Vector3d faceColor(FaceDescriptor f) const { return m_faceColors[f.value()]; }
    void setFaceColor(FaceDescriptor f, const Vector3d& color) { m_faceColors[f.value()] = color; }
    std::vector<Vector3d> defaultFaceColors() const;
    std::vector<Vector3d> faceColorsFromKit() const { return defaultFaceColors(); }
    Vector3d kitFaceColor(FaceDescriptor f) const;
    void resetFaceColors() { m_faceColors = defaultFaceColors(); }

    std::uint32_t edgeCount() const { return topology().edgeCount; }
    std::uint32_t faceCount() const { return topology().faceCount; }
    std::uint32_t vertexCount() const { return topology().vertexCount; }
    std::uint32_t faceUseCount() const { return 2 * faceCount(); }
    std::uint32_t regionCount() const { return static_cast<std::uint32_t>(topology().regionShells.size()); }
    std::uint32_t shellCount() const { return static_cast<std::uint32_t>(topology().shellRegions.size()); }
    bool isValid(FaceDescriptor f) const { return f.value() < faceCount(); }
    bool isValid(EdgeDescriptor e) const { return e < edgeCount(); }

    static std::pair<FaceUseDescriptor, FaceUseDescriptor> faceUses(FaceDescriptor f)
    {
        return { FaceUseDescriptor(2 * f.value()), FaceUseDescriptor(2 * f.value() + 1) };
    }
    static FaceDescriptor faceOf(FaceUseDescriptor u) { return FaceDescriptor(u.value() >> 1); }
    static bool isFrontSide(FaceUseDescriptor u) { return (u.value() & 1) == 0; }
    static FaceUseDescriptor otherFaceUse(FaceUseDescriptor u) { return FaceUseDescriptor(u.value() ^ 1u); }
    static FaceUseDescriptor oppositeFaceUse(FaceUseDescriptor u) { return otherFaceUse(u); }
    static LoopUseDescriptor oppositeLoopUse(LoopUseDescriptor u) { return LoopUseDescriptor(u.value() ^ 1u); }

    std::uint32_t firstLoop(FaceDescriptor f) const { return topology().faceLoopRanges[f.value()].first; }
    std::uint32_t firstLoop(FaceUseDescriptor u) const { return firstLoop(faceOf(u)); }
    LoopUseDescriptor outerLoopUse(FaceUseDescriptor u) const
    {
        return LoopUseDescriptor((firstLoop(u) << 1) | (u.value() & 1));
    }
    List innerLoops(FaceDescriptor f) const;
    // The inner loop uses of the face use's side; the outer one is not among them.
    std::vector<LoopUseDescriptor> loopUses(FaceUseDescriptor u) const;
    std::vector<LoopUseDescriptor> innerLoopUses(FaceUseDescriptor u) const { return loopUses(u); }
    const List& loopEdgeUses(std::uint32_t loop) const { return topology().loopEdgeUses[loop]; }
    std::vector<EdgeUseDescriptor> edgeUses(LoopUseDescriptor lu) const;

    EdgeDescriptor edgeOf(EdgeUseDescriptor eu) const { return topology().coedgeEdges[eu.value() >> 1]; }
    const List& edgeUses(EdgeDescriptor e) const { return topology().edgeEdgeUses[e]; }
    EdgeUseDescriptor partnerEdgeUse(EdgeUseDescriptor eu) const;
    LoopUseDescriptor loopUseOf(EdgeUseDescriptor eu) const
    {
        return LoopUseDescriptor((topology().coedgeLoops[eu.value() >> 1] << 1) | (eu.value() & 1));
    }
    FaceUseDescriptor faceUseOf(EdgeUseDescriptor eu) const
    {
        return FaceUseDescriptor((topology().coedgeFaces[eu.value() >> 1] << 1) | (eu.value() & 1));
    }
    bool isReversed(EdgeUseDescriptor eu) const
    {
        const bool b = topology().coedgeReversed[eu.value() >> 1];
        return (eu.value() & 1) == 0 ? b : !b;
    }
    std::pair<std::uint32_t, std::uint32_t> edgeVertices(EdgeDescriptor e) const
    {
        return { topology().edgeVertices[2 * e], topology().edgeVertices[2 * e + 1] };
    }
    const List& vertexFaces(std::uint32_t vertex) const { return topology().vertexFaces[vertex]; }

    const List& regionShells(std::uint32_t region) const { return topology().regionShells[region]; }
    std::uint32_t regionFirstShell(std::uint32_t region) const { return topology().regionFirstShells[region]; }
    std::uint32_t shellRegion(std::uint32_t shell) const { return topology().shellRegions[shell]; }
    const List& shellFaceUses(std::uint32_t shell) const { return topology().shellFaceUses[shell]; }
    std::uint32_t faceUseShell(FaceUseDescriptor u) const { return topology().faceUseShells[u.value()]; }

    std::vector<FaceUseDescriptor> adjacentFaceUses(FaceUseDescriptor u) const;
    std::vector<EdgeDescriptor> commonOuterEdges(FaceUseDescriptor a, FaceUseDescriptor b) const;

    // Writes the shared data (once per archive, shared again on load) and the face colours.
    template <class Archive> void save(Archive& ar, const std::uint32_t version) const;
    // Reads every stored form up to the newest; newer ones, a body text that is
    // not one valid body, and colours that do not fit the faces throw NKCerealException.
    template <class Archive> void load(Archive& ar, const std::uint32_t version);

private:
    std::shared_ptr<const BrepSharedData> m_sharedData;
    std::vector<Vector3d> m_faceColors;
};

// A new shared copy: shares everything but the face colours.
std::shared_ptr<Brep> makeSharedBrep(const Brep& brep);

namespace detail {

// The mass values of the oldest stored bodies, read and dropped.
struct LegacyAvc {
    double area = 0.0;
    double volume = 0.0;
    Point3d centroid;
    template <class Archive> void serialize(Archive& ar, const std::uint32_t /*version*/)
    {
        ar(area, volume, centroid);
    }
};

// The shared data of stored bodies of the fourth form (no class version).
struct LegacyBsd {
    std::string str;
    PolyBrep polyBrep;
    LegacyAvc areaVolumeCentroid;
    template <class Archive> void save(Archive& ar) const
    {
        ar(cereal::make_nvp("str", str), cereal::make_nvp("polyBrep", polyBrep),
            cereal::make_nvp("areaVolumeCentroid", areaVolumeCentroid));
    }
    template <class Archive> void load(Archive& ar)
    {
        loadText(ar, "str", str);
        ar(cereal::make_nvp("polyBrep", polyBrep), cereal::make_nvp("areaVolumeCentroid", areaVolumeCentroid));
    }
};

inline constexpr std::uint32_t brepVersion = 4;

std::shared_ptr<BrepSharedData> sharedDataFromText(const std::string& text);

} // namespace detail

template <class Archive> void Brep::save(Archive& ar, const std::uint32_t /*version*/) const
{
    ar(cereal::make_nvp("brepSharedData", std::const_pointer_cast<BrepSharedData>(m_sharedData)),
        cereal::make_nvp("colors", detail::storedList(m_faceColors)));
}

template <class Archive> void Brep::load(Archive& ar, const std::uint32_t version)
{
    if (version > detail::brepVersion) {
        nkcore::throwNewerClassVersion("nkgeo::d3::Brep", version, detail::brepVersion);
    }
    std::shared_ptr<BrepSharedData> data;
    bool colorsStored = true;
    if (version == 4) {
        ar(cereal::make_nvp("brepSharedData", data));
        if (!data) {
            throw NKCerealException("");
        }
    } else if (version == 3) {
        std::shared_ptr<detail::LegacyBsd> legacy;
        ar(cereal::make_nvp("BrepSharedData", legacy));
        if (!legacy) {
            throw NKCerealException("");
        }
        data = detail::sharedDataFromText(legacy->str);
    } else {
        std::string text;
        std::unique_ptr<PolyBrep> mesh;
        detail::loadText(ar, "str", text);
        ar(cereal::make_nvp("polyBrep", mesh));
        if (version >= 1) {
            detail::LegacyAvc dropped;
            ar(dropped);
        }
        data = detail::sharedDataFromText(text);
        colorsStored = false;
    }
    m_sharedData = data;
    if (colorsStored) {
        std::vector<Vector3d> colors;
        ar(cereal::make_nvp("colors", detail::storedList(colors)));
        if (colors.size() != faceCount()) {
            throw NKCerealException("stored face colours do not fit the body");
        }
        m_faceColors = std::move(colors);
    } else {
        m_faceColors = defaultFaceColors();
    }
}

} // namespace nkgeo::d3

CEREAL_CLASS_VERSION(nkgeo::d3::Brep, 4)
CEREAL_CLASS_VERSION(nkgeo::d3::detail::LegacyAvc, 0)
