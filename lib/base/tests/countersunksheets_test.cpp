// Sheets with countersinks: no sheet step unless one is asked for, and once
// asked for, the countersinks are the part's own, not faces left over.
#include "camfixtures.h"

#include <kelo/base/cam/workstepdispatch.h>
#include <kelo/testing/fixtures.h>
#include <nkcad/sheet/part.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace kelo::cam;

// Gathers the faces used by countersinking elements, each face once and in ascending order.
// Sorting comes first because std::unique drops only neighbouring repeats: 7, 3, 7 becomes 3, 7.
std::vector<std::uint32_t> countersinkFaces(const nkcad::Part& part)
{
    std::vector<std::uint32_t> faces;
    for (std::int32_t i = 0; i < part.elementCount(); ++i) {
        const auto& element = part.element(static_cast<std::uint32_t>(i));
        if (std::holds_alternative<nkcad::Countersinking>(element)) {
            for (const auto use : nkcad::elementFaceUses(element)) {
                faces.push_back(nkgeo::d3::Brep::faceOf(use).value());
            }
        }
    }
    std::sort(faces.begin(), faces.end());
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    return faces;
}

// A missing map and an indicator that was not set both mean that no face was left over, so both
// give an empty list. It is a template because the cutting and bending maps have different types.
template <class Map> std::vector<std::uint32_t> leftOver(const std::optional<Map>& map, auto indicator)
{
    if (!map || !map->has(indicator)) {
        return {};
    }
    return map->at(indicator).unassignedFaceDescriptors;
}

TEST(CountersunkSheets, AskedForTheyAreCutAndBentWithTheirCountersinks)
{
    const char* files[] = {
        "step/sm_front_panel_t2.step",
        "step/sm_base_tray_t2.step",
        "step/plate_kb_back_t2p5_tilted.step",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const auto assemblies = kelo::testing::fixtureAssemblies(file);
        if (assemblies.empty()) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(file);
        }
        const WorkStep imported = kelo::testing::importedStep(assemblies.front());
        // The pointer is tested before isSheet, and the assertion ends the test on failure, since
        // the lines below dereference the part.
        ASSERT_TRUE(imported.part && imported.part->isSheet());
        const auto countersinks = countersinkFaces(*imported.part);
        // With no countersinks the loop at the end would have nothing to check and the test would
        // pass for the wrong reason.
        ASSERT_FALSE(countersinks.empty()) << "the detection finds the countersinks";
        // A surface graph without edges has no bends, so the part is only cut. One edge or more
        // makes it a bending part.
        const bool flat = imported.part->sheet().surfaceGraph.numEdges() == 0;
        const WorkStepType type = flat ? WorkStepType::sheetCutting : WorkStepType::sheetBending;

        // Not asked for: no step.
        EXPECT_EQ(createWorkStep(imported, type, std::nullopt).status, 0);

        CreateWorkStepOptions asked;
        asked.workStepType = type;
        const auto r = createWorkStep(imported, type, asked);
        // Only the indicators of the requested step type are read, as flat picks the same type
        // here as it did above.
        std::vector<std::uint32_t> rest;
        if (flat) {
            rest = leftOver(r.replyStateIndicators.member<WorkStepType::sheetCutting>(),
                laser::ReplyStateIndicator::undetectedFeatures);
        } else {
            rest = leftOver(r.replyStateIndicators.member<WorkStepType::sheetBending>(),
                bend::ReplyStateIndicator::undetectedFeatures);
        }
        // Other faces may still be left over. The test only demands that no countersink face is
        // among them.
        for (const auto face : countersinks) {
            EXPECT_FALSE(std::binary_search(rest.begin(), rest.end(), face)) << "face " << face;
        }
    }
}

} // namespace
