#pragma once
// The text of an ASCII DXF drawing from a document: header, tables, an empty BLOCKS section,
// entities. Handles, blocks and objects are never written.

#include <nkgeo/d2/dxf/parseddxf.h>

#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace nkgeo::d2::dxf {

std::string generate(const ParsedDxf& document);
// Appends to what `out` writes into.
void generate(std::back_insert_iterator<std::string>& out, const ParsedDxf& document);

// The name a table is written under; BLOCK_RECORD has none and such a table is not written.
std::optional<std::string_view> tableNameSymbols(TableName table);

} // namespace nkgeo::d2::dxf
