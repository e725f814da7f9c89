/*
 * Gives scripts blocking HTTP calls on top of Qt's asynchronous network classes. Each verb reads
 * its arguments inside invoke and hands request a small lambda that starts the matching operation.
 * The shared request function does the rest: it sets up a manager, sends, runs a local event loop
 * until the reply finishes and returns error code and body together.
 */
#include "jshttp.h"

#include "scriptargument.h"
#include "scriptbytes.h"
#include "toqvariant.h"

#include <nkqtbase/numericsetting.h>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

namespace kelo::backend {

// A number of seconds from a millisecond to a day.
std::chrono::milliseconds JsHttp::configuredTimeout()
{
    const double seconds = nkqtbase::numberSetting(
        timeoutSettingKey, std::chrono::duration<double>(defaultTimeout).count(), 0.001, 86'400.0);
    // The cast drops fractions of a millisecond: 1.2345 s becomes 1234 ms. The lower limit of
    // 0.001 s still gives 1, which matters because Qt takes a transfer timeout of 0 as none. The
    // upper limit gives 86,400,000, which fits the int used in request.
    return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000.0));
}

// The timeout is read once here, so a changed setting reaches only objects created later.
JsHttp::JsHttp(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
    , m_timeout(configuredTimeout())
{
}

JsHttp::~JsHttp() = default;

QVariant JsHttp::get(const QVariant& url)
{
    return invoke("get", [&] {
        return detail::toQVariant(request(readScriptArgument<JsHttp, "get", 0>(url), nullptr,
            [](QNetworkAccessManager& manager, const QNetworkRequest& r) { return manager.get(r); }));
    });
}

QVariant JsHttp::post(const QVariant& url, const QVariant& mimeType, const QVariant& data)
{
    // The body is read by requiredBytes rather than through the method table, so this check stops
    // the build if the table's type for it drifts from QByteArray.
    static_assert(std::is_same_v<ScriptArgument<JsHttp, "post", 2>, QByteArray>);
    return invoke("post", [&] {
        const QByteArray body = detail::requiredBytes(data);
        const QString type = readScriptArgument<JsHttp, "post", 1>(mimeType);
        // The lambda and request borrow body and type by reference or pointer, which holds because
        // request returns only after the reply has finished.
        return detail::toQVariant(request(readScriptArgument<JsHttp, "post", 0>(url), &type,
            [&](QNetworkAccessManager& manager, const QNetworkRequest& r) { return manager.post(r, body); }));
    });
}

QVariant JsHttp::put(const QVariant& url, const QVariant& mimeType, const QVariant& data)
{
    static_assert(std::is_same_v<ScriptArgument<JsHttp, "put", 2>, QByteArray>);
    return invoke("put", [&] {
        const QByteArray body = detail::requiredBytes(data);
        const QString type = readScriptArgument<JsHttp, "put", 1>(mimeType);
        return detail::toQVariant(request(readScriptArgument<JsHttp, "put", 0>(url), &type,
            [&](QNetworkAccessManager& manager, const QNetworkRequest& r) { return manager.put(r, body); }));
    });
}

QVariant JsHttp::del(const QVariant& url)
{
    return invoke("del", [&] {
        return detail::toQVariant(request(readScriptArgument<JsHttp, "del", 0>(url), nullptr,
            [](QNetworkAccessManager& manager, const QNetworkRequest& r) { return manager.deleteResource(r); }));
    });
}

// While this waits, the thread's other events are still handled, so slots and timers can run
// before it returns. State is local to each call, apart from m_timeout.
template <class Send> HttpReply JsHttp::request(const QString& url, const QString* mimeType, Send&& send)
{
    HttpReply result;
    QEventLoop loop;
    // Nothing of a call outlives it: no connection, cookie or credential
    // carries over to the next one.
    auto manager = std::make_unique<QNetworkAccessManager>();
    bool finished = false;
    QObject::connect(
        manager.get(), &QNetworkAccessManager::finished, manager.get(),
        [&](QNetworkReply* reply) {
            // Deletion is deferred because a reply must not be deleted directly in a slot
            // connected to finished.
            reply->deleteLater();
            if (reply->isFinished()) {
                // This is Qt's NetworkError, not the HTTP status: success gives 0 and a 404 answer
                // gives 203. The body is read in either case.
                result.errorCode = static_cast<int>(reply->error());
                result.data = reply->readAll();
                finished = true;
                loop.exit(0);
            }
        },
        Qt::DirectConnection);

    QNetworkRequest networkRequest(QUrl(url, QUrl::TolerantMode));
    // get and del pass null, which leaves the content type unset.
    if (mimeType != nullptr) {
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, *mimeType);
    }
    // Redirect answers are handed to the script as they are.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A peer that accepts and then stays silent must not hold the script
    // thread for ever; the reply then ends as cancelled.
    networkRequest.setTransferTimeout(static_cast<int>(m_timeout.count()));
    // Sending comes after the connect, so a finish signalled during the send still reaches the
    // handler.
    send(*manager, networkRequest);
    // A request refused at once may already have finished here.
    if (!finished) {
        // An exit called before exec has no effect, so entering the loop after an early finish
        // would wait for a signal that has already passed.
        loop.exec();
    }
    return result;
}

} // namespace kelo::backend
