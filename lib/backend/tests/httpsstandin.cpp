#include "httpsstandin.h"

#include <kelo/testing/timefactor.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

namespace kelo::backend::testing {

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    default:
        return "Error";
    }
}

// A complete request at the front of `buffer`, taken out of it.
std::optional<HttpRequest> takeRequest(QByteArray& buffer)
{
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return std::nullopt;
    }
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    HttpRequest request;
    const QList<QByteArray> requestLine = lines.front().trimmed().split(' ');
    if (requestLine.size() < 2) {
        return std::nullopt;
    }
    request.method = requestLine[0];
    const QUrl target(QString::fromLatin1(requestLine[1]));
    request.path = target.path();
    request.query = QUrlQuery(target);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0) {
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
    }
    const int length = request.headers.value("content-length", "0").toInt();
    if (buffer.size() < headerEnd + 4 + length) {
        return std::nullopt;
    }
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.remove(0, headerEnd + 4 + length);
    return request;
}

} // namespace

std::optional<TestCertificate> makeCertificate(const QString& directory, const QString& name)
{
    const QDir dir(directory);
    const QString keyPath = dir.filePath(name + QStringLiteral(".key"));
    const QString certificatePath = dir.filePath(name + QStringLiteral(".pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
        { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
            QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
            QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certificatePath, QStringLiteral("-days"),
            QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost/O=") + name,
            QStringLiteral("-addext"), QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"),
            QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE") });
    if (!openssl.waitForFinished(kelo::testing::scaledSeconds(20) * 1000) || openssl.exitCode() != 0) {
        return std::nullopt;
    }
    TestCertificate result;
    result.pem = readFile(certificatePath);
    result.certificate = QSslCertificate(result.pem, QSsl::Pem);
    result.key = QSslKey(readFile(keyPath), QSsl::Ec, QSsl::Pem);
    if (result.certificate.isNull() || result.key.isNull()) {
        return std::nullopt;
    }
    return result;
}

HttpsStandIn::HttpsStandIn(const TestCertificate& certificate, Handler handler)
    : m_certificate(certificate)
    , m_handler(std::move(handler))
{
    // However the test ends, the port does not stay open: a minute for an
    // idle release build, stretched by the build's time factor, lets every
    // test that uses it end first.
    QTimer::singleShot(kelo::testing::scaled(std::chrono::milliseconds(60000)), this, &QTcpServer::close);
}

HttpsStandIn::~HttpsStandIn()
{
    close();
}

bool HttpsStandIn::start()
{
    return listen(QHostAddress::LocalHost, 0);
}

QString HttpsStandIn::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(serverPort());
}

void HttpsStandIn::requireBasicAuthentication(const QString& user, const QString& password)
{
    m_expectedAuthorization = "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

void HttpsStandIn::incomingConnection(qintptr socketDescriptor)
{
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(m_certificate.certificate);
    socket->setPrivateKey(m_certificate.key);
    socket->setProtocol(QSsl::TlsV1_2OrLater);
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), this,
        [this](const QList<QSslError>&) { ++handshakeFailures; });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::SslHandshakeFailedError
            || (!socket->isEncrypted() && error != QAbstractSocket::RemoteHostClosedError)) {
            ++handshakeFailures;
        }
    });
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QIODevice::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const std::optional<HttpRequest> request = takeRequest(*buffer);
        if (!request) {
            return;
        }
        HttpResponse response;
        QByteArray extraHeaders;
        if (!m_expectedAuthorization.isEmpty() && request->headers.value("authorization") != m_expectedAuthorization) {
            ++unauthorised;
            response.status = 401;
            extraHeaders = "WWW-Authenticate: Basic realm=\"kelo\"\r\n";
        } else {
            requests.append(*request);
            response = m_handler(*request);
        }
        socket->write("HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n"
            + extraHeaders + "Content-Type: application/json\r\nContent-Length: "
            + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n" + response.body);
        socket->disconnectFromHost();
    });
    socket->startServerEncryption();
}

} // namespace kelo::backend::testing
