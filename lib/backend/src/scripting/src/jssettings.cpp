#include "jssettings.h"

#include "fromqvariant.h"
#include "scriptargument.h"

#include <QSettings>

namespace kelo::backend {

namespace {

// The settings file is case-sensitive, scripts' keys are not.
QString storeKey(const QString& key)
{
    return (QStringLiteral("scriptenv/") + key).toLower();
}

} // namespace

JsSettings::JsSettings(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsSettings::~JsSettings() = default;

QVariant JsSettings::read(const QVariant& key)
{
    return invoke("read", [&] {
        const QString name = storeKey(readScriptArgument<JsSettings, "read", 0>(key));
        // A fresh store per call: another engine or process may have written since.
        const QVariant value = QSettings().value(name);
        return value.isNull() ? QVariant() : QVariant(value.toString());
    });
}

QVariant JsSettings::write(const QVariant& key, const QVariant& value)
{
    return invoke("write", [&] {
        const QString text = readScriptArgument<JsSettings, "write", 1>(value);
        const QString name = storeKey(readScriptArgument<JsSettings, "write", 0>(key));
        QSettings settings;
        settings.setValue(name, text);
        return QVariant();
    });
}

} // namespace kelo::backend
