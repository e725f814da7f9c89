#pragma once
// Lookup of the first group of a code within a run of groups.

#include <nkgeo/d2/dxf/group.h>

#include <cstdint>
#include <string>

namespace nkgeo::d2::dxf {

// Caught inside the DXF reader, hence no message and no place in the NKexception family.
class GetterExeception { };
class IdNotFoundException : public GetterExeception { };
class WrongTypeException : public GetterExeception { };

using GroupIterator = GroupVector::const_iterator;

// The value of the first group with `code` in [first, last). Throws IdNotFoundException
// when there is none, WrongTypeException when that first group holds another kind.
const std::int32_t& getInt(std::int32_t code, GroupIterator first, GroupIterator last);
const double& getDouble(std::int32_t code, GroupIterator first, GroupIterator last);
const std::string& getString(std::int32_t code, GroupIterator first, GroupIterator last);

// As above over the whole vector; `fallback` when the lookup throws.
double getDouble(std::int32_t code, const GroupVector& groups, double fallback);
std::string getString(std::int32_t code, const GroupVector& groups, const std::string& fallback);

} // namespace nkgeo::d2::dxf
