#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of the program's HTTP
// clients: it records every request it reads and lets the test answer it.
// It runs on the thread that owns it, so that thread's event loop must run
// while a client waits.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace kelo::testing {

struct SeenRequest {
    QByteArray method;
    QByteArray path;
    QByteArray contentType;
    QByteArray body;
};

class RecordingHttpServer : public QObject {
public:
    // answer: writes the answer of one complete request to its socket (or
    // nothing, to leave the client waiting).
    using Answer = std::function<void(QTcpSocket*, const SeenRequest&)>;

    explicit RecordingHttpServer(Answer answer)
        : m_answer(std::move(answer))
    {
        m_listening = m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
            }
        });
    }

    bool listening() const { return m_listening; }

    QString url(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QLatin1String(path));
    }

    // Writes an answer with its length and "Connection: close", then closes.
    static void send(
        QTcpSocket* socket, const QByteArray& status, const QByteArray& body = {}, const QByteArray& extraHeaders = {})
    {
        socket->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body);
        socket->disconnectFromHost();
    }

    std::vector<SeenRequest> requests;

private:
    void onData(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        SeenRequest seen { first.value(0), first.value(1), {}, {} };
        int length = 0;
        for (const QByteArray& line : lines) {
            const int colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") {
                length = value.toInt();
            } else if (name == "content-type") {
                seen.contentType = value;
            }
        }
        if (buffer.size() < end + 4 + length) {
            return;
        }
        seen.body = buffer.mid(end + 4, length);
        buffer.clear();
        requests.push_back(seen);
        m_answer(socket, seen);
    }

    Answer m_answer;
    QTcpServer m_server;
    bool m_listening = false;
    std::map<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace kelo::testing
