// Classes of parallel bend transitions and the prism direction of bent sheets.
#include "support/sheetbodies.h"

#include <nkcad/bendgraph/paralleledges.h>
#include <nkcad/nkcadexception.h>
#include <nkcad/sheet/partdetection.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/kit/primitives.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Only the first detected part counts: the result is empty if nothing was found or if that part is
// not a sheet. The returned sheet is a value of its own, so it outlives the local list of parts.
std::optional<nkcad::Sheet> sheetOf(nkgeo::kit::Body body)
{
    const auto brep = sheetbodies::brepOf(std::move(body));
    auto parts = nkcad::detectSheetParts(*brep, true);
    if (parts.empty() || !parts.front().isSheet()) {
        return std::nullopt;
    }
    return parts.front().sheet();
}

TEST(ParallelEdges, PrismsHaveOneClass)
{
    struct Case {
        const char* name;
        nkgeo::kit::Body body;
        std::size_t classes;
        // Compared for the first class only, and not at all when no classes are expected.
        std::size_t firstClassSize;
    };
    std::vector<Case> cases;
    cases.push_back({ "flat plate", sheetbodies::plate(60, 40, 2), 0, 0 });
    // Both bends of a profile run along the sweep, so they share one class of two. The sign of the
    // bend angle makes no difference, as the Z profile shows.
    cases.push_back({ "U profile", sheetbodies::profile(2, 2, 40, { 30, 50, 30 }, { 90, 90 }), 1, 2 });
    cases.push_back({ "Z profile", sheetbodies::profile(2, 2, 40, { 30, 50, 30 }, { 90, -90 }), 1, 2 });
    cases.push_back({ "tray", sheetbodies::tray(100, 60, 20, 1.5, 2), 2, 2 });
    // Not const, because each body is moved out of its case; a case can be used only once.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sheet = sheetOf(std::move(c.body));
        ASSERT_TRUE(sheet);
        const auto classes = nkcad::parallelEdgeClasses(*sheet);
        ASSERT_EQ(classes.size(), c.classes);
        // Without classes there is no first one for the checks below to read.
        if (c.classes == 0) {
            continue;
        }
        EXPECT_EQ(classes.front().size(), c.firstClassSize);
        for (const auto& edgeClass : classes) {
            for (const auto edge : edgeClass) {
                EXPECT_TRUE(nkcad::hasParallelEdge(edge, *sheet, edgeClass));
            }
        }
        // An empty list holds nothing to be parallel to, so even an edge from a real class finds
        // no match.
        EXPECT_FALSE(nkcad::hasParallelEdge(classes.front().front(), *sheet, {}));
        const auto direction = nkcad::edgeDirectionAtMiddle(*sheet, classes.front().back());
        EXPECT_NEAR(std::hypot(direction[0], direction[1], direction[2]), 1.0, 1e-12);
        // The sense of the edge along the sweep is left open, hence the absolute value.
        if (c.classes == 1) {
            // The profiles are swept along z.
            EXPECT_NEAR(std::abs(direction[2]), 1.0, 1e-9);
        } else {
            // Edges of different classes must not be parallel, otherwise the two classes should
            // have been one.
            EXPECT_FALSE(nkcad::hasParallelEdge(classes[1].front(), *sheet, classes[0]));
        }
    }
}

// A degenerated edge (a sphere's or a cone's apex) has a zero tangent: it has
// no direction, and asking for one is refused rather than answered with a
// non-finite vector. Every other edge gives its unit tangent.
TEST(ParallelEdges, AnEdgeWithoutATangentHasNoDirection)
{
    struct Case {
        const char* name;
        nkgeo::kit::Body body;
        // The number of edges expected to have a zero tangent: one at each pole of the sphere, one
        // at the cone's apex.
        std::size_t degenerated;
    };
    std::vector<Case> cases;
    cases.push_back({ "box", nkgeo::kit::makeBox(nkgeo::Point3d(0, 0, 0), 3, 4, 5), 0 });
    cases.push_back({ "sphere", nkgeo::kit::makeSphere(nkgeo::Point3d(1, 2, 3), 5), 2 });
    cases.push_back({ "cone with an apex", nkgeo::kit::makeCone(nkgeo::Point3d(0, 0, 0), 4, 0, 6), 1 });
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sheet is made straight from the body, without detection, so that solids such as a
        // sphere can be used too.
        const nkcad::Sheet sheet(sheetbodies::brepOf(std::move(c.body)));
        // Without edges the loop would check nothing, and the box, which expects 0 refusals, would
        // still pass.
        ASSERT_GT(sheet.brep->edgeCount(), 0U);
        std::size_t refused = 0;
        for (nkgeo::d3::EdgeDescriptor edge = 0; edge < sheet.brep->edgeCount(); ++edge) {
            const auto t = nkgeo::d3::edgeTangent(*sheet.brep, edge, 0.5);
            const double length = std::hypot(t[0], t[1], t[2]);
            // The comparison is exact: a tangent that is merely short still has to give a
            // direction.
            if (length == 0.0) {
                ++refused;
                try {
                    nkcad::edgeDirectionAtMiddle(sheet, edge);
                    ADD_FAILURE() << "edge " << edge << " got a direction";
                } catch (const nkcad::Exception& e) {
                    EXPECT_EQ(std::string(e.what()), "Edge without a direction at its middle");
                }
                continue;
            }
            const auto direction = nkcad::edgeDirectionAtMiddle(sheet, edge);
            for (std::size_t k = 0; k < 3; ++k) {
                // Compared with its sign, so the direction must point the same way as the tangent,
                // not just lie parallel to it.
                EXPECT_NEAR(direction[k], t[k] / length, 1e-12) << "edge " << edge;
            }
        }
        EXPECT_EQ(refused, c.degenerated);
    }
}

} // namespace
