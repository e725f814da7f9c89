#pragma once
// Writing STEP files through the kit's assembly-aware writer: each record is
// written once however often it is placed, so shared parts stay shared.

#include <nkgeo/kit/body.h>
#include <nkgeo/kit/step.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace nkgeo::kit {

struct StepInstance {
    // Index of the placed record.
    std::size_t record = 0;
    // The placement in the parent: origin and the three axes (rigid).
    std::array<double, 3> origin { 0, 0, 0 };
    std::array<std::array<double, 3>, 3> axes { { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } } };
};

struct StepRecord {
    // UTF-8; bytes that are not valid UTF-8 are written as U+FFFD.
    std::string name;
    // Not owned; must outlive the call.
    const Body* body = nullptr;
    std::vector<StepInstance> children;
};

struct StepWriteModel {
    std::vector<StepRecord> records;
    std::size_t root = 0;
    // The file name, the originating system, the preprocessor version, the
    // first author, the first organisation and the authorisation; unset ones
    // keep the writer's own.
    StepHeaderTexts header;
};

// The file text in millimetres (AP203), or nullopt when the kit fails, a
// record index is out of range, the records form a cycle or a placement is
// not rigid. Runs in this process: the bodies are the program's own.
std::optional<std::string> writeStep(const StepWriteModel& model);

// The kit's plain shape writer on the bodies, without names or tree: a
// reference for the cost of writeStep only.
std::optional<std::string> writeStepShapesOnly(const std::vector<const Body*>& bodies);

} // namespace nkgeo::kit
