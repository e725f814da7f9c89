/*
 * Checks filters that let through or hold back listed vertices, edges or arcs, then the views that
 * lay such filters over a graph, and finally the components found in graphs and views. Filters are
 * first compared with plain expected answers over a few small numbers, since the later tests build
 * on them. A view has its own filters and also obeys those of the view it was made from, so the
 * tests tell what a view stores from what it shows. Expected lists are compared in order, which
 * makes the order of vertices, edges and components part of what is checked.
 */
#include "graphtesting.h"

#include <nkcore/nkgraph/digraph.h>
#include <nkcore/nkgraph/graph.h>
#include <nkcore/nkgraph/includeorexcludefilter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using nkgraph::Arc;
using namespace graphtesting;
using Undirected = nkgraph::Graph<int, std::string>;

// A vertex gets its own number as data and an edge the text of its ends as given, so { 3, 0 }
// yields "3-0" and still tells how it was added when it is looked up from the other end.
Undirected undirected(std::size_t n, const Ends& edges)
{
    Undirected g;
    for (std::size_t i = 0; i < n; ++i) {
        g.addVertex(static_cast<int>(i));
    }
    for (const auto& [a, b] : edges) {
        g.addEdge(a, b, std::to_string(a) + "-" + std::to_string(b));
    }
    return g;
}

TEST(IncludeOrExcludeFilter, LetsThroughListedOrUnlistedItems)
{
    struct Case {
        VertexFilter filter;
        Vertices passing; // of 0..5
    };
    // With true the list names what passes, with false what is held back, so an empty list lets
    // through nothing or everything. Order and repeats do not count: { 4, 1, 4 } acts like { 1, 4
    // }.
    const std::vector<Case> cases {
        { VertexFilter(true, {}), {} },
        { VertexFilter(false, {}), { 0, 1, 2, 3, 4, 5 } },
        { VertexFilter(true, { 4, 1, 4 }), { 1, 4 } },
        { VertexFilter(false, { 5, 0, 0, 3 }), { 1, 2, 4 } },
        { VertexFilter(true, { 1, 3, 5 }), { 1, 3, 5 } },
    };
    for (const auto& c : cases) {
        Vertices passing;
        for (Vertex v = 0; v < 6; ++v) {
            if (c.filter(v)) {
                passing.push_back(v);
            }
        }
        EXPECT_EQ(passing, c.passing);
    }

    // Edges match whichever end comes first, so the listed { 5, 3 } covers Edge(3, 5).
    EXPECT_TRUE(edgeFilter(true, { { 5, 3 } })(Edge(3, 5)));
    EXPECT_FALSE(edgeFilter(false, { { 5, 3 } })(Edge(3, 5)));
    EXPECT_FALSE(edgeFilter(true, { { 5, 3 } })(Edge(3, 4)));
    EXPECT_TRUE(nkgraph::IncludeOrExcludeFilter<Arc>(true, { Arc(5, 3) })(Arc(5, 3)));
    EXPECT_FALSE(nkgraph::IncludeOrExcludeFilter<Arc>(true, { Arc(5, 3) })(Arc(3, 5)))
        << "arcs match in their direction";
}

TEST(IncludeOrExcludeFilter, AnswersAlikeWhateverTheListOrder)
{
    // The fixed seed gives the same number sequence on each run, so a failing round can be
    // repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        nkstd::vector<Edge> items;
        const int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) {
            // The language leaves open which of the two arguments is drawn first, but swapped ends
            // make an equal Edge.
            items.emplace_back(random() % 6, random() % 6);
        }
        // Even rounds hand over a sorted list and odd rounds the list as drawn. Together with the
        // change of include at every third round, rounds 0 to 3 already cover the four
        // combinations.
        if (round % 2 == 0) {
            std::sort(
                items.begin(), items.end(), [](const Edge& a, const Edge& b) { return orderKey(a) < orderKey(b); });
        }
        const bool include = round % 3 == 0;
        const EdgeFilter filter(include, items);
        for (Vertex a = 0; a < 6; ++a) {
            for (Vertex b = 0; b < 6; ++b) {
                // A plain search serves as the reference. An item passes if it is listed and
                // include is true, or unlisted and include is false.
                const bool listed = std::find(items.begin(), items.end(), Edge(a, b)) != items.end();
                EXPECT_EQ(filter(Edge(a, b)), listed == include);
            }
        }
    }
}

TEST(IncludeOrExcludeFilter, ConjoinLetsThroughWhatBothLetThrough)
{
    struct Case {
        VertexFilter a;
        VertexFilter b;
        VertexFilter expected;
    };
    // Two include lists leave their intersection, an include and an exclude list leave the
    // included items without the excluded ones, and two exclude lists give their union, which
    // excludes again. So holding back { 1, 4 } and then { 2, 4 } holds back { 1, 2, 4 }, while an
    // empty exclude list changes nothing.
    const std::vector<Case> cases {
        { VertexFilter(true, { 1, 2, 3 }), VertexFilter(true, { 2, 3, 4 }), VertexFilter(true, { 2, 3 }) },
        { VertexFilter(true, { 1, 2, 3 }), VertexFilter(false, { 2 }), VertexFilter(true, { 1, 3 }) },
        { VertexFilter(false, { 2 }), VertexFilter(true, { 1, 2, 3 }), VertexFilter(true, { 1, 3 }) },
        { VertexFilter(false, { 1, 4 }), VertexFilter(false, { 2, 4 }), VertexFilter(false, { 1, 2, 4 }) },
        { VertexFilter(true, { 1, 3 }), VertexFilter(false, {}), VertexFilter(true, { 1, 3 }) },
        { VertexFilter(false, { 1, 3 }), VertexFilter(false, {}), VertexFilter(false, { 1, 3 }) },
        { VertexFilter(true, {}), VertexFilter(false, {}), VertexFilter(true, {}) },
        { VertexFilter(false, {}), VertexFilter(true, {}), VertexFilter(true, {}) },
        { VertexFilter(false, { 4, 1, 4 }), VertexFilter(false, { 3, 1 }), VertexFilter(false, { 1, 3, 4 }) },
    };
    for (const auto& c : cases) {
        // conjoin changes the filter it is called on, so it works on a copy; the loop below still
        // needs c.a as it was.
        VertexFilter a = c.a;
        a.conjoin(c.b);
        EXPECT_EQ(a, c.expected);
        for (Vertex v = 0; v < 6; ++v) {
            EXPECT_EQ(a(v), c.a(v) && c.b(v));
        }
    }

    EdgeFilter edges = edgeFilter(true, { { 0, 1 }, { 2, 5 } });
    // 5-2 is the same edge as 2-5, so it drops out of the include list and 0-1 remains.
    edges.conjoin(edgeFilter(false, { { 5, 2 } }));
    EXPECT_EQ(edges, edgeFilter(true, { { 0, 1 } }));
    EdgeFilter both = edgeFilter(false, { { 3, 1 } });
    both.conjoin(edgeFilter(false, { { 0, 4 }, { 1, 3 }, { 1, 3 } }));
    EXPECT_EQ(both, edgeFilter(false, { { 0, 4 }, { 3, 1 } })) << "equal edges are listed once";
}

TEST(GraphViews, ShowWhatTheirFiltersAndTheGraphBelowLetThrough)
{
    const Undirected ten = undirected(10, {});
    // The repeated 4 counts once, which gives two vertices and not three.
    EXPECT_EQ(ten.filteredView({}, VertexFilter(true, { 2, 4, 4 }))->numVertices(), 2u);

    // 0-1, 1-2, 2-3, 3-0, 1-3, 4 alone
    const Undirected g = undirected(5, { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 0 }, { 1, 3 } });
    // Of the five edges, 1-2 and 2-3 disappear with vertex 2 and 1-3 by the edge filter, which
    // leaves 0-1 and 3-0. Vertex 4 has no edge but is still shown.
    const auto view = g.filteredView(edgeFilter(false, { { 3, 1 } }), VertexFilter(false, { 2 }));
    EXPECT_EQ(shown(*view), (Vertices { 0, 1, 3, 4 }));
    // outEdges puts the vertex asked for first, so 0-1 reads 1-0 here, while edges() keeps the
    // ends as they were added.
    EXPECT_EQ(endsOf(view->outEdges(1)), (Ends { { 1, 0 } })) << "skips the hidden edge and the hidden vertex";
    EXPECT_EQ(endsOf(view->outEdges(2)), (Ends { { 2, 1 }, { 2, 3 } })) << "the vertex itself is not tested";
    EXPECT_EQ(endsOf(view->edges()), (Ends { { 0, 1 }, { 3, 0 } }));
    EXPECT_EQ(view->numEdges(), 2u);
    EXPECT_EQ(view->outEdges(3).size(), 1u);
    EXPECT_EQ((*view)[Vertex { 3 }], 3);
    // Asking for 0 and 3 finds the edge added as 3-0, and its data comes from the graph below.
    EXPECT_EQ((*view)[*view->edge(0, 3)], "3-0");

    const auto top = view->filteredView(edgeFilter(true, { { 0, 1 }, { 0, 3 } }), VertexFilter(false, { 4 }));
    // The filter of top does not mention 2; it is missing because the view below hides it.
    EXPECT_EQ(shown(*top), (Vertices { 0, 1, 3 }));
    EXPECT_EQ(endsOf(top->edges()), (Ends { { 0, 1 }, { 3, 0 } })) << "both levels filter";
    EXPECT_EQ(top->vertexFilter(), VertexFilter(false, { 4 })) << "a new view keeps its filters as given";
}

TEST(GraphViews, FollowTheGraphBelow)
{
    auto g = directed(4, { { 0, 1 }, { 1, 2 }, { 2, 3 } });
    const auto view = g.filteredView({}, VertexFilter(false, { 2 }));
    EXPECT_EQ(endsOf(view->edges()), (Ends { { 0, 1 } }));
    // The former vertices 1, 2 and 3 become 0, 1 and 2. The view goes on hiding number 2, now the
    // former 3, so the arc it shows as 0-1 is the former 1-2. It was not made anew or told of the
    // change.
    g.removeVertices({ 0 });
    EXPECT_EQ(shown(*view), (Vertices { 0, 1 })) << "vertex numbers, not vertices, are hidden";
    EXPECT_EQ(endsOf(view->edges()), (Ends { { 0, 1 } }));
}

TEST(GraphViews, RestrictingInPlaceConjoinsOnlyTheViewsOwnFilters)
{
    const Undirected g = undirected(5, { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 4 } });
    const auto below = g.filteredView({}, VertexFilter(false, { 0 }));
    // The include list names 0 although the view below hides it, to keep what is stored apart from
    // what is shown.
    const auto view = below->filteredView(edgeFilter(false, { { 3, 2 } }), VertexFilter(true, { 4, 0, 1, 2, 3 }));
    view->applyFilters(edgeFilter(false, { { 4, 3 } }), VertexFilter(false, { 1 }));
    EXPECT_EQ(view->edgeFilter(), edgeFilter(false, { { 2, 3 }, { 3, 4 } }));
    // { 0, 1, 2, 3, 4 } without 1. The 0 stays listed, because the filter of the view below is not
    // merged in, yet shown() further down lacks it.
    EXPECT_EQ(view->vertexFilter(), VertexFilter(true, { 0, 2, 3, 4 }));
    EXPECT_EQ(below->vertexFilter(), VertexFilter(false, { 0 }));
    EXPECT_EQ(shown(*view), (Vertices { 2, 3, 4 }));
    // 0-1 and 1-2 go with their hidden vertices, 2-3 and 3-4 by the edge filter.
    EXPECT_EQ(view->numEdges(), 0u);
}

TEST(GraphComponents, ConnectedComponentsOfGraphsAndViews)
{
    struct Case {
        const char* name;
        std::size_t n;
        Ends edges;
        EdgeFilter edgeFilter;
        VertexFilter vertexFilter;
        // Components are expected in the order of their smallest vertex, with ascending vertices
        // inside.
        nkstd::vector<Vertices> components;
    };
    // An empty pair of braces for a filter means the default one, which hides nothing. In the view
    // of a path, vertex 0 is hidden and the edge 1-2 as well, so 1 and 2 fall into separate
    // components.
    const std::vector<Case> cases {
        { "empty", 0, {}, {}, {}, {} },
        { "two pairs", 4, { { 0, 2 }, { 1, 3 } }, {}, {}, { { 0, 2 }, { 1, 3 } } },
        { "isolated vertex", 5, { { 3, 0 }, { 1, 4 }, { 4, 3 } }, {}, {}, { { 0, 1, 3, 4 }, { 2 } } },
        { "view of a path", 3, { { 0, 1 }, { 1, 2 } }, edgeFilter(false, { { 1, 2 } }), VertexFilter(false, { 0 }),
            { { 1 }, { 2 } } },
        { "nothing shown", 3, { { 0, 1 } }, {}, VertexFilter(true, {}), {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Undirected g = undirected(c.n, c.edges);
        const auto view = g.filteredView(c.edgeFilter, c.vertexFilter);
        EXPECT_EQ(view->connectedComponents(), c.components);
        const auto views = view->componentSubGraphs();
        ASSERT_EQ(views.size(), c.components.size());
        for (std::size_t i = 0; i < views.size(); ++i) {
            EXPECT_EQ(shown(*views[i]), c.components[i]);
            // A component view has just the list of its vertices as its own filter; the filters of
            // the view it came from are not repeated in it.
            EXPECT_EQ(views[i]->edgeFilter(), EdgeFilter());
            EXPECT_EQ(views[i]->vertexFilter(), VertexFilter(true, c.components[i]));
        }
        // Where nothing is filtered, the graph itself must give the same answer as the view over
        // it.
        if (c.edgeFilter == EdgeFilter() && c.vertexFilter == VertexFilter()) {
            EXPECT_EQ(g.connectedComponents(), c.components);
            EXPECT_EQ(g.componentSubGraphs().size(), c.components.size());
        }
    }
}

TEST(GraphComponents, StrongComponentsComeInCompletionOrder)
{
    struct Case {
        const char* name;
        std::size_t n;
        Ends arcs;
        nkstd::vector<Vertices> views;
    };
    // A component comes after those its arcs lead to: in the chain 0-1-2, vertex 2 completes first
    // and 0 last. A graph without vertices gives one view that shows nothing, whereas the empty
    // undirected graph above gives no view.
    const std::vector<Case> cases {
        { "grouping graph", 3, { { 0, 1 }, { 1, 2 }, { 2, 1 } }, { { 1, 2 }, { 0 } } },
        { "strongly connected", 3, { { 0, 1 }, { 1, 2 }, { 2, 0 } }, { { 0, 1, 2 } } },
        { "one vertex", 1, {}, { { 0 } } },
        { "no vertices", 0, {}, { {} } },
        { "chain", 3, { { 0, 1 }, { 1, 2 } }, { { 2 }, { 1 }, { 0 } } },
        { "two cycles", 5, { { 3, 4 }, { 4, 3 }, { 0, 1 }, { 1, 0 }, { 2, 0 }, { 1, 3 } },
            { { 3, 4 }, { 0, 1 }, { 2 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto g = directed(c.n, c.arcs);
        const auto views = g.componentSubGraphs();
        ASSERT_EQ(views.size(), c.views.size());
        for (std::size_t i = 0; i < views.size(); ++i) {
            EXPECT_EQ(shown(*views[i]), c.views[i]);
        }
    }
    const auto all = directed(3, { { 0, 1 }, { 1, 2 }, { 2, 0 } }).componentSubGraphs();
    // A component that covers the whole graph still gets its full include list, not the default
    // filter.
    EXPECT_EQ(all.front()->vertexFilter(), VertexFilter(true, { 0, 1, 2 }));
}

TEST(GraphComponents, NarrowingAViewToTheComponentOfAVertex)
{
    const Undirected path = undirected(4, { { 0, 1 }, { 1, 2 } });
    const auto alone = path.filteredView({}, {});
    alone->applyConnectedComponentFilter(3);
    EXPECT_EQ(shown(*alone), (Vertices { 3 }));

    const auto view = path.filteredView(edgeFilter(false, { { 2, 1 } }), {});
    // The search runs in the view, where 1-2 is hidden, so it stops at 1 and does not reach 2.
    view->applyConnectedComponentFilter(0);
    EXPECT_EQ(shown(*view), (Vertices { 0, 1 }));
    EXPECT_EQ(view->vertexFilter(), VertexFilter(true, { 0, 1 }));
    EXPECT_EQ(view->edgeFilter(), edgeFilter(false, { { 1, 2 } })) << "the edge stays hidden";

    // A ring 0-5-4-3-1 with vertex 2 apart, joined only to itself. Hiding 4 one level below opens
    // the ring into the path 5-0-1-3, so the search from 3 must go the long way round to find 5.
    const Undirected ring = undirected(6, { { 0, 5 }, { 5, 4 }, { 4, 3 }, { 3, 1 }, { 1, 0 }, { 2, 2 } });
    const auto below = ring.filteredView({}, VertexFilter(false, { 4 }));
    const auto top = below->filteredView({}, {});
    top->applyConnectedComponentFilter(3);
    EXPECT_EQ(shown(*top), (Vertices { 0, 1, 3, 5 }));
}

TEST(GraphComponents, FirstVertexOfDegreeBelowTwo)
{
    struct Case {
        const char* name;
        std::size_t n;
        Ends edges;
        VertexFilter vertexFilter;
        std::optional<Vertex> first;
    };
    // In the path 1-0-2 vertex 0 has two edges, so 1 is the first with fewer. Degrees count what
    // the view shows: with 4 hidden, 3 keeps just 2-3 and has degree one, while 0, 1 and 2 still
    // have two or more. Hidden vertices are no candidates, even without edges.
    const std::vector<Case> cases {
        { "cycle", 3, { { 0, 1 }, { 1, 2 }, { 2, 0 } }, {}, std::nullopt },
        { "path 1-0-2", 3, { { 1, 0 }, { 0, 2 } }, {}, 1 },
        { "self-loop counts twice", 2, { { 0, 0 }, { 1, 1 } }, {}, std::nullopt },
        { "hidden neighbour", 5, { { 0, 1 }, { 1, 2 }, { 2, 0 }, { 2, 3 }, { 3, 4 }, { 4, 2 } },
            VertexFilter(false, { 4 }), 3 },
        { "nothing shown", 2, {}, VertexFilter(true, {}), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Undirected g = undirected(c.n, c.edges);
        const auto view = g.filteredView({}, c.vertexFilter);
        const auto it = view->firstVertexOfDegreeBelowTwo();
        if (c.first) {
            // Ends the test on the end iterator, which must not be dereferenced in the next check.
            ASSERT_NE(it, view->vertices().end());
            EXPECT_EQ(*it, *c.first);
        } else {
            EXPECT_EQ(it, view->vertices().end());
        }
    }
}

} // namespace
