#pragma once
// The stored form of bend graphs in cereal archives. Every record writes its
// class version once per archive; BendGraphData is at version 1 (version 0
// had no coordinate system). Bend graphs come from project files: counts are
// read element by element (a damaged count ends at the stream's end instead of
// allocating), edge ends are checked against the vertex count, and a loaded
// graph whose bends do not name the ends of their edges, or whose vertex maps
// name missing flanges, is refused with NKCerealException.

#include <nkcad/bendgraph/bendgraph.h>
#include <nkcad/sheet/part.h>
#include <nkcore/classversions.h>
#include <nkcore/nkexception.h>
#include <nkcore/nkgraph/stored/graph.h>
#include <nkgeo/d2/areastored.h>
#include <nkgeo/d2/stored/segment.h>
#include <nkgeo/stored/values.h>

#include <cereal/cereal.hpp>
#include <cereal/types/array.hpp>
#include <cereal/types/map.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/variant.hpp>

#include <cstdint>

namespace nkcad::bendgraph::detail {

// A vector read one element at a time.
template <class T> struct GrowingVector {
    nkstd::vector<T>& values;

    template <class Archive> void save(Archive& archive) const
    {
        archive(cereal::make_size_tag(static_cast<cereal::size_type>(values.size())));
        for (const T& value : values) {
            archive(value);
        }
    }
    template <class Archive> void load(Archive& archive)
    {
        cereal::size_type size = 0;
        archive(cereal::make_size_tag(size));
        values.clear();
        for (cereal::size_type i = 0; i < size; ++i) {
            T value {};
            archive(value);
            values.push_back(std::move(value));
        }
    }
};

// An area inside a bend graph record: its class version once per archive,
// then the area's stored form.
struct VersionedArea {
    nkgeo::d2::Area& area;

    template <class Archive> void save(Archive& archive, std::uint32_t /*version*/) const
    {
        archive(cereal::make_nvp("area", static_cast<const nkgeo::d2::Area&>(area)));
    }
    template <class Archive> void load(Archive& archive, std::uint32_t /*version*/)
    {
        archive(cereal::make_nvp("area", area));
    }
};

inline VersionedArea versioned(nkgeo::d2::Area& area)
{
    return { area };
}
inline VersionedArea versioned(const nkgeo::d2::Area& area)
{
    return { const_cast<nkgeo::d2::Area&>(area) };
}

// The flanges of a legacy graph are bare areas, stored as every other area of
// the archive: behind the one class version of areas.
struct VersionedVertexArea {
    static VersionedArea record(nkgeo::d2::Area& area) { return versioned(area); }
    static VersionedArea record(const nkgeo::d2::Area& area) { return versioned(area); }
};

template <class T> GrowingVector<T> growing(nkstd::vector<T>& values)
{
    return { values };
}
template <class T> GrowingVector<T> growing(const nkstd::vector<T>& values)
{
    return { const_cast<nkstd::vector<T>&>(values) };
}

template <class GraphT> void checkLoadedGraph(const GraphT& graph)
{
    const auto vertexCount = graph.numVertices();
    for (const auto& edge : graph.edges()) {
        const Bend& bend = graph[edge];
        if (bend.data.valueless_by_exception() || bend.vertexBendData[0].vertex != edge.source()
            || bend.vertexBendData[1].vertex != edge.target()) {
            throw NKCerealException("bend graph: a bend does not name the ends of its edge");
        }
    }
    const BendGraphData& data = graph.graphData();
    if (data.bendToSurfaceVertices) {
        for (const auto& entry : *data.bendToSurfaceVertices) {
            if (entry.first >= vertexCount) {
                throw NKCerealException("bend graph: a surface list names a missing flange");
            }
        }
    }
    if (data.surfaceToBendVertex) {
        for (const auto& entry : *data.surfaceToBendVertex) {
            if (entry.second >= vertexCount) {
                throw NKCerealException("bend graph: a surface names a missing flange");
            }
        }
    }
}

} // namespace nkcad::bendgraph::detail

namespace nkcad {

template <class Archive> void serialize(Archive& archive, ProjectedFeature& feature, std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("nkcad::ProjectedFeature", version);
    archive(cereal::make_nvp("elementIndex", feature.elementIndex),
        cereal::make_nvp("outline", bendgraph::detail::growing(feature.outline)));
}

} // namespace nkcad

namespace nkcad::bendgraph {

template <class Archive> void serialize(Archive& archive, VertexData& data, std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("nkcad::bendgraph::VertexData", version);
    archive(cereal::make_nvp("area", detail::versioned(data.area)),
        cereal::make_nvp("projectedFeatures", detail::growing(data.projectedFeatures)));
}

template <class Archive> void serialize(Archive& archive, BendDataStandard& data, std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("nkcad::bendgraph::BendDataStandard", version);
    archive(cereal::make_nvp("radius", data.radius), cereal::make_nvp("angle", data.angle),
        cereal::make_nvp("area", detail::versioned(data.area)), cereal::make_nvp("extraLength", data.extraLength));
}

template <class Archive> void serialize(Archive& archive, VertexBendData& data, std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("nkcad::bendgraph::VertexBendData", version);
    std::uint64_t vertex = data.vertex;
    archive(cereal::make_nvp("vertex", vertex), cereal::make_nvp("bendFrame", data.bendFrame));
    data.vertex = vertex;
}

template <class Archive> void serialize(Archive& archive, Bend& bend, std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("nkcad::bendgraph::Bend", version);
    archive(cereal::make_nvp("data", bend.data), cereal::make_nvp("vertexBendData", bend.vertexBendData));
}

namespace detail {
// The surface lists of the flanges: a count, then per entry the key and a
// vector of vertices.
struct SurfaceListsRecord {
    std::map<nkgraph::Vertex, nkstd::vector<nkgraph::Vertex>>& map;

    template <class Archive> void save(Archive& archive) const
    {
        archive(cereal::make_size_tag(static_cast<cereal::size_type>(map.size())));
        for (auto& entry : map) {
            std::uint64_t key = entry.first;
            archive(cereal::make_map_item(key, growing(entry.second)));
        }
    }
    template <class Archive> void load(Archive& archive)
    {
        cereal::size_type size = 0;
        archive(cereal::make_size_tag(size));
        map.clear();
        for (cereal::size_type i = 0; i < size; ++i) {
            std::uint64_t key = 0;
            nkstd::vector<nkgraph::Vertex> value;
            archive(cereal::make_map_item(key, growing(value)));
            map.emplace_hint(map.end(), key, std::move(value));
        }
    }
};
} // namespace detail

} // namespace nkcad::bendgraph

namespace cereal {

// The two vertex maps, shared between copies of a graph, as shared-pointer
// records.
template <class Archive>
void save(Archive& archive, const std::map<nkgraph::Vertex, nkstd::vector<nkgraph::Vertex>>& map)
{
    archive(nkcad::bendgraph::detail::SurfaceListsRecord {
        const_cast<std::map<nkgraph::Vertex, nkstd::vector<nkgraph::Vertex>>&>(map) });
}
template <class Archive> void load(Archive& archive, std::map<nkgraph::Vertex, nkstd::vector<nkgraph::Vertex>>& map)
{
    archive(nkcad::bendgraph::detail::SurfaceListsRecord { map });
}

} // namespace cereal

namespace nkcad::bendgraph {

template <class Archive> void save(Archive& archive, const BendGraphData& data, std::uint32_t /*version*/)
{
    archive(cereal::make_nvp("part", data.part), cereal::make_nvp("bendToSurfaceVertices", data.bendToSurfaceVertices),
        cereal::make_nvp("surfaceToBendVertex", data.surfaceToBendVertex),
        cereal::make_nvp("coordinateSystem", data.coordinateSystem));
}

template <class Archive> void load(Archive& archive, BendGraphData& data, std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("nkcad::bendgraph::BendGraphData", version);
    archive(cereal::make_nvp("part", data.part), cereal::make_nvp("bendToSurfaceVertices", data.bendToSurfaceVertices),
        cereal::make_nvp("surfaceToBendVertex", data.surfaceToBendVertex));
    data.coordinateSystem = nkgeo::CoordinateSystem3d {};
    if (version >= 1) {
        archive(cereal::make_nvp("coordinateSystem", data.coordinateSystem));
    }
}

template <class Archive> void BendGraph::save(Archive& archive, std::uint32_t /*version*/) const
{
    archive(nkgraph::detail::AdjacencyListRecord<const BoostGraph> { boostGraph() });
}

template <class Archive> void BendGraph::load(Archive& archive, std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("nkcad::bendgraph::BendGraph", version);
    BendGraph read;
    archive(nkgraph::detail::AdjacencyListRecord<BoostGraph> { read.mutableBoostGraph() });
    detail::checkLoadedGraph(read);
    *this = std::move(read);
}

template <class Archive> void LegacyBendGraph::save(Archive& archive, std::uint32_t /*version*/) const
{
    archive(nkgraph::detail::AdjacencyListRecord<const BoostGraph, detail::VersionedVertexArea> { boostGraph() });
}

template <class Archive> void LegacyBendGraph::load(Archive& archive, std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("nkcad::bendgraph::LegacyBendGraph", version);
    LegacyBendGraph read;
    archive(nkgraph::detail::AdjacencyListRecord<BoostGraph, detail::VersionedVertexArea> { read.mutableBoostGraph() });
    detail::checkLoadedGraph(read);
    *this = std::move(read);
}

} // namespace nkcad::bendgraph

NK_CLASS_VERSION(nkcad::bendgraph::detail::VersionedArea)
NK_CLASS_VERSION(nkcad::ProjectedFeature)
NK_CLASS_VERSION(nkcad::bendgraph::VertexData)
NK_CLASS_VERSION(nkcad::bendgraph::BendDataStandard)
NK_CLASS_VERSION(nkcad::bendgraph::VertexBendData)
NK_CLASS_VERSION(nkcad::bendgraph::Bend)
NK_CLASS_VERSION(nkcad::bendgraph::BendGraphData)
NK_CLASS_VERSION(nkcad::bendgraph::BendGraph)
NK_CLASS_VERSION(nkcad::bendgraph::LegacyBendGraph)
