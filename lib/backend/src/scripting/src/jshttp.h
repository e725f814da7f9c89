#pragma once
// io.net.http: HTTP requests.

#include "scriptmethods.h"
#include "serviceresults.h"

#include <kelo/scripting/jsbase.h>

#include <QByteArray>
#include <QString>

#include <chrono>
#include <string_view>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace kelo::backend {

class JsHttp : public JsBase<JsHttp> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "io.net.http";
    // How long a request may go without any transfer before it is given up,
    // unless the program setting "io/http_timeout_seconds" says otherwise.
    static constexpr std::chrono::milliseconds defaultTimeout { 60'000 };
    static constexpr const char* timeoutSettingKey = "io/http_timeout_seconds";
    // The timeout the program setting gives, or the default.
    static std::chrono::milliseconds configuredTimeout();

    JsHttp(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsHttp() override;

    void setTimeout(std::chrono::milliseconds timeout) noexcept { m_timeout = timeout; }
    std::chrono::milliseconds timeout() const noexcept { return m_timeout; }

signals:
    void throwErrorSignal(const QString& message);

public:
    // Each gives {errorCode, data}: the network error code of the finished
    // reply (0 on success) and the whole body it delivered.
    Q_INVOKABLE QVariant get(const QVariant& url);
    Q_INVOKABLE QVariant post(const QVariant& url, const QVariant& mimeType, const QVariant& data);
    Q_INVOKABLE QVariant put(const QVariant& url, const QVariant& mimeType, const QVariant& data);
    Q_INVOKABLE QVariant del(const QVariant& url);

    // The native types the methods above read their arguments as.
    // One row per method, in declaration order.
    // clang-format off
    using ScriptMethods = ScriptMethodList<
        ScriptMethod<"get", QString>,
        ScriptMethod<"post", QString, QString, QByteArray>,
        ScriptMethod<"put", QString, QString, QByteArray>,
        ScriptMethod<"del", QString>>;
    // clang-format on

private:
    template <class Send> HttpReply request(const QString& url, const QString* mimeType, Send&& send);

    std::chrono::milliseconds m_timeout = defaultTimeout;
};

} // namespace kelo::backend
