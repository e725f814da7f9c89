#pragma once
// The first stage of the DXF reader: the text as one flat list of groups.

#include <nkgeo/d2/dxf/group.h>

#include <string_view>
#include <vector>

namespace nkgeo::d2::dxf::detail {

// The groups of `content` up to the first place where no group matches.
std::vector<Group> readGroups(std::string_view content);

} // namespace nkgeo::d2::dxf::detail
