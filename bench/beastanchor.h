#pragma once
// The yardstick of the program's HTTP server: a minimal Boost.Beast server of
// the same shape (requests read concurrently, answered one at a time in
// arrival order, one request per connection), from the same Boost sources as
// the program's. Used in-process by the benchmark and as a program of its own
// for outside load clients.
// clang-format off
#include <utility> // before Asio: std::exchange with g++ 12 in C++20
// clang-format on
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kelo::bench {

namespace asio = boost::asio;
namespace http = boost::beast::http;

// The yardstick: an I/O thread accepts and reads every connection at once, a
// worker answers the requests one after another in arrival order, and the
// answer goes back to the I/O thread, which writes it and closes.
class BeastServer {
public:
    // On 127.0.0.1; port 0 picks a free one.
    explicit BeastServer(std::uint16_t port = 0)
        : m_acceptor(m_io, { asio::ip::make_address("127.0.0.1"), port })
    {
        accept();
        m_ioThread = std::thread([this] { m_io.run(); });
        m_worker = std::thread([this] { work(); });
    }
    BeastServer(const BeastServer&) = delete;
    BeastServer& operator=(const BeastServer&) = delete;
    ~BeastServer()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_ready.notify_all();
        m_worker.join();
        m_io.stop();
        m_ioThread.join();
    }

    std::uint16_t port() const { return m_acceptor.local_endpoint().port(); }

private:
    struct Connection {
        explicit Connection(asio::ip::tcp::socket socket)
            : socket(std::move(socket))
        {
        }
        asio::ip::tcp::socket socket;
        boost::beast::flat_buffer buffer;
        http::request<http::string_body> request;
        http::response<http::string_body> response;
    };

    void accept()
    {
        m_acceptor.async_accept([this](boost::system::error_code ec, asio::ip::tcp::socket socket) {
            if (ec) {
                return;
            }
            auto connection = std::make_shared<Connection>(std::move(socket));
            http::async_read(connection->socket, connection->buffer, connection->request,
                [this, connection](boost::system::error_code readError, std::size_t) {
                    if (!readError) {
                        {
                            const std::lock_guard lock(m_mutex);
                            m_queue.push_back(connection);
                        }
                        m_ready.notify_one();
                    }
                });
            accept();
        });
    }

    void work()
    {
        for (;;) {
            std::shared_ptr<Connection> connection;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
                if (m_stopping) {
                    return;
                }
                connection = std::move(m_queue.front());
                m_queue.pop_front();
            }
            // What the script would do: read the two numbers and add them.
            const std::string& body = connection->request.body();
            const auto args = body.find("\"args\":[");
            const int sum = args == std::string::npos ? 0 : std::atoi(body.c_str() + args + 8) + 3;
            auto& response = connection->response;
            response.version(11);
            response.result(http::status::ok);
            response.set(http::field::server, "Boost.Beast/330");
            response.set(http::field::content_type, "application/json");
            response.set(http::field::connection, "close");
            response.body()
                = R"({"error":"","return":)" + std::to_string(sum) + R"(,"runId":"serverRequest","type":"Success"})";
            response.prepare_payload();
            asio::post(m_io, [connection] {
                http::async_write(
                    connection->socket, connection->response, [connection](boost::system::error_code, std::size_t) {
                        boost::system::error_code ignored;
                        connection->socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
                        connection->socket.close(ignored);
                    });
            });
        }
    }

    asio::io_context m_io;
    asio::ip::tcp::acceptor m_acceptor;
    std::thread m_ioThread;
    std::thread m_worker;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::shared_ptr<Connection>> m_queue;
    bool m_stopping = false;
};

} // namespace kelo::bench
