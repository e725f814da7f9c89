/*
 * Writes and reads the record of a work step, with its internal details and creation options
 * nested inside. The fields follow each other without names or tags, so each load must read
 * exactly the sequence its save writes. Members that the record cannot hold still take up a place,
 * as a null marker, an absence byte or a zero index, and loading checks or skips these in the same
 * order.
 */
#include "documentgraph/stored/workstepstored.h"

#include "documentgraph/stored/storedflags.h"

#include <nkgeo/d3/assemblystored.h>

#include <cereal/archives/portable_binary.hpp>

#include <string>

namespace kelo::cam {

namespace {

// Its own type, so that its class version is written once.
struct StoredInternalDetails {
    detail::InternalWorkStepDetails& value;
};

template <class Archive> void save(Archive& ar, const StoredInternalDetails& s, std::uint32_t)
{
    stored::saveNullPointer(ar, s.value.bendGraph);
    stored::saveNullPointer(ar, s.value.deductionBendGraph);
    ar(s.value.createWorkStepOptions);
}

template <class Archive> void load(Archive& ar, StoredInternalDetails& s, std::uint32_t version)
{
    // Only the version declared below is accepted, so raising it there means changing this check
    // too.
    if (version != 2) {
        throw cereal::Exception("Unsupported version of work-step details: " + std::to_string(version));
    }
    stored::loadNullPointer(ar);
    stored::loadNullPointer(ar);
    ar(s.value.createWorkStepOptions);
}

std::shared_ptr<const nkgeo::d3::Assembly> loadAssembly(cereal::PortableBinaryInputArchive& ar)
{
    std::shared_ptr<nkgeo::d3::Assembly> assembly;
    ar(assembly);
    return assembly;
}

} // namespace

} // namespace kelo::cam

CEREAL_CLASS_VERSION(kelo::cam::StoredInternalDetails, 2)

namespace kelo::cam {

void save(cereal::PortableBinaryOutputArchive& ar, const WorkStep& step, std::uint32_t)
{
    ar(static_cast<std::int32_t>(step.type));
    stored::saveNullPointer(ar, step.part);
    ar(std::const_pointer_cast<nkgeo::d3::Assembly>(step.inputAssembly));
    if (step.twoDimInput) {
        throw cereal::Exception("Cannot store a flat-drawing input");
    }
    // Writes the byte 1, for absent. On loading, a 0 in this place would announce a value and is
    // refused.
    stored::savePresence(ar, false);
    ar(std::const_pointer_cast<nkgeo::d3::Assembly>(step.assembly));
    stored::saveNullPointer(ar, step.twoDimRep);
    // No per-type content yet: the alternative that holds nothing.
    ar(std::int32_t { 0 });
    // The wrapper needs a non-const reference and the step is const, so a copy is archived.
    auto details = step.internalDetails;
    const StoredInternalDetails stored { details };
    ar(stored);
}

void load(cereal::PortableBinaryInputArchive& ar, WorkStep& step, std::uint32_t version)
{
    if (version != 3) {
        throw cereal::Exception("Unsupported version of work steps: " + std::to_string(version));
    }
    std::int32_t type = 0;
    ar(type);
    // The range check comes before the cast and takes tube as the highest value; a type added
    // after it would be refused here.
    if (type < 0 || type > static_cast<std::int32_t>(WorkStepType::tube)) {
        throw cereal::Exception("Invalid work-step type");
    }
    step.type = static_cast<WorkStepType>(type);
    stored::loadNullPointer(ar);
    step.inputAssembly = loadAssembly(ar);
    if (stored::loadPresence(ar)) {
        throw cereal::Exception("Cannot read a flat-drawing input");
    }
    step.assembly = loadAssembly(ar);
    stored::loadNullPointer(ar);
    std::int32_t contentIndex = 0;
    ar(contentIndex);
    if (contentIndex != 0) {
        throw cereal::Exception("Cannot read work-step content");
    }
    StoredInternalDetails stored { step.internalDetails };
    ar(stored);
}

void save(cereal::PortableBinaryOutputArchive& ar, const CreateWorkStepOptions& options, std::uint32_t)
{
    stored::saveFlag(ar, options.flipSide);
    stored::saveFlag(ar, options.bendCorrection);
}

void load(cereal::PortableBinaryInputArchive& ar, CreateWorkStepOptions& options, std::uint32_t version)
{
    if (version > 3) {
        throw cereal::Exception("Unsupported version of work-step options: " + std::to_string(version));
    }
    options.flipSide = stored::loadFlag(ar);
    options.bendCorrection = stored::loadFlag(ar);
    // Set explicitly, so that a reused object does not keep the type it had.
    options.workStepType = WorkStepType::undefined;
    if (version == 2) {
        // A value later versions dropped.
        if (stored::loadPresence(ar)) {
            // Read only to move past it. In version 2 a byte of 1 ends the record, while 0 is
            // followed by this number; leaving it unread would shift everything after the options.
            double dropped = 0.;
            ar(dropped);
        }
    }
}

} // namespace kelo::cam
