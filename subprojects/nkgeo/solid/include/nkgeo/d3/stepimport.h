#pragma once
// STEP files to assembly trees whose leaves hold bodies in preparation; all
// instances of one part share one PreBrep and so, later, one Brep.

#include <nkgeo/d3/assembly.h>

#include <array>
#include <memory>
#include <string>

namespace nkgeo::d3 {

// Null when the kit cannot read the text. Shapes of no accepted kind become
// nodes whose PreBrep yields no Brep. Never prints to standard output.
std::shared_ptr<Assembly> readStep(const std::string& text);

// The six texts of the file header: the file name, the originating system,
// the preprocessor version, the first author, the first organisation and the
// authorisation.
using StepHeaderTexts = std::array<std::string, 6>;

// As above; each header text that the file has overwrites the caller's. The
// bodies carry the file's distance uncertainty in millimetres (1e-6 when it
// states none), limited to [1e-8, 1e-4].
std::shared_ptr<Assembly> readStep(const std::string& text, StepHeaderTexts& header);

// Replaces every child that holds no body, has a living parent, no name and
// the identity placement by its own children, in the whole subtree.
void dissolveGroupingNodes(Assembly& node);

} // namespace nkgeo::d3
