#include "jsgraphnode.h"

namespace kelo::backend {

JsGraphNode::JsGraphNode(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsGraphNode::~JsGraphNode() = default;

void JsGraphNode::onDocumentGraphChanged(const std::shared_ptr<const kelo::DocumentGraph>& documentGraph)
{
    m_documentGraph = documentGraph;
}

void JsGraphNode::onInternalTablesChanged(const kelo::rowapi::AnyTables& /*internalTables*/) { }

} // namespace kelo::backend
