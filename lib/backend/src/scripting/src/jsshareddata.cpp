/*
 * Hands scripts the shared data object and the two command-line argument lists from copies held in
 * this object. Reads answer straight from those copies, while a write leaves the held data alone
 * and only emits writeSignal, so read() returns the new object once a receiver has stored it back.
 * The argument lists come in through a slot, and until it runs scripts get empty arrays.
 */
#include "jsshareddata.h"

#include "fromqvariant.h"
#include "scriptargument.h"

#include <QVariantList>

namespace kelo::backend {

namespace {

// A real script array; a QStringList would reach scripts as a list wrapper.
QVariant toScriptArray(const QStringList& texts)
{
    QVariantList list;
    list.reserve(texts.size());
    for (const QString& text : texts) {
        list.append(text);
    }
    return list;
}

} // namespace

JsSharedData::JsSharedData(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsSharedData::~JsSharedData() = default;

void JsSharedData::onSetCommandLineArguments(const QStringList& positionalArguments, const QStringList& scriptArgs)
{
    m_positionalArguments = positionalArguments;
    m_scriptArgs = scriptArgs;
}

QVariant JsSharedData::read()
{
    return invoke("read", [&] { return QVariant(m_data); });
}

QVariant JsSharedData::positionalArguments()
{
    return invoke("positionalArguments", [&] { return toScriptArray(m_positionalArguments); });
}

QVariant JsSharedData::write(const QVariant& data)
{
    return invoke("write", [&] {
        const auto object = readScriptArgument<JsSharedData, "write", 0>(data);
        // The signal carries only the unwrapped object; m_data is not touched here.
        emit writeSignal(object.value);
        return QVariant();
    });
}

QVariant JsSharedData::scriptArgs()
{
    return invoke("scriptArgs", [&] { return toScriptArray(m_scriptArgs); });
}

} // namespace kelo::backend
