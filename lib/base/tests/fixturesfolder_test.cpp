// Where the tests read the fixture models: the checkout's folder "fixtures",
// which holds every file its manifest lists at the size it lists, unless
// KELO_FIXTURES names another folder; a test that misses a fixture names the
// path it looked for.
#include <kelo/testing/fixtures.h>
#include <kelo/testing/sourceroot.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// KELO_FIXTURES as given (unset for null) while it lives, as it was after.
class FixturesVariable {
public:
    explicit FixturesVariable(const char* value)
    {
        if (const char* old = std::getenv("KELO_FIXTURES")) {
            saved = old;
        }
        if (value) {
            setenv("KELO_FIXTURES", value, 1);
        } else {
            unsetenv("KELO_FIXTURES");
        }
    }
    ~FixturesVariable()
    {
        if (saved) {
            setenv("KELO_FIXTURES", saved->c_str(), 1);
        } else {
            unsetenv("KELO_FIXTURES");
        }
    }
    FixturesVariable(const FixturesVariable&) = delete;
    FixturesVariable& operator=(const FixturesVariable&) = delete;

private:
    std::optional<std::string> saved;
};

TEST(FixturesFolder, IsTheCheckoutsUnlessKeloFixturesNamesAnother)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const fs::path otherPath = other.path().toStdString();
    std::ofstream(otherPath / "present.step") << "";
    const fs::path missing = otherPath / "missing";
    const fs::path checkout = kelo::testing::sourceRoot() / "fixtures";

    struct Case {
        const char* name;
        std::optional<std::string> variable;
        fs::path folder;
        bool exists;
    };
    const Case cases[] = {
        { "unset", std::nullopt, checkout, true },
        { "empty", std::string(), checkout, true },
        { "another folder", otherPath.string(), otherPath, true },
        { "a folder that is not there", missing.string(), missing, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FixturesVariable variable(c.variable ? c.variable->c_str() : nullptr);
        EXPECT_EQ(kelo::testing::fixturesFolder(), c.folder);
        EXPECT_EQ(kelo::testing::fixturesRoot(), c.exists ? c.folder : fs::path());
        // The message names the path looked for, and the folder where the
        // file is missing.
        const std::string absent = kelo::testing::fixtureAbsent("generated/none.step");
        EXPECT_NE(
            absent.find(c.exists ? (c.folder / "generated/none.step").string() : c.folder.string()), std::string::npos)
            << absent;
        EXPECT_NE(absent.find(c.variable && !c.variable->empty() ? "KELO_FIXTURES" : "checkout"), std::string::npos)
            << absent;
    }
    const FixturesVariable variable(otherPath.c_str());
    EXPECT_EQ(kelo::testing::fixturePath("present.step"), otherPath / "present.step");
    EXPECT_EQ(kelo::testing::fixturePath("missing.step"), fs::path());
    EXPECT_NE(kelo::testing::fixtureAbsent("present.step").find("is there but was not read"), std::string::npos);
}

// The manifest's tables: the STEP and DXF files with their sizes in bytes,
// the generated models (a STEP file and its parameters each) and the nesting
// instances.
TEST(FixturesFolder, HoldsEveryFileTheManifestListsAtItsSize)
{
    const FixturesVariable variable(nullptr);
    const fs::path root = kelo::testing::fixturesRoot();
    ASSERT_FALSE(root.empty()) << kelo::testing::fixtureAbsent();
    std::ifstream manifest(root / "MANIFEST.md");
    ASSERT_TRUE(manifest) << kelo::testing::fixtureAbsent("MANIFEST.md");

    const std::regex sized(R"(^\| `((?:step|dxf)/[^`]+)` \|(?: [^|]+ \|)? (\d+) B \|)");
    const std::regex generated(R"(^\| ((?:`[A-Za-z0-9_]+`(?:, )?)+) \| [^|]*[a-z][^|]* \|$)");
    const std::regex instance(R"(^\| `([a-z0-9]+)` \| [0-9.]+ \| [0-9.]+ \| [0-9.]+ % \|$)");
    const std::regex name("`([A-Za-z0-9_]+)`");
    std::vector<std::pair<std::string, std::uintmax_t>> files;
    std::string section;
    for (std::string line; std::getline(manifest, line);) {
        if (line.rfind("## ", 0) == 0) {
            section = line;
        }
        std::smatch m;
        if (std::regex_search(line, m, sized)) {
            files.emplace_back(m[1], std::stoull(m[2]));
        } else if (section.find("(`generated/`)") != std::string::npos && std::regex_match(line, m, generated)) {
            const std::string names = m[1];
            for (std::sregex_iterator it(names.begin(), names.end(), name), end; it != end; ++it) {
                files.emplace_back("generated/" + (*it)[1].str() + ".step", 0);
                files.emplace_back("generated/" + (*it)[1].str() + ".json", 0);
            }
        } else if (section.find("(`nesting/`)") != std::string::npos && std::regex_match(line, m, instance)) {
            files.emplace_back("nesting/" + m[1].str() + ".json", 0);
        }
    }
    std::size_t step = 0, dxf = 0, models = 0, instances = 0;
    for (const auto& [file, size] : files) {
        step += file.rfind("step/", 0) == 0;
        dxf += file.rfind("dxf/", 0) == 0;
        models += file.rfind("generated/", 0) == 0;
        instances += file.rfind("nesting/", 0) == 0;
        const auto path = kelo::testing::fixturePath(file);
        if (path.empty()) {
            ADD_FAILURE() << kelo::testing::fixtureAbsent(file);
            continue;
        }
        // A size that differs is a file changed on its way, line ends converted say.
        if (size != 0) {
            EXPECT_EQ(fs::file_size(path), size) << file;
        }
    }
    // The tables were read: 18 STEP models, 10 drawings, 15 generated models
    // with their parameters, 13 nesting instances.
    EXPECT_EQ(step, 18u);
    EXPECT_EQ(dxf, 10u);
    EXPECT_EQ(models, 30u);
    EXPECT_EQ(instances, 13u);
}

} // namespace
