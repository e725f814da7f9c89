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
        // Whether the store holds a value, not whether the value is null: a
        // written empty text may be held as a null text until the store is
        // read again from its file.
        if (!value.isValid()) {
            return QVariant();
        }
        const QString text = value.toString();
        return QVariant(text.isNull() ? QString(QLatin1String("")) : text);
    });
}

QVariant JsSettings::write(const QVariant& key, const QVariant& value)
{
    return invoke("write", [&] {
        const QString text = readScriptArgument<JsSettings, "write", 1>(value);
        const QString name = storeKey(readScriptArgument<JsSettings, "write", 0>(key));
        QSettings settings;
        // Stored as a text that is not null, as the store reads it back.
        settings.setValue(name, text.isNull() ? QString(QLatin1String("")) : text);
        return QVariant();
    });
}

} // namespace kelo::backend
