// Classes of parallel bend transitions and the prism direction of bent sheets.
#include "support/sheetbodies.h"

#include <nkcad/bendgraph/paralleledges.h>
#include <nkcad/sheet/partdetection.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::optional<nkcad::Sheet> sheetOf(nkgeo::kit::Body body)
{
    const auto brep = sheetbodies::brepOf(std::move(body));
    auto parts = nkcad::detectSheetParts(*brep, true);
    if (parts.empty() || !parts.front().isSheet()) {
        return std::nullopt;
    }
    return parts.front().sheet();
}

TEST(ParallelEdges, PrismsHaveOneClass)
{
    struct Case {
        const char* name;
        nkgeo::kit::Body body;
        std::size_t classes;
        std::size_t firstClassSize;
    };
    std::vector<Case> cases;
    cases.push_back({ "flat plate", sheetbodies::plate(60, 40, 2), 0, 0 });
    cases.push_back({ "U profile", sheetbodies::profile(2, 2, 40, { 30, 50, 30 }, { 90, 90 }), 1, 2 });
    cases.push_back({ "Z profile", sheetbodies::profile(2, 2, 40, { 30, 50, 30 }, { 90, -90 }), 1, 2 });
    cases.push_back({ "tray", sheetbodies::tray(100, 60, 20, 1.5, 2), 2, 2 });
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sheet = sheetOf(std::move(c.body));
        ASSERT_TRUE(sheet);
        const auto classes = nkcad::parallelEdgeClasses(*sheet);
        ASSERT_EQ(classes.size(), c.classes);
        if (c.classes == 0) {
            continue;
        }
        EXPECT_EQ(classes.front().size(), c.firstClassSize);
        for (const auto& edgeClass : classes) {
            for (const auto edge : edgeClass) {
                EXPECT_TRUE(nkcad::hasParallelEdge(edge, *sheet, edgeClass));
            }
        }
        EXPECT_FALSE(nkcad::hasParallelEdge(classes.front().front(), *sheet, {}));
        const auto direction = nkcad::edgeDirectionAtMiddle(*sheet, classes.front().back());
        EXPECT_NEAR(std::hypot(direction[0], direction[1], direction[2]), 1.0, 1e-12);
        if (c.classes == 1) {
            // The profiles are swept along z.
            EXPECT_NEAR(std::abs(direction[2]), 1.0, 1e-9);
        } else {
            EXPECT_FALSE(nkcad::hasParallelEdge(classes[1].front(), *sheet, classes[0]));
        }
    }
}

} // namespace
