#include <nkgeo/kit/mesh.h>
#include <nkgeo/kit/primitives.h>
#include <nkgeo/kit/stepinprocess.h>
#include <nkgeo/kit/stepwrite.h>

#include <gtest/gtest.h>

using namespace nkgeo;
using namespace nkgeo::kit;

TEST(StepWrite, SharedRecordsAndBadModels)
{
    const Body box = makeBox({ 0, 0, 0 }, 10, 20, 30);
    StepWriteModel model;
    model.records.push_back({ "box", &box, {} });
    StepInstance moved;
    moved.record = 0;
    moved.origin = { 100, 0, 0 };
    model.records.push_back({ "root", nullptr, { StepInstance {}, moved } });
    model.root = 1;
    model.header[4] = "Korvalia GmbH";
    const auto text = writeStep(model);
    ASSERT_TRUE(text);
    const auto back = readStepTextInProcess(*text);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->prototypes.size(), 1u) << "one record placed twice";
    EXPECT_NEAR(volumeWithin(*back->prototypes[0].body, 1e-9), 6000.0, 1e-6);
    ASSERT_EQ(back->roots.size(), 1u);
    EXPECT_EQ(back->roots[0].name, "root");
    ASSERT_EQ(back->roots[0].children.size(), 2u);
    EXPECT_EQ(back->roots[0].children[1].origin, moved.origin);
    EXPECT_EQ(back->header[4], "Korvalia GmbH");

    const struct {
        const char* what;
        StepWriteModel model;
    } bad[] = {
        { "root out of range", { { { "a", &box, {} } }, 1, {} } },
        { "child out of range", { { { "a", nullptr, { StepInstance { 5, {}, {} } } } }, 0, {} } },
        { "cycle",
            { { { "a", nullptr, { StepInstance { 1, {}, {} } } }, { "b", nullptr, { StepInstance {} } } }, 0, {} } },
        { "scaled placement",
            { { { "a", &box, {} },
                  { "b", nullptr, { StepInstance { 0, {}, { { { 2, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } } } } } } },
                1, {} } },
    };
    for (const auto& c : bad) {
        EXPECT_FALSE(writeStep(c.model)) << c.what;
    }
}
