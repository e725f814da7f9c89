#pragma once
// STEP files to assembly trees whose leaves hold bodies in preparation; all
// instances of one part share one PreBrep and so, later, one Brep.

#include <nkgeo/d3/assembly.h>
#include <nkgeo/kit/stepguard.h>

#include <array>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace nkgeo::d3 {

// Null when the kit cannot read the text or none of its bodies can be built; a
// file without bodies gives a root without children and without body.
// Shapes of no accepted kind become nodes whose PreBrep yields no Brep. Never
// prints to standard output. The kit reads the file in a child process
// (kit::readStepGuarded) with the default limits.
std::shared_ptr<Assembly> readStep(const std::string& text);

// The six texts of the file header: the file name, the originating system,
// the preprocessor version, the first author, the first organisation and the
// authorisation.
using StepHeaderTexts = std::array<std::string, 6>;

// As above; each header text that the file has overwrites the caller's. The
// bodies carry the file's distance uncertainty in millimetres (1e-6 when it
// states none), limited to [1e-8, 1e-4].
std::shared_ptr<Assembly> readStep(const std::string& text, StepHeaderTexts& header);

struct StepReadResult {
    // Null on failure.
    std::shared_ptr<Assembly> assembly;
    // Why there is no assembly.
    std::string error;
    // The text is no STEP file the kit can read (not a limit, crash or refusal).
    bool unreadable = false;
    // The names of the parts whose bodies cannot be built while others can.
    std::vector<std::string> unbuiltParts;
};

// As above, with the reading child's limits and stop.
StepReadResult readStep(const std::string& text, StepHeaderTexts& header, const kit::StepReadLimits& limits,
    const kit::StepReadControl& control);

// The same translation with the default limits, for callers that keep the
// reading's messages apart: each header text that the file has overwrites the
// caller's; why there is no assembly, and the parts whose bodies cannot be
// built while others can, go to `messages`, one line each.
std::shared_ptr<Assembly> assemblyFromStep(const std::string& text, StepHeaderTexts& header, std::ostream& messages);

// Replaces every child that holds no body, has a living parent, no name and
// the identity placement by its own children, in the whole subtree.
void dissolveGroupingNodes(Assembly& node);

} // namespace nkgeo::d3
