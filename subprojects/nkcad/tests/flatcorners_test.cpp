// The flat patterns of the real models at the corners where two bends leave
// one flange, against the flats the modelling CAD system drew: away from
// those corners the outlines agree, at them the difference is the CAD
// system's own corner relief and is measured per corner.
#include "support/sheetbodies.h"

#include <kelo/testing/fixtures.h>
#include <kelo/testing/sweep.h>
#include <nkcad/bendgraph/derivebendgraph.h>
#include <nkcad/bendgraph/flatlayout.h>
#include <nkcad/bendgraph/unfold.h>
#include <nkcad/sheet/partdetection.h>
#include <nkgeo/d2/areapolygons.h>
#include <nkgeo/d2/buildinnerouterpolygons.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d2/dxf/getters.h>
#include <nkgeo/d2/dxf/parse.h>
#include <nkgeo/d2/dxf/tolayered.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace nkcad::bendgraph;

struct Drawing {
    nkgeo::d2::InnerOuterPolygon cut;
    // The dashed bend lines.
    std::vector<nkgeo::d2::Segment> bendLines;
};

std::optional<Drawing> drawnFlat(const std::string& file)
{
    const std::string text = kelo::testing::readFixture("dxf/" + file);
    if (text.empty()) {
        return std::nullopt;
    }
    const auto parsed = nkgeo::d2::dxf::parse(text);
    nkgeo::d2::Layered layered;
    if (!parsed || !nkgeo::d2::dxf::toLayered(*parsed, layered)) {
        return std::nullopt;
    }
    Drawing drawing;
    std::vector<nkgeo::d2::Segment> cut;
    for (std::size_t i = 0; i < parsed->entities.size(); ++i) {
        const auto& path = layered.layeredPaths[i].second;
        auto& into = nkgeo::d2::dxf::getString(6, parsed->entities[i], "") == "CENTERX2" ? drawing.bendLines : cut;
        into.insert(into.end(), path.begin(), path.end());
    }
    const auto built = nkgeo::d2::buildInnerOuterPolygons(cut, 1e-3, nullptr);
    if (!built) {
        return std::nullopt;
    }
    drawing.cut = nkgeo::d2::normalized(*built);
    return drawing;
}

BendGraph withKFactor(BendGraph graph, double k)
{
    const double t = sheetThickness(graph);
    for (const auto& edge : graph.edges()) {
        BendDataStandard& data = standardData(graph[edge]);
        data.extraLength = std::abs(data.angle) * (data.radius - t + k * t) - developedWidth(data, t);
    }
    return graph;
}

// The centres of the round holes: holes made of arcs about one point.
std::vector<nkgeo::Point2d> circleCentres(const nkgeo::d2::InnerOuterPolygon& region)
{
    std::vector<nkgeo::Point2d> centres;
    for (const auto& hole : region.innerPolygons) {
        const auto& segments = hole.segments;
        const bool round = !segments.empty() && std::all_of(segments.begin(), segments.end(), [&](const auto& s) {
            return s.isArc()
                && std::hypot(s.center[0] - segments.front().center[0], s.center[1] - segments.front().center[1]) < 1e-9
                && std::abs(s.radius - segments.front().radius) < 1e-9;
        });
        if (round) {
            centres.push_back(segments.front().center);
        }
    }
    return centres;
}

// The turn and shift, after a mirror when `mirrored`, that carries the most of
// our hole centres onto drawn ones; with the number carried.
std::pair<Frame2d, std::size_t> registration(
    std::vector<nkgeo::Point2d> ours, const std::vector<nkgeo::Point2d>& drawn, bool mirrored)
{
    if (mirrored) {
        for (auto& p : ours) {
            p[0] = -p[0];
        }
    }
    const auto distance = [](nkgeo::Point2d a, nkgeo::Point2d b) { return std::hypot(a[0] - b[0], a[1] - b[1]); };
    Frame2d best;
    std::size_t bestHits = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        for (std::size_t j = i + 1; j < ours.size(); ++j) {
            const double d = distance(ours[i], ours[j]);
            if (d < 10) {
                continue;
            }
            for (std::size_t k = 0; k < drawn.size(); ++k) {
                for (std::size_t l = 0; l < drawn.size(); ++l) {
                    if (k == l || std::abs(distance(drawn[k], drawn[l]) - d) > 1e-6) {
                        continue;
                    }
                    const double turn = std::atan2(drawn[l][1] - drawn[k][1], drawn[l][0] - drawn[k][0])
                        - std::atan2(ours[j][1] - ours[i][1], ours[j][0] - ours[i][0]);
                    const double c = std::cos(turn);
                    const double s = std::sin(turn);
                    const double ox = drawn[k][0] - (c * ours[i][0] - s * ours[i][1]);
                    const double oy = drawn[k][1] - (s * ours[i][0] + c * ours[i][1]);
                    const Frame2d frame = makeFrame2d(ox, oy, c, s, -s, c);
                    std::size_t hits = 0;
                    for (const auto& p : ours) {
                        const auto q = nkgeo::apply(frame, p);
                        hits += std::any_of(
                            drawn.begin(), drawn.end(), [&](const auto& r) { return distance(q, r) < 1e-6; });
                    }
                    if (hits > bestHits) {
                        bestHits = hits;
                        best = mirrored ? makeFrame2d(ox, oy, -c, -s, -s, c) : frame;
                    }
                }
            }
        }
    }
    return { best, bestHits };
}

double distanceToSegment(const nkgeo::Point2d& p, const nkgeo::d2::Segment& s)
{
    const auto to = [&](const nkgeo::Point2d& q) { return std::hypot(p[0] - q[0], p[1] - q[1]); };
    if (s.isArc()) {
        double a0 = std::atan2(s.from[1] - s.center[1], s.from[0] - s.center[0]);
        double a1 = std::atan2(s.to[1] - s.center[1], s.to[0] - s.center[0]);
        double a = std::atan2(p[1] - s.center[1], p[0] - s.center[0]);
        if (s.type != nkgeo::d2::Segment::Type::arcCcw) {
            std::swap(a0, a1);
        }
        const auto wrapped = [](double x) { return x < 0 ? x + 2 * std::numbers::pi : x; };
        if (wrapped(a - a0) <= wrapped(a1 - a0)) {
            return std::abs(to(s.center) - s.radius);
        }
        return std::min(to(s.from), to(s.to));
    }
    const double dx = s.to[0] - s.from[0];
    const double dy = s.to[1] - s.from[1];
    const double length2 = dx * dx + dy * dy;
    const double u
        = length2 > 0 ? std::clamp(((p[0] - s.from[0]) * dx + (p[1] - s.from[1]) * dy) / length2, 0.0, 1.0) : 0.0;
    return to(nkgeo::Point2d { s.from[0] + u * dx, s.from[1] + u * dy });
}

double distanceToOutline(const nkgeo::Point2d& p, const nkgeo::d2::Polygon& outline)
{
    double best = std::numeric_limits<double>::max();
    for (const auto& s : outline.segments) {
        best = std::min(best, distanceToSegment(p, s));
    }
    return best;
}

struct Difference {
    // Drawn but not in our flat, else in our flat beyond the drawing.
    bool missing = true;
    double area = 0;
    // The farthest a point of the difference lies from the drawn outline.
    double depth = 0;
    nkgeo::Point2d centre;
};

// The bend line of a zone: the line across the middle of its box, as long as
// it runs on the zone.
double bendLineLength(const nkgeo::d2::Area& zone)
{
    double low = std::numeric_limits<double>::max();
    double high = -low;
    const auto regions = nkgeo::d2::innerOuterPolygons(zone, 1e-4, 1e-4, 1e-4);
    nkgeo::Box2d box;
    for (const auto& region : regions) {
        nkgeo::extend(box, region.outerPolygon.boundingBox());
    }
    const double x = (box.lower[0] + box.upper[0]) / 2;
    for (const auto& region : regions) {
        const auto& points = region.outerPolygon.polyline();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto& a = points[i];
            const auto& b = points[(i + 1) % points.size()];
            if ((a[0] - x) * (b[0] - x) <= 0 && a[0] != b[0]) {
                const double y = a[1] + (x - a[0]) / (b[0] - a[0]) * (b[1] - a[1]);
                low = std::min(low, y);
                high = std::max(high, y);
            }
        }
    }
    return high - low;
}

// The regions in which our flat and the drawn one differ.
std::vector<Difference> differences(
    const nkgeo::d2::Area& ours, const nkgeo::d2::Area& drawn, const nkgeo::d2::Polygon& outline)
{
    std::vector<Difference> result;
    for (const bool missing : { true, false }) {
        nkgeo::d2::Area rest(missing ? drawn : ours);
        rest.booleanOperation(nkgeo::d2::Area(missing ? ours : drawn), 2, 1);
        for (const auto& region : nkgeo::d2::innerOuterPolygons(rest, 1e-6, 1e-5, 1e-6)) {
            Difference d;
            d.missing = missing;
            d.area = std::abs(region.area());
            const auto box = region.outerPolygon.boundingBox();
            d.centre = nkgeo::Point2d { (box.lower[0] + box.upper[0]) / 2, (box.lower[1] + box.upper[1]) / 2 };
            for (const auto& s : region.outerPolygon.segments) {
                for (int k = 0; k < 16; ++k) {
                    const double u = k / 16.0;
                    const nkgeo::Point2d p { s.from[0] + u * (s.to[0] - s.from[0]),
                        s.from[1] + u * (s.to[1] - s.from[1]) };
                    d.depth = std::max(d.depth, distanceToOutline(s.isArc() ? s.from : p, outline));
                }
            }
            result.push_back(d);
        }
    }
    return result;
}

// At a corner where two bends leave the base flange the model's two bend
// faces end where they meet each other, so each developed zone ends along a
// line or curve from the base flange's corner out to the corner of its own
// flange, and the flat has a notch down to the base corner. The two zones
// touch only at that point and never overlap, so no mitre trim applies, and
// the flat is the same with and without trimming. The drawn flats fill these
// corners with the CAD system's own relief instead: the front panel's zones
// run on as full rectangles up to the ends of the flanges (the corner closed
// out to the square the flanges leave), the support bracket's corner is a
// small step of 2 by 0.5. What differs is measured at each such corner, in
// the drawing's coordinates (the crossing of its two bend lines): the area the
// drawing has and our flat lacks, the area our flat has beyond the drawing,
// and how far the difference reaches from the drawn outline. Nothing else
// differs by more than 1e-8 mm2. A bend line runs across the middle of its
// zone, so each one ending at such a corner is shorter than the drawn one by
// where the middle of its zone meets the zone's end. Under the sanitizers the
// front panel only.
TEST(FlatCorners, DrawnFlatsDifferOnlyByTheirCornerReliefs)
{
    struct Corner {
        nkgeo::Point2d at;
        double missing;
        double extra;
        double depth;
    };
    struct BendLine {
        double drawn;
        double shorter;
    };
    struct Case {
        const char* model;
        const char* drawing;
        std::vector<Corner> corners;
        // Sorted by the drawn length.
        std::vector<BendLine> bendLines;
        kelo::testing::SweepCase sweep = {};
    };
    const Case cases[] = {
        { "sm_front_panel_t2", "flat_front_panel_t2.dxf",
            { { { -190.62323, 161.22323 }, 3.509687, 0, 3.294113 }, { { 190.62323, 161.22323 }, 3.433942, 0, 3.294113 },
                { { 190.62323, -0.22323 }, 3.433942, 0, 3.294113 },
                { { -190.62323, -0.22323 }, 3.356093, 0, 3.294113 } },
            { { 160.858579, 1.311591 }, { 160.858579, 1.311253 }, { 380.658579, 1.311608 }, { 380.658579, 1.311592 } },
            kelo::testing::representative },
        { "sm_support_bracket_t1p2", "flat_support_bracket_t1p2.dxf",
            { { { -1.078938, 1.078938 }, 2.203402, 0.337050, 1.565248 } },
            { { 19.418103, 0 }, { 54.4, 0 }, { 75.0, 1.35 }, { 175.867573, 0.140551 } } },
    };
    for (const auto& c : cases) {
        if (!kelo::testing::runsInThisBuild(c.sweep)) {
            continue;
        }
        SCOPED_TRACE(c.model);
        const auto brep = sheetbodies::fixtureBrep(std::string("step/") + c.model + ".step");
        const auto drawing = drawnFlat(c.drawing);
        if (!brep || !drawing) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(
                !brep ? std::string("step/") + c.model + ".step" : std::string("dxf/") + c.drawing);
        }
        auto parts = nkcad::detectSheetParts(*brep, true);
        ASSERT_FALSE(parts.empty());
        const BendGraph graph = unfold(std::make_shared<const nkcad::Part>(std::move(parts.front())), true);
        for (const bool improve : { false, true }) {
            SCOPED_TRACE(improve ? "trimmed" : "untrimmed");
            const auto derived = deriveBendGraph(std::make_shared<const BendGraph>(withKFactor(graph, 0.47)), improve);
            const auto flat = flatArea(*derived, flatLayout(*derived));
            ASSERT_TRUE(flat);
            const auto regions = nkgeo::d2::innerOuterPolygons(*flat, 1e-6, 1e-5, 1e-6);
            ASSERT_EQ(regions.size(), 1u);

            // Every round hole of ours lies on a drawn one; the drawing of
            // the support bracket shows the other side of the sheet.
            const auto centres = circleCentres(regions.front());
            const auto drawnCentres = circleCentres(drawing->cut);
            ASSERT_EQ(centres.size(), drawnCentres.size());
            const auto [turned, turnedHits] = registration(centres, drawnCentres, false);
            const auto [mirrored, mirroredHits] = registration(centres, drawnCentres, true);
            ASSERT_EQ(std::max(turnedHits, mirroredHits), centres.size());
            nkgeo::d2::Area ours(*flat);
            ours.transform(mirroredHits > turnedHits ? mirrored : turned);

            std::vector<Corner> measured;
            for (const auto& corner : c.corners) {
                measured.push_back({ corner.at, 0, 0, 0 });
            }
            for (const auto& d : differences(ours, nkgeo::d2::createArea(drawing->cut), drawing->cut.outerPolygon)) {
                if (d.area < 1e-8) {
                    continue;
                }
                const auto near = std::find_if(measured.begin(), measured.end(), [&](const Corner& corner) {
                    return std::hypot(d.centre[0] - corner.at[0], d.centre[1] - corner.at[1]) < 4.0;
                });
                if (near == measured.end()) {
                    ADD_FAILURE() << "a difference of " << d.area << " mm2 at (" << d.centre[0] << ", " << d.centre[1]
                                  << ")";
                    continue;
                }
                (d.missing ? near->missing : near->extra) += d.area;
                near->depth = std::max(near->depth, d.depth);
            }
            for (std::size_t i = 0; i < c.corners.size(); ++i) {
                SCOPED_TRACE("corner " + std::to_string(i));
                EXPECT_NEAR(measured[i].missing, c.corners[i].missing, 1e-5);
                EXPECT_NEAR(measured[i].extra, c.corners[i].extra, 1e-5);
                EXPECT_NEAR(measured[i].depth, c.corners[i].depth, 1e-5);
            }

            std::vector<double> lines;
            for (const auto& edge : derived->edges()) {
                lines.push_back(bendLineLength(standardData((*derived)[edge]).area));
            }
            std::vector<double> drawnLines;
            for (const auto& line : drawing->bendLines) {
                drawnLines.push_back(line.length);
            }
            ASSERT_EQ(lines.size(), c.bendLines.size());
            ASSERT_EQ(drawnLines.size(), c.bendLines.size());
            std::sort(lines.begin(), lines.end());
            std::sort(drawnLines.begin(), drawnLines.end());
            for (std::size_t i = 0; i < lines.size(); ++i) {
                SCOPED_TRACE("bend line " + std::to_string(i));
                EXPECT_NEAR(drawnLines[i], c.bendLines[i].drawn, 1e-6);
                EXPECT_NEAR(drawnLines[i] - lines[i], c.bendLines[i].shorter, 1e-5);
            }
        }
    }
}

} // namespace
