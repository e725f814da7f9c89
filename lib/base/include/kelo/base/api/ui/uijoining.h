#pragma once
// The joining sequence as the joining sequence editor shows and returns it:
// its entries name the parts by the keys of the assembly map the editor was
// given, not by the assemblies themselves, so the script that asked maps them
// back.

#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/cameraorientation.h>

#include <QString>

#include <cereal/cereal.hpp>
#include <cereal/types/vector.hpp>

#include <optional>

namespace kelo {

struct JoiningStepEntry {
    // The key of the part in the editor's assembly map.
    QString assembly;
    // The name under which the editor shows the part.
    QString identifier;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("assembly", assembly), cereal::make_nvp("identifier", identifier));
    }
};

struct JoiningStep {
    nkstd::vector<JoiningStepEntry> entries;
    std::optional<nkgeo::d3::CameraOrientation<double>> cameraOrientation;
    QString comment;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("entries", entries), cereal::make_nvp("cameraOrientation", cameraOrientation),
            cereal::make_nvp("comment", comment));
    }
};

struct Joining {
    nkstd::vector<JoiningStep> joiningSteps;

    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("joiningSteps", joiningSteps)); }
};

} // namespace kelo
