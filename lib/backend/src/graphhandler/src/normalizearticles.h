#pragma once
// Restores the article rules on a graph being built: no sheet without a
// consumer, no attributes object shared by two articles, one object per
// article.

#include <kelo/base/documentgraph/documentgraph.h>

namespace kelo::backend {

void normalizeArticles(kelo::DocumentGraph& graph);

} // namespace kelo::backend
