#pragma once
// The spdlog sink that feeds a nklog::CustomSink. Used by nklog.cpp only.

#include <nkcore/nklog/customsink.h>

#include <spdlog/sinks/base_sink.h>

#include <memory>
#include <mutex>

namespace nklog {

class CustomSinkWrapper final : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit CustomSinkWrapper(std::unique_ptr<CustomSink> receiver);

protected:
    void sink_it_(const spdlog::details::log_msg& record) override;
    void flush_() override;

private:
    std::unique_ptr<CustomSink> m_receiver;
};

} // namespace nklog
