/*
 * Builds the object through JsBase and defines its destructor out of line.
 */
#include "scripting/jssql.h"

namespace kelo::backend {

JsSql::JsSql(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsSql::~JsSql() = default;

} // namespace kelo::backend
