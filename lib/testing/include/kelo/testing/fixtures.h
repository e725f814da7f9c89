#pragma once
// The fixture models (STEP, DXF, generated parts, nesting instances) that the
// repository carries in its folder "fixtures". A test that needs one fails,
// naming the path it looked for, when it is absent: a run that passes has run
// every fixture test.

#include <filesystem>
#include <string>
#include <vector>

namespace kelo::testing {

// Where the fixtures are read from: KELO_FIXTURES when set and not empty, else
// the folder "fixtures" of the checkout.
std::filesystem::path fixturesFolder();

// fixturesFolder() when it is a folder; empty when it is not.
std::filesystem::path fixturesRoot();

// The file below the fixtures folder, or empty when it is absent.
std::filesystem::path fixturePath(const std::string& relative);

// The message of a test that did not get a fixture: the path it looked for
// (the folder itself without `relative`, or when the folder is absent) and
// where the folder comes from, or that the file is there but was not read.
std::string fixtureAbsent(const std::string& relative = {});

// The STEP models of the folders "step" and "generated", as paths relative to
// the fixtures folder ("step/…", "generated/…"), sorted; empty without fixtures.
std::vector<std::string> stepFixtureFiles();

// The whole file, or empty when it is absent.
std::string readFixture(const std::string& relative);

} // namespace kelo::testing
