// An evaluation in a thread's reused buffers gives what a fresh one gives,
// whatever the buffers held: another problem, another chromosome, an
// evaluation the time limit cut short.

#include "problem.h"
#include "search.h"

#include <nkgeo/nest/polygonfrompoints.h>

#include <gtest/gtest.h>
#include <nknest/nest.h>
#include <nknest/random.h>
#include <nknest/termination.h>

#include <cmath>
#include <vector>

namespace {

using nkgeo::Point2d;

nknest::api::InputIop part(const std::vector<Point2d>& outer, int count, std::vector<double> rotations)
{
    nkgeo::d2::InnerOuterPolygon iop;
    iop.outerPolygon = nkgeo::d2::polygonFromPoints(outer, 1.0);
    return nknest::preparePart(iop, count, count, std::move(rotations), 0);
}

struct Case {
    const char* name;
    nknest::detail::Problem problem;
    std::vector<std::uint32_t> instances;
};

void expectSame(const nknest::detail::SearchResult& fresh, const nknest::detail::SearchResult& reused)
{
    // Bit for bit, not within a tolerance.
    EXPECT_EQ(fresh.value, reused.value);
    EXPECT_EQ(fresh.placedCount, reused.placedCount);
    ASSERT_EQ(fresh.sequence.size(), reused.sequence.size());
    for (std::size_t i = 0; i < fresh.sequence.size(); ++i) {
        EXPECT_TRUE(fresh.sequence[i].sameItem(reused.sequence[i])) << i;
        EXPECT_EQ(fresh.sequence[i].position, reused.sequence[i].position) << i;
    }
}

} // namespace

TEST(EvaluationScratch, ReusedBuffersGiveTheFreshResult)
{
    const double pi = M_PI;
    const std::vector<Point2d> lShape { { 0, 0 }, { 40, 0 }, { 40, 10 }, { 10, 10 }, { 10, 30 }, { 0, 30 } };
    const std::vector<Point2d> frame { { 0, 0 }, { 30, 0 }, { 30, 20 }, { 0, 20 } };
    const std::vector<Point2d> triangle { { 0, 0 }, { 30, 0 }, { 0, 20 } };
    const std::vector<nknest::api::InputIop> staircaseParts { part(lShape, 6, { 0, pi / 2, pi, 3 * pi / 2 }),
        part(frame, 5, { 0, pi / 2 }) };
    const std::vector<nknest::api::InputIop> slantedParts { part(lShape, 4, { 0, pi }),
        part(triangle, 7, { 0, pi / 2, pi }) };
    nknest::api::GlobalSettings settings(
        nkgeo::d2::polygonFromPoints({ { 0, 0 }, { 150, 0 }, { 150, 80 }, { 0, 80 } }, 1.0));
    settings.nestingDistance = 1.0;
    auto instancesOf = [](const std::vector<nknest::api::InputIop>& parts) {
        std::vector<std::uint32_t> instances;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            instances.insert(
                instances.end(), static_cast<std::size_t>(parts[p].maxCount), static_cast<std::uint32_t>(p));
        }
        return instances;
    };
    // Axis-parallel sets for the staircases, general sets for the slanted
    // edges; the variant counts differ, so the buffers change size between them.
    std::vector<Case> cases;
    cases.push_back(
        { "staircases", nknest::detail::buildProblem(staircaseParts, settings, 1, 0), instancesOf(staircaseParts) });
    cases.push_back(
        { "slanted edges", nknest::detail::buildProblem(slantedParts, settings, 1, 1), instancesOf(slantedParts) });
    ASSERT_TRUE(cases[0].problem.staircases);
    ASSERT_FALSE(cases[1].problem.staircases);

    nknest::ga::Termination expired(0, 0, 1, false);
    while (!expired.expired()) { }
    nkalgorithm::Xoroshiro128Plus generator(7);
    nknest::detail::EvaluationScratch scratch;
    std::vector<std::vector<nknest::detail::SearchResult>> known(cases.size());
    for (int round = 0; round < 40; ++round) {
        // The cases take turns on the one scratch, a few rounds each.
        const std::size_t k = static_cast<std::size_t>(round / 4) % cases.size();
        const Case& c = cases[k];
        SCOPED_TRACE(testing::Message() << c.name << ", round " << round);
        const std::size_t n = c.instances.size();
        nknest::ga::Chromosome genes;
        nkalgorithm::genetic::randomGenes(generator, genes.order, n);
        nkalgorithm::genetic::randomGenes(generator, genes.rotations, n);
        nkalgorithm::genetic::randomGenes(generator, genes.strategies, n);
        auto& evaluated = known[k];
        const auto fresh = nknest::detail::evaluate(c.problem, c.instances, genes, nullptr, &evaluated);
        const auto reused = nknest::detail::evaluate(
            c.problem, c.instances, genes, nullptr, &evaluated, nknest::detail::defaultWeights, scratch);
        expectSame(fresh, reused);
        ASSERT_GT(fresh.placedCount, 0u);
        // Later evaluations resume from these: the free sets of a resumed
        // evaluation start in the middle of the sequence.
        if (round % 3 == 0) {
            evaluated.push_back(fresh);
        }
        if (round % 5 == 0) {
            // Cut short before anything is placed: the next evaluation still starts afresh.
            const auto cut = nknest::detail::evaluate(
                c.problem, c.instances, genes, &expired, nullptr, nknest::detail::defaultWeights, scratch);
            EXPECT_TRUE(cut.sequence.empty());
        }
    }
}
