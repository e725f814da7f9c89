#pragma once
// Run-time names of GEO element classes for the "Unhandled type" messages.

#include <boost/core/demangle.hpp>
#include <tngeo/elements.h>

#include <string>
#include <typeinfo>

namespace nkgeo::d2::detail {

inline std::string concreteTypeName(const TnGeo::TiElement& element)
{
    std::string name = boost::core::demangle(typeid(element).name());
    if (!name.empty() && name.front() == '*') {
        name.erase(0, 1);
    }
    return name;
}

// The interface's name, which some messages carry whatever the element's kind.
inline std::string elementInterfaceName()
{
    return boost::core::demangle(typeid(TnGeo::TiElement).name());
}

} // namespace nkgeo::d2::detail
