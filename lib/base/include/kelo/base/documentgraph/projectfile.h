#pragma once
// Project files: a document graph with everything its nodes hold, as bytes in
// memory. The signature, then one gzip member holding a portable binary
// archive of the file header and the graph.

#include <kelo/base/documentgraph/documentgraph.h>
#include <nkgeo/bitmap.h>
#include <nkgeo/vector.h>

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <string>

namespace kelo {

using Thumbnail = nkgeo::Bitmap<nkgeo::Vector<double, 4>>;

struct FileHeader {
    Thumbnail thumbnail;
};

enum class DocumentFileReadStatus : std::int32_t {
    success = 0,
    // No signature, damaged or truncated data, any other failure of reading.
    undefinedError = 1,
    // The file header is of class version 0.
    versionMismatch = 2,
    inconsistentGraph = 3,
    // The file header, or any record in the file, is of a class version newer
    // than this program reads (logged as a warning naming both versions).
    unsupportedVersion = 4,
};

struct DocumentFileReadResult {
    bool isDocumentFile = false;
    DocumentFileReadStatus status = DocumentFileReadStatus::undefinedError;
    std::shared_ptr<Thumbnail> thumbnail;
    // Meaningful only on success.
    std::shared_ptr<DocumentGraph> graph;
};

// The whole file; empty when the stream fails. Nodes holding members that
// have no stored form yet make it throw.
QByteArray serializeDocumentGraph(const DocumentGraph& graph);

// Throws only nkcore::DeadlineExceeded (the run is to stop): every failure is a
// status. The decompressed archive may be at
// most maxArchiveSize bytes.
DocumentFileReadResult loadDocument(const std::string& bytes, std::uint64_t maxArchiveSize);
// With the limit of the setting "ProjectFile/max_archive_size" (bytes; the
// native settings store), 2 GiB when it is not set.
DocumentFileReadResult loadDocument(const std::string& bytes);
inline DocumentFileReadResult deserializeDocumentGraph(const std::string& bytes)
{
    return loadDocument(bytes);
}
std::uint64_t maxProjectArchiveSize();

} // namespace kelo
