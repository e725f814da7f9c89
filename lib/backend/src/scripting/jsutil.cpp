/*
 * Implements the translation and log calls of the script object. Each call converts its argument
 * to a QString inside invoke, then hands it to lookupTranslation or to the log function of its
 * level; the log calls return an invalid QVariant.
 */
#include "scripting/jsutil.h"

#include "scripting/fromqvariant.h"
#include "scripting/jsutiltranslation.h"

#include <spdlog/spdlog.h>

namespace kelo::backend {

JsUtil::JsUtil(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsUtil::~JsUtil() = default;

QVariant JsUtil::translate(const QVariant& key)
{
    // The conversion stands inside the lambda, so a failure to convert arises within invoke.
    return invoke("translate", [&] { return QVariant(lookupTranslation(detail::fromQVariant<QString>(key))); });
}

QVariant JsUtil::warn(const QVariant& message)
{
    return invoke("warn", [&] {
        warnImpl(detail::fromQVariant<QString>(message));
        return QVariant();
    });
}

QVariant JsUtil::error(const QVariant& message)
{
    return invoke("error", [&] {
        errorImpl(detail::fromQVariant<QString>(message));
        return QVariant();
    });
}

QVariant JsUtil::info(const QVariant& message)
{
    return invoke("info", [&] {
        infoImpl(detail::fromQVariant<QString>(message));
        return QVariant();
    });
}

// The log lines carry these functions as their source location.
void JsUtil::warnImpl(const QString& message)
{
    // The message is an argument and not the format string, so braces in a script's text, as in
    // "{x}", are logged as they are.
    SPDLOG_WARN("{}", message.toStdString());
}

void JsUtil::errorImpl(const QString& message)
{
    SPDLOG_ERROR("{}", message.toStdString());
}

void JsUtil::infoImpl(const QString& message)
{
    SPDLOG_INFO("{}", message.toStdString());
}

} // namespace kelo::backend
