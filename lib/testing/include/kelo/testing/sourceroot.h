#pragma once
// Where the checkout lies, for tests that run what the project ships outside
// the program (the tools' scripts).

#include <filesystem>

namespace kelo::testing {

std::filesystem::path sourceRoot();

} // namespace kelo::testing
