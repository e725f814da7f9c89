#pragma once
// Where the default spdlog logger writes.
//
// Before main runs, the logging unit opens the default logger (and every
// logger created later) to all levels and removes its sinks, so that filtering
// is done by the sinks alone and nothing is written until main adds one:
//
//     nklog::addConsoleSink(nklog::ConsoleStream::stdErr, spdlog::level::debug);
//
// The functions change the sink list without a lock: call them before other
// threads log. Levels are spdlog level values; any value above 6 counts as 6
// (off).

#include <nkcore/nklog/customsink.h>

#include <iosfwd>
#include <memory>
#include <string>

namespace nklog {

enum class ConsoleStream : int { stdOut = 0, stdErr = 1 };

// A coloured console sink; colours are written only when the stream is a
// terminal. A stream value other than stdOut or stdErr adds nothing.
void addConsoleSink(ConsoleStream stream, int level);

// The stream must outlive the sink; lines are not flushed one by one.
void addOstreamSink(std::ostream& stream, int level);

// Appends to the file. A file that cannot be opened makes spdlog throw its
// spdlog::spdlog_ex out of this call.
void addFileSink(const std::string& fileName, int level);

// Hands every accepted record, formatted, to the receiver; the sink owns it.
void addCustomSink(std::unique_ptr<CustomSink> sink, int level);

// Releases every sink of the default logger.
void clearDefaultLoggerSinks();
inline void clearSinks()
{
    clearDefaultLoggerSinks();
}

} // namespace nklog
