#pragma once
// Lookup of the first group of a code within a run of groups, for the groups
// the reader needs. A failed lookup throws one of the reader's own exceptions,
// which it catches wherever a group may be missing; they never leave it, and
// nothing outside the library sees them.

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

} // namespace nkgeo::d2::dxf
