/*
 * Drives buildProblem, which turns prepared parts and settings into what the search works on, and
 * workerCount, which picks the number of threads. The first three tests build parts from point
 * lists with preparePart, hand them to buildProblem under angle concept 0 or 1, and judge the
 * result by the variants, outlines, no-fit pieces or list of unplaceable inputs it holds. The last
 * test needs no geometry: it narrows a thread's CPU mask and looks at the count that follows.
 */
#include "problem.h"

#include <nkgeo/nest/intpolygonset.h>
#include <nkgeo/nest/polygonfrompoints.h>

#include <gtest/gtest.h>
#include <nknest/nest.h>
#include <sched.h>

#include <cmath>
#include <thread>
#include <vector>

TEST(Problem, EachConceptSearchesItsCoarseFormThatCoversThePart)
{
    // A disc of radius 20 about the origin with a square window, drawn with
    // many points: its coarse forms must cover it with few.
    std::vector<nkgeo::Point2d> disc;
    for (int k = 0; k < 90; ++k) {
        const double a = 6.283185307179586 * k / 90;
        disc.push_back({ 20 * std::cos(a), 20 * std::sin(a) });
    }
    nkgeo::d2::InnerOuterPolygon iop;
    iop.outerPolygon = nkgeo::d2::polygonFromPoints(disc, 1.0);
    // The window runs clockwise, against the direction of the disc's outline. It is 16 wide, far
    // too narrow for a part 40 across, which is why the coarse forms may drop it.
    iop.innerPolygons.push_back(nkgeo::d2::polygonFromPoints({ { -8, -8 }, { -8, 8 }, { 8, 8 }, { 8, -8 } }, 1.0));
    // Both angles must survive as variants, so every check below runs on the upright part and on
    // one turned by 0.3, where the window's sides are no longer axis-parallel.
    const auto part = nknest::preparePart(iop, 1, 1, { 0.0, 0.3 }, 0);
    nknest::api::GlobalSettings settings(
        nkgeo::d2::polygonFromPoints({ { -100, -100 }, { 100, -100 }, { 100, 100 }, { -100, 100 } }, 1.0));
    settings.nestingDistance = 2.0;
    settings.polygonizationTolerance = 0.1;

    const auto staircase = nknest::detail::buildProblem({ part }, settings, 1, 0);
    const auto arbitrary = nknest::detail::buildProblem({ part }, settings, 1, 1);
    ASSERT_EQ(staircase.parts[0].variants.size(), 2u);
    ASSERT_EQ(arbitrary.parts[0].variants.size(), 2u);
    // One scale serves both problems below: the grown disc is compared with the coarse outline of
    // concept 1 too, which holds only while both are built on the same grid.
    const double s = staircase.scale;
    for (std::size_t v = 0; v < 2; ++v) {
        const auto& stairs = staircase.parts[0].variants[v].shape;
        const auto& coarse = arbitrary.parts[0].variants[v].shape;
        EXPECT_TRUE(nknest::detail::isAxisParallel(stairs.outer)) << v;
        EXPECT_LE(stairs.outer.size(), 16u) << v;
        EXPECT_LE(coarse.outer.size(), 16u) << v;
        EXPECT_FALSE(nknest::detail::isAxisParallel(coarse.outer)) << v;
        // The disc grown by half the distance in whole grid units, less the
        // one and a half units by which a corner may be rounded across one of
        // its edges, truncated towards its centre: points every coarse form
        // must hold.
        const double radius = 20 * s + std::trunc(1.0 * s) - 1.5;
        nkgeo::d2::IntRing grown;
        for (int k = 0; k < 360; ++k) {
            const double a = 6.283185307179586 * k / 360;
            grown.push_back({ static_cast<std::int32_t>(std::trunc(radius * std::cos(a))),
                static_cast<std::int32_t>(std::trunc(radius * std::sin(a))) });
        }
        for (const auto* shape : { &stairs, &coarse }) {
            // Coverage is tested by subtraction: whatever of the grown disc the coarse outline
            // leaves uncovered stays in the set, so a corner cut too deep shows up as area above
            // zero.
            nkgeo::d2::IntPolygonSet outside;
            outside.insert(grown);
            nkgeo::d2::IntPolygonSet cover;
            cover.insert(shape->outer);
            outside.subtract(cover);
            EXPECT_EQ(outside.area(), 0) << v;
            // No part fits the window: it only cost time and is gone.
            EXPECT_TRUE(shape->holes.empty()) << v;
        }
    }
    // Every no-fit region of the staircase search is axis-parallel too.
    for (const auto& piece : staircase.noFitOf(0, 1)) {
        EXPECT_TRUE(nknest::detail::isAxisParallel(piece.outer));
    }
}

TEST(Problem, RotationsThatFitTheBoxButNowhereInsideTheBoundaryAreDropped)
{
    // An L of arms 20 wide in a box of 100.
    nknest::api::GlobalSettings settings(
        nkgeo::d2::polygonFromPoints({ { 0, 0 }, { 100, 0 }, { 100, 20 }, { 20, 20 }, { 20, 100 }, { 0, 100 } }, 1.0));
    settings.nestingDistance = 1.0;
    // Two angles a quarter turn apart, so a part has at most two variants.
    auto rectangle = [](double w, double h) {
        nkgeo::d2::InnerOuterPolygon iop;
        iop.outerPolygon = nkgeo::d2::polygonFromPoints({ { 0, 0 }, { w, 0 }, { w, h }, { 0, h } }, 1.0);
        return nknest::preparePart(iop, 1, 1, { 0.0, M_PI / 2 }, 0);
    };
    struct Case {
        double w, h;
        std::size_t variants;
    };
    // 90 x 15 lies in the lower arm and, turned, stands in the left one. 60 x 30 passes a test
    // against the box of 100 both ways, but its shorter side of 30 exceeds the arm width of 20, so
    // nothing is left. The square looks the same after a quarter turn and still counts as two
    // variants.
    const Case cases[] = { { 90, 15, 2 }, { 60, 30, 0 }, { 15, 15, 2 } };
    for (const auto& c : cases) {
        const auto problem = nknest::detail::buildProblem({ rectangle(c.w, c.h) }, settings, 1, 1);
        EXPECT_EQ(problem.parts[0].variants.size(), c.variants) << c.w << " x " << c.h;
    }
}

TEST(Problem, InputsWithoutAFittingVariantAreListedInAscendingOrder)
{
    nknest::api::GlobalSettings settings(
        nkgeo::d2::polygonFromPoints({ { 0, 0 }, { 100, 0 }, { 100, 50 }, { 0, 50 } }, 1.0));
    settings.nestingDistance = 1.0;
    auto rectangle = [](double w, double h, std::int32_t index) {
        nkgeo::d2::InnerOuterPolygon iop;
        iop.outerPolygon = nkgeo::d2::polygonFromPoints({ { 0, 0 }, { w, 0 }, { w, h }, { 0, h } }, 1.0);
        return nknest::preparePart(iop, 1, 1, { 0.0, M_PI / 2 }, index);
    };
    struct Case {
        std::vector<std::pair<double, double>> sizes;
        std::vector<std::uint32_t> unplaceable;
    };
    // On the sheet of 100 by 50, the 10 x 80 part becomes 80 x 10 when turned and so stays off the
    // list; 60 x 60 exceeds the height of 50 at either angle.
    const Case cases[] = {
        { { { 10, 10 }, { 20, 5 } }, {} },
        // Too long either way, fits only turned, too high either way.
        { { { 120, 10 }, { 10, 10 }, { 10, 80 }, { 60, 60 } }, { 0, 3 } },
        { { { 200, 200 } }, { 0 } },
    };
    for (const auto& c : cases) {
        std::vector<nknest::api::InputIop> parts;
        for (const auto& [w, h] : c.sizes) {
            // The size is read before the part is appended, so each part's index equals its
            // position, which the expected lists refer to.
            parts.push_back(rectangle(w, h, static_cast<std::int32_t>(parts.size())));
        }
        // Whether an input can be placed must not depend on the concept, so one expected list
        // serves both.
        for (const std::int32_t angleConcept : { 0, 1 }) {
            const auto problem = nknest::detail::buildProblem(parts, settings, 1, angleConcept);
            std::vector<std::uint32_t> got;
            for (const auto input : problem.unplaceableInputs()) {
                got.push_back(input.value());
            }
            EXPECT_EQ(got, c.unplaceable) << c.sizes.size() << " parts, concept " << angleConcept;
        }
    }
}

TEST(Problem, WorkersFollowTheCoresTheProcessMayRunOn)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    // Allowed CPU numbers may have gaps, so they are collected rather than assumed to run from 0;
    // the threads below are pinned only to CPUs from this list.
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            cpus.push_back(cpu);
        }
    }
    ASSERT_FALSE(cpus.empty());
    EXPECT_EQ(nknest::detail::workerCount(0), cpus.size());
    // A set thread count is taken as it is.
    EXPECT_EQ(nknest::detail::workerCount(3), 3u);
    for (const std::size_t count : { std::size_t { 1 }, std::size_t { 2 } }) {
        if (count > cpus.size()) {
            continue;
        }
        unsigned workers = 0;
        // On Linux the mask belongs to a thread, and pid 0 means the calling one. Narrowing it in
        // a thread of its own leaves the test runner's mask untouched for whatever runs next.
        std::thread pinned([&] {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (std::size_t i = 0; i < count; ++i) {
                CPU_SET(cpus[i], &set);
            }
            // A failed assertion here returns from the lambda only; workers then stays 0 and the
            // comparison after the join fails as well.
            ASSERT_EQ(sched_setaffinity(0, sizeof(set), &set), 0);
            workers = nknest::detail::workerCount(0);
        });
        // The join must come before workers is read, since it is a plain variable written by the
        // other thread.
        pinned.join();
        EXPECT_EQ(workers, count);
    }
}
