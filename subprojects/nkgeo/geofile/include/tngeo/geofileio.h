#pragma once
// Reading and writing whole GEO files.

#include <tngeo/geofile.h>
#include <tngeo/readexception.h>

#include <istream>
#include <memory>
#include <ostream>
#include <string>

namespace TnGeo {

// Throws TcReadException on any reading error; no partial model is returned.
std::shared_ptr<TcGeoFile> readGeoFile(std::istream& in);

// Appends the file's text (CR LF line ends) to the stream; a failing stream keeps its error state.
// Both writers throw TcWriteException, having written nothing, for a file that readGeoFile would
// refuse: a header thickness that is no sheet thickness (sheetThicknessError).
// With `compactPartHeaders` a part whose integer 4 is 0 is written without integers 4 and 5.
void writeGeoFile(const TiGeoFile& file, std::ostream& out, bool compactPartHeaders);
// The same into a file that is created or emptied; a file that cannot be opened receives nothing.
void writeGeoFile(const TiGeoFile& file, const std::string& path, bool compactPartHeaders);

} // namespace TnGeo
