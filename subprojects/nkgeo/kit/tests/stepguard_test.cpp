// STEP files are read in a child process: good files give the same model as
// the kit's reader in this process, hostile ones a clear error within their
// limits, and this process goes on.

#include "stepanswer.h"
#include "stepprescan.h"

#include <kelo/testing/fixtures.h>
#include <kelo/testing/sweep.h>
#include <kelo/testing/timefactor.h>
#include <nkgeo/kit/mesh.h>
#include <nkgeo/kit/stepguard.h>
#include <nkgeo/kit/stepinprocess.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using namespace nkgeo::kit;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

#define REQUIRE_FIXTURE(text, name)                                                                                    \
    const std::string text = kelo::testing::readFixture(name);                                                         \
    if (text.empty()) {                                                                                                \
        GTEST_FAIL() << kelo::testing::fixtureAbsent(name);                                                            \
    }

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// New entities just before the end of the data section.
std::string appended(std::string text, const std::string& entities)
{
    const auto end = text.rfind("ENDSEC;");
    EXPECT_NE(end, std::string::npos);
    text.insert(end, entities);
    return text;
}

std::vector<std::string> stepFixtures()
{
    std::vector<std::string> names;
    const auto root = kelo::testing::fixturesRoot();
    if (root.empty()) {
        return names;
    }
    for (const char* folder : { "step", "generated" }) {
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            if (entry.path().extension() == ".step") {
                names.push_back(std::string(folder) + "/" + entry.path().filename().string());
            }
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

void expectSameNode(const StepNode& guarded, const StepNode& direct)
{
    EXPECT_EQ(guarded.name, direct.name);
    EXPECT_EQ(guarded.origin, direct.origin);
    EXPECT_EQ(guarded.axes, direct.axes);
    EXPECT_EQ(guarded.prototype, direct.prototype);
    ASSERT_EQ(guarded.children.size(), direct.children.size());
    for (std::size_t i = 0; i < guarded.children.size(); ++i) {
        expectSameNode(guarded.children[i], direct.children[i]);
    }
}

} // namespace

// Under the sanitizers one model of each road: one body of a generated file,
// a nested tree of shared parts, shared parts named in a local code page, and
// two coloured bodies side by side.
TEST(StepGuard, FixtureModelsAreTheModelsOfTheInProcessReader)
{
    const auto names = stepFixtures();
    if (names.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("step");
    }
    const char* const representatives[] = { "generated/L90.step", "step/asm_as1_nested.step",
        "step/asm_support_rivnuts.step", "step/ns_cube_cylinder.step" };
    for (const std::string& name : names) {
        if (!kelo::testing::runsInThisBuild(name, representatives)) {
            continue;
        }
        SCOPED_TRACE(name);
        const std::string text = kelo::testing::readFixture(name);
        const auto direct = readStepTextInProcess(text);
        const auto guarded = readStepGuarded(text);
        ASSERT_TRUE(direct);
        ASSERT_TRUE(guarded.model) << guarded.error;
        EXPECT_TRUE(guarded.error.empty());
        const StepModel& model = *guarded.model;
        EXPECT_EQ(model.header, direct->header);
        EXPECT_EQ(model.tolerance, direct->tolerance);
        ASSERT_EQ(model.roots.size(), direct->roots.size());
        for (std::size_t i = 0; i < model.roots.size(); ++i) {
            expectSameNode(model.roots[i], direct->roots[i]);
        }
        ASSERT_EQ(model.prototypes.size(), direct->prototypes.size());
        for (std::size_t i = 0; i < model.prototypes.size(); ++i) {
            const auto& got = model.prototypes[i];
            const auto& want = direct->prototypes[i];
            ASSERT_EQ(got.body.has_value(), want.body.has_value()) << "prototype " << i;
            EXPECT_EQ(got.faceColors, want.faceColors);
            if (!got.body) {
                continue;
            }
            EXPECT_EQ(got.body->tolerance(), want.body->tolerance());
            EXPECT_EQ(faceCount(*got.body), faceCount(*want.body));
            EXPECT_EQ(subShapeCount(*got.body), subShapeCount(*want.body));
            const MassValues a = massValues(*got.body);
            const MassValues b = massValues(*want.body);
            EXPECT_NEAR(a.volume, b.volume, 1e-9 * std::abs(b.volume));
            EXPECT_NEAR(a.area, b.area, 1e-9 * std::abs(b.area));
        }
    }
}

// Files read at once on threads that end right after their read: the child
// one thread starts ahead for the next file is read by another, and must not
// end with the thread that asked for it.
TEST(StepGuard, ReadsOnThreadsThatComeAndGoAllGetTheirModel)
{
    REQUIRE_FIXTURE(l90, "generated/L90.step");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        constexpr int readers = 6;
        std::vector<StepReadOutcome> outcomes(readers);
        std::vector<std::thread> threads;
        for (int i = 0; i < readers; ++i) {
            threads.emplace_back([&, i] { outcomes[static_cast<std::size_t>(i)] = readStepGuarded(l90); });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        // And one more after they have all gone, on a child started ahead by one of them.
        outcomes.push_back(readStepGuarded(l90));
        for (const StepReadOutcome& outcome : outcomes) {
            EXPECT_TRUE(outcome.model) << outcome.error;
        }
    }
}

// The children of this process that have ended and wait to be reaped.
// This process's children whose state passes `wanted`.
template <typename Wanted> std::vector<int> children(Wanted wanted)
{
    std::vector<int> found;
    const int self = static_cast<int>(::getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) {
            continue;
        }
        // "pid (name) state ppid ...", where the name may hold blanks and parentheses.
        const auto close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        if (parent == self && wanted(state)) {
            found.push_back(std::stoi(line.substr(0, line.find(' '))));
        }
    }
    return found;
}

std::vector<int> defunctChildren()
{
    return children([](char state) { return state == 'Z'; });
}

std::vector<int> liveChildren()
{
    return children([](char state) { return state != 'Z' && state != 'X'; });
}

// Every child is reaped once it has ended, whether its file gave a model or
// an error, and without waiting for the next read.
TEST(StepGuard, NoEndedChildStaysUnreaped)
{
    REQUIRE_FIXTURE(l90, "generated/L90.step");
    struct Case {
        const char* name;
        std::string text;
        StepReadControl control;
        bool model;
    };
    StepReadControl stopped;
    stopped.stopRequested = [] { return true; };
    const Case cases[] = {
        { "a good file", l90, {}, true },
        { "a file the reader cannot take",
            "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n#1 = ;\nENDSEC;\nEND-ISO-10303-21;\n", {}, false },
        { "a read stopped on request", l90, stopped, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StepReadOutcome outcome = readStepGuarded(c.text, {}, c.control);
        EXPECT_EQ(outcome.model.has_value(), c.model) << outcome.error;
        // An ended child is reaped shortly after its end; the limit only stops a broken test.
        const auto limit = Clock::now() + kelo::testing::scaled(10s);
        std::vector<int> defunct = defunctChildren();
        while (!defunct.empty() && Clock::now() < limit) {
            std::this_thread::sleep_for(10ms);
            defunct = defunctChildren();
        }
        EXPECT_TRUE(defunct.empty()) << defunct.size() << " ended children are not reaped, the first "
                                     << defunct.front();
    }
}

// The child is the kit's own reading program, which loads the kit and its
// libraries only, not a second copy of the program that reads.
TEST(StepGuard, TheChildIsTheKitsReadingProgram)
{
    REQUIRE_FIXTURE(l90, "generated/L90.step");
    readyStepReader();
    const std::vector<int> waiting = liveChildren();
    ASSERT_FALSE(waiting.empty()) << "no child was started ahead";
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    int seen = 0;
    for (const int child : waiting) {
        std::error_code gone;
        const auto program = std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe", gone);
        if (gone) {
            // A child of an earlier read that has ended meanwhile.
            continue;
        }
        ++seen;
        EXPECT_EQ(program.filename(), "nkgeo_kit_stepreader") << program;
        EXPECT_NE(program, self);
    }
    EXPECT_GT(seen, 0);
    const StepReadOutcome outcome = readStepGuarded(l90);
    EXPECT_TRUE(outcome.model) << outcome.error;
}

// A child readied before any file is asked for is the one the first file
// gets, under that file's limits; readying again while it waits starts none.
TEST(StepGuard, AChildReadiedAheadTakesTheNextFileUnderItsLimits)
{
    REQUIRE_FIXTURE(l90, "generated/L90.step");
    readyStepReader();
    const std::vector<int> waiting = liveChildren();
    ASSERT_FALSE(waiting.empty()) << "no child was started ahead";
    readyStepReader();
    // Children of earlier reads may end meanwhile; none may be new.
    for (const int child : liveChildren()) {
        EXPECT_NE(std::find(waiting.begin(), waiting.end(), child), waiting.end())
            << "child " << child << " was started while one waited";
    }

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The sanitizers' own reservations leave the address space unlimited.
    StepReadLimits small;
    small.memoryBytes = std::uint64_t(200) << 20;
    const StepReadOutcome limited = readStepGuarded(l90, small);
    EXPECT_FALSE(limited.model) << "the child started ahead read the file past its memory limit";
    EXPECT_FALSE(limited.error.empty());
    EXPECT_FALSE(limited.unreadable);
#endif

    const StepReadOutcome outcome = readStepGuarded(l90);
    ASSERT_TRUE(outcome.model) << outcome.error;
    const auto direct = readStepTextInProcess(l90);
    ASSERT_TRUE(direct);
    EXPECT_EQ(outcome.model->prototypes.size(), direct->prototypes.size());
}

// Each kind of file that once ended, stalled or bloated the program. Limits
// well below the defaults keep the cases quick.
TEST(StepGuard, HostileFilesEndAsErrorsWithinTheirLimits)
{
    REQUIRE_FIXTURE(l90, "generated/L90.step");
    // Its reading time grows with the square of its length: minutes in an
    // idle release build, far above the deadline below in any build.
    std::string longList = "#2002 = CLOSED_SHELL('',(";
    for (int i = 0; i < 400000; ++i) {
        longList += i == 0 ? "#17" : ",#17";
    }
    longList += "));\n";
    struct Case {
        const char* what;
        std::string text;
        // A part of the error; empty when the outcome may also be a model.
        std::string error;
    };
    std::vector<Case> cases {
        { "entity id 2^31",
            replaced(replaced(l90, "#12 = CARTESIAN_POINT", "#2147483648 = CARTESIAN_POINT"),
                "AXIS2_PLACEMENT_3D('',#12,", "AXIS2_PLACEMENT_3D('',#2147483648,"),
            "entity id #2147483648 is out of range" },
        { "entity id far beyond the count", replaced(l90, "#12 = CARTESIAN_POINT", "#900000 = CARTESIAN_POINT"),
            "entity id #900000 is beyond the file's" },
        { "radius 1e308", replaced(l90, "CYLINDRICAL_SURFACE('',#101,4.4)", "CYLINDRICAL_SURFACE('',#101,1.E308)"),
            "the number 1.E308 is out of range" },
        { "NaN coordinate", replaced(l90, "CARTESIAN_POINT('',(0.,0.,40.))", "CARTESIAN_POINT('',(0.,0.,NaN))"),
            "the number NaN is not finite" },
        { "infinite coordinate", replaced(l90, "CARTESIAN_POINT('',(0.,0.,40.))", "CARTESIAN_POINT('',(0.,0.,1.E999))"),
            "the number 1.E999 is not finite" },
        { "long reference list", appended(l90, longList), "the STEP reader was stopped at the time limit" },
        { "self-referencing solid", replaced(l90, "MANIFOLD_SOLID_BREP('',#16)", "MANIFOLD_SOLID_BREP('',#15)"), "" },
        { "self-referencing shell", replaced(l90, "CLOSED_SHELL('',(#17,", "CLOSED_SHELL('',(#16,"), "" },
        { "self-referencing edge", replaced(l90, "#21 = EDGE_CURVE('',#22,", "#21 = EDGE_CURVE('',#21,"), "" },
        { "mapped-item cycle",
            appended(replaced(l90, "ADVANCED_BREP_SHAPE_REPRESENTATION('',(#11,#15),#845)",
                         "ADVANCED_BREP_SHAPE_REPRESENTATION('',(#11,#15,#2001),#845)"),
                "#2000 = REPRESENTATION_MAP(#11,#10);\n#2001 = MAPPED_ITEM('',#2000,#11);\n"),
            "" },
        { "representation cycle",
            appended(replaced(l90, "ADVANCED_BREP_SHAPE_REPRESENTATION('',(#11,#15),#845)",
                         "ADVANCED_BREP_SHAPE_REPRESENTATION('',(#11,#15,#2001),#845)"),
                "#2000 = REPRESENTATION_MAP(#11,#2003);\n#2001 = MAPPED_ITEM('',#2000,#11);\n"
                "#2003 = SHAPE_REPRESENTATION('',(#11,#2004),#845);\n#2004 = MAPPED_ITEM('',#2005,#11);\n"
                "#2005 = REPRESENTATION_MAP(#11,#10);\n"),
            "" },
    };
    // Byte flips all over the data section.
    const auto data = l90.find("DATA;");
    for (std::size_t k = 0; k < 12; ++k) {
        std::string flipped = l90;
        const std::size_t at = data + 8 + k * (l90.size() - data - 40) / 12;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
        cases.push_back({ "byte flip", flipped, "" });
    }
    // The deadline leaves every good or refused file (and the start of its
    // child) its time in any build and on a loaded machine; the long list
    // takes far longer. The CPU limit, above the deadline, never strikes first.
    constexpr auto timeLimit = kelo::testing::scaled(std::chrono::seconds(2));
    StepReadLimits limits;
    limits.cpuSeconds = static_cast<std::uint32_t>(2 * timeLimit.count());
    limits.memoryBytes = std::uint64_t(1) << 30;
    limits.stackBytes = std::uint64_t(16) << 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = Clock::now();
        StepReadControl control;
        control.deadline = start + timeLimit;
        const StepReadOutcome outcome = readStepGuarded(c.text, limits, control);
        const auto elapsed = Clock::now() - start;
        EXPECT_LT(elapsed, timeLimit + kelo::testing::scaled(2s));
        EXPECT_NE(outcome.model.has_value(), !outcome.error.empty());
        if (!c.error.empty()) {
            EXPECT_FALSE(outcome.model);
            EXPECT_NE(outcome.error.find(c.error), std::string::npos) << outcome.error;
        }
    }
    // And this process still reads a good file.
    EXPECT_TRUE(readStepGuarded(l90).model);
}

TEST(StepGuard, TheChildEndsAtItsLimitsAndOnRequest)
{
    REQUIRE_FIXTURE(l90, "generated/L90.step");
    std::string longList = "#2002 = CLOSED_SHELL('',(";
    for (int i = 0; i < 200000; ++i) {
        longList += i == 0 ? "#17" : ",#17";
    }
    const std::string slow = appended(l90, longList + "));\n");

    StepReadLimits oneSecond;
    oneSecond.cpuSeconds = 1;
    auto start = Clock::now();
    auto outcome = readStepGuarded(slow, oneSecond);
    EXPECT_FALSE(outcome.model);
    EXPECT_EQ(outcome.error, "the STEP reader used up its CPU time of 1 s");
    // A second of CPU time, and the child's start and end around it.
    EXPECT_LT(Clock::now() - start, 1s + kelo::testing::scaled(5s));

    StepReadControl control;
    start = Clock::now();
    control.stopRequested = [&] { return Clock::now() - start > 300ms; };
    outcome = readStepGuarded(slow, {}, control);
    EXPECT_FALSE(outcome.model);
    EXPECT_EQ(outcome.error, "the STEP reader was stopped");
    EXPECT_LT(Clock::now() - start, 300ms + kelo::testing::scaled(1700ms));

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The sanitizers' own reservations leave the address space unlimited.
    StepReadLimits small;
    small.memoryBytes = std::uint64_t(200) << 20;
    outcome = readStepGuarded(l90, small);
    EXPECT_FALSE(outcome.model);
    EXPECT_FALSE(outcome.error.empty());
    EXPECT_FALSE(outcome.unreadable);
#endif

    outcome = readStepGuarded("no step at all");
    EXPECT_FALSE(outcome.model);
    EXPECT_TRUE(outcome.unreadable);
    EXPECT_EQ(outcome.error, "the file cannot be read as STEP");
}

// An entity the kit's reader cannot read is reported by the reader; where
// it is one of the bodies' geometry or topology (a misspelt entity it refers
// to, a reference to an entity of another type, a parameter list cut short),
// the bodies would be built without its data: the child refuses the file,
// naming the entity, its line and what it refers to, and never crashes.
// Where the file gives no model for another entity that does not read, that
// entity is the reason. A name that is no text, or a product that does not
// read, still gives the model.
TEST(StepGuard, EntitiesThatDoNotReadAreNamedWithTheirLines)
{
    REQUIRE_FIXTURE(l90, "generated/L90.step");
    struct Case {
        const char* what;
        std::string text;
        // Empty when the file gives its model.
        std::string error;
    };
    const std::string refused = "the file cannot be read as STEP: ";
    const Case cases[] = {
        { "misspelt line", replaced(l90, "#27 = LINE(", "#27 = LIEN("),
            refused
                + "entity #26 (line 38) of type SURFACE_CURVE cannot be read: Parameter n0.2 (curve_3d) : Entity has "
                  "illegal type; it refers to #27 (line 39), of a type the reader does not know: LIEN" },
        { "misspelt point", replaced(l90, "#12 = CARTESIAN_POINT(", "#12 = CARTESIAN_PIONT("),
            refused
                + "entity #11 (line 22) of type AXIS2_PLACEMENT_3D cannot be read: Parameter n0.2 (location) : Entity "
                  "has illegal type; it refers to #12 (line 23), of a type the reader does not know: CARTESIAN_PIONT" },
        { "reference of another type", replaced(l90, "#26 = SURFACE_CURVE('',#27,", "#26 = SURFACE_CURVE('',#28,"),
            refused
                + "entity #26 (line 38) of type SURFACE_CURVE cannot be read: Parameter n0.2 (curve_3d) : Entity has "
                  "illegal type" },
        { "parameters cut short", replaced(l90, "#27 = LINE('',#28,#29);", "#27 = LINE(;"),
            refused
                + "entity #27 (line 39) of type LINE cannot be read: Count of Parameters is not 3 for line; the "
                  "reader: Undefined Parsing: Line 40: Incorrect syntax: unexpected ';'" },
        { "two misspelt points",
            replaced(replaced(l90, "#12 = CARTESIAN_POINT(", "#12 = CARTESIAN_PIONT("), "#25 = CARTESIAN_POINT(",
                "#25 = CARTESIAN_PIONT("),
            refused
                + "entity #11 (line 22) of type AXIS2_PLACEMENT_3D cannot be read: Parameter n0.2 (location) : Entity "
                  "has illegal type; it refers to #12 (line 23), of a type the reader does not know: CARTESIAN_PIONT "
                  "(1 more entities of the file's bodies cannot be read)" },
        { "misspelt representation",
            replaced(l90, "#10 = ADVANCED_BREP_SHAPE_REPRESENTATION(", "#10 = ADVANCED_BREP_SHAPE_REPRESENTATON("),
            refused
                + "entity #3 (line 14) of type SHAPE_DEFINITION_REPRESENTATION cannot be read: Parameter n0.2 "
                  "(property_definition_representation.used_representation) : Entity has illegal type; it refers to "
                  "#10 (line 21), of a type the reader does not know: ADVANCED_BREP_SHAPE_REPRESENTATON" },
        { "misspelt shape definition",
            replaced(l90, "#3 = SHAPE_DEFINITION_REPRESENTATION(", "#3 = SHAPE_DEFINITION_REPRESENTATIN("),
            refused + "entity #3 (line 14) is of a type the reader does not know: SHAPE_DEFINITION_REPRESENTATIN" },
        { "a name that is no text", replaced(l90, "#27 = LINE('',", "#27 = LINE($,"), "" },
        { "misspelt product", replaced(l90, "#7 = PRODUCT(", "#7 = PRODUKT("), "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StepReadOutcome outcome = readStepGuarded(c.text);
        if (c.error.empty()) {
            ASSERT_TRUE(outcome.model) << outcome.error;
            EXPECT_EQ(outcome.model->prototypes.size(), 1u);
            EXPECT_TRUE(outcome.model->prototypes.front().body);
            continue;
        }
        EXPECT_FALSE(outcome.model);
        EXPECT_FALSE(outcome.unreadable);
        EXPECT_EQ(outcome.error, c.error);
    }
}

// Lines of definitions, as the reader numbers them: an id in a string, a
// comment or a reference is no definition of it.
TEST(StepGuard, DefinitionLinesAreTheLinesOfTheDefinitions)
{
    const std::string text = "ISO-10303-21;\nHEADER;\nFILE_NAME('#5 = X();');\nENDSEC;\nDATA;\n"
                             "#1 = X(#5);\n/* #5 = Y();\n*/\n#2 = Y('a\n#5 = Z();\nb');\n#5\n = Z(#1);\n"
                             "#7 = W(); #8 = V();\nENDSEC;\nEND-ISO-10303-21;\n";
    EXPECT_EQ(detail::stepDefinitionLines(text, { 5, 1, 8, 7, 2, 9, 5 }),
        (std::vector<std::size_t> { 12, 6, 14, 14, 9, 0, 12 }));
}

TEST(StepGuard, ThePrescanRefusesOnlyWhatTheReaderCannotTake)
{
    const std::string head
        = "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('#99999999 NaN 1.E999'),'2;1');\nENDSEC;\nDATA;\n";
    const std::string tail = "ENDSEC;\nEND-ISO-10303-21;\n";
    struct Case {
        std::string data;
        std::string error;
    };
    const Case cases[] = {
        { "#1 = CARTESIAN_POINT('',(0.,-1.5E3,+2.));\n#2 = VERTEX_POINT('',#1);\n", "" },
        { "#1 = X(.T.,.UNSPECIFIED.,*,$,1.E-400,'it''s #5000 NaN');\n/* #7777 1.E400 */\n", "" },
        { "#1 = X(LENGTH_MEASURE(1.E-07),(#1002));\n", "" },
        { "#1 = X(1.E400);\n", "the number 1.E400 is not finite" },
        { "#1 = X(-1.E11);\n", "the number -1.E11 is out of range (above 10000000000)" },
        { "#1 = X(nan);\n", "the number nan is not finite" },
        { "#1 = X((1.,Infinity,2.));\n", "the number Infinity is not finite" },
        { "#1 = X(#1003);\n", "entity id #1003 is beyond the file's 1 entities" },
        { "#1 = X(#99999999999999999999999);\n", "entity id #99999999999999999999999 is out of range" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(detail::prescanStepText(head + c.data + tail, 1e10), c.error);
    }
}

// Classifying uploads tries the STEP reader on anything: a text that does
// not open as STEP is answered without a child, so neither a passed deadline
// nor a stop request is ever asked about. What opens as STEP still goes to
// the child, with a byte order mark, white space or comments before it.
TEST(StepGuard, TextsThatDoNotOpenAsStepNeedNoChild)
{
    for (const std::string& text : { std::string(), std::string("\0\1\2\3\4\5", 6), std::string("PK\3\4"),
             std::string("0\nSECTION\n"), std::string("/* ISO-10303-21; */ DATA;"), std::string("/* open"),
             std::string("x ISO-10303-21;"), std::string(200000, ' ') }) {
        SCOPED_TRACE(testing::PrintToString(text.substr(0, 32)));
        int asked = 0;
        StepReadControl control;
        control.deadline = Clock::now() - 1s;
        control.stopRequested = [&] {
            ++asked;
            return true;
        };
        const auto outcome = readStepGuarded(text, {}, control);
        EXPECT_FALSE(outcome.model);
        EXPECT_TRUE(outcome.unreadable);
        EXPECT_EQ(outcome.error, "the file cannot be read as STEP");
        EXPECT_EQ(asked, 0);
    }
    for (const std::string& head : { std::string("ISO-10303-21;"), std::string("\xef\xbb\xbf  iso-10303-21;"),
             std::string("\n/* exported */\r\n\tISO-10303-21;") }) {
        SCOPED_TRACE(testing::PrintToString(head));
        StepReadControl control;
        control.stopRequested = [] { return true; };
        const auto outcome
            = readStepGuarded(head + "\nHEADER;\nENDSEC;\nDATA;\nENDSEC;\nEND-ISO-10303-21;\n", {}, control);
        EXPECT_FALSE(outcome.model);
        EXPECT_EQ(outcome.error, "the STEP reader was stopped") << "the child read it";
    }
}

// A byte order mark before the first line, which many editors write, is no
// part of the text: the file gives the model it gives without the mark.
TEST(StepGuard, AByteOrderMarkBeforeTheTextIsNoPartOfIt)
{
    REQUIRE_FIXTURE(text, "generated/L90.step");
    const auto plain = readStepGuarded(text);
    const auto marked = readStepGuarded("\xef\xbb\xbf" + text);
    ASSERT_TRUE(plain.model) << plain.error;
    ASSERT_TRUE(marked.model) << marked.error;
    EXPECT_TRUE(marked.error.empty());
    EXPECT_EQ(marked.model->header, plain.model->header);
    ASSERT_EQ(marked.model->roots.size(), plain.model->roots.size());
    for (std::size_t i = 0; i < marked.model->roots.size(); ++i) {
        expectSameNode(marked.model->roots[i], plain.model->roots[i]);
    }
    ASSERT_EQ(marked.model->prototypes.size(), plain.model->prototypes.size());
    for (std::size_t i = 0; i < marked.model->prototypes.size(); ++i) {
        const auto& got = marked.model->prototypes[i];
        const auto& want = plain.model->prototypes[i];
        ASSERT_EQ(got.body.has_value(), want.body.has_value()) << "prototype " << i;
        if (got.body) {
            EXPECT_EQ(massValues(*got.body).volume, massValues(*want.body).volume);
        }
    }
    // A mark is read once: a second one is text the reader cannot take.
    const auto twice = readStepGuarded("\xef\xbb\xbf\xef\xbb\xbf" + text);
    EXPECT_FALSE(twice.model);
    EXPECT_TRUE(twice.unreadable);
}

// A text that opens as STEP but lacks its header or data section is no model
// either, and is answered without a child: uploads of the keyword alone
// each took a child's start before. Keywords count only where they start a
// statement, not in strings or comments.
TEST(StepGuard, TextsWithoutTheirSectionsNeedNoChild)
{
    const std::string header = "HEADER;\nFILE_NAME('a','b',(''),(''),'','','');\nENDSEC;\n";
    const std::string data = "DATA;\n#1 = CARTESIAN_POINT('',(0.,0.,0.));\nENDSEC;\n";
    const std::string end = "END-ISO-10303-21;\n";
    struct Case {
        std::string text;
        // The missing section; empty when the child reads the text.
        const char* missing;
    };
    const Case cases[] = {
        { "ISO-10303-21;", "header" },
        { "ISO-10303-21;\n" + end, "header" },
        { "ISO-10303-21;\n" + data + end, "header" },
        { "ISO-10303-21;\nHEADER;\nFILE_NAME('a');\n" + data + end, "data" },
        { "ISO-10303-21;\n/* HEADER; ENDSEC; */\n" + data + end, "header" },
        { "ISO-10303-21;\nFILE_NAME('HEADER;ENDSEC;');\n" + data + end, "header" },
        { "ISO-10303-21;\n" + header + end, "data" },
        { "ISO-10303-21;\n" + header + "DATA;\n#1 = X(1.);\n" + end, "data" },
        { "ISO-10303-21;\n" + header + "#1 = DATA(ENDSEC);\n" + end, "data" },
        { "ISO-10303-21;\n" + header + "/* DATA; */ ENDSEC;\n" + end, "data" },
        { "ISO-10303-21;\n" + header + "#1 = X('; DATA; #2 = Y(); ENDSEC;');\n" + end, "data" },
        { "ISO-10303-21;\n" + header + data + end, "" },
        { "iso-10303-21;\nheader;\nendsec;\ndata;\nendsec;\n", "" },
        { "ISO-10303-21;\n" + header + "DATA('part',('AP214'));\n#1 = X(1.);\nENDSEC;\n" + end, "" },
        { "ISO-10303-21;\n" + header + data + data + end, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int asked = 0;
        StepReadControl control;
        control.stopRequested = [&] {
            ++asked;
            return true;
        };
        const auto outcome = readStepGuarded(c.text, {}, control);
        EXPECT_FALSE(outcome.model);
        if (*c.missing == 0) {
            EXPECT_EQ(outcome.error, "the STEP reader was stopped") << "the child read it";
            continue;
        }
        EXPECT_TRUE(outcome.unreadable);
        const std::string keyword = std::string(c.missing) == "header" ? "HEADER" : "DATA";
        EXPECT_EQ(outcome.error,
            "the file cannot be read as STEP: it has no " + std::string(c.missing) + " section (" + keyword
                + "; ... ENDSEC;)");
        EXPECT_EQ(asked, 0);
    }
}

// The parent checks every part of the child's answer: cut or altered
// answers give no model, and never a crash.
TEST(StepGuard, BrokenAnswersGiveNoModel)
{
    REQUIRE_FIXTURE(cubes, "step/ns_cube_cylinder.step");
    const auto model = readStepTextInProcess(cubes);
    ASSERT_TRUE(model);
    const std::string answer = detail::writeStepAnswer(*model);
    ASSERT_TRUE(detail::readStepAnswer(answer));
    for (std::size_t cut = 0; cut < answer.size(); cut += std::max<std::size_t>(1, answer.size() / 97)) {
        EXPECT_FALSE(detail::readStepAnswer(answer.substr(0, cut))) << cut;
    }
    std::mt19937 random(39);
    for (int i = 0; i < 200; ++i) {
        std::string changed = answer;
        const std::size_t at = random() % changed.size();
        changed[at] = "0123456789-#\n x"[random() % 15];
        // Either still a whole, checked model or none.
        const auto read = detail::readStepAnswer(changed);
        if (read) {
            EXPECT_EQ(read->prototypes.size(), model->prototypes.size());
        }
    }
    EXPECT_FALSE(detail::readStepAnswer(answer + "x"));
    const auto prototypeIndex = answer.find("\nnode ");
    ASSERT_NE(prototypeIndex, std::string::npos);
}

// Byte flips, truncations and self-references over the fixtures: each ends
// as a model or an error, and this process survives them all.
TEST(StepGuard, FuzzedFixturesNeverEndThisProcess)
{
    std::vector<std::string> texts;
    for (const char* name : { "generated/L90.step", "generated/tube_round_40.step", "step/ns_cube_cylinder.step",
             "step/asm_as1_nested.step" }) {
        std::string text = kelo::testing::readFixture(name);
        if (text.empty()) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(name);
        }
        texts.push_back(std::move(text));
    }
    StepReadLimits limits;
    limits.cpuSeconds = 15;
    limits.memoryBytes = std::uint64_t(1) << 30;
    limits.stackBytes = std::uint64_t(16) << 20;
    std::mt19937 random(1039);
    constexpr int casesPerFile = 8;
    for (const std::string& original : texts) {
        const std::size_t data = original.find("DATA;");
        ASSERT_NE(data, std::string::npos);
        for (int i = 0; i < casesPerFile; ++i) {
            std::string text = original;
            const std::size_t at = data + random() % (text.size() - data);
            switch (i % 3) {
            case 0:
                for (int flips = 0; flips < 4; ++flips) {
                    const std::size_t p = data + random() % (text.size() - data);
                    text[p] = static_cast<char>(text[p] ^ (1 << (random() % 8)));
                }
                break;
            case 1:
                text.resize(at);
                break;
            default: {
                // The reference after `at` is made to point at its own entity.
                const auto reference = text.find('#', at);
                const auto own = text.rfind("\n#", reference);
                if (reference == std::string::npos || own == std::string::npos || own + 1 >= reference) {
                    continue;
                }
                const auto ownEnd = text.find_first_not_of("0123456789", own + 2);
                const auto referenceEnd = text.find_first_not_of("0123456789", reference + 1);
                text.replace(reference, referenceEnd - reference, text.substr(own + 1, ownEnd - own - 1));
                break;
            }
            }
            StepReadControl control;
            control.deadline = Clock::now() + 20s;
            const StepReadOutcome outcome = readStepGuarded(text, limits, control);
            EXPECT_NE(outcome.model.has_value(), !outcome.error.empty());
        }
    }
}
