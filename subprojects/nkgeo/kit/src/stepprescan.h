#pragma once
// A cheap look at a STEP text before the kit's reader sees it: numbers the
// reader would take as infinities, NaN or absurd sizes, and entity ids far
// beyond the file's own count, which the reader's tables do not survive.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nkgeo::kit::detail {

// Ids up to this multiple of the file's entity count (plus a margin) pass:
// exporters leave gaps in their numbering.
inline constexpr std::size_t stepIdSlackFactor = 2;
inline constexpr std::size_t stepIdSlack = 1000;

// Empty when the text passes, else why it does not: stepHeaderMissing or
// stepDataMissing for a text without its sections, which the reader would
// take a child's start to refuse.
std::string prescanStepText(std::string_view text, double maxNumberMagnitude);

inline constexpr std::string_view stepHeaderMissing = "it has no header section (HEADER; ... ENDSEC;)";
inline constexpr std::string_view stepDataMissing = "it has no data section (DATA; ... ENDSEC;)";

// The line, counted from 1, on which each of `ids` is defined in the data
// section ("#27 = ..."), read as the scan above reads the text: an id in a
// string or a comment is no definition. 0 for an id the text does not define.
std::vector<std::size_t> stepDefinitionLines(std::string_view text, const std::vector<std::uint64_t>& ids);

// Whether the text opens as a STEP file does: the keyword ISO-10303-21 (in
// any case), after a byte order mark, white space and comments at most. No
// other text needs a reader.
bool opensAsStepText(std::string_view text);

// The text after a UTF-8 byte order mark, which many editors write before a
// file's first line: the mark is no part of the text, and the kit's reader
// would take it for the start of the first keyword.
std::string_view withoutByteOrderMark(std::string_view text);

} // namespace nkgeo::kit::detail
