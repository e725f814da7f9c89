#pragma once
// The graph manipulator's editors, made of document graph handlers.

#include <kelo/graphhandler/workstepcode.h>
#include <kelo/scripting/grapheditor.h>

#include <memory>

namespace kelo::backend {

class HandlerGraphEditorFactory : public GraphEditorFactory {
public:
    explicit HandlerGraphEditorFactory(std::shared_ptr<const cam::WorkStepCode> workStepCode);

    std::unique_ptr<GraphEditor> create(const GraphEditorSettings& settings, QObject* parent) const override;

private:
    std::shared_ptr<const cam::WorkStepCode> m_workStepCode;
};

} // namespace kelo::backend
