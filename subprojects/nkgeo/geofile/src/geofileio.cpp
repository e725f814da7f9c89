/*
 * Reads a GEO stream into a model object and writes such an object back out. On reading, one line
 * reader serves both the header and the part reader, so each section continues where the previous
 * one stopped. On writing, the header comes first, then the parts, then the end marker.
 */
#include "keywords.h"
#include "sections.h"

#include <tngeo/geofileio.h>

#include <fstream>
#include <string>

namespace TnGeo {

std::shared_ptr<TcGeoFile> readGeoFile(std::istream& in)
{
    GeoLineReader reader(in);
    GeoPartReader parts(reader);
    auto file = std::make_shared<TcGeoFile>();
    std::vector<std::shared_ptr<const TiPart>> list;
    for (;;) {
        // The end marker may be the last bytes of the file, without a line end after it.
        const std::string token = reader.readTokenUpToEnd();
        if (token == keywords::fileEnd) {
            file->setParts(std::move(list));
            return file;
        }
        // Tested after the end marker, because a final marker without a line end also leaves the
        // reader at its end.
        if (reader.isAtEnd()) {
            reader.fail(messages::endOfInput());
        }
        reader.expectLineEnd();
        if (token == keywords::headerStart) {
            GeoHeaderReader header(reader);
            header.read();
            file->setHeader(header.takeHeader());
        } else {
            // The opening line is already consumed, and its token is not passed on.
            parts.read();
            list.push_back(parts.getPart());
        }
    }
}

namespace {

// What the reader would refuse is not written at all.
void checkWritable(const TiGeoFile& file)
{
    if (std::string error = sheetThicknessError(file.getHeader().getThickness()); !error.empty()) {
        throw TcWriteException(error);
    }
}

} // namespace

void writeGeoFile(const TiGeoFile& file, std::ostream& out, bool compactPartHeaders)
{
    checkWritable(file);
    GeoLineWriter writer(out);
    writeHeaderSection(file.getHeader(), writer);
    GeoPartWriter(writer, compactPartHeaders).writeParts(file.getParts());
    writer.writeLine(keywords::fileEnd);
}

void writeGeoFile(const TiGeoFile& file, const std::string& path, bool compactPartHeaders)
{
    // Checked before the stream opens, since opening truncates: a refused model leaves an existing
    // file at the path untouched.
    checkWritable(file);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        return;
    }
    writeGeoFile(file, out, compactPartHeaders);
}

} // namespace TnGeo
