#pragma once
// Collects what is written to the default logger while it lives.

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kelo::testing {

struct LogLine {
    spdlog::level::level_enum level;
    std::string message;
    std::string function;
    // The source file as the compiler named it, and the line; empty and 0
    // for a record logged without its source location.
    std::string file;
    int line = 0;
};

class LogCapture {
public:
    LogCapture()
        : m_sink(std::make_shared<Sink>())
        , m_level(spdlog::default_logger()->level())
    {
        spdlog::default_logger()->sinks().push_back(m_sink);
        spdlog::default_logger()->set_level(spdlog::level::trace);
    }

    ~LogCapture()
    {
        auto& sinks = spdlog::default_logger()->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), m_sink), sinks.end());
        spdlog::default_logger()->set_level(m_level);
    }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const
    {
        std::lock_guard lock(m_sink->mutex);
        return m_sink->lines;
    }

    std::vector<std::string> messages(spdlog::level::level_enum level) const
    {
        std::vector<std::string> result;
        for (const LogLine& line : lines()) {
            if (line.level == level) {
                result.push_back(line.message);
            }
        }
        return result;
    }

    // What the logger would have written at its own level: the messages, one a line.
    std::string text() const
    {
        std::string result;
        for (const LogLine& line : lines()) {
            if (line.level >= m_level) {
                result += line.message + "\n";
            }
        }
        return result;
    }

    // The logger's level before the capture raised it to everything.
    spdlog::level::level_enum levelBefore() const { return m_level; }

    void clear()
    {
        std::lock_guard lock(m_sink->mutex);
        m_sink->lines.clear();
    }

private:
    struct Sink : spdlog::sinks::base_sink<std::mutex> {
        std::mutex mutex;
        std::vector<LogLine> lines;

    protected:
        void sink_it_(const spdlog::details::log_msg& msg) override
        {
            std::lock_guard lock(mutex);
            lines.push_back(LogLine { msg.level, std::string(msg.payload.data(), msg.payload.size()),
                msg.source.funcname != nullptr ? msg.source.funcname : "",
                msg.source.filename != nullptr ? msg.source.filename : "", msg.source.line });
        }
        void flush_() override { }
    };

    std::shared_ptr<Sink> m_sink;
    spdlog::level::level_enum m_level;
};

} // namespace kelo::testing
