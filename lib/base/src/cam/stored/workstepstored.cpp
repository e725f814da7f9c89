#include <kelo/base/cam/stored/workstepdatastored.h>
#include <kelo/base/cam/stored/workstepstored.h>
#include <nkcad/sheet/part.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d3/assemblystored.h>
#include <nkgeo/stored/flag.h>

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

CEREAL_CLASS_VERSION(kelo::cam::storedstep::StoredInternalDetails, 2)
CEREAL_CLASS_VERSION(kelo::cam::storedstep::StoredTwoDimInput, 0)

namespace kelo::cam::storedstep {

// Bend graphs have no stored form in this program yet.
template <class T> void saveBendGraphPointer(PortableBinaryOutputArchive& ar, const std::shared_ptr<T>& pointer)
{
    if (pointer) {
        throw NKCerealException("Bend graphs cannot be stored");
    }
    ar(std::uint32_t { 0 });
}

void loadBendGraphPointer(PortableBinaryInputArchive& ar)
{
    std::uint32_t id = 0;
    ar(id);
    if (id != 0) {
        throw NKCerealException("Stored bend graphs cannot be read");
    }
}

void save(PortableBinaryOutputArchive& ar, const StoredInternalDetails& s, std::uint32_t)
{
    saveBendGraphPointer(ar, s.value.bendGraph);
    saveBendGraphPointer(ar, s.value.deductionBendGraph);
    ar(s.value.createWorkStepOptions);
}

void load(PortableBinaryInputArchive& ar, StoredInternalDetails& s, std::uint32_t version)
{
    // Versions 0 and 1 held the older bend graph here, 2 its successor.
    loadBendGraphPointer(ar);
    loadBendGraphPointer(ar);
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
    ar(s.value.twoDimRep, s.value.thickness);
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

void save(PortableBinaryOutputArchive& ar, const WorkStep& step, std::uint32_t)
{
    ar(static_cast<std::int32_t>(step.type));
    ar(step.part, step.inputAssembly);
    ar(!step.twoDimInput.has_value());
    if (step.twoDimInput) {
        auto input = *step.twoDimInput;
        ar(StoredTwoDimInput { input });
    }
    ar(step.assembly, step.twoDimRep);
    saveWorkStepData(ar, step.content);
    auto details = step.internalDetails;
    ar(StoredInternalDetails { details });
}

void load(PortableBinaryInputArchive& ar, WorkStep& step, std::uint32_t version)
{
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
    // Older steps rebuild a representation whose geometry was dropped from
    // their deduction bend graph; a step read here never holds one, so the
    // representation stays as read.
}

} // namespace kelo::cam
