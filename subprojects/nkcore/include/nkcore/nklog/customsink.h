#pragma once
// A receiver of formatted log lines, installed with nklog::addCustomSink.

#include <nkcore/nklog/message.h>

namespace nklog {

// log() runs in the thread that logged, while the sink's mutex is held: a
// receiver that hands messages to another thread must copy and post them, and
// must not log from inside log().
class CustomSink {
public:
    CustomSink() = default;
    CustomSink(const CustomSink&) = delete;
    CustomSink& operator=(const CustomSink&) = delete;
    virtual ~CustomSink();

    virtual void log(const Message& message) = 0;
    virtual void flush() = 0;
};

} // namespace nklog
