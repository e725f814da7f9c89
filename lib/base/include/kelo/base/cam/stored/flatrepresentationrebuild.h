#pragma once
// Flat representations that older project files held without their
// geometry, or that no longer match their bending step, are built again
// from the deduced bend graph while the file is read.

#include <kelo/base/cam/twodimrepresentation.h>

#include <optional>

namespace nkcad::bendgraph {
class BendGraph;
}

namespace kelo::cam {

// The flat representation of the deduced graph, turned by angle (radians)
// or, without one, by the builder's own choice. Throws when it cannot be
// built; the reader turns that into a failed read.
TwoDimRepresentation rebuiltTwoDimRepresentation(
    const nkcad::bendgraph::BendGraph& deducted, std::optional<double> angle, bool skipOverlappingAreas);

} // namespace kelo::cam
