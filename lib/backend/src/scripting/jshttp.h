/*
 * Declares the script object for the path "io.net.http", built on JsBase with a signal that
 * reports an error text.
 */
#pragma once
// io.net.http: HTTP requests.

#include "scripting/jsbase.h"

#include <string_view>

namespace kelo::backend {

class JsHttp : public JsBase<JsHttp> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "io.net.http";

    JsHttp(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsHttp() override;

signals:
    void throwErrorSignal(const QString& message);
};

} // namespace kelo::backend
