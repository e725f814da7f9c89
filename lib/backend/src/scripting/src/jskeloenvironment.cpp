/*
 * Turns the root object's script calls into signals and reports the program version, which
 * setVersion() must supply beforehand.
 */
#include "jskeloenvironment.h"

#include "fromqvariant.h"
#include "toqvariant.h"

namespace kelo::backend {

JsKeloEnvironment::JsKeloEnvironment(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsKeloEnvironment::~JsKeloEnvironment() = default;

QVariant JsKeloEnvironment::throwError(const QVariant& message)
{
    return invoke("throwError", [&] {
        const QString text = detail::fromQVariant<QString>(message);
        emit throwErrorSignal(text);
        return QVariant();
    });
}

QVariant JsKeloEnvironment::quit()
{
    return invoke("quit", [&] {
        emit quitSignal();
        return QVariant();
    });
}

QVariant JsKeloEnvironment::version()
{
    return invoke("version", [&] {
        // The emit does not leave the lambda: without a version the error is signalled, and
        // value_or() then supplies a default ProgramVersion, so that the call still has something
        // to convert and return.
        if (!m_version) {
            emit throwErrorSignal(QStringLiteral("kelo.version() is limited to main script engine"));
        }
        const kelo::ProgramVersion version = m_version.value_or(kelo::ProgramVersion {});
        return detail::toQVariant(version);
    });
}

} // namespace kelo::backend
