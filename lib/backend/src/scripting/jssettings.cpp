/*
 * Passes the referencer, profile and parent to JsBase; nothing else is set up.
 */
#include "scripting/jssettings.h"

namespace kelo::backend {

JsSettings::JsSettings(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsSettings::~JsSettings() = default;

} // namespace kelo::backend
