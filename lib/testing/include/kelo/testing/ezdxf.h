#pragma once
// The DXF peer of the tests: Debian's ezdxf, run on written files through the
// check script beside this library. It reports per file its audit errors,
// entity counts by type and drawing extents.

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelo::testing {

struct EzdxfFile {
    int auditErrors = -1;
    std::map<std::string, int> counts;
    // min x, min y, max x, max y
    std::array<double, 4> extents {};
};

struct EzdxfRun {
    int exitStatus = -1;
    // The script's whole output, for failure messages.
    std::string output;
    std::vector<EzdxfFile> files;
    // Output lines the reader did not understand.
    std::vector<std::string> unknownLines;
};

// None when python3 or ezdxf is not installed (the caller skips).
std::optional<EzdxfRun> runEzdxf(const std::vector<std::filesystem::path>& files);

} // namespace kelo::testing
