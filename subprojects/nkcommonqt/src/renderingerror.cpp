/*
 * Defines the destructor of RenderingError here, with the compiler's default body.
 */
#include <nkcommonqt/renderers/renderingerror.h>

namespace nkcommonqt::renderers {

RenderingError::~RenderingError() = default;

} // namespace nkcommonqt::renderers
