// STEP reading and writing come as a module: a program that links the kit
// starts without the data-exchange libraries, and its first STEP read loads
// them.
#include <nkgeo/kit/stepinprocess.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string commandOutput(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    std::array<char, 4096> buffer {};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        output.append(buffer.data(), n);
    }
    ::pclose(pipe);
    return output;
}

std::string mappedFiles()
{
    std::ifstream maps("/proc/self/maps");
    return std::string(std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>());
}

TEST(StepModule, TheDataExchangeLibrariesLoadWithTheFirstStepRead)
{
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string atStart = commandOutput("ldd '" + program + "' 2>&1");
    ASSERT_NE(atStart.find("libTKernel"), std::string::npos) << atStart;
    for (const char* library : { "libTKXDESTEP", "libTKXCAF", "libTKLCAF", "libTKV3d", "libTKService", "libfreeimage",
             "libOpenEXR", "libtiff" }) {
        EXPECT_EQ(atStart.find(library), std::string::npos) << library << " is loaded at the start";
    }

    // Readies the reader, as the reading child does before its file comes.
    EXPECT_FALSE(nkgeo::kit::readStepTextInProcess(std::string()).has_value());
    const std::string mapped = mappedFiles();
    EXPECT_NE(mapped.find("libnkgeo_kit_stepio.so"), std::string::npos);
    EXPECT_NE(mapped.find("libTKXDESTEP"), std::string::npos);
}

} // namespace
