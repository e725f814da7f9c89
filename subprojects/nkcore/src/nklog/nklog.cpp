#include "nklog/customsinkwrapper.h"

#include <nkcore/nklog/nklog.h>

#include <spdlog/details/os.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ansicolor_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <utility>

namespace nklog {

namespace {

// spdlog's default pattern in local time with the platform's line end; every
// sink gets a formatter of its own.
std::unique_ptr<spdlog::formatter> makeFormatter()
{
    return std::make_unique<spdlog::pattern_formatter>(
        "%+", spdlog::pattern_time_type::local, std::string(spdlog::details::os::default_eol));
}

spdlog::level::level_enum clampedLevel(int level)
{
    if (static_cast<unsigned>(level) > static_cast<unsigned>(spdlog::level::off)) {
        return spdlog::level::off;
    }
    return static_cast<spdlog::level::level_enum>(level);
}

void addSink(spdlog::sink_ptr sink, int level)
{
    sink->set_formatter(makeFormatter());
    sink->set_level(clampedLevel(level));
    spdlog::default_logger_raw()->sinks().push_back(std::move(sink));
}

// Runs before main. It lives in this file on purpose: nkcore is a static
// library, and the linker keeps an object file only when the program refers to
// one of its symbols, so a start-up object in a file of its own would be
// dropped from programs that call nothing else there.
void resetLoggingAtStartup()
{
    // Sets every registered logger and the level given to later loggers.
    spdlog::set_level(spdlog::level::trace);
    // Removes the console sink on standard output that spdlog starts with.
    clearDefaultLoggerSinks();
}

struct StartUp {
    StartUp() { resetLoggingAtStartup(); }
};
const StartUp startUp;

} // namespace

void addConsoleSink(ConsoleStream stream, int level)
{
    switch (stream) {
    case ConsoleStream::stdOut:
        addSink(std::make_shared<spdlog::sinks::ansicolor_stdout_sink_mt>(), level);
        return;
    case ConsoleStream::stdErr:
        addSink(std::make_shared<spdlog::sinks::ansicolor_stderr_sink_mt>(), level);
        return;
    }
}

void addOstreamSink(std::ostream& stream, int level)
{
    addSink(std::make_shared<spdlog::sinks::ostream_sink_mt>(stream, false), level);
}

void addFileSink(const std::string& fileName, int level)
{
    addSink(std::make_shared<spdlog::sinks::basic_file_sink_mt>(fileName, false), level);
}

void addCustomSink(std::unique_ptr<CustomSink> sink, int level)
{
    addSink(std::make_shared<CustomSinkWrapper>(std::move(sink)), level);
}

void clearDefaultLoggerSinks()
{
    spdlog::default_logger_raw()->sinks().clear();
}

} // namespace nklog
