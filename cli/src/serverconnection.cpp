#include "serverconnection.h"

#include "deadlinereadstream.h"
#include "fileserving.h"
#include "socketio.h"

// clang-format off
#include <utility> // before Asio: std::exchange with g++ 12 in C++20
// clang-format on
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
// GCC 12 takes the parser's optional content length for uninitialized when
// it inlines deeply (sanitizer builds); the warning points into Beast.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/string_body.hpp>
#pragma GCC diagnostic pop

#include <spdlog/spdlog.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

namespace kelo::cli {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr std::uint32_t headerLimit = 8192;
constexpr std::uint64_t bodyLimit = 268435456;
// After a failed accept (out of file descriptors, say) the next try waits a little.
constexpr std::chrono::milliseconds acceptBackoff { 100 };

bool isLoopback(const asio::ip::address& address)
{
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).is_loopback();
    }
    return address.is_loopback();
}

// Status line and fields as the server writes them, in insertion order.
// Every answer closes its connection and says so: a client must not reuse it.
std::string responseHeader(int status, const char* contentType, unsigned long long contentLength)
{
    http::response<http::empty_body> response;
    response.version(11);
    response.result(static_cast<unsigned>(status));
    response.set(http::field::server, "Boost.Beast/330");
    if (contentType != nullptr) {
        response.set(http::field::content_type, contentType);
    }
    response.set(http::field::connection, "close");
    response.set(http::field::content_length, std::to_string(contentLength));

    std::string text = "HTTP/1.1 ";
    text += std::to_string(status);
    text += ' ';
    text += std::string(http::obsolete_reason(response.result()));
    text += "\r\n";
    for (const auto& field : response.base()) {
        text += std::string(field.name_string());
        text += ": ";
        text += std::string(field.value());
        text += "\r\n";
    }
    text += "\r\n";
    return text;
}

} // namespace

struct ServerConnection::Impl {
    Impl(ServerTimeouts timeouts, std::istream& in, std::ostream& out)
        : timeouts(timeouts)
        , in(in)
        , out(out)
    {
    }

    ServerRequest readSocketRequest();
    ServerRequest readLineRequest();
    // Writes to the held connection; logs under `routine` when that fails.
    void writeToConnection(const std::string& header, const QByteArray& body, const char* routine);

    ServerTimeouts timeouts;
    std::istream& in;
    std::ostream& out;
    asio::io_context ioContext;
    bool ioStream = false;
    std::optional<tcp::acceptor> acceptor;
    std::optional<tcp::socket> connection;
    beast::flat_buffer readBuffer;
};

ServerConnection::ServerConnection(ServerTimeouts timeouts, std::istream& in, std::ostream& out)
    : m_impl(std::make_unique<Impl>(timeouts, in, out))
{
}

ServerConnection::ServerConnection()
    : ServerConnection(ServerTimeouts {}, std::cin, std::cout)
{
}

ServerConnection::~ServerConnection() = default;

void ServerConnection::setIoStream(bool ioStream) noexcept
{
    m_impl->ioStream = ioStream;
}

bool ServerConnection::ioStream() const noexcept
{
    return m_impl->ioStream;
}

bool ServerConnection::listening() const noexcept
{
    return m_impl->acceptor.has_value();
}

std::uint16_t ServerConnection::localPort() const
{
    boost::system::error_code ec;
    return m_impl->acceptor ? m_impl->acceptor->local_endpoint(ec).port() : 0;
}

bool ServerConnection::listen(const QString& address, std::uint16_t port)
{
    try {
        const tcp::endpoint endpoint(asio::ip::make_address(address.toStdString()), port);
        tcp::acceptor acceptor(m_impl->ioContext);
        acceptor.open(endpoint.protocol());
        acceptor.set_option(asio::socket_base::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen(asio::socket_base::max_listen_connections);
        // Accept waits in poll() with a timeout; a client that gave up in
        // between must not block the accept.
        acceptor.non_blocking(true);
        m_impl->acceptor.emplace(std::move(acceptor));
        spdlog::info("Server started.  Listening on port {}", port);
        return true;
    } catch (const std::exception& e) {
        spdlog::error("Cannot start server using port {}", port);
        spdlog::debug("Cannot listen on {}: {}", address.toStdString(), e.what());
        return false;
    }
}

ServerRequest ServerConnection::readRequest()
{
    return m_impl->ioStream ? m_impl->readLineRequest() : m_impl->readSocketRequest();
}

ServerRequest ServerConnection::Impl::readLineRequest()
{
    if (connection) {
        connection.reset();
    }
    ServerRequest request;
    std::string line;
    // A stream in an error state would fail every later read at once: it
    // counts as the end of input like the end of the file.
    if (!std::getline(in, line)) {
        request.inputEnded = true;
        return request;
    }
    request.kind = ServerRequestKind::post;
    request.body = QString::fromStdString(line);
    return request;
}

ServerRequest ServerConnection::Impl::readSocketRequest()
{
    // A connection still held from the last request closes now.
    connection.reset();
    readBuffer.clear();
    ServerRequest request;
    if (!acceptor) {
        return request;
    }
    tcp::socket socket(ioContext);
    tcp::endpoint peer;
    for (;;) {
        switch (waitForSocket(acceptor->native_handle(), POLLIN, timeouts.accept)) {
        case WaitResult::ready:
            break;
        case WaitResult::timedOut:
            return request;
        case WaitResult::failed:
            spdlog::error("getServerRequestFromPort(): {}", std::strerror(errno));
            std::this_thread::sleep_for(acceptBackoff);
            return request;
        }
        boost::system::error_code ec;
        acceptor->accept(socket, peer, ec);
        if (!ec) {
            break;
        }
        if (ec == asio::error::would_block || ec == asio::error::try_again || ec == asio::error::connection_aborted) {
            continue;
        }
        spdlog::error("getServerRequestFromPort(): {}", ec.message());
        std::this_thread::sleep_for(acceptBackoff);
        return request;
    }

    try {
        socket.non_blocking(true);
        http::request_parser<http::string_body> parser;
        parser.header_limit(headerLimit);
        parser.body_limit(bodyLimit);
        DeadlineReadStream stream(socket, timeouts.transfer);
        stream.setDeadline(DeadlineReadStream::Clock::now() + timeouts.transfer);
        boost::system::error_code ec;
        http::read_header(stream, readBuffer, parser, ec);
        if (!ec && !parser.is_done()) {
            stream.setDeadline(std::nullopt);
            http::read(stream, readBuffer, parser, ec);
        }
        if (ec) {
            spdlog::error("getServerRequestFromPort(): {}", ec.message());
            return request;
        }
        const http::request<http::string_body>& message = parser.get();
        request.closeRequested = !message.keep_alive();
        request.fromLoopback = isLoopback(peer.address());
        switch (message.method()) {
        case http::verb::get: {
            const auto target = message.target();
            request.kind = ServerRequestKind::get;
            request.path = QString::fromUtf8(
                target.data() + (target.empty() ? 0 : 1), static_cast<int>(target.empty() ? 0 : target.size() - 1));
            break;
        }
        case http::verb::post:
            request.kind = ServerRequestKind::post;
            request.body = QString::fromStdString(message.body());
            break;
        default:
            spdlog::error("Invalid request.  Accepting GET and POST requests only.");
            break;
        }
        connection.emplace(std::move(socket));
    } catch (const std::exception& e) {
        spdlog::error("getServerRequestFromPort(): {}", e.what());
    } catch (...) {
        spdlog::error("getServerRequestFromPort(): Unknown exception");
    }
    return request;
}

void ServerConnection::Impl::writeToConnection(const std::string& header, const QByteArray& body, const char* routine)
{
    if (!connection) {
        return;
    }
    std::string error;
    const int fd = connection->native_handle();
    if (!sendAll(fd, header.data(), header.size(), timeouts.transfer, error)
        || !sendAll(fd, body.constData(), static_cast<std::size_t>(body.size()), timeouts.transfer, error)) {
        spdlog::error("{}(): {}", routine, error);
    }
}

void ServerConnection::writePostRequestResponse(const QByteArray& json)
{
    if (m_impl->ioStream) {
        m_impl->out.write(json.constData(), json.size());
        m_impl->out << '\n';
        m_impl->out.flush();
        return;
    }
    m_impl->writeToConnection(responseHeader(200, "application/json", static_cast<unsigned long long>(json.size())),
        json, "writePostRequestResponse");
}

void ServerConnection::writeServerErrorResponse(int status)
{
    if (m_impl->ioStream) {
        m_impl->out << "{\"error\" : \"Bad request\"}\n";
        m_impl->out.flush();
        return;
    }
    m_impl->writeToConnection(responseHeader(status, nullptr, 0), QByteArray(), "writeServerErrorResponse");
}

void ServerConnection::writeGetRequestResponse(const QString& root, const QString& path)
{
    if (m_impl->ioStream || !m_impl->connection) {
        return;
    }
    const QString fileName = root + path;
    OpenedFile file = openBelowRoot(root.toStdString(), path.toStdString());
    if (file.status != 200) {
        if (!file.reason.empty()) {
            spdlog::warn("writeGetRequestResponse(): {}: {}", fileName.toStdString(), file.reason);
        }
        writeServerErrorResponse(file.status);
        return;
    }
    const std::string header = responseHeader(
        200, mimeTypeForFileName(fileName).toLatin1().constData(), static_cast<unsigned long long>(file.size));
    const int socket = m_impl->connection->native_handle();
    std::string error;
    if (!sendAll(socket, header.data(), header.size(), m_impl->timeouts.transfer, error)
        || !sendFile(socket, file.fd, file.size, m_impl->timeouts.transfer, error)) {
        spdlog::error("writeGetRequestResponse(): {}", error);
    }
    ::close(file.fd);
}

void ServerConnection::closeConnectionOnDemand()
{
    if (m_impl->ioStream || !m_impl->connection) {
        return;
    }
    tcp::socket& socket = *m_impl->connection;
    boost::system::error_code ec;
    // The answer goes out before the end of the stream. Bytes the client sent
    // after its request are read away first: closing with unread bytes resets
    // the connection, which can destroy the answer on the client's side.
    socket.shutdown(tcp::socket::shutdown_send, ec);
    if (ec) {
        spdlog::error("closeConnectionOnDemand(): {}", ec.message());
    }
    std::array<char, 4096> discard {};
    for (int i = 0; i < 64; ++i) {
        boost::system::error_code readError;
        socket.read_some(asio::buffer(discard), readError);
        if (readError) {
            break;
        }
    }
    socket.close(ec);
    m_impl->connection.reset();
}

} // namespace kelo::cli
