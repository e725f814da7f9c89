#pragma once
// The stored form of areas in cereal archives: one string, the body text of the
// area's region (empty for an area without body). An area's several pieces
// are faces of that one body, so the string never frames more than one body.
// The enclosing value writes the class version.

#include <nkgeo/d2/area.h>
#include <nkgeo/d3/brepshareddata.h>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>

#include <sstream>
#include <string>

namespace nkgeo::d2 {

template <class Archive> void save(Archive& ar, const Area& area)
{
    std::ostringstream text;
    text.precision(19);
    area.save(text);
    ar(cereal::make_nvp("str", text.str()));
}

// The area reader's errors ("Broken istream", "Stream contains invalid number
// of breps") pass through as NKexception.
template <class Archive> void load(Archive& ar, Area& area)
{
    std::string text;
    d3::detail::loadText(ar, "str", text);
    std::istringstream is(text);
    area.load(is);
}

} // namespace nkgeo::d2
