// The consistency rules on flat representations: valid content, and bent parts
// that agree with the flat steps of their article.
#include "documentgraph_helpers.h"

#include <kelo/base/cam/twodimrepresentationqueries.h>
#include <kelo/base/documentgraph/consistency.h>

#include <gtest/gtest.h>

namespace kelo {
namespace {

using cam::TwoDimRepresentation;
using cam::WorkStepType;
using nkgeo::Point2d;
using nkgeo::d2::Segment;
using testing::addArc;
using testing::addNode;
using State = GraphNodeProcessingState;

// A closed outline with one corner at the origin and no holes, so its area is simply w times h.
nkgeo::d2::InnerOuterPolygon rectangle(double w, double h)
{
    const Point2d a(0, 0), b(w, 0), c(w, h), d(0, h);
    return { nkgeo::d2::Polygon(nkgeo::d2::Path { Segment(a, b), Segment(b, c), Segment(c, d), Segment(d, a) }), {} };
}

// Adds one bend line and one bend zone for each bend, so both lists have the same length. The
// bends all lie at the same place, since the tests only tell parts apart by size and by the number
// of bends.
std::shared_ptr<const TwoDimRepresentation> part(double w, double h, int bends = 1)
{
    auto rep = std::make_shared<TwoDimRepresentation>();
    rep->innerOuterPolygons.push_back(rectangle(w, h));
    for (int i = 0; i < bends; ++i) {
        rep->bendLines.push_back({ Segment(Point2d(1, 0), Point2d(1, h)) });
        rep->bendZones.push_back({ rectangle(0.5, h) });
    }
    return rep;
}

// Replaces the node by a clone with the given representation. Null is allowed and takes the
// representation away.
void setRep(DocumentGraph& graph, nkgraph::Vertex v, std::shared_ptr<const TwoDimRepresentation> rep)
{
    auto node = cloneGraphNode(*graph[v]);
    node->workStep.twoDimRep = std::move(rep);
    graph[v] = std::move(node);
}

TEST(TwoDimRepresentationQueries, EquivalenceAndValidContent)
{
    // Areas are compared with a tolerance. 10 by 5 is 50 and 10 by 5.009 is 50.09, which still
    // counts as equal; 10 by 5.011 is 50.11 and does not.
    EXPECT_TRUE(cam::isEquivalent(*part(10, 5), *part(10, 5.009)));
    EXPECT_FALSE(cam::isEquivalent(*part(10, 5), *part(10, 5.011))) << "net areas 0.11 apart";
    EXPECT_FALSE(cam::isEquivalent(*part(10, 5), *part(10, 5, 2))) << "bend counts differ";

    auto nesting = std::make_shared<TwoDimRepresentation>(*part(10, 5));
    nesting->nestingResult.nestings.emplace_back();
    EXPECT_FALSE(cam::hasValidContent(*nesting)) << "bend lines and a nesting";
    // Dropping the bend lines is enough to make the content valid again; the bend zones and the
    // outline stay in place beside the nesting.
    nesting->bendLines.clear();
    EXPECT_TRUE(cam::hasValidContent(*nesting));
    auto engraved = std::make_shared<TwoDimRepresentation>(*part(10, 5));
    engraved->engravings.add(Segment(Point2d(0, 0), Point2d(1, 1)), {}, {});
    EXPECT_TRUE(cam::hasValidContent(*engraved)) << "segments are allowed";
    // The segment added before is still there, so a single text among the engravings is enough to
    // make the content invalid.
    engraved->engravings.add(nkgeo::d2::Text { "x" }, {}, {});
    EXPECT_FALSE(cam::hasValidContent(*engraved));
}

TEST(Consistency, RepresentationsAreValidAndBentPartsAgreeWithTheirFlatSteps)
{
    // Cut and bend share one attribute object and are linked, so they belong to one article and
    // their representations can be compared. The bend is always Finished; only the state of the
    // cut varies.
    const auto makeGraph = [](State cutState) {
        DocumentGraph graph;
        const auto article = testing::newArticle();
        const auto cut = addNode(graph, { .type = WorkStepType::sheetCutting, .state = cutState, .article = article });
        const auto bend
            = addNode(graph, { .type = WorkStepType::sheetBending, .state = State::Finished, .article = article });
        addArc(graph, cut, bend);
        return std::tuple { graph, cut, bend };
    };
    {
        auto [graph, cut, bend] = makeGraph(State::Finished);
        setRep(graph, cut, part(10, 5));
        setRep(graph, bend, part(10, 5));
        EXPECT_TRUE(isConsistent(graph));
        // The cut now shows an area of 60 against 50 on the bend, far beyond the tolerance.
        setRep(graph, cut, part(10, 6));
        EXPECT_FALSE(isConsistent(graph)) << "the flat step shows another part";
        setRep(graph, cut, nullptr);
        EXPECT_FALSE(isConsistent(graph)) << "a Finished flat step without representation";
    }
    {
        auto [graph, cut, bend] = makeGraph(State::UpdateWorkStep);
        // The same 60 against 50 as above, accepted this time because of the state of the cut
        // alone.
        setRep(graph, cut, part(10, 6));
        setRep(graph, bend, part(10, 5));
        EXPECT_TRUE(isConsistent(graph)) << "a flat step that is not Finished is not compared";
    }
    {
        auto [graph, cut, bend] = makeGraph(State::UpdateWorkStep);
        auto invalid = std::make_shared<TwoDimRepresentation>(*part(10, 5));
        // A single entry in parts conflicts with the bend lines; the list of nestings stays empty
        // here.
        invalid->nestingResult.parts.emplace_back();
        setRep(graph, cut, invalid);
        EXPECT_FALSE(isConsistent(graph)) << "a representation that is part and nesting at once";
    }
}

} // namespace
} // namespace kelo
