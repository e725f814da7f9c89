#include "documentgraph/archivebuffers.h"
#include "documentgraph/gziparchivesink.h"

#include <kelo/base/cam/stored/legacybendgraphconversions.h>
#include <kelo/base/cam/twodimrepresentationbuilder.h>
#include <kelo/base/cam/twodimrepresentationqueries.h>
#include <kelo/base/document/projectfileexceptions.h>
#include <kelo/base/documentgraph/consistency.h>
#include <kelo/base/documentgraph/graphqueries.h>
#include <kelo/base/documentgraph/projectfile.h>
#include <kelo/base/documentgraph/projectfilebytes.h>
#include <kelo/base/documentgraph/stored/graphnodestored.h>
#include <kelo/base/documentgraph/stored/qtbinary.h>
#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkcore/classversions.h>
#include <nkcore/deadline.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d3/assemblystored.h>
#include <nkgeo/stored/bitmap.h>
#include <nkgeo/stored/portableinput.h>
#include <nkgeo/stored/writtenversions.h>
#include <nkqtbase/numericsetting.h>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/types/memory.hpp>
#include <spdlog/spdlog.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

namespace kelo {

using cereal::PortableBinaryInputArchive;
using cereal::PortableBinaryOutputArchive;

namespace storedgraph {

// Wrappers give each record its own type, so the archive writes each class
// version once, at the record's first occurrence.
struct StoredGraph {
    DocumentGraph& value;
    // Where the archive's bytes end, so that counts can be checked against
    // the bytes left; null when writing.
    std::istream* in = nullptr;
    std::uint64_t size = 0;
};
struct StoredArcData {
    ArcData& value;
};
struct StoredIndividualSource {
    cam::IndividualSource& value;
};
struct StoredGraphData {
    GraphData& value;
};

} // namespace storedgraph
} // namespace kelo

NK_CLASS_VERSION(kelo::FileHeader)
NK_CLASS_VERSION(kelo::storedgraph::StoredGraphData)
NK_CLASS_VERSION(kelo::storedgraph::StoredGraph)
NK_CLASS_VERSION(kelo::storedgraph::StoredArcData)
NK_CLASS_VERSION(kelo::storedgraph::StoredIndividualSource)

namespace kelo {

void save(PortableBinaryOutputArchive& ar, const FileHeader& header, std::uint32_t)
{
    ar(header.thumbnail);
}

void load(PortableBinaryInputArchive& ar, FileHeader& header, std::uint32_t version)
{
    if (version == 0) {
        throw OutdatedStructureException("");
    }
    if (version != 1) {
        throw UnsupportedVersionException(nkcore::NewerClassVersion("kelo::FileHeader", version, 1).what());
    }
    ar(header.thumbnail);
}

namespace storedgraph {

std::uint64_t bytesLeft(const StoredGraph& s)
{
    const auto at = s.in->tellg();
    if (at < 0) {
        return 0;
    }
    return s.size - std::min<std::uint64_t>(s.size, static_cast<std::uint64_t>(at));
}

void save(PortableBinaryOutputArchive& ar, const StoredIndividualSource& s, std::uint32_t)
{
    ar(std::const_pointer_cast<nkgeo::d3::Assembly>(s.value.assembly));
}
void load(PortableBinaryInputArchive& ar, StoredIndividualSource& s, std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("kelo::storedgraph::StoredIndividualSource", version);
    std::shared_ptr<nkgeo::d3::Assembly> assembly;
    ar(assembly);
    s.value.assembly = std::move(assembly);
}

void save(PortableBinaryOutputArchive& ar, const StoredArcData& s, std::uint32_t)
{
    nkgeo::stored::saveCount(ar, s.value.individualSources.size());
    for (auto& source : s.value.individualSources) {
        ar(StoredIndividualSource { source });
    }
}
void load(PortableBinaryInputArchive& ar, StoredArcData& s, std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("kelo::storedgraph::StoredArcData", version);
    auto& list = s.value.individualSources;
    nkgeo::stored::loadEach(list, nkgeo::stored::loadCount(ar), [&] {
        cam::IndividualSource source;
        StoredIndividualSource stored { source };
        ar(stored);
        list.push_back(std::move(source));
    });
}

void save(PortableBinaryOutputArchive& ar, const StoredGraphData& s, std::uint32_t)
{
    ar(s.value.userData(), s.value.migrationLevel());
}
void load(PortableBinaryInputArchive& ar, StoredGraphData& s, std::uint32_t version)
{
    // A newer record may hold members after these; reading on would take
    // the rest of the file out of step.
    nkcore::refuseNewerClassVersion("kelo::storedgraph::StoredGraphData", version);
    s.value = GraphData();
    switch (version) {
    case 0:
    case 1: {
        // A title, in version 0 an assembly, and the project's attachments:
        // all from before the graph had user data.
        QString text;
        ar(text);
        if (version == 0) {
            std::shared_ptr<nkgeo::d3::Assembly> assembly;
            ar(assembly);
        }
        loadLegacyAttachments(ar);
        s.value.setMigrationLevel(0);
        break;
    }
    case 2:
        ar(s.value.userData());
        s.value.setMigrationLevel(0);
        break;
    default: {
        std::int32_t level = 0;
        ar(s.value.userData(), level);
        s.value.setMigrationLevel(level);
        break;
    }
    }
}

void save(PortableBinaryOutputArchive& ar, const StoredGraph& s, std::uint32_t)
{
    const auto& graph = s.value;
    constexpr auto limit = std::numeric_limits<std::uint32_t>::max();
    if (graph.numVertices() > limit || graph.numEdges() > limit) {
        throw NKCerealException("graph too large to store");
    }
    ar(static_cast<std::uint32_t>(graph.numVertices()), static_cast<std::uint32_t>(graph.numEdges()));
    // The records of the nodes after the first are written without the
    // archive's lookup of their class versions.
    const nkgeo::stored::WrittenVersions versions(ar);
    // Each node as the archive writes a shared pointer: its id, and the node
    // where it first occurs. The class versions of node, content and the
    // records every content holds go with the first node written; the nodes
    // after it are written as the archive would write them, without its
    // lookup of those versions for each.
    bool versionsWritten = false;
    for (const auto v : graph.vertices()) {
        const auto& node = graph[v];
        const std::uint32_t id = ar.registerSharedPointer(node);
        ar(id);
        if ((id & cereal::detail::msb_32bit) == 0) {
            continue;
        }
        if (!versionsWritten) {
            ar(*node);
            versionsWritten = true;
        } else {
            saveRepeatedContent(ar, *node);
        }
    }
    for (const auto& arc : graph.edges()) {
        ar(static_cast<std::uint32_t>(arc.source()), static_cast<std::uint32_t>(arc.target()));
        // The wrappers refer to their record; saving leaves it unchanged.
        ar(StoredArcData { const_cast<ArcData&>(graph[arc]) });
    }
    ar(StoredGraphData { const_cast<GraphData&>(graph.graphData()) });
}

void load(PortableBinaryInputArchive& ar, StoredGraph& s, std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("kelo::storedgraph::StoredGraph", version);
    auto& graph = s.value;
    std::uint32_t vertexCount = 0;
    std::uint32_t arcCount = 0;
    ar(vertexCount, arcCount);
    // A vertex takes at least its pointer id, an arc its two indices and its
    // list count.
    if (std::uint64_t { vertexCount } * 4 + std::uint64_t { arcCount } * 16 > bytesLeft(s)) {
        throw NKCerealException("deserializing incorrect graph");
    }
    nkcore::DeadlineCheck deadline { 16 };
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
        deadline();
        std::shared_ptr<const GraphNode> node;
        ar(node);
        if (!node) {
            throw NKCerealException("deserializing incorrect graph");
        }
        graph.addVertex(std::move(node));
    }
    for (std::uint32_t i = 0; i < arcCount; ++i) {
        deadline();
        std::uint32_t source = 0;
        std::uint32_t target = 0;
        ar(source, target);
        if (source >= vertexCount || target >= vertexCount) {
            throw NKCerealException("deserializing incorrect graph");
        }
        const auto [arc, added] = graph.addArc(source, target);
        if (!added) {
            // The graph keeps one arc per pair; a file with two cannot be
            // written by this program.
            throw NKCerealException("deserializing incorrect graph");
        }
        StoredArcData stored { graph[arc] };
        ar(stored);
    }
    StoredGraphData stored { graph.graphData() };
    ar(stored);
}

} // namespace storedgraph

namespace {

using storedgraph::StoredGraph;

// Sheet nodes of old files shared their article attributes with the one node
// they feed; each gets an article of its own.
void migrateLevel0(DocumentGraph& graph)
{
    for (const auto v : graph.vertices()) {
        const auto& node = graph[v];
        if (node->workStep.type != cam::WorkStepType::sheet) {
            continue;
        }
        const auto arcs = graph.outArcs(v);
        if (std::distance(arcs.begin(), arcs.end()) != 1) {
            continue;
        }
        const auto& target = graph[(*arcs.begin()).target()];
        // Two nodes without attributes hold the same (null) object as well.
        if (target->articleAttributes != node->articleAttributes) {
            continue;
        }
        auto clone = cloneGraphNode(*node);
        clone->articleAttributes = std::make_shared<ArticleAttributes>();
        graph[v] = std::move(clone);
    }
}

bool holdsBendGraphs(const GraphNode& node)
{
    const auto& details = node.workStep.internalDetails;
    return node.workStep.twoDimRep && details.bendGraph && details.deductionBendGraph;
}

// The steps made from a bent part before its bend graphs were kept with them
// may have a representation of another unfolding: they get the bending
// step's graphs and a representation built from them, turned like the
// bending step's.
void migrateBendingArticles(DocumentGraph& graph)
{
    for (const auto v : graph.vertices()) {
        const auto bending = graph[v];
        if (bending->workStep.type != cam::WorkStepType::sheetBending || !holdsBendGraphs(*bending)) {
            continue;
        }
        const auto& details = bending->workStep.internalDetails;
        for (const auto w : article(graph, v)) {
            const auto& node = graph[w];
            const auto type = node->workStep.type;
            if (w == v
                || (type != cam::WorkStepType::sheetCutting && type != cam::WorkStepType::userDefined
                    && type != cam::WorkStepType::transform)) {
                continue;
            }
            const auto& own = node->workStep.internalDetails;
            const bool matches = own.bendGraph == details.bendGraph
                && own.deductionBendGraph == details.deductionBendGraph && node->workStep.twoDimRep
                && cam::isEquivalent(*bending->workStep.twoDimRep, *node->workStep.twoDimRep);
            if (matches) {
                continue;
            }
            auto clone = cloneGraphNode(*node);
            const auto deducted = details.deductionBendGraph->deductedBendGraph();
            if (!deducted) {
                throw NKCerealException("Deduced bend graph missing");
            }
            // Entries 0 and 2 of the stored matrix: the x entries of its two axes.
            const auto& turn = bending->workStep.twoDimRep->transformation.rotationMatrix.entries;
            clone->workStep.twoDimRep = std::make_shared<const cam::TwoDimRepresentation>(
                cam::createTwoDimRepresentation(*details.deductionBendGraph, std::atan2(turn[2], turn[0]), false));
            clone->workStep.internalDetails.bendGraph = details.bendGraph;
            clone->workStep.internalDetails.deductionBendGraph = details.deductionBendGraph;
            graph[w] = std::move(clone);
        }
    }
}

std::shared_ptr<DocumentGraph> migrated(const DocumentGraph& graph)
{
    auto copy = std::make_shared<DocumentGraph>(graph);
    if (graph.graphData().migrationLevel() == 0) {
        migrateLevel0(*copy);
    }
    migrateBendingArticles(*copy);
    return copy;
}

} // namespace

QByteArray serializeDocumentGraph(const DocumentGraph& graph)
{
    // The signature, then the archive compressed while it is written. Nodes
    // of a project take a few hundred bytes each.
    detail::GzipArchiveSink sink(documentFileMagic, 4096 + 1024 * graph.numVertices());
    std::ostream out(&sink);
    {
        PortableBinaryOutputArchive ar(out);
        ar(FileHeader {});
        // Saving leaves the graph unchanged.
        ar(StoredGraph { const_cast<DocumentGraph&>(graph) });
    }
    if (!out) {
        spdlog::error("graph.serialize(): Error serializing graph");
        return {};
    }
    auto bytes = sink.finish();
    if (bytes.isEmpty()) {
        spdlog::error("graph.serialize(): Error serializing graph");
        return {};
    }
    return bytes;
}

std::uint64_t maxProjectArchiveSize()
{
    return static_cast<std::uint64_t>(nkqtbase::wholeNumberSetting("ProjectFile/max_archive_size",
        static_cast<std::int64_t>(defaultMaxProjectArchiveSize), 1, std::numeric_limits<std::int64_t>::max()));
}

DocumentFileReadResult loadDocument(const std::string& bytes)
{
    return loadDocument(bytes, maxProjectArchiveSize());
}

DocumentFileReadResult loadDocument(const std::string& bytes, std::uint64_t maxArchiveSize)
{
    DocumentFileReadResult result;
    {
        std::istringstream in(bytes.substr(0, documentFileMagic.size()));
        result.isDocumentFile = hasDocumentFileMagic(in);
    }
    if (!result.isDocumentFile) {
        return result;
    }
    auto archive = detail::gunzipArchive(std::string_view(bytes).substr(documentFileMagic.size()), maxArchiveSize);
    if (!archive) {
        return result;
    }
    auto graph = std::make_shared<DocumentGraph>();
    result.graph = graph;
    result.thumbnail = std::make_shared<Thumbnail>();
    try {
        const auto size = archive->size();
        detail::ArchiveSource source(*archive);
        std::istream in(&source);
        // Ids are shared by all types; a damaged one must not make an
        // object of one type pass for another.
        const nkgeo::stored::SharedPointerTypeCheck typeCheck;
        // Legacy bend graphs shared in the file stay shared, for this load only.
        const cam::LegacyBendGraphConversions conversions;
        PortableBinaryInputArchive ar(in);
        FileHeader header;
        ar(header);
        *result.thumbnail = std::move(header.thumbnail);
        StoredGraph stored { *graph, &in, size };
        ar(stored);
        // The migrations and the check walk the graph along its arcs.
        if (!graph->isAcyclic()) {
            result.status = DocumentFileReadStatus::inconsistentGraph;
            return result;
        }
        const auto level = graph->graphData().migrationLevel();
        if (level == 0 || level == 1) {
            result.graph = migrated(*graph);
        }
        result.status
            = isConsistent(*result.graph) ? DocumentFileReadStatus::success : DocumentFileReadStatus::inconsistentGraph;
    } catch (const nkcore::DeadlineExceeded&) {
        // The run ends; the file may be sound.
        throw;
    } catch (const OutdatedStructureException&) {
        result.status = DocumentFileReadStatus::versionMismatch;
    } catch (const UnsupportedVersionException& e) {
        spdlog::warn("Project file refused: {}", e.what());
        result.status = DocumentFileReadStatus::unsupportedVersion;
    } catch (const nkcore::NewerClassVersion& e) {
        // A record anywhere in the file written by a newer program: the file
        // is not damaged, this program is too old for it.
        spdlog::warn("Project file refused: {}", e.what());
        result.status = DocumentFileReadStatus::unsupportedVersion;
    } catch (const NKexception& e) {
        spdlog::debug("deserializeDocumentGraph(): {}", e.what());
        result.status = DocumentFileReadStatus::undefinedError;
    } catch (const std::exception& e) {
        spdlog::debug("deserializeDocumentGraph(): {}", e.what());
        result.status = DocumentFileReadStatus::undefinedError;
    } catch (...) {
        result.status = DocumentFileReadStatus::undefinedError;
    }
    return result;
}

} // namespace kelo
