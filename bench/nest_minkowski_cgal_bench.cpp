// The Minkowski sum of the nesting against CGAL's exact minkowski_sum_2 on the
// same inputs, the two interleaved pair by pair in one run: convex, star,
// gear, spiky, untangled random tours (2-opt) and polygons with holes. The
// benchmark's time is ours; the counters give CGAL's time and the ratio
// ours / CGAL for the class.
#include "randomrings.h"

#include <nkgeo/nest/minkowskisum.h>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/minkowski_sum_2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <list>
#include <random>
#include <vector>

namespace {

using nkgeo::d2::BoostPolygon;
using nkgeo::d2::IntRing;
namespace samples = nkgeo::d2::samples;
using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using CPolygon = CGAL::Polygon_2<Kernel>;
using CPolygonWithHoles = CGAL::Polygon_with_holes_2<Kernel>;

CPolygon toCgal(const IntRing& ring)
{
    CPolygon p;
    for (const auto& q : ring) {
        p.push_back(Kernel::Point_2(q.x, q.y));
    }
    return p;
}

struct Pair {
    BoostPolygon<int> a;
    BoostPolygon<int> b;
    CPolygonWithHoles ca;
    CPolygonWithHoles cb;
};

// Holes whose box cannot take the other operand's box change nothing; CGAL 5.5
// fails when its own filter erases more than one, so they are left out of its input.
CPolygonWithHoles cgalOperand(const BoostPolygon<int>& p, const BoostPolygon<int>& other)
{
    CPolygonWithHoles c(toCgal(p.outer));
    const nkgeo::d2::IntBox box = nkgeo::d2::boundingBox(other.outer);
    for (const IntRing& h : p.holes) {
        const nkgeo::d2::IntBox hb = nkgeo::d2::boundingBox(h);
        if (std::int64_t { hb.maxX } - hb.minX < std::int64_t { box.maxX } - box.minX
            || std::int64_t { hb.maxY } - hb.minY < std::int64_t { box.maxY } - box.minY) {
            continue;
        }
        CPolygon hole = toCgal(h);
        if (hole.orientation() != CGAL::CLOCKWISE) {
            hole.reverse_orientation();
        }
        c.add_hole(hole);
    }
    return c;
}

// Large rings of one class; the moving operand reflected through the origin, as for a no-fit region.
std::vector<Pair> pairsOf(samples::RingClass kind, int vertices, int count)
{
    std::mt19937 random(911 + int(kind));
    std::vector<Pair> pairs;
    for (int i = 0; i < count; ++i) {
        Pair p;
        if (kind == samples::RingClass::withHoles) {
            p.a = samples::polygonWithHoles(random, vertices, 10000, 4);
            p.b.outer = samples::randomRing(random, samples::RingClass::twoOpt, vertices / 3, 1500);
        } else {
            p.a.outer = samples::randomRing(random, kind, vertices, 10000);
            p.b.outer = samples::randomRing(random, kind, vertices, 3500);
        }
        p.b.outer = samples::reflected(p.b.outer);
        p.ca = cgalOperand(p.a, p.b);
        p.cb = cgalOperand(p.b, p.a);
        pairs.push_back(std::move(p));
    }
    return pairs;
}

CPolygonWithHoles cgalSum(const Pair& p)
{
    if (p.ca.number_of_holes() == 0 && p.cb.number_of_holes() == 0) {
        return CGAL::minkowski_sum_2(p.ca.outer_boundary(), p.cb.outer_boundary());
    }
    return CGAL::minkowski_sum_2(p.ca, p.cb);
}

void pairedSum(benchmark::State& state, samples::RingClass kind)
{
    const std::vector<Pair> pairs = pairsOf(kind, int(state.range(0)), 3);
    double ours = 0, theirs = 0;
    std::size_t k = 0;
    for (auto _ : state) {
        const Pair& p = pairs[k++ % pairs.size()];
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(nkgeo::d2::minkowskiSum(p.a, p.b));
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(cgalSum(p));
        const auto t2 = std::chrono::steady_clock::now();
        const double o = std::chrono::duration<double>(t1 - t0).count();
        ours += o;
        theirs += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(o);
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = 1e3 * ours / n;
    state.counters["cgal_ms"] = 1e3 * theirs / n;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    state.SetLabel(samples::name(kind));
}

void registerAll()
{
    struct Size {
        samples::RingClass kind;
        std::vector<int> vertices;
    };
    const Size sizes[] = {
        { samples::RingClass::convex, { 50, 300 } },
        { samples::RingClass::star, { 50, 300 } },
        { samples::RingClass::gear, { 50, 300 } },
        { samples::RingClass::spiky, { 50, 100 } },
        { samples::RingClass::twoOpt, { 50, 100, 300 } },
        { samples::RingClass::withHoles, { 30, 90 } },
    };
    for (const Size& s : sizes) {
        auto* b = benchmark::RegisterBenchmark((std::string("minkowskiSumVersusCgal/") + samples::name(s.kind)).c_str(),
            [kind = s.kind](benchmark::State& state) { pairedSum(state, kind); });
        for (int v : s.vertices) {
            b->Arg(v);
        }
        b->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
    }
}

const bool registered = (registerAll(), true);

} // namespace
