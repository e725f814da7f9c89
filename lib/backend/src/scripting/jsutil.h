#pragma once
// util: the scripts' general-purpose functions; here the log calls and the
// translation of text keys.

#include "scripting/jsbase.h"

#include <string_view>

namespace kelo::backend {

class JsUtil : public JsBase<JsUtil> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "util";

    JsUtil(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsUtil() override;

signals:
    void throwErrorSignal(const QString& message);

public:
    // The display text of a text key; the key itself when it has none.
    Q_INVOKABLE QVariant translate(const QVariant& key);
    // Write the message unchanged to the program log at warn, error or info
    // level. error raises no script error.
    Q_INVOKABLE QVariant warn(const QVariant& message);
    Q_INVOKABLE QVariant error(const QVariant& message);
    Q_INVOKABLE QVariant info(const QVariant& message);

private:
    void warnImpl(const QString& message);
    void errorImpl(const QString& message);
    void infoImpl(const QString& message);
};

} // namespace kelo::backend
