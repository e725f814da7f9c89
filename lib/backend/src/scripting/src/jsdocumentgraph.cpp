#include "jsdocumentgraph.h"

namespace kelo::backend {

JsDocumentGraph::JsDocumentGraph(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsDocumentGraph::~JsDocumentGraph() = default;

void JsDocumentGraph::onDocumentGraphChanged(const std::shared_ptr<const kelo::DocumentGraph>& documentGraph)
{
    m_documentGraph = documentGraph;
}

} // namespace kelo::backend
