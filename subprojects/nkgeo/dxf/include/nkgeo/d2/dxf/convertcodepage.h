#pragma once
// Text of drawings up to AC1020 brought from their $DWGCODEPAGE to UTF-8.

#include <nkgeo/d2/dxf/parseddxf.h>

namespace nkgeo::d2::dxf {

// The drawing unchanged when $ACADVER says a version above AC1020 (or is missing or empty),
// otherwise with the strings of tables, entities, blocks and objects and the block names converted.
ParsedDxf convertCodePage(ParsedDxf dxf);

} // namespace nkgeo::d2::dxf
