#pragma once
// The shared fixture models (STEP, DXF, generated parts) that live beside the
// checkout, never inside it. Tests skip with a message when they are absent.

#include <filesystem>
#include <string>
#include <vector>

namespace kelo::testing {

// KELO_FIXTURES when set; else the first folder "shared/fixtures" beside an
// ancestor of the checkout, the working folder or the program's folder.
// Empty when none is found.
std::filesystem::path fixturesRoot();

// The file below the fixtures folder, or empty when it is absent.
std::filesystem::path fixturePath(const std::string& relative);

// The STEP models of the folders "step" and "generated", as paths relative to
// the fixtures folder ("step/…", "generated/…"), sorted; empty without fixtures.
std::vector<std::string> stepFixtureFiles();

// The whole file, or empty when it is absent.
std::string readFixture(const std::string& relative);

} // namespace kelo::testing
