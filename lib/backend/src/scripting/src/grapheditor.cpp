/*
 * Defines the destructors of both graph editor types out of line.
 */
#include <kelo/scripting/grapheditor.h>

namespace kelo::backend {

GraphEditor::~GraphEditor() = default;

GraphEditorFactory::~GraphEditorFactory() = default;

} // namespace kelo::backend
