/*
 * Hands the constructor's arguments to JsBase and defines the destructor out of line.
 */
#include "scripting/jsfilesystem.h"

namespace kelo::backend {

JsFileSystem::JsFileSystem(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsFileSystem::~JsFileSystem() = default;

} // namespace kelo::backend
