#pragma once
// The one way this program starts the gzip member of a project file, so that
// every writer of it gives the same bytes.

#include <zlib.h>

namespace kelo::detail {

// Default level, no name, modification time 0, OS 0xFF; Z_OK when started.
// Deflate reads `header` when it writes its first bytes: it must live as long
// as the stream.
int beginGzipMember(z_stream& stream, gz_header& header);

} // namespace kelo::detail
