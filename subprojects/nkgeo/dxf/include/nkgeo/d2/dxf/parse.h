#pragma once
// Reading the text of an ASCII DXF drawing into its sections.

#include <nkgeo/d2/dxf/group.h>
#include <nkgeo/d2/dxf/parseddxf.h>

#include <optional>
#include <string_view>
#include <vector>

namespace nkgeo::d2::dxf {

// All groups up to the first that does not match, split into sections. Malformed text
// raises no error; the result is empty only when a block definition has no name.
std::optional<ParsedDxf> parse(std::string_view content);

std::optional<ParsedDxf> splitSections(const std::vector<Group>& groups);

// Cuts [first, last) into entities (VERTEX and SEQEND records stay with the entity before them).
bool splitEntities(
    GroupVector::const_iterator first, GroupVector::const_iterator last, std::vector<GroupVector>& entities);

} // namespace nkgeo::d2::dxf

namespace nkgeo::d2 {

// The reader's entry under the name the drawing importers use.
inline std::optional<dxf::ParsedDxf> readDxf(std::string_view content)
{
    return dxf::parse(content);
}

} // namespace nkgeo::d2
