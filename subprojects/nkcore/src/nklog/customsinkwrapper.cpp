#include "nklog/customsinkwrapper.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace nklog {

CustomSinkWrapper::CustomSinkWrapper(std::unique_ptr<CustomSink> receiver)
    : m_receiver(std::move(receiver))
{
}

void CustomSinkWrapper::sink_it_(const spdlog::details::log_msg& record)
{
    spdlog::memory_buf_t buffer;
    formatter_->format(record, buffer);
    // A record logged at level "off" still passes a sink that is not off;
    // receivers only know the levels up to critical.
    const Message message { std::min<std::int32_t>(record.level, spdlog::level::critical),
        std::string(buffer.data(), buffer.size()) };
    m_receiver->log(message);
}

void CustomSinkWrapper::flush_()
{
    m_receiver->flush();
}

} // namespace nklog
