#pragma once
// sharedData: the data object that main-engine scripts hand to the hooks of
// later graph edits, and the command-line arguments.

#include "scriptmethods.h"
#include "scriptobject.h"

#include <kelo/scripting/jsbase.h>
#include <kelo/scripting/scriptenginesignaltypes.h>

#include <QStringList>

#include <string_view>

namespace kelo::backend {

class ScriptEngineBase;

class JsSharedData : public JsBase<JsSharedData> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "sharedData";

    JsSharedData(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsSharedData() override;

signals:
    // A script wrote new shared data; the engine stores it here through its
    // sharedDataChanged and passes it on.
    void writeSignal(const kelo::UserData& data);
    void throwErrorSignal(const QString& message);

private slots:
    void onSetCommandLineArguments(const QStringList& positionalArguments, const QStringList& scriptArgs);

public:
    // A copy of the shared data.
    Q_INVOKABLE QVariant read();
    // The positional command-line arguments, in order.
    Q_INVOKABLE QVariant positionalArguments();
    // Replaces the shared data with an object.
    Q_INVOKABLE QVariant write(const QVariant& data);
    // The texts of the script-arg options, unparsed, in order.
    Q_INVOKABLE QVariant scriptArgs();

    // The native types the methods above read their arguments as.
    // One row per method, in declaration order.
    // clang-format off
    using ScriptMethods = ScriptMethodList<
        ScriptMethod<"read">,
        ScriptMethod<"positionalArguments">,
        ScriptMethod<"write", kelo::ScriptObject<void>>,
        ScriptMethod<"scriptArgs">>;
    // clang-format on

private:
    friend void wireScriptObject(ScriptEngineBase& engine, JsSharedData& object);

    void store(const kelo::UserData& data) { m_data = data; }

    kelo::UserData m_data;
    QStringList m_positionalArguments;
    QStringList m_scriptArgs;
};

} // namespace kelo::backend
