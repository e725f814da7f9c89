#pragma once
// What every copy of a Brep shares: the topology index, and four results that
// are computed once, in the first thread that asks for them, and then shared:
// the mesh, the mass values, the box and the tight box.

#include <nkcore/classversions.h>
#include <nkgeo/box.h>
#include <nkgeo/d3/breptopology.h>
#include <nkgeo/d3/polybrep.h>
#include <nkgeo/point.h>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>

#include <algorithm>
#include <future>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>

namespace cereal {
class PortableBinaryInputArchive;
class BinaryInputArchive;
} // namespace cereal

namespace nkgeo::d3 {

struct AreaVolumeCentroid {
    double area = 0.0;
    double volume = 0.0;
    Point3d centroid;
    friend bool operator==(const AreaVolumeCentroid&, const AreaVolumeCentroid&) = default;
};

class BrepSharedData {
public:
    using AreaVolumeCentroid = d3::AreaVolumeCentroid;

    // The topology of an empty body, until a stored body is read into it.
    BrepSharedData();
    explicit BrepSharedData(std::unique_ptr<BrepTopology> topology);
    // Each computation keeps the address of its object.
    BrepSharedData(const BrepSharedData&) = delete;
    BrepSharedData& operator=(const BrepSharedData&) = delete;
    ~BrepSharedData();

    const BrepTopology& topology() const { return *m_topology; }
    // Only before any Brep holds this object (the stored form's load).
    void setTopology(std::unique_ptr<BrepTopology> topology)
    {
        m_topology = std::move(topology);
        m_text.clear();
    }

    // A mesh made elsewhere (ahead of time, or read from a file); it counts as
    // computed. Only before any Brep holds this object.
    void setPolyBrep(PolyBrep mesh);
    void setAreaVolumeCentroid(const AreaVolumeCentroid& values);
    void setBoundingBox(const Box3d& box);
    void setTightBoundingBox(const Box3d& box);

    // Waiting on a result computes it in this thread unless another has; a
    // failed computation rethrows its exception on every request. The mesh
    // computed there never ends at a run's stop.
    std::shared_future<PolyBrep> polyBrep;
    // The mesh, as polyBrep gives it; within a run that is to stop before the
    // mesh is done, throws nkcore::DeadlineExceeded and keeps nothing of the
    // broken-off meshing, so that a later request meshes anew.
    const PolyBrep& mesh() const;
    std::shared_future<AreaVolumeCentroid> areaVolumeCentroid;
    std::shared_future<Box3d> boundingBox;
    std::shared_future<Box3d> tightBoundingBox;

    // The body (and the face colours it came with) as the kit's text. A body
    // read from text writes that text again, unchanged: the kit's reader
    // normalises directions and placements, so text written anew from what it
    // read would differ in the last digits from the text it was read from.
    bool save(std::ostream& os) const;
    bool saveText(std::ostream& os) const { return save(os); }
    // Replaces the topology; false (nothing changed) for text that is not one valid body.
    bool load(std::istream& is);

    // Writes every result already computed; pending and failed ones as absent.
    template <class Archive> void save(Archive& ar, const std::uint32_t /*version*/) const;
    // Results read count as computed. Throws NKCerealException for a body text
    // that is not one valid body, and for a mesh that does not fit the body.
    template <class Archive> void load(Archive& ar, const std::uint32_t /*version*/);

private:
    // A stored mesh must index the body's faces and edges.
    void checkStoredMesh(const PolyBrep& mesh) const;
    PolyBrep computeMesh() const;

    // A mesh made within a run, ahead of polyBrep's own computation, which takes it.
    mutable std::mutex m_meshAheadMutex;
    mutable std::optional<PolyBrep> m_meshAhead;

    std::unique_ptr<BrepTopology> m_topology;
    // The text the topology was read from; empty for a body made here.
    std::string m_text;
};

// The value of a result when it has been computed without failure; null while
// pending or after a failure. Never starts a computation.
template <class T> const T* readyValue(const std::shared_future<T>& result)
{
    if (!result.valid() || result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return nullptr;
    }
    try {
        return &result.get();
    } catch (...) {
        return nullptr;
    }
}

namespace detail {

// A string of a binary archive read in pieces, so that a damaged length fails
// at the end of the input instead of claiming its size in memory first.
struct BoundedText {
    std::string& text;
    template <class Archive> void load(Archive& ar)
    {
        cereal::size_type size = 0;
        ar(cereal::make_size_tag(size));
        text.clear();
        constexpr cereal::size_type piece = 1 << 16;
        for (cereal::size_type done = 0; done < size;) {
            const auto n = static_cast<std::size_t>(std::min(piece, size - done));
            const std::size_t at = text.size();
            text.resize(at + n);
            ar(cereal::binary_data(text.data() + at, n));
            done += n;
        }
    }
};

template <class Archive> void loadText(Archive& ar, const char* name, std::string& text)
{
    if constexpr (cereal::traits::is_text_archive<Archive>::value) {
        ar(cereal::make_nvp(name, text));
    } else {
        ar(cereal::make_nvp(name, BoundedText { text }));
    }
}

// The library's optional form ("nullopt", then "data") over a result, without copying it.
template <class T> struct StoredResult {
    const T* value = nullptr;
    template <class Archive> void save(Archive& ar) const
    {
        ar(cereal::make_nvp("nullopt", value == nullptr));
        if (value) {
            ar(cereal::make_nvp("data", *value));
        }
    }
};

template <class T> struct LoadedResult {
    std::optional<T>& value;
    template <class Archive> void load(Archive& ar)
    {
        // A byte, not a bool: damaged data must not make a bool without a bool value.
        std::uint8_t absent = 1;
        if constexpr (std::is_same_v<Archive,
                          cereal::PortableBinaryInputArchive> || std::is_same_v<Archive, cereal::BinaryInputArchive>) {
            ar(cereal::make_nvp("nullopt", absent));
        } else {
            bool flag = true;
            ar(cereal::make_nvp("nullopt", flag));
            absent = flag ? 1 : 0;
        }
        if (absent == 0) {
            value.emplace();
            ar(cereal::make_nvp("data", *value));
        }
    }
};

} // namespace detail

template <class Archive> void serialize(Archive& ar, AreaVolumeCentroid& values, const std::uint32_t /*version*/)
{
    ar(values.area, values.volume, values.centroid);
}

template <class Archive> void BrepSharedData::save(Archive& ar, const std::uint32_t /*version*/) const
{
    std::ostringstream text;
    text.precision(19);
    save(text);
    ar(cereal::make_nvp("str", text.str()));
    ar(cereal::make_nvp("polyBrep", detail::StoredResult<PolyBrep> { readyValue(polyBrep) }),
        cereal::make_nvp(
            "areaVolumeCentroid", detail::StoredResult<AreaVolumeCentroid> { readyValue(areaVolumeCentroid) }),
        cereal::make_nvp("boundingBox", detail::StoredResult<Box3d> { readyValue(boundingBox) }),
        cereal::make_nvp("tightBoundingBox", detail::StoredResult<Box3d> { readyValue(tightBoundingBox) }));
}

template <class Archive> void BrepSharedData::load(Archive& ar, const std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("nkgeo::d3::BrepSharedData", version);
    std::string text;
    detail::loadText(ar, "str", text);
    std::istringstream is(text);
    if (!load(is)) {
        throw NKCerealException("");
    }
    std::optional<PolyBrep> mesh;
    std::optional<AreaVolumeCentroid> values;
    std::optional<Box3d> box;
    std::optional<Box3d> tightBox;
    ar(cereal::make_nvp("polyBrep", detail::LoadedResult<PolyBrep> { mesh }),
        cereal::make_nvp("areaVolumeCentroid", detail::LoadedResult<AreaVolumeCentroid> { values }),
        cereal::make_nvp("boundingBox", detail::LoadedResult<Box3d> { box }),
        cereal::make_nvp("tightBoundingBox", detail::LoadedResult<Box3d> { tightBox }));
    if (mesh) {
        checkStoredMesh(*mesh);
        setPolyBrep(std::move(*mesh));
    }
    if (values) {
        setAreaVolumeCentroid(*values);
    }
    if (box) {
        setBoundingBox(*box);
    }
    if (tightBox) {
        setTightBoundingBox(*tightBox);
    }
}

} // namespace nkgeo::d3

CEREAL_CLASS_VERSION(nkgeo::d3::BrepSharedData, 0)
