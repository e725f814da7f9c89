#pragma once
// The manufacturing data of one graph node. A plain value: its large members
// are shared immutable objects, so copies are cheap and may be held side by
// side by graphs, the undo history and background tasks.

#include <kelo/base/cam/createworkstepoptions.h>
#include <kelo/base/cam/workstepdata.h>
#include <kelo/base/cam/worksteptype.h>

#include <memory>
#include <optional>

namespace nkgeo::d3 {
class Assembly;
}
namespace nkcad {
class Part;
namespace bendgraph {
class BendGraph;
class DeductionBendGraph;
} // namespace bendgraph
} // namespace nkcad

namespace kelo::cam {

class TwoDimRepresentation;

namespace detail {
// What the step keeps for its later updates; scripts never see it.
struct InternalWorkStepDetails {
    std::shared_ptr<const nkcad::bendgraph::BendGraph> bendGraph;
    std::shared_ptr<const nkcad::bendgraph::DeductionBendGraph> deductionBendGraph;
    CreateWorkStepOptions createWorkStepOptions;
};
} // namespace detail

struct WorkStep {
    // A step made from a flat drawing rather than 3D geometry.
    struct TwoDimInput {
        std::shared_ptr<const TwoDimRepresentation> twoDimRep;
        double thickness = 0.;
    };

    WorkStepType type = WorkStepType::undefined;
    std::shared_ptr<const nkcad::Part> part;
    std::shared_ptr<const nkgeo::d3::Assembly> inputAssembly;
    std::optional<TwoDimInput> twoDimInput;
    std::shared_ptr<const nkgeo::d3::Assembly> assembly;
    std::shared_ptr<const TwoDimRepresentation> twoDimRep;
    // Index 0 (nothing) for a new step, not the undefined type's content.
    WorkStepData content;
    detail::InternalWorkStepDetails internalDetails;
};

} // namespace kelo::cam
