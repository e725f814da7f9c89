#include "normalizearticles.h"

#include <kelo/base/documentgraph/graphqueries.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace kelo::backend {

namespace {

void setArticleAttributes(
    kelo::DocumentGraph& graph, nkgraph::Vertex v, const std::shared_ptr<const kelo::ArticleAttributes>& attributes)
{
    auto clone = kelo::cloneGraphNode(*std::as_const(graph)[v]);
    clone->articleAttributes = attributes;
    graph[v] = std::move(clone);
}

} // namespace

void normalizeArticles(kelo::DocumentGraph& graph)
{
    // Reads go through the const graph: a write access would copy the node's
    // share of a graph version for nothing.
    const auto& reading = graph;
    nkstd::vector<nkgraph::Vertex> orphans;
    for (const auto v : graph.vertices()) {
        const auto out = graph.outArcs(v);
        if (reading[v]->workStep.type == cam::WorkStepType::sheet && out.begin() == out.end()) {
            orphans.push_back(v);
        }
    }
    if (!orphans.empty()) {
        graph.removeVertices(std::move(orphans));
    }

    const auto articles = kelo::articles(graph);
    struct Record {
        std::shared_ptr<const kelo::ArticleAttributes> attributes;
        std::size_t article;
    };
    std::vector<Record> records;
    for (std::size_t i = 0; i < articles.size(); ++i) {
        const auto& attributes = reading[articles[i].front()]->articleAttributes;
        if (attributes) {
            records.push_back({ attributes, i });
        }
    }
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        const auto* x = a.attributes.get();
        const auto* y = b.attributes.get();
        return std::less<>()(x, y) || (x == y && a.article < b.article);
    });
    // Of a group sharing one object every article but the last gets a copy;
    // one pass over the sorted records does what a restarting scan would.
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
        if (records[i].attributes == records[i + 1].attributes) {
            auto own = std::make_shared<const kelo::ArticleAttributes>(*records[i].attributes);
            for (const auto v : articles[records[i].article]) {
                setArticleAttributes(graph, v, own);
            }
            records[i].attributes = std::move(own);
        }
    }
    for (const auto& article : articles) {
        const auto first = reading[article.front()]->articleAttributes;
        for (std::size_t k = 1; k < article.size(); ++k) {
            if (reading[article[k]]->articleAttributes != first) {
                setArticleAttributes(graph, article[k], first);
            }
        }
    }
}

} // namespace kelo::backend
