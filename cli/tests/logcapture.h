#pragma once
// Collects what the default logger receives while it lives.

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kelo::cli::testing {

class LogCapture {
public:
    LogCapture()
        : m_sink(std::make_shared<Sink>())
    {
        spdlog::default_logger()->sinks().push_back(m_sink);
    }
    ~LogCapture()
    {
        auto& sinks = spdlog::default_logger()->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), m_sink), sinks.end());
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // "<level>: <message>" per line, levels as spdlog names them.
    std::vector<std::string> lines() const
    {
        std::lock_guard lock(m_sink->mutex);
        return m_sink->lines;
    }

private:
    struct Sink : spdlog::sinks::base_sink<std::mutex> {
        mutable std::mutex mutex;
        std::vector<std::string> lines;

    protected:
        void sink_it_(const spdlog::details::log_msg& message) override
        {
            std::lock_guard lock(mutex);
            const auto level = spdlog::level::to_string_view(message.level);
            lines.push_back(std::string(level.data(), level.size()) + ": "
                + std::string(message.payload.data(), message.payload.size()));
        }
        void flush_() override { }
    };

    std::shared_ptr<Sink> m_sink;
};

} // namespace kelo::cli::testing
