#pragma once
// Reading STEP files through the kit's assembly-aware reader: the tree of
// placed nodes, and one body per prototype, so that all instances of a part
// share it.

#include <nkgeo/kit/body.h>
#include <nkgeo/vector.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace nkgeo::kit {

// A body as the file defines it once; empty when its shape is of no accepted
// kind (solid, shell, face, or a compound holding faces).
struct StepPrototype {
    std::optional<Body> body;
    // Per face in the body's face order: the face's colour, else its solid's,
    // else the part's, else grey.
    std::vector<Vector3d> faceColors;
};

struct StepNode {
    // UTF-8.
    std::string name;
    // The placement in the parent: origin and the three axes (rigid).
    std::array<double, 3> origin { 0, 0, 0 };
    std::array<std::array<double, 3>, 3> axes { { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } } };
    // The prototype this node places, if it is a part.
    std::optional<std::size_t> prototype;
    std::vector<StepNode> children;
};

// The six texts of a STEP file header, in this order: the file name, the
// originating system, the preprocessor version, the first author, the first
// organisation and the authorisation. Each is set only when the file has it.
using StepHeaderTexts = std::array<std::optional<std::string>, 6>;

struct StepModel {
    std::vector<StepNode> roots;
    std::vector<StepPrototype> prototypes;
    StepHeaderTexts header;
    // The file's distance uncertainty in millimetres, or 1e-6 when it states
    // none, limited to [1e-8, 1e-4]; every body of the model carries it.
    double tolerance = 1e-6;
};

// Deeper assemblies are refused: the tree is read recursively.
inline constexpr int maxStepDepth = 64;

// nullopt when the kit cannot read the text or its tree is deeper than maxStepDepth.
// Lengths in millimetres. The kit's messages go to the log.
// The header texts are not cleaned beyond the file's own quoting.
// Read in a child process with the default limits (readStepGuarded).
std::optional<StepModel> readStepText(const std::string& text);

// The default face colour.
inline const Vector3d stepDefaultGrey { 0.6, 0.6, 0.6 };

} // namespace nkgeo::kit
