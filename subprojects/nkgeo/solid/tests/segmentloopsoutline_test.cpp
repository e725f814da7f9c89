#include "d3tod2/outlineloops.h"
#include "triangleoutline.h"

#include <kelo/testing/fixtures.h>
#include <nkgeo/d2/segmentloops.h>
#include <nkgeo/d3tod2/outline.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <random>
#include <string>

using namespace nkgeo;

namespace {

const d2::Polygon* largestCounterClockwise(const std::vector<d2::Polygon>& loops)
{
    const d2::Polygon* best = nullptr;
    for (const auto& loop : loops) {
        if (loop.orientation() == 1 && (best == nullptr || loop.signedArea() > best->signedArea())) {
            best = &loop;
        }
    }
    return best;
}

// The outline of a tessellated body closed from every projected triangle edge
// by the general loop walk must be the one the projection's own face tracing finds.
class TriangleOutline : public ::testing::TestWithParam<std::size_t> { };

TEST_P(TriangleOutline, SameOutlineAsTheProjection)
{
    const auto base = triangleoutline::fixtureTriangles("step/sm_hat_bracket_t2.step");
    if (base.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("step/sm_hat_bracket_t2.step");
    }
    const auto triangles = triangleoutline::refined(base, GetParam());
    const d3::Camera3 camera { Point3d(300, 200, 500), Point3d(0, 0, 0), Vector3d(0, 0, 1) };
    const d2::Path edges = triangleoutline::projectedEdges(triangles, camera);
    ASSERT_GT(edges.size(), 0u);

    const auto start = std::chrono::steady_clock::now();
    const auto loops = d2::polygonsFromSegments(edges);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("triangles", static_cast<int>(triangles.size()));
    RecordProperty("milliseconds", static_cast<int>(seconds * 1000));

    const auto reference = d3tod2::detail::closedLoops(edges);
    const d2::Polygon* mine = largestCounterClockwise(loops);
    const d2::Polygon* theirs = largestCounterClockwise(reference);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    // Both snap end points within 0.001, but with different cluster rules and cut
    // tolerances (1e-4 here, exact there): on the slivers of a fine mesh the
    // corners may move by a few snap distances where clusters of sliver ends chain, nothing more.
    EXPECT_NEAR(mine->signedArea(), theirs->signedArea(), 1e-5 * theirs->signedArea());
    double farthest = 0;
    for (const auto& s : mine->segments) {
        farthest = std::max(farthest, d2::distance(s.from, theirs->segments, 1e-4));
    }
    for (const auto& s : theirs->segments) {
        farthest = std::max(farthest, d2::distance(s.from, mine->segments, 1e-4));
    }
    EXPECT_LT(farthest, 0.025);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TriangleOutline, ::testing::Values(2000u, 10000u, 50000u));

// The outline's own loop walk and the general one, fed the same lines the
// outline makes of projected edges (undirected lines in both directions,
// exact duplicates once), choose the same counter-clockwise loop of largest
// area: the same area within what snapping ends closer than 0.001 can move,
// and corners within a few snap distances of the other loop. (Both leave
// out lines that hang off a boundary.)
struct RoadResult {
    bool agree = true;
    std::string why;
};

double perimeter(const d2::Polygon& p)
{
    double sum = 0;
    for (const auto& s : p.segments) {
        sum += nkgeo::distance(s.from, s.to);
    }
    return sum;
}

RoadResult compareRoads(const d2::Path& lines)
{
    const auto own = d3tod2::detail::closedLoops(lines);
    const auto general = d2::polygonsFromSegments(lines);
    const d2::Polygon* a = d3tod2::detail::largestCounterClockwiseLoop(own);
    const d2::Polygon* b = d3tod2::detail::largestCounterClockwiseLoop(general);
    if (!a || !b) {
        if (a || b) {
            return { false, std::string("only ") + (a ? "the outline's walk" : "the general walk") + " finds a loop" };
        }
        return {};
    }
    const double allowed = 1e-9 * std::abs(a->signedArea()) + 0.002 * perimeter(*a);
    if (std::abs(a->signedArea() - b->signedArea()) > allowed) {
        return { false,
            "areas " + std::to_string(a->signedArea()) + " (the outline's walk) and " + std::to_string(b->signedArea())
                + " (the general walk)" };
    }
    double farthest = 0;
    for (const auto& s : a->segments) {
        farthest = std::max(farthest, d2::distance(s.from, b->segments, 1e-4));
    }
    for (const auto& s : b->segments) {
        farthest = std::max(farthest, d2::distance(s.from, a->segments, 1e-4));
    }
    if (farthest > 0.003) {
        return { false, "a corner " + std::to_string(farthest) + " off the other loop" };
    }
    return {};
}

// Undirected lines as the outline passes them on: sorted, exact duplicates
// once, each in both directions, none shorter than 1e-4.
d2::Path bothWays(const d2::Path& drawn)
{
    std::vector<std::array<double, 4>> raw;
    for (const auto& s : drawn) {
        raw.push_back({ s.from.x(), s.from.y(), s.to.x(), s.to.y() });
    }
    std::sort(raw.begin(), raw.end());
    raw.erase(std::unique(raw.begin(), raw.end()), raw.end());
    d2::Path lines;
    for (const auto& [x1, y1, x2, y2] : raw) {
        if ((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1) < 1e-8) {
            continue;
        }
        lines.push_back(d2::Segment(Point2d(x1, y1), Point2d(x2, y2)));
        lines.push_back(d2::Segment(Point2d(x2, y2), Point2d(x1, y1)));
    }
    return lines;
}

enum Feature : unsigned {
    crossing = 1u << 0,
    tTouch = 1u << 1,
    nearEnds = 1u << 2,
    duplicate = 1u << 3,
    hole = 1u << 4,
    severalLoops = 1u << 5,
    allFeatures = (1u << 6) - 1,
};

// A drawing of undirected lines around one random rectangle with the given
// features: a rotated rectangle crossing it, a chord and a neighbour whose
// side runs along part of its side (T-touches, collinear overlap), a
// rectangle drawn with ends that miss each other by less than 0.001, an
// existing line again (also reversed), a hole, and a separate rectangle.
d2::Path randomDrawing(std::mt19937& random, unsigned features)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto between = [&](double lo, double hi) { return lo + (hi - lo) * unit(random); };
    d2::Path lines;
    const auto line = [&](const Point2d& a, const Point2d& b) { lines.push_back(d2::Segment(a, b)); };
    const auto rectangle = [&](const Point2d& c, double w, double h, double angle, double jitter) {
        const Vector2d u(std::cos(angle), std::sin(angle));
        const Vector2d v(-u.y(), u.x());
        const std::array<Point2d, 4> corners { c - u * (w / 2) - v * (h / 2), c + u * (w / 2) - v * (h / 2),
            c + u * (w / 2) + v * (h / 2), c - u * (w / 2) + v * (h / 2) };
        const auto moved = [&](const Point2d& p) {
            return jitter > 0 ? p + Vector2d(between(-jitter, jitter), between(-jitter, jitter)) : p;
        };
        for (int i = 0; i < 4; ++i) {
            line(moved(corners[i]), moved(corners[(i + 1) % 4]));
        }
    };
    const double x0 = between(-5, 5), y0 = between(-5, 5), w = between(2, 10), h = between(2, 10);
    rectangle(Point2d(x0 + w / 2, y0 + h / 2), w, h, 0.0, 0.0);
    if (features & crossing) {
        rectangle(Point2d(x0 + w * between(0.6, 1.2), y0 + h * between(0.6, 1.2)), between(1, 8), between(1, 8),
            between(0, 3.14), 0.0);
    }
    if (features & tTouch) {
        const double a = x0 + w * between(0.2, 0.8);
        line(Point2d(a, y0), Point2d(a, y0 + h));
        const double lo = y0 + h * between(0.1, 0.4), hi = y0 + h * between(0.6, 0.9), w2 = between(1, 4);
        line(Point2d(x0 + w, lo), Point2d(x0 + w + w2, lo));
        line(Point2d(x0 + w + w2, lo), Point2d(x0 + w + w2, hi));
        line(Point2d(x0 + w + w2, hi), Point2d(x0 + w, hi));
        line(Point2d(x0 + w, hi), Point2d(x0 + w, lo));
    }
    if (features & nearEnds) {
        rectangle(
            Point2d(x0 - between(0, 3), y0 + h * between(0, 1)), between(1, 6), between(1, 6), between(0, 3.14), 3e-4);
    }
    if (features & duplicate) {
        const auto k = static_cast<std::size_t>(unit(random) * static_cast<double>(lines.size())) % lines.size();
        const d2::Segment again = lines[k];
        line(again.from, again.to);
        line(again.to, again.from);
    }
    if (features & hole) {
        rectangle(Point2d(x0 + w / 2, y0 + h / 2), w * between(0.1, 0.4), h * between(0.1, 0.4), between(0, 3.14), 0.0);
    }
    if (features & severalLoops) {
        const double s = between(0.2, 3.0);
        rectangle(
            Point2d(x0 + w + 20, y0 + between(-10, 10)), between(1, 20) * s, between(1, 20) * s, between(0, 3.14), 0.0);
    }
    return lines;
}

TEST(OutlineLoops, BothWalksEncloseTheSameAreaInGeneratedDrawings)
{
    std::mt19937 random(20261230);
    std::vector<unsigned> masks;
    for (unsigned f = 0; f < 6; ++f) {
        masks.push_back(1u << f);
    }
    masks.push_back(allFeatures);
    std::uniform_int_distribution<unsigned> anyFeatures(0, allFeatures);
    while (masks.size() < 600) {
        masks.push_back(anyFeatures(random));
    }
    int disagreements = 0;
    for (std::size_t i = 0; i < masks.size(); ++i) {
        const d2::Path lines = bothWays(randomDrawing(random, masks[i]));
        const RoadResult r = compareRoads(lines);
        if (!r.agree) {
            ++disagreements;
            ADD_FAILURE() << "drawing " << i << " (features " << masks[i] << "): " << r.why;
        }
    }
    EXPECT_EQ(disagreements, 0);
}

} // namespace
