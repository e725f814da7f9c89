/*
 * Serves HTTP requests to a caller that works on one at a time, or reads them line by line from an
 * input stream. listen() starts one transport thread, on which a Session per accepted connection
 * reads and checks the request, queues it and later writes the answer. The caller takes requests
 * in order with takeRequest() or readRequest(), which makes that connection the held one, and the
 * write functions post their answer to the held session. The mutex guards the queue between the
 * two threads. The callback and the allowed origins have to be set before listen().
 */
#include "serverconnection.h"

#include "fileserving.h"
#include "requestorigin.h"

// clang-format off
#include <utility> // before Asio: std::exchange with g++ 12 in C++20
// clang-format on
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
// GCC 12 takes the parser's optional content length for uninitialized when
// it inlines deeply (sanitizer builds); the warning points into Beast.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/string_body.hpp>
#pragma GCC diagnostic pop

#include <spdlog/spdlog.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace kelo::cli {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Bytes for the request line and fields together. Passing this limit or the next one ends the read
// with an error that readFailed() answers with 413.
constexpr std::uint32_t headerLimit = 8192;
// 256 MiB.
constexpr std::uint64_t bodyLimit = 268435456;
// After a failed accept (out of file descriptors, say) the next try waits a little.
constexpr std::chrono::milliseconds acceptBackoff { 100 };
// Bytes a client sent after its request are read away before the close (a
// close with unread bytes resets the connection, which can destroy the answer
// on the client's side), but not for long and not without end.
constexpr std::chrono::milliseconds lingerLimit { 2000 };
// 1 MiB.
constexpr std::size_t lingerBytes = 1U << 20U;

asio::ip::address unmapped(const asio::ip::address& address)
{
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    }
    return address;
}

// Status line and fields as the server writes them, in this order, with
// Beast's reason phrases. Every answer closes its connection and says so: a
// client must not reuse it. Written straight into one string: every answer
// gets one.
std::string responseHeader(int status, const char* contentType, unsigned long long contentLength)
{
    const beast::string_view reason = http::obsolete_reason(http::int_to_status(static_cast<unsigned>(status)));
    std::string text;
    text.reserve(128);
    text += "HTTP/1.1 ";
    text += std::to_string(status);
    text += ' ';
    text.append(reason.data(), reason.size());
    text += "\r\nServer: Boost.Beast/330\r\n";
    // A null content type leaves the field out.
    if (contentType != nullptr) {
        text += "Content-Type: ";
        text += contentType;
        text += "\r\n";
    }
    text += "Connection: close\r\nContent-Length: ";
    text += std::to_string(contentLength);
    text += "\r\n\r\n";
    return text;
}

// The text goes into the JSON body unescaped, so it must hold no quotation mark or backslash. A
// status without a case of its own, 405 for example, gets the general text.
const char* errorText(int status)
{
    switch (status) {
    case 400:
        return "Bad request";
    case 403:
        return "Origin not allowed";
    case 404:
        return "Not found";
    case 408:
        return "Request timeout";
    case 413:
        return "Request too large";
    case 421:
        return "Unknown host";
    case 500:
        return "Internal server error";
    default:
        return "Request failed";
    }
}

// Kept for the life of the program because async_write only refers to the bytes: a local string
// would be gone before the write ends.
const std::string continueResponse = "HTTP/1.1 100 Continue\r\n\r\n";

} // namespace

// Header and body in one string, so callers pass an empty body along with it. For 404 the body is
// {"error" : "Not found"}, and the Content-Length is 23.
std::string errorResponse(int status)
{
    const std::string body = std::string("{\"error\" : \"") + errorText(status) + "\"}";
    return responseHeader(status, "application/json", body.size()) + body;
}

class Session;

// What the caller's thread and the transport's thread share. The port, bound address, origins and
// callback are written before the thread starts and only read by it afterwards, which is why they
// need no lock.
struct ServerConnection::Impl {
    Impl(ServerTimeouts timeouts, std::istream& in, std::ostream& out)
        : timeouts(timeouts)
        , in(in)
        , out(out)
    {
    }
    ~Impl();

    ServerRequest readLineRequest();
    void accept();
    void enqueue(ServerRequest request, std::shared_ptr<Session> session);
    // Hands an answer to the held connection's session.
    void respond(std::string header, QByteArray body, int file = -1, long long fileSize = 0,
        const char* routine = "writePostRequestResponse");

    // First: everything below uses it and must go before it.
    asio::io_context ioContext;
    // `accept` bounds the wait in readRequest(); `transfer` bounds the arrival of a request and,
    // counted anew, the writing of its answer.
    ServerTimeouts timeouts;
    std::istream& in;
    std::ostream& out;
    bool ioStream = false;
    QStringList allowedOrigins;
    // Called on the transport's thread, without the mutex held, when the queue goes from empty to
    // non-empty. Whoever receives it has to call takeRequest() until it returns nothing, as later
    // arrivals are not announced.
    std::function<void()> requestReady;
    std::optional<tcp::acceptor> acceptor;
    // The address the acceptor is bound to, unless that is a wildcard (then
    // each connection is asked for its own).
    std::optional<tcp::endpoint> boundLocal;
    // The peer of the accept under way, filled in by the accept itself.
    tcp::endpoint acceptedPeer;
    // Made in listen(), like the acceptor; it runs only between a failed accept and the next try.
    std::optional<asio::steady_timer> backoff;
    // The port really bound, 0 before listen(). The Host and Origin checks compare against it.
    std::uint16_t port = 0;
    std::thread thread;

    // Guards `ready` and nothing else.
    std::mutex mutex;
    std::condition_variable readyCondition;
    // First in, first out. The session pointer is what keeps a waiting connection open, since a
    // queued session has no socket operation under way that would hold it.
    std::deque<std::pair<ServerRequest, std::shared_ptr<Session>>> ready;
    // The session of the request being answered (caller's thread only).
    std::shared_ptr<Session> held;
};

// One connection, from the accept to the close, on the transport's thread.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(ServerConnection::Impl& server, tcp::socket socket, const tcp::endpoint& peer)
        : m_server(server)
        , m_socket(std::move(socket))
        , m_timer(m_server.ioContext)
        , m_peer(peer)
    {
    }

    // Closes a file that linger() did not get to, as after a failed or timed-out write.
    ~Session()
    {
        if (m_file >= 0) {
            ::close(m_file);
        }
    }

    // Separate from the constructor because shared_from_this() works only once a shared_ptr owns
    // the session. From here on each pending handler holds such a pointer, and the session lives
    // as long as one of them, the queue or the caller does.
    void start()
    {
        if (m_server.boundLocal) {
            m_local = *m_server.boundLocal;
        } else {
            boost::system::error_code ec;
            m_local = m_socket.local_endpoint(ec);
        }
        m_parser.emplace();
        m_parser->header_limit(headerLimit);
        m_parser->body_limit(bodyLimit);
        // One deadline for the whole request, however slowly it trickles in.
        armTimer(m_server.timeouts.transfer, [](Session& self) {
            // Set before the cancel, because the interrupted read reports no more than an aborted
            // operation; readFailed() tells the deadline by this flag.
            self.m_timedOut = true;
            boost::system::error_code ignored;
            // Cancelled, not closed: the socket is still needed to send the 408 answer.
            self.m_socket.cancel(ignored);
        });
        http::async_read_header(m_socket, m_buffer, *m_parser,
            [self = shared_from_this()](boost::system::error_code ec, std::size_t) { self->onHeader(ec); });
    }

    // Writes the header and body, then the file if there is one, and takes over the descriptor. To
    // be called once per session: the buffers are members that a write under way still refers to,
    // and a second call would replace them.
    void respond(std::string header, QByteArray body, int file, long long fileSize, const char* routine)
    {
        m_header = std::move(header);
        m_body = std::move(body);
        m_file = file;
        m_fileSize = fileSize;
        m_routine = routine;
        // One deadline for the whole answer, the file included, since sendFile() does not renew
        // it. Closing the socket makes the pending write or wait fail, and writeFailed() then
        // names the timeout as the cause.
        armTimer(m_server.timeouts.transfer, [](Session& self) {
            self.m_writeTimedOut = true;
            boost::system::error_code ignored;
            self.m_socket.close(ignored);
        });
        // Both parts go out in one gathered write, without first being copied together.
        const std::array<asio::const_buffer, 2> buffers { asio::buffer(m_header),
            asio::buffer(m_body.constData(), static_cast<std::size_t>(m_body.size())) };
        asio::async_write(m_socket, buffers, [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
            if (ec) {
                self->writeFailed(ec);
            } else if (self->m_file >= 0) {
                self->sendFile();
            } else {
                self->linger();
            }
        });
    }

private:
    // Starts the session's only timer and thereby replaces the deadline set before. A wait that
    // has already expired may have its handler queued, where cancelling no longer reaches it; that
    // handler finds a newer generation and does nothing. Without the number, a read deadline
    // expiring just as the answer starts could cancel the write.
    template <class OnExpiry> void armTimer(std::chrono::milliseconds after, OnExpiry onExpiry)
    {
        const unsigned generation = ++m_timerGeneration;
        m_timer.expires_after(after);
        m_timer.async_wait([self = shared_from_this(), generation, onExpiry](boost::system::error_code ec) {
            if (!ec && generation == self->m_timerGeneration) {
                onExpiry(*self);
            }
        });
    }

    // Raising the generation also disarms a handler that is already queued. The cancel lets the
    // waiting handler finish early and give up its hold on the session.
    void stopTimer()
    {
        ++m_timerGeneration;
        m_timer.cancel();
    }

    // Checks the request on its header alone, so that a refused one is answered before its body is
    // read: method first (400), then host (421), origin (403) and the form of a GET target (400).
    void onHeader(boost::system::error_code ec)
    {
        if (ec) {
            readFailed(ec);
            return;
        }
        const auto& message = m_parser->get();
        if (message.method() != http::verb::get && message.method() != http::verb::post) {
            spdlog::error("Invalid request.  Accepting GET and POST requests only.");
            answerError(400);
            return;
        }
        const std::string localAddress = unmapped(m_local.address()).to_string();
        const auto host = message[http::field::host];
        // A page whose host name was made to resolve to this machine still sends its own name in
        // Host, which is why the name is compared and not just the connection accepted.
        if (!hostAllowed(std::string_view(host.data(), host.size()), localAddress, m_server.port)) {
            spdlog::warn("Request refused: host \"{}\" is not this server", std::string(host.substr(0, 256)));
            answerError(421);
            return;
        }
        const auto origin = message.find(http::field::origin);
        const bool hasOrigin = origin != message.end();
        const auto originText = hasOrigin ? origin->value() : beast::string_view();
        const std::string_view originView(originText.data(), originText.size());
        // Either the settings admit the origin or it is the server's own, as for a page that this
        // server delivered.
        if (!originAllowed(hasOrigin, originView, m_server.allowedOrigins)
            && !isOwnOrigin(originView, localAddress, m_server.port)) {
            spdlog::warn("Request refused: origin \"{}\" is not allowed (program setting {})",
                std::string(originText.substr(0, 256)), allowedOriginsSettingKey);
            answerError(403);
            return;
        }
        if (message.method() == http::verb::get && (message.target().empty() || message.target().front() != '/')) {
            spdlog::error("getServerRequestFromPort(): Request target is no path: {}",
                std::string(message.target().substr(0, 256)));
            answerError(400);
            return;
        }
        // No body follows, as with an ordinary GET.
        if (m_parser->is_done()) {
            complete();
            return;
        }
        // Such a client holds its body back until it is told to go on; reading at once could leave
        // both sides waiting until the deadline.
        if (beast::iequals(message[http::field::expect], "100-continue")) {
            asio::async_write(m_socket, asio::buffer(continueResponse),
                [self = shared_from_this()](boost::system::error_code writeError, std::size_t) {
                    if (writeError) {
                        // The read deadline also covers this write, so its failure may be the
                        // timeout and takes the same way.
                        self->readFailed(writeError);
                    } else {
                        self->readBody();
                    }
                });
            return;
        }
        readBody();
    }

    void readBody()
    {
        http::async_read(
            m_socket, m_buffer, *m_parser, [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
                if (ec) {
                    self->readFailed(ec);
                } else {
                    self->complete();
                }
            });
    }

    // Chooses between an answer and a silent close. The timeout comes first because the error code
    // then says only that the operation was aborted.
    void readFailed(boost::system::error_code ec)
    {
        if (m_timedOut) {
            spdlog::error("getServerRequestFromPort(): The request did not arrive within {} ms",
                m_server.timeouts.transfer.count());
            answerError(408);
            return;
        }
        // Bytes may have reached the parser or still sit in the buffer; only when both are empty
        // did the client send nothing.
        const bool gotNothing = !m_parser->got_some() && m_buffer.size() == 0;
        if (gotNothing && (ec == http::error::end_of_stream || ec == asio::error::eof)) {
            // Connected and left without a word: nobody to answer.
            close();
            return;
        }
        spdlog::error("getServerRequestFromPort(): {}", ec.message());
        // The client is gone, so an answer could not reach it.
        if (ec == asio::error::connection_reset || ec == asio::error::broken_pipe) {
            close();
        } else if (ec == http::error::header_limit || ec == http::error::body_limit
            || ec == http::error::buffer_overflow) {
            answerError(413);
        } else {
            answerError(400);
        }
    }

    // Turns the parsed message into a ServerRequest and hands it to the caller's thread.
    void complete()
    {
        // The deadline was for the arrival only. Waiting in the queue and running may take longer,
        // and the old timer must not cancel anything then.
        stopTimer();
        ServerRequest request;
        auto& message = m_parser->get();
        request.closeRequested = !message.keep_alive();
        request.fromLoopback = unmapped(m_peer.address()).is_loopback();
        if (message.method() == http::verb::get) {
            const auto target = message.target();
            request.kind = ServerRequestKind::get;
            // The target without its slash: /a/b.html becomes a/b.html. A query or percent escapes
            // stay in the path as they came. The target is a view into the message, so it is
            // copied before the parser goes.
            request.path = QString::fromUtf8(target.data() + 1, static_cast<int>(target.size() - 1));
        } else {
            request.kind = ServerRequestKind::post;
            // Moved, as a body may be as large as 256 MiB.
            request.body = std::move(message.body());
        }
        // Nothing of the request stays held while it waits and runs.
        m_parser.reset();
        // A new buffer gives the memory back, whereas clearing the old one would keep its
        // capacity.
        m_buffer = beast::flat_buffer();
        // Comes last: the caller's thread may take the request at once. The session then has
        // nothing to do until respond() is posted to it.
        m_server.enqueue(std::move(request), shared_from_this());
    }

    void answerError(int status) { respond(errorResponse(status), QByteArray(), -1, 0, "writeServerErrorResponse"); }

    // Sends the file from descriptor to socket inside the kernel, as far as the socket takes it,
    // and continues from m_fileOffset. With 10000 bytes, a first call that sends 6000 sets the
    // offset to 6000, and the next asks for 4000.
    void sendFile()
    {
        for (;;) {
            off_t offset = m_fileOffset;
            const ssize_t sent = ::sendfile(
                m_socket.native_handle(), m_file, &offset, static_cast<std::size_t>(m_fileSize - m_fileOffset));
            if (sent > 0) {
                m_fileOffset = offset;
                if (m_fileOffset >= m_fileSize) {
                    linger();
                    return;
                }
                continue;
            }
            // An empty file gets here on the first call: nothing sent, and offset 0 has reached
            // size 0.
            if (sent == 0 && m_fileOffset >= m_fileSize) {
                linger();
                return;
            }
            // The end of the file came before the size announced in Content-Length. The promised
            // bytes cannot follow, and the early close shows the client that the answer is
            // incomplete.
            if (sent == 0) {
                spdlog::error("{}(): The file became shorter while it was sent", m_routine);
                close();
                return;
            }
            if (errno == EINTR) {
                continue;
            }
            // The socket's send buffer is full. The handler calls this method again once there is
            // room, so a slow client does not hold up the other connections on this thread.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                m_socket.async_wait(tcp::socket::wait_write, [self = shared_from_this()](boost::system::error_code ec) {
                    if (ec) {
                        self->writeFailed(ec);
                    } else {
                        self->sendFile();
                    }
                });
                return;
            }
            writeFailed(boost::system::error_code(errno, boost::system::system_category()));
            return;
        }
    }

    // Part of the answer may be out already, so no error answer can follow; the connection is
    // closed.
    void writeFailed(boost::system::error_code ec)
    {
        spdlog::error(
            "{}(): {}", m_routine, m_writeTimedOut ? std::string("Timed out writing to the client") : ec.message());
        close();
    }

    // The answer is out: the end of the stream follows, and what the client
    // still sends is read away for a while.
    void linger()
    {
        if (m_file >= 0) {
            ::close(m_file);
            // Keeps the destructor from closing the same number again, which might by then belong
            // to another file.
            m_file = -1;
        }
        m_header.clear();
        m_body.clear();
        boost::system::error_code ec;
        // Ends only the sending direction: the client sees the end of the answer while its own
        // bytes can still be read.
        m_socket.shutdown(tcp::socket::shutdown_send, ec);
        if (ec) {
            spdlog::error("closeConnectionOnDemand(): {}", ec.message());
            close();
            return;
        }
        // Takes the place of the write deadline, which would otherwise go on running.
        armTimer(lingerLimit, [](Session& self) { self.close(); });
        discard();
    }

    // Reads and drops up to 4096 bytes at a time until the client closes, an error occurs, more
    // than 1 MiB has come in or the linger timer closes the socket. Full reads reach the limit
    // exactly after 256 rounds, so the 257th ends it.
    void discard()
    {
        m_socket.async_read_some(
            asio::buffer(m_discard), [self = shared_from_this()](boost::system::error_code ec, std::size_t count) {
                self->m_discarded += count;
                if (ec || self->m_discarded > lingerBytes) {
                    self->close();
                } else {
                    self->discard();
                }
            });
    }

    // May be called again on a closed socket. Pending operations end with an error, and the
    // session goes when the last handler holding it is done.
    void close()
    {
        stopTimer();
        boost::system::error_code ignored;
        m_socket.close(ignored);
    }

    ServerConnection::Impl& m_server;
    tcp::socket m_socket;
    asio::steady_timer m_timer;
    // The number of the latest timer start or stop; a handler compares the one it was given with
    // it.
    unsigned m_timerGeneration = 0;
    tcp::endpoint m_peer;
    tcp::endpoint m_local;
    beast::flat_buffer m_buffer;
    // Optional so that start() can build it and complete() can free it, with all it holds, before
    // the request waits its turn.
    std::optional<http::request_parser<http::string_body>> m_parser;
    bool m_timedOut = false;
    bool m_writeTimedOut = false;
    std::string m_header;
    QByteArray m_body;
    int m_file = -1;
    long long m_fileSize = 0;
    long long m_fileOffset = 0;
    // Names the writing function in error messages. The pointer is stored, not the text, so it has
    // to be a string literal.
    const char* m_routine = "writePostRequestResponse";
    std::array<char, 4096> m_discard {};
    std::size_t m_discarded = 0;
};

// The thread is stopped and joined first. After that nothing else touches the sessions, and they
// can be released here, while the io_context that their sockets and timers depend on still exists.
ServerConnection::Impl::~Impl()
{
    ioContext.stop();
    if (thread.joinable()) {
        thread.join();
    }
    held.reset();
    ready.clear();
}

// Keeps one accept under way at a time, each handler starting the next. That is why a single
// acceptedPeer is enough: the Session copies it before the next accept can overwrite it.
void ServerConnection::Impl::accept()
{
    acceptor->async_accept(acceptedPeer, [this](boost::system::error_code ec, tcp::socket socket) {
        if (!ec) {
            std::make_shared<Session>(*this, std::move(socket), acceptedPeer)->start();
            accept();
            return;
        }
        // The acceptor was cancelled or closed, so no further accept is started.
        if (ec == asio::error::operation_aborted) {
            return;
        }
        // These concern a single connection, for instance a client that left before it was
        // accepted; the next can be tried at once.
        if (ec == asio::error::connection_aborted || ec == asio::error::try_again) {
            accept();
            return;
        }
        spdlog::error("getServerRequestFromPort(): {}", ec.message());
        // With descriptors used up, the connection stays pending and a new accept would fail
        // immediately; without the pause the thread would spin.
        backoff->expires_after(acceptBackoff);
        backoff->async_wait([this](boost::system::error_code waitError) {
            if (!waitError) {
                accept();
            }
        });
    });
}

void ServerConnection::Impl::enqueue(ServerRequest request, std::shared_ptr<Session> session)
{
    bool first = false;
    {
        const std::lock_guard lock(mutex);
        // Read under the same lock as the insertion, so that of several requests queued before the
        // caller returns, just the first is announced.
        first = ready.empty();
        ready.emplace_back(std::move(request), std::move(session));
    }
    readyCondition.notify_all();
    // Requests behind the first wait for the caller to come back for them;
    // telling a busy caller of each would wake its thread for nothing.
    if (requestReady && first) {
        requestReady();
    }
}

// Called on the caller's thread; the session itself is touched only by the posted handler. The
// descriptor belongs to this function from the call on, whether or not an answer goes out.
void ServerConnection::Impl::respond(
    std::string header, QByteArray body, int file, long long fileSize, const char* routine)
{
    // Nothing is held before the first request is taken or after closeConnectionOnDemand(), and
    // the answer is then dropped.
    if (!held) {
        if (file >= 0) {
            ::close(file);
        }
        return;
    }
    // The I/O thread gets bytes of its own: the caller's QByteArray may share its data with copies that
    // stay in this thread, and implicit sharing is not meant to be handed across threads. Bytes that the
    // array owns and nothing else shares (an answer made for this call) go over as they are; raw data
    // (no allocation of the array's own) stays with whoever lent it.
    const bool owned = body.isDetached() && body.data_ptr()->alloc != 0;
    QByteArray own = owned ? std::move(body) : QByteArray(body.constData(), body.size());
    body = QByteArray();
    // `held` is copied, not moved: the request stays the current one until the next takeRequest()
    // or closeConnectionOnDemand().
    asio::post(ioContext,
        [session = held, header = std::move(header), body = std::move(own), file, fileSize, routine]() mutable {
            session->respond(std::move(header), std::move(body), file, fileSize, routine);
        });
}

// Both streams are kept by reference and must outlive this object.
ServerConnection::ServerConnection(ServerTimeouts timeouts, std::istream& in, std::ostream& out)
    : m_impl(std::make_unique<Impl>(timeouts, in, out))
{
}

ServerConnection::ServerConnection()
    : ServerConnection(ServerTimeouts {}, std::cin, std::cout)
{
}

// Defined here because unique_ptr needs the complete Impl to delete it.
ServerConnection::~ServerConnection() = default;

void ServerConnection::setIoStream(bool ioStream) noexcept
{
    m_impl->ioStream = ioStream;
}

bool ServerConnection::ioStream() const noexcept
{
    return m_impl->ioStream;
}

void ServerConnection::setAllowedOrigins(QStringList origins)
{
    m_impl->allowedOrigins = std::move(origins);
}

void ServerConnection::setRequestReadyCallback(std::function<void()> callback)
{
    m_impl->requestReady = std::move(callback);
}

bool ServerConnection::listening() const noexcept
{
    return m_impl->acceptor.has_value();
}

std::uint16_t ServerConnection::localPort() const
{
    return m_impl->port;
}

// Returns true once the port is bound and the transport's thread runs. A second call while
// listening returns false and changes nothing.
bool ServerConnection::listen(const QString& address, std::uint16_t port)
{
    if (m_impl->acceptor) {
        return false;
    }
    try {
        const tcp::endpoint endpoint(asio::ip::make_address(address.toStdString()), port);
        tcp::acceptor acceptor(m_impl->ioContext);
        acceptor.open(endpoint.protocol());
        // Lets a restarted server bind its port while closed connections of the previous run are
        // still in the system's wait state.
        acceptor.set_option(asio::socket_base::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen(asio::socket_base::max_listen_connections);
        // Asked back from the socket because port 0 lets the system choose; localPort() then gives
        // the chosen number.
        const tcp::endpoint bound = acceptor.local_endpoint();
        m_impl->port = bound.port();
        if (!bound.address().is_unspecified()) {
            m_impl->boundLocal = bound;
        }
        // Stored only after bind and listen have succeeded, so a failure there leaves listening()
        // false and allows another attempt.
        m_impl->acceptor.emplace(std::move(acceptor));
        m_impl->backoff.emplace(m_impl->ioContext);
        spdlog::info("Server started.  Listening on port {}", port);
    } catch (const std::exception& e) {
        spdlog::error(
            "Cannot start server using port {}. Cannot listen on {}: {}", port, address.toStdString(), e.what());
        return false;
    }
    // Queued before the thread exists, so the acceptor is not used from two threads; the handler
    // runs once run() is called.
    m_impl->accept();
    m_impl->thread = std::thread([impl = m_impl.get()] {
        // Without the guard, run() would return as soon as no operation was pending, and later
        // answers would find no thread.
        const auto work = asio::make_work_guard(impl->ioContext);
        for (;;) {
            try {
                // Returns normally after the destructor's stop(). After an exception it can be
                // called again without a restart and goes on with the remaining handlers.
                impl->ioContext.run();
                return;
            } catch (const std::exception& e) {
                // A failed allocation for one client must not end the service.
                spdlog::error("getServerRequestFromPort(): {}", e.what());
            } catch (...) {
                // Nor may anything else that reaches this loop: an exception
                // leaving the thread would end the whole program.
                spdlog::error("getServerRequestFromPort(): Unknown exception");
            }
        }
    });
    return true;
}

// Taking a request gives up the one before it, even when the queue is empty and nothing is
// returned.
std::optional<ServerRequest> ServerConnection::takeRequest()
{
    std::shared_ptr<Session> previous = std::move(m_impl->held);
    if (previous) {
        // The empty handler carries the reference to the transport's thread, so that the session,
        // if this was its last owner, is destroyed there. An answer posted earlier holds its own
        // reference and is still sent; without one the connection closes unanswered.
        asio::post(m_impl->ioContext, [session = std::move(previous)] {});
    }
    const std::lock_guard lock(m_impl->mutex);
    if (m_impl->ready.empty()) {
        return std::nullopt;
    }
    auto [request, session] = std::move(m_impl->ready.front());
    m_impl->ready.pop_front();
    m_impl->held = std::move(session);
    // A structured binding is not moved implicitly; the plain name would copy the body.
    return std::move(request);
}

ServerRequest ServerConnection::readRequest()
{
    if (m_impl->ioStream) {
        return m_impl->readLineRequest();
    }
    {
        std::unique_lock lock(m_impl->mutex);
        // The predicate covers a request that came before the wait as well as spurious wake-ups.
        // The outcome is not needed: after a timeout takeRequest() finds the queue empty and a
        // default ServerRequest is returned.
        m_impl->readyCondition.wait_for(lock, m_impl->timeouts.accept, [this] { return !m_impl->ready.empty(); });
    }
    return takeRequest().value_or(ServerRequest {});
}

// Each line is one post request, without its line feed. An empty line is a request with an empty
// body, and a last line that lacks the line feed still counts; the end is reported by the read
// after it.
ServerRequest ServerConnection::Impl::readLineRequest()
{
    ServerRequest request;
    std::string line;
    // A stream in an error state would fail every later read at once: it
    // counts as the end of input like the end of the file.
    if (!std::getline(in, line)) {
        request.inputEnded = true;
        return request;
    }
    request.kind = ServerRequestKind::post;
    request.body = std::move(line);
    return request;
}

void ServerConnection::writePostRequestResponse(QByteArray json)
{
    if (m_impl->ioStream) {
        m_impl->out.write(json.constData(), json.size());
        m_impl->out << '\n';
        // Flushed each time, as the reader may wait for this answer before it sends its next line.
        m_impl->out.flush();
        return;
    }
    // Taken before the move: the order in which arguments are evaluated is not fixed, and a
    // moved-from array would give length 0.
    const auto size = static_cast<unsigned long long>(json.size());
    m_impl->respond(responseHeader(200, "application/json", size), std::move(json));
}

void ServerConnection::writeServerErrorResponse(int status)
{
    if (m_impl->ioStream) {
        // The stream form carries no status, so each error reads the same here.
        m_impl->out << "{\"error\" : \"Bad request\"}\n";
        m_impl->out.flush();
        return;
    }
    m_impl->respond(errorResponse(status), QByteArray(), -1, 0, "writeServerErrorResponse");
}

void ServerConnection::writeGetRequestResponse(const QString& root, const QString& path)
{
    // Checked before the file is opened, since without a held connection there is nobody to send
    // it to.
    if (m_impl->ioStream || !m_impl->held) {
        return;
    }
    // The joined name serves the log and the choice of MIME type; the file is opened from root and
    // path separately.
    const QString fileName = root + path;
    OpenedFile file = openBelowRoot(root.toStdString(), path.toStdString());
    if (file.status != 200) {
        if (!file.reason.empty()) {
            spdlog::warn("writeGetRequestResponse(): {}: {}", fileName.toStdString(), file.reason);
        }
        writeServerErrorResponse(file.status);
        return;
    }
    // The descriptor passes to respond() here. The temporary MIME text lives until the end of this
    // statement, and responseHeader() has copied it by then.
    m_impl->respond(responseHeader(200, mimeTypeForFileName(fileName).toLatin1().constData(),
                        static_cast<unsigned long long>(file.size)),
        QByteArray(), file.fd, file.size, "writeGetRequestResponse");
}

// Ends the caller's hold on the connection; a write function called after it finds nothing held
// and sends nothing.
void ServerConnection::closeConnectionOnDemand()
{
    // The session closes once its answer is out; without an answer, now. It
    // goes on the transport's thread, which owns the socket.
    if (std::shared_ptr<Session> session = std::move(m_impl->held)) {
        asio::post(m_impl->ioContext, [session = std::move(session)] {});
    }
}

} // namespace kelo::cli
