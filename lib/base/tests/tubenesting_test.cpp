// Parts of one length laid out on stock bars.
#include <kelo/base/cam/tubenesting.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/brep.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using kelo::cam::TubeNestingInput;
using kelo::cam::WorkStep;
using kelo::cam::WorkStepType;

// A part of extent `length` along x, 20 along y and 10 along z.
WorkStep tubeStep(double length)
{
    WorkStep step;
    step.type = WorkStepType::tube;
    // The content has to match the type, because updating the nesting reads the tube alternative
    // and throws for another one.
    step.content = kelo::cam::WorkStepDataContent<WorkStepType::tube> {};
    auto part = nkgeo::d3::Assembly::create();
    // Sweeps a rectangle of the given length by 10 along z. The nesting measures the part by this
    // body, so the length asked for becomes the extent along the bar.
    part->setBrep(nkgeo::d3::Brep::fromArea(nkgeo::d2::createArea(nkgeo::d2::InnerOuterPolygon {
                                                nkgeo::d2::createRectangle({ 0, 0 }, { length, 20 }), {} }),
        nkgeo::Vector3d { 0., 0., 10. }));
    step.assembly = part;
    return step;
}

// Returns a pointer into the reply, or null when the step has no nesting. The reply must outlive
// the pointer, so callers keep it in a variable of their own.
const kelo::cam::TubeNestingResult* nestingOf(const kelo::cam::WorkStepResult& reply)
{
    const auto& content = std::get<kelo::cam::WorkStepDataContent<WorkStepType::tube>>(reply.workStep.content);
    return content.tubeNestingResult ? &*content.tubeNestingResult : nullptr;
}

TEST(TubeNesting, BarsHoldEveryPartAndNoBarIsOverfilled)
{
    struct Case {
        int multiplicity;
        // Per nesting: placements on one bar, bars.
        std::vector<std::pair<std::size_t, int>> nestings;
    };
    // Parts of 500 on bars of 6000, 5 apart: 11 on a bar.
    const Case cases[] = {
        { 23, { { 11, 2 }, { 1, 1 } } },
        { 22, { { 11, 2 } } },
        { 3, { { 3, 1 } } },
        { 0, {} },
    };
    // The pitch is 500 + 5 = 505. Eleven parts end at 10 * 505 + 500 = 5550, while a twelfth would
    // end at 6055, beyond the bar. So 23 parts give two bars of 11 and one bar with a single part.
    const auto step = tubeStep(500.);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.multiplicity);
        const auto reply = kelo::cam::updateTubeNesting(step, { 6000., c.multiplicity, 5. });
        EXPECT_EQ(reply.status, 1);
        const auto* result = nestingOf(reply);
        // This also holds for a multiplicity of 0: the result is there, with an empty list of
        // nestings. An unusable input, in contrast, leaves no result at all.
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->inputLength, 6000.);
        ASSERT_EQ(result->nestings.size(), c.nestings.size());
        long long placed = 0;
        double used = 0.;
        for (std::size_t i = 0; i < c.nestings.size(); ++i) {
            const auto& nesting = result->nestings[i];
            EXPECT_EQ(nesting.transformations.size(), c.nestings[i].first);
            EXPECT_EQ(nesting.multiplicity, c.nestings[i].second);
            // Equal bars share one nesting, so the parts on a bar are multiplied by the number of
            // such bars.
            placed += static_cast<long long>(nesting.transformations.size()) * nesting.multiplicity;
            used += 6000. * nesting.multiplicity;
            // The last part on the bar ends on the bar.
            EXPECT_LE(nesting.transformations.back().origin[0] + 500. - 1e-6, 6000. + 1e-9);
            // The pitch is the part's extent (its body's box, a little larger
            // than the drawing) less 1e-6, plus the distance.
            for (std::size_t p = 1; p < nesting.transformations.size(); ++p) {
                const double pitch = nesting.transformations[p].origin[0] - nesting.transformations[p - 1].origin[0];
                EXPECT_GE(pitch, 505. - 1e-6);
                EXPECT_LT(pitch, 505.01);
            }
        }
        // Over all nestings exactly the requested number is placed, for example 11 * 2 + 1 * 1 =
        // 23.
        EXPECT_EQ(placed, c.multiplicity);
        // The bars used must be at least as long in total as the parts on them. The small terms
        // allow for rounding and for the 1e-6 taken off the extent.
        EXPECT_GE(used + 1e-9, c.multiplicity * (500. - 1e-6));
        ASSERT_TRUE(reply.workStep.assembly);
        // The assembly has one child for each part on each bar. Equal bars are not shared here, so
        // 23 parts give 23 children even though there are two nestings.
        EXPECT_EQ(reply.workStep.assembly->subAssemblies.size(), static_cast<std::size_t>(c.multiplicity));
    }
}

TEST(TubeNesting, InputWithoutAUsableLayoutLeavesTheStepWithoutNesting)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double partLength;
        TubeNestingInput input;
    };
    // Large negative distances bring the pitch to about zero or below, where parts would not
    // advance along the bar. NaN makes every ordered comparison false, so a plain range check can
    // let it through. The last part is tiny against its bar and would need a huge number of
    // placements.
    const Case cases[] = {
        { "part longer than the bar", 500., { 400., 3, 5. } },
        { "zero pitch", 500., { 6000., 3, -500. + 1e-6 } },
        { "negative pitch", 500., { 6000., 3, -600. } },
        { "NaN length", 500., { nan, 3, 5. } },
        { "NaN distance", 500., { 6000., 3, nan } },
        { "negative multiplicity", 500., { 6000., -3, 5. } },
        { "a million parts on a bar", 0.001, { 1e6, 3, 0. } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The step is copied into a variable that can be changed, because an old result is put
        // into it before the call.
        auto step = tubeStep(c.partLength);
        // An earlier nesting goes.
        std::get<kelo::cam::WorkStepDataContent<WorkStepType::tube>>(step.content).tubeNestingResult
            = kelo::cam::TubeNestingResult { 1., {} };
        const auto reply = kelo::cam::updateTubeNesting(step, c.input);
        // The status stays 1: having no layout is a valid state of the step and not a failure of
        // the update.
        EXPECT_EQ(reply.status, 1);
        EXPECT_EQ(nestingOf(reply), nullptr);
        // The step came in with the part as its assembly, so the reply must have dropped it and
        // not merely left it unset.
        EXPECT_FALSE(reply.workStep.assembly);
    }
    WorkStep cutting;
    // Type and content agree with each other here, but the content is not that of a tube, so
    // reading it as such throws.
    cutting.type = WorkStepType::tubeCutting;
    cutting.content = kelo::cam::WorkStepDataContent<WorkStepType::tubeCutting> {};
    EXPECT_THROW(kelo::cam::updateTubeNesting(cutting, { 6000., 1, 5. }), std::bad_variant_access);
}

TEST(TubeNesting, OnePartPerBarWhenItJustFits)
{
    // The bar is 0.01 longer than the part, which leaves room for the body's slightly larger box.
    // The distance of 5 counts between parts only; if it were added after the last one, 505 would
    // not fit.
    const auto reply = kelo::cam::updateTubeNesting(tubeStep(500.), { 500.01, 4, 5. });
    const auto* result = nestingOf(reply);
    ASSERT_NE(result, nullptr);
    // Four bars with one part each are one nesting used four times, not four nestings.
    ASSERT_EQ(result->nestings.size(), 1U);
    EXPECT_EQ(result->nestings[0].transformations.size(), 1U);
    EXPECT_EQ(result->nestings[0].multiplicity, 4);
}

} // namespace
