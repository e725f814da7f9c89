#pragma once
// The joining sequence of a joining node: steps, each listing the occurrences
// it joins, with an optional camera orientation and a comment.

#include <nkgeo/d3/cameraorientation.h>

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace nkgeo::d3 {
class Assembly;
}

namespace kelo::cam::joining {

using JoiningStepEntry = std::shared_ptr<const nkgeo::d3::Assembly>;

struct JoiningStep {
    std::vector<JoiningStepEntry> entries;
    std::optional<nkgeo::d3::CameraOrientation<double>> cameraOrientation;
    QString comment;
};

// Steps are equal when comment and camera orientation are equal and the
// entries refer to the same assembly objects.
bool operator==(const JoiningStep& a, const JoiningStep& b);

struct Joining {
    std::vector<JoiningStep> joiningSteps;
    friend bool operator==(const Joining&, const Joining&) = default;
};

} // namespace kelo::cam::joining
