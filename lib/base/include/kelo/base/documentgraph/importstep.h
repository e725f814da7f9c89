#pragma once
// STEP models for new graph nodes, from the bytes of the file.

#include <nkgeo/d3/assembly.h>

#include <cstdint>
#include <memory>
#include <string>

namespace kelo {

struct StepImportResult {
    bool success = false;
    // 0 when the assembly was read, 1 otherwise.
    std::int32_t status = 1;
    // Null unless success; its leaves hold bodies still to be made.
    std::shared_ptr<nkgeo::d3::Assembly> assembly;
};

// Any bytes may come here (files are classified by trying the readers in
// turn): whatever the reader cannot use gives no assembly, never an exception.
StepImportResult importStep(const std::string& content);

} // namespace kelo
