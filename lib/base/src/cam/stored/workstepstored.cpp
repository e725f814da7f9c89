#include <kelo/base/cam/stored/legacybendgraphconversions.h>
#include <kelo/base/cam/stored/workstepdatastored.h>
#include <kelo/base/cam/stored/workstepstored.h>
#include <kelo/base/cam/twodimrepresentationbuilder.h>
#include <nkcad/bendgraph/bendgraphstored.h>
#include <nkcad/bendgraph/deductionbendgraphstored.h>
#include <nkcad/sheet/part.h>
#include <nkcore/classversions.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d3/assemblystored.h>
#include <nkgeo/stored/flag.h>
#include <nkgeo/stored/writtenversions.h>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/types/memory.hpp>

namespace kelo::cam {

using cereal::PortableBinaryInputArchive;
using cereal::PortableBinaryOutputArchive;

namespace storedstep {

// Each record is its own type, so its class version stands once per archive.
struct StoredInternalDetails {
    detail::InternalWorkStepDetails& value;
};
struct StoredTwoDimInput {
    WorkStep::TwoDimInput& value;
};

} // namespace storedstep
} // namespace kelo::cam

NK_CLASS_VERSION(kelo::cam::storedstep::StoredInternalDetails)
NK_CLASS_VERSION(kelo::cam::storedstep::StoredTwoDimInput)

namespace kelo::cam::storedstep {

using nkcad::bendgraph::BendGraph;
using nkcad::bendgraph::DeductionBendGraph;
using nkcad::bendgraph::LegacyBendGraph;

void save(PortableBinaryOutputArchive& ar, const StoredInternalDetails& s, std::uint32_t)
{
    // Saving leaves the shared graphs unchanged.
    ar(std::const_pointer_cast<BendGraph>(s.value.bendGraph),
        std::const_pointer_cast<DeductionBendGraph>(s.value.deductionBendGraph));
    nkgeo::stored::saveRecord(ar, s.value.createWorkStepOptions);
}

void load(PortableBinaryInputArchive& ar, StoredInternalDetails& s, std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("kelo::cam::storedstep::StoredInternalDetails", version);
    // Versions 0 and 1 held the older bend graph here, 2 its successor.
    if (version >= 2) {
        std::shared_ptr<BendGraph> graph;
        ar(graph);
        s.value.bendGraph = std::move(graph);
    } else {
        std::shared_ptr<LegacyBendGraph> legacy;
        ar(legacy);
        s.value.bendGraph = LegacyBendGraphConversions::converted(legacy);
    }
    std::shared_ptr<DeductionBendGraph> deduction;
    ar(deduction);
    s.value.deductionBendGraph = std::move(deduction);
    if (version == 0) {
        s.value.createWorkStepOptions.flipSide = nkgeo::stored::loadFlag(ar);
        s.value.createWorkStepOptions.bendCorrection = nkgeo::stored::loadFlag(ar);
        s.value.createWorkStepOptions.workStepType = WorkStepType::undefined;
    } else {
        ar(s.value.createWorkStepOptions);
    }
}

void save(PortableBinaryOutputArchive& ar, const StoredTwoDimInput& s, std::uint32_t)
{
    nkgeo::stored::saveSharedRecord(ar, s.value.twoDimRep);
    ar(s.value.thickness);
}

void load(PortableBinaryInputArchive& ar, StoredTwoDimInput& s, std::uint32_t)
{
    ar(s.value.twoDimRep, s.value.thickness);
}

} // namespace kelo::cam::storedstep

namespace kelo::cam {

using namespace storedstep;

void save(PortableBinaryOutputArchive& ar, const CreateWorkStepOptions& options, std::uint32_t)
{
    ar(options.flipSide, options.bendCorrection);
}

void load(PortableBinaryInputArchive& ar, CreateWorkStepOptions& options, std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("kelo::cam::CreateWorkStepOptions", version);
    options.flipSide = nkgeo::stored::loadFlag(ar);
    options.bendCorrection = nkgeo::stored::loadFlag(ar);
    if (version == 2) {
        if (!nkgeo::stored::loadFlag(ar)) {
            double dropped = 0.;
            ar(dropped);
        }
    }
    options.workStepType = WorkStepType::undefined;
}

namespace {

// Older representations lost the geometry their writer kept in another form;
// where the step still has its deduction bend graph, the representation is
// built again from it, in place, so that every holder of the shared object
// (also the flat input) sees the rebuilt one. A rebuilt object carries no
// mark any more, so a step sharing it later does not rebuild it again.
void rebuildDroppedGeometry(WorkStep& step)
{
    const auto& rep = step.twoDimRep;
    const auto& deduction = step.internalDetails.deductionBendGraph;
    if (!rep || !rep->legacyGeometryDropped || !deduction) {
        return;
    }
    const auto deducted = deduction->deductedBendGraph();
    if (!deducted) {
        throw NKCerealException("Deduced bend graph missing");
    }
    auto rebuilt = createTwoDimRepresentation(*deduction, std::nullopt, rep->overlappingAreas.empty());
    rebuilt.legacyGeometryDropped = false;
    // The object was made by this load and is not yet seen outside it.
    *std::const_pointer_cast<TwoDimRepresentation>(rep) = std::move(rebuilt);
}

} // namespace

void save(PortableBinaryOutputArchive& ar, const WorkStep& step, std::uint32_t)
{
    ar(static_cast<std::int32_t>(step.type));
    ar(step.part, step.inputAssembly);
    ar(!step.twoDimInput.has_value());
    // The wrappers refer to their record; saving leaves it unchanged.
    if (step.twoDimInput) {
        nkgeo::stored::saveRecord(ar, StoredTwoDimInput { const_cast<WorkStep::TwoDimInput&>(*step.twoDimInput) });
    }
    ar(step.assembly);
    nkgeo::stored::saveSharedRecord(ar, step.twoDimRep);
    saveWorkStepData(ar, step.content);
    nkgeo::stored::saveRecord(
        ar, StoredInternalDetails { const_cast<detail::InternalWorkStepDetails&>(step.internalDetails) });
}

void load(PortableBinaryInputArchive& ar, WorkStep& step, std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("kelo::cam::WorkStep", version);
    std::int32_t type = 0;
    ar(type);
    if (type < 0 || type > static_cast<std::int32_t>(WorkStepType::tube)) {
        throw NKCerealException("Invalid work-step type");
    }
    step.type = static_cast<WorkStepType>(type);
    if (version == 0) {
        std::int32_t ignored = 0;
        ar(ignored);
    }
    ar(step.part, step.inputAssembly);
    step.twoDimInput.reset();
    if (version >= 2) {
        if (!nkgeo::stored::loadFlag(ar)) {
            WorkStep::TwoDimInput input;
            StoredTwoDimInput stored { input };
            ar(stored);
            step.twoDimInput = std::move(input);
        }
    }
    ar(step.assembly, step.twoDimRep);
    loadWorkStepData(ar, step.content);
    StoredInternalDetails details { step.internalDetails };
    ar(details);
    if (version <= 2) {
        rebuildDroppedGeometry(step);
    }
}

} // namespace kelo::cam
