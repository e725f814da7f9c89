#include "stepwritejob.h"

#include <kelo/testing/timefactor.h>
#include <nkcore/deadline.h>
#include <nkgeo/kit/facesfromcurves.h>
#include <nkgeo/kit/mesh.h>
#include <nkgeo/kit/primitives.h>
#include <nkgeo/kit/step.h>
#include <nkgeo/kit/stepinprocess.h>
#include <nkgeo/kit/stepwrite.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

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

namespace {

// A prism of height 4 over a spiky, irregular polygon of n edges with a
// square hole: its end faces have loops of n and 4 edges.
Body spikyPrism(std::size_t n)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(0.0, 1.0);
    std::vector<Point2d> points;
    for (std::size_t i = 0; i < n; ++i) {
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        const double radius = (i % 7 == 0 ? 140.0 : 100.0) + 5.0 * jitter(random);
        points.push_back({ radius * std::cos(angle), radius * std::sin(angle) });
    }
    std::vector<d2::Segment> outer;
    for (std::size_t i = 0; i < n; ++i) {
        outer.emplace_back(points[i], points[(i + 1) % n]);
    }
    const std::vector<d2::Segment> hole { { { -10, -10 }, { -10, 10 } }, { { -10, 10 }, { 10, 10 } },
        { { 10, 10 }, { 10, -10 } }, { { 10, -10 }, { -10, -10 } } };
    Body faces(1e-4);
    if (!addFaceFromLoops(faces, { outer, hole }, 1e-4)) {
        return Body();
    }
    return makePrism(faces, 4.0);
}

} // namespace

// The writer orders each loop of a face at a cost of the square of its edges
// and breaks off only between faces: a stop ends the writing of a face of
// thousands of edges at once, and leaves the writer whole for the next file.
TEST(StepWrite, AFaceOfManyEdgesIsWrittenUntilTheRunsStopAndReadsBack)
{
    const std::size_t n = 1200;
    const Body prism = spikyPrism(n);
    ASSERT_EQ(faceCount(prism), n + 4 + 2);
    const double volume = massValues(prism).volume;
    ASSERT_GT(volume, 0.0);
    StepWriteModel model;
    model.records.push_back({ "spiky", &prism, {} });

    {
        const auto start = std::chrono::steady_clock::now();
        const nkcore::ScopedRunStop scoped(std::make_shared<nkcore::RunStop>(start + std::chrono::milliseconds(20)));
        EXPECT_THROW(writeStep(model), nkcore::DeadlineExceeded);
        // A guard only: the writing of the whole file takes seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - start, kelo::testing::scaled(std::chrono::seconds(2)));
    }

    // Without a stop the writing stays in this process; in a run that is
    // not stopped, the child writes the same body (from its body text, so
    // that a number may differ in its last digit).
    const std::optional<std::string> text = writeStep(model);
    const std::optional<std::string> inChild = [&] {
        const nkcore::ScopedRunStop scoped(std::make_shared<nkcore::RunStop>());
        return writeStep(model);
    }();
    for (const std::optional<std::string>* file : { &text, &inChild }) {
        SCOPED_TRACE(file == &text ? "in this process" : "in the child");
        ASSERT_TRUE(*file);
        const auto back = readStepText(**file);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->prototypes.size(), 1u);
        ASSERT_TRUE(back->prototypes[0].body);
        const Body& read = *back->prototypes[0].body;
        EXPECT_EQ(faceCount(read), faceCount(prism));
        EXPECT_EQ(subShapeCount(read), subShapeCount(prism)) << "faces, edges and vertices";
        EXPECT_NEAR(massValues(read).volume, volume, 1e-9 * volume);
    }
}

// The child takes the model as the program holds it: records, names, the
// placements' exact numbers, the header's set and unset texts, and one body
// for all records that share it; a request cut short or followed by more is
// refused.
TEST(StepWrite, TheChildsRequestCarriesTheWholeModel)
{
    const Body box = makeBox({ 0, 0, 0 }, 10, 20, 30);
    const Body pin = makeCylinder({ 0, 0, 0 }, 3, 12);
    StepWriteModel model;
    model.records.push_back({ "box", &box, {} });
    model.records.push_back({ "Stahlw\xC3\xA4lzer", &pin, {} });
    StepInstance turned;
    turned.record = 1;
    turned.origin = { 0.1, -1e-17, 1e300 };
    turned.axes = { { { 0, 1, 0 }, { -1, 0, 0 }, { 0, 0, 1 } } };
    model.records.push_back({ "", &box, { StepInstance {}, turned } });
    model.root = 2;
    model.header[1] = "kelo (1.0)";
    model.header[4] = "";

    const std::string request = detail::writeStepWriteRequest(model);
    ASSERT_FALSE(request.empty());
    const auto back = detail::readStepWriteRequest(request);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bodies.size(), 2u) << "the box once";
    ASSERT_EQ(back->model.records.size(), model.records.size());
    for (std::size_t i = 0; i < model.records.size(); ++i) {
        const StepRecord& a = model.records[i];
        const StepRecord& b = back->model.records[i];
        EXPECT_EQ(b.name, a.name);
        ASSERT_TRUE(b.body);
        EXPECT_EQ(subShapeCount(*b.body), subShapeCount(*a.body));
        EXPECT_NEAR(massValues(*b.body).volume, massValues(*a.body).volume, 1e-9);
        ASSERT_EQ(b.children.size(), a.children.size());
        for (std::size_t c = 0; c < a.children.size(); ++c) {
            EXPECT_EQ(b.children[c].record, a.children[c].record);
            EXPECT_EQ(b.children[c].origin, a.children[c].origin);
            EXPECT_EQ(b.children[c].axes, a.children[c].axes);
        }
    }
    EXPECT_EQ(back->model.records[0].body, back->model.records[2].body);
    EXPECT_EQ(back->model.root, 2u);
    EXPECT_EQ(back->model.header, model.header);

    for (std::size_t length = 0; length < request.size(); length += 1 + length / 64) {
        EXPECT_FALSE(detail::readStepWriteRequest(std::string_view(request).substr(0, length))) << length;
    }
    EXPECT_FALSE(detail::readStepWriteRequest(request + '\0'));
    std::string badBody = request;
    badBody[badBody.size() / 3] ^= 0x5A;
    EXPECT_NO_THROW(detail::readStepWriteRequest(badBody));
}
