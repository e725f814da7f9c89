// One body read from several threads at once: the topology tables, and kit
// evaluations that make their own evaluators per call.
#include <nkgeo/d2/area.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/kit/primitives.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace nkgeo;
using namespace nkgeo::d3;

namespace {

// The defaulted comparison is exact for every coordinate, with no tolerance: threads doing the
// same arithmetic on the same body must get identical numbers.
struct Reading {
    std::vector<std::vector<FaceUseDescriptor>> adjacent;
    std::vector<Point3d> edgeMiddles;
    std::vector<Vector3d> normals;
    std::size_t samples = 0;

    friend bool operator==(const Reading&, const Reading&) = default;
};

// Walks the adjacency tables first, then evaluates edges and faces. The result depends on the body
// alone, so any difference between two readings comes from the threads disturbing one another.
Reading readAll(const Brep& brep)
{
    Reading r;
    const auto& indexed = brep.topology().indexed();
    for (std::uint32_t u = 0; u < brep.faceUseCount(); ++u) {
        r.adjacent.push_back(brep.adjacentFaceUses(FaceUseDescriptor(u)));
    }
    for (EdgeDescriptor e = 0; e < brep.edgeCount(); ++e) {
        r.edgeMiddles.push_back(kit::edgePoint(indexed, e, 0.5));
        // The huge length limit leaves the 1e-3 tolerance to decide the number of points; only
        // their total is kept.
        r.samples += kit::discretizeEdge(indexed, e, 0.0, 1.0, 1e-3, 1e300).size();
    }
    for (std::uint32_t f = 0; f < brep.faceCount(); ++f) {
        const Box2d uv = kit::faceParameterBox(indexed, f);
        r.normals.push_back(
            kit::faceNormal(indexed, f, 0.5 * (uv.lower.x() + uv.upper.x()), 0.5 * (uv.lower.y() + uv.upper.y())));
    }
    return r;
}

} // namespace

TEST(BrepConcurrency, EightThreadsReadOneBody)
{
    const auto body = kit::makeCone(Point3d(0, 0, 0), 3, 1, 4);
    const auto brep
        = Brep::create(std::make_shared<const BrepSharedData>(std::make_unique<BrepTopology>(kit::Body(body))));
    // Read before any thread starts, so the threads are measured against an undisturbed reading.
    const Reading expected = readAll(*brep);
    std::vector<Reading> readings(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round) {
                // Each thread writes only its own element, and the vector has its full size
                // beforehand, so no lock is needed. Each round overwrites the last, leaving the
                // twentieth to be compared.
                readings[i] = readAll(*brep);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (const auto& r : readings) {
        EXPECT_EQ(r, expected);
    }
}

TEST(BrepConcurrency, AreasOnSeveralThreads)
{
    // Copies are deep, so every thread works on geometry of its own.
    const d2::Area source = d2::createArea(Box2d { Point2d(0, 0), Point2d(2, 1) });
    std::vector<double> measures(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < measures.size(); ++i) {
        // The capture copies the area on the starting thread, before the new one runs; mutable
        // lets the operation change that copy.
        threads.emplace_back([&, i, copy = d2::Area(source)]() mutable {
            // The two rectangles of area 2 overlap in 1, so their union measures 2 + 2 - 1 = 3.
            copy.booleanOperation(d2::createArea(Box2d { Point2d(1, 0), Point2d(3, 1) }), 0, 1);
            measures[i] = copy.area();
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (const double m : measures) {
        EXPECT_NEAR(m, 3.0, 1e-9);
    }
}
