#pragma once
// STEP files to assembly trees whose leaves hold bodies in preparation; all
// instances of one part share one PreBrep and so, later, one Brep.

#include <nkgeo/d3/assembly.h>

#include <memory>
#include <string>

namespace nkgeo::d3 {

// Null when the kit cannot read the text. Shapes of no accepted kind become
// nodes whose PreBrep yields no Brep. Never prints to standard output.
std::shared_ptr<Assembly> readStep(const std::string& text);

// Replaces every child that holds no body, has a living parent, no name and
// the identity placement by its own children, in the whole subtree.
void dissolveGroupingNodes(Assembly& node);

} // namespace nkgeo::d3
