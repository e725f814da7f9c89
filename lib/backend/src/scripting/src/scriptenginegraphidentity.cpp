#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/scripting/scriptenginegraphidentity.h>

namespace kelo::backend {

QString documentGraphIdentity(const std::shared_ptr<const kelo::DocumentGraph>& graph)
{
    if (!graph) {
        return QStringLiteral("0x0");
    }
    return QStringLiteral("0x") + QString::number(graph->serial(), 16);
}

} // namespace kelo::backend
