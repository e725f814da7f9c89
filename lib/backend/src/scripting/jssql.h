/*
 * Declares the script object for the path "io.sql", a JsBase with a signal for error texts and no
 * data members.
 */
#pragma once
// io.sql: SQL databases.

#include "scripting/jsbase.h"

#include <string_view>

namespace kelo::backend {

class JsSql : public JsBase<JsSql> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "io.sql";

    JsSql(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsSql() override;

signals:
    void throwErrorSignal(const QString& message);
};

} // namespace kelo::backend
