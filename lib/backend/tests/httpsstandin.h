#pragma once
// A local HTTPS stand-in of the table storage service for tests: HTTP/1.1 over
// TLS on 127.0.0.1, one request per connection, answers computed by the test,
// optional Basic authentication. It closes by itself after a minute at most.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>

#include <functional>
#include <optional>

namespace kelo::backend::testing {

// A self-signed CA certificate for localhost and 127.0.0.1, made by the
// openssl command in `directory`.
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;
    QByteArray pem;
};
std::optional<TestCertificate> makeCertificate(const QString& directory, const QString& name);

struct HttpRequest {
    QByteArray method;
    QString path;
    QUrlQuery query;
    // Names in lower case.
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;
};

struct HttpResponse {
    int status = 200;
    QByteArray body;
};

class HttpsStandIn : public QTcpServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    HttpsStandIn(const TestCertificate& certificate, Handler handler);
    ~HttpsStandIn() override;

    // Listens on 127.0.0.1 at a free port.
    bool start();
    QString hostAndPort() const;

    // Requests without these credentials get 401 and a Basic challenge.
    void requireBasicAuthentication(const QString& user, const QString& password);

    // Every request that passed authentication, and every one refused.
    QList<HttpRequest> requests;
    int unauthorised = 0;
    int handshakeFailures = 0;

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    TestCertificate m_certificate;
    Handler m_handler;
    QByteArray m_expectedAuthorization;
};

} // namespace kelo::backend::testing
