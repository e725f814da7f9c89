#pragma once
// The stored form of graph nodes in project-file archives: a node is its
// content; node id and root id are not stored, and a node read from an
// archive gets fresh ones. Contents of versions 0 to 9 are read; version 9 is
// written.

#include <kelo/base/documentgraph/graphnode.h>
#include <nkcore/classversions.h>

#include <cereal/cereal.hpp>

#include <cstdint>

namespace cereal {
class PortableBinaryOutputArchive;
class PortableBinaryInputArchive;
} // namespace cereal

namespace kelo {

void save(cereal::PortableBinaryOutputArchive& archive, const GraphNode& node, std::uint32_t version);
void load(cereal::PortableBinaryInputArchive& archive, GraphNode& node, std::uint32_t version);

void save(cereal::PortableBinaryOutputArchive& archive, const GraphNodeContent& content, std::uint32_t version);
// The same bytes as the above, for a content written after another one in
// the same archive: it leaves out the archive's lookups of class versions
// that the first content wrote.
void saveRepeatedContent(cereal::PortableBinaryOutputArchive& archive, const GraphNodeContent& content);
// Reads into a content that holds the defaults of a new one; members a version
// lacks keep them.
void load(cereal::PortableBinaryInputArchive& archive, GraphNodeContent& content, std::uint32_t version);

// Reads a list of the attachment records that older nodes, articles and
// graphs held, each with its class version at its type's first occurrence in
// the archive, and drops it.
void loadLegacyAttachments(cereal::PortableBinaryInputArchive& archive);

} // namespace kelo

NK_CLASS_VERSION(kelo::GraphNode)
NK_CLASS_VERSION(kelo::GraphNodeContent)
