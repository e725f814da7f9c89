#pragma once
// STEP models for new graph nodes, from the bytes of the file. The kit reads
// them in a child process under the limits of the program settings below.

#include <nkgeo/d3/assembly.h>
#include <nkgeo/kit/stepguard.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kelo {

// The reading child's address space (bytes), CPU time (seconds, 0 for none)
// and stack (bytes), and the largest magnitude of a number in the file.
inline constexpr const char* stepMemorySettingKey = "StepImport/max_memory_bytes";
inline constexpr const char* stepCpuSettingKey = "StepImport/max_cpu_seconds";
inline constexpr const char* stepStackSettingKey = "StepImport/max_stack_bytes";
inline constexpr const char* stepNumberSettingKey = "StepImport/max_number_magnitude";

// The limits from the program settings; a value that is missing, not a number
// or not positive (CPU time: negative) leaves the default of the kit.
nkgeo::kit::StepReadLimits configuredStepReadLimits();

struct StepImportResult {
    bool success = false;
    // 0 when the assembly was read, 1 otherwise.
    std::int32_t status = 1;
    // Null unless success; its leaves hold bodies still to be made.
    std::shared_ptr<nkgeo::d3::Assembly> assembly;
    // Why there is no assembly.
    std::string error;
};

// Any bytes may come here (files are classified by trying the readers in
// turn): whatever the reader cannot use gives no assembly, never an exception.
// Why is logged: at warning level for bytes that are no STEP file, at error
// level for a STEP file that cannot be read or is refused.
// A file from which no body can be built gives none either; the parts whose
// bodies cannot be built while others can are named in a warning of the log.
StepImportResult importStep(const std::string& content);

// As above; the child is stopped at the control's deadline or stop request.
StepImportResult importStep(const std::string& content, const nkgeo::kit::StepReadControl& control);

// As above; the log's lines about the file name it by `name`, the input's id.
StepImportResult importStep(
    const std::string& content, const nkgeo::kit::StepReadControl& control, std::string_view name);

} // namespace kelo
