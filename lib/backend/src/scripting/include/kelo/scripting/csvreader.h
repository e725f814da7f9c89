#pragma once
// The CSV reader behind util.parseCsv.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelo::backend {

using CsvRows = std::vector<std::vector<std::string>>;

// Rows of fields split at `separator` and at CR LF, CR or LF. A field in
// double quotes keeps everything up to its closing quote ("" for a quote);
// blanks (space, tab) are dropped everywhere else, also inside unquoted fields.
// Nothing when the text does not read to its end, e.g. when anything but
// blanks follows a closing quote. Works on bytes: text and fields are UTF-8.
std::optional<CsvRows> readCsv(std::string_view text, char separator);

} // namespace kelo::backend
