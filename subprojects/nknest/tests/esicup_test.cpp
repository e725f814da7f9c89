// The ESICUP strip-packing instances: one strip of the instance's height,
// every instance checked independently of the engine.

#include "esicup.h"
#include "layoutchecker.h"

#include <kelo/testing/fixtures.h>

#include <gtest/gtest.h>
#include <nknest/nest.h>

TEST(Esicup, StripLayoutsOfEveryInstancePassTheChecker)
{
    for (const char* name : nknest::testing::esicupInstanceNames) {
        auto instance = nknest::testing::loadEsicup(name);
        if (!instance) {
            // GTEST_FAIL returns from the test body, so the first absent fixture ends the loop and
            // later instances are not tried.
            GTEST_FAIL() << kelo::testing::fixtureAbsent("nesting/" + std::string(name) + ".json");
        }
        // A reference into the instance: the checker gets the same settings the engine ran with.
        auto& settings = instance->settings;
        settings.populationSize = 4;
        settings.eliteCount = 1;
        settings.generationLimit = 1;
        settings.stagnationLimit = 0;
        settings.timeLimit = 3000000;
        settings.threadCount = 0;
        const auto result = nknest::nest(instance->parts, settings, 1);
        ASSERT_EQ(result.nestings.size(), 1u) << name;
        const auto checked = nknest::testing::checkLayout(instance->parts, settings, result, true);
        EXPECT_EQ(checked.errors, "") << name;
        // Printed only, nothing is expected of it. An itemArea of 80 with height 10 and maxX 10
        // gives 0.8.
        std::cout << name << ": utilisation " << checked.itemArea / (instance->height * checked.maxX) << "\n";
    }
}
