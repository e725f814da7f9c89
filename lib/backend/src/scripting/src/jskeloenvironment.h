#pragma once
// The root script object kelo: the parent of every script object, with the
// methods throwError, quit and version.

#include <kelo/base/programversion.h>
#include <kelo/scripting/jsbase.h>

#include <optional>
#include <string_view>

namespace kelo::backend {

class JsKeloEnvironment : public JsBase<JsKeloEnvironment> {
    Q_OBJECT

public:
    // The root's own methods are keyed ".throwError" and so on.
    static constexpr std::string_view scriptPath = "";

    JsKeloEnvironment(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsKeloEnvironment() override;

    // Present in the main engine only.
    void setVersion(std::optional<kelo::ProgramVersion> version) { m_version = version; }

signals:
    void throwErrorSignal(const QString& message);
    void quitSignal();

public:
    // Raises the message as the running script's error.
    Q_INVOKABLE QVariant throwError(const QVariant& message);
    // Asks the program to end; the call itself returns.
    Q_INVOKABLE QVariant quit();
    // {major, minor, patch}; an error outside the main engine.
    Q_INVOKABLE QVariant version();

private:
    std::optional<kelo::ProgramVersion> m_version;
};

} // namespace kelo::backend
