#include "storageerror.h"

#include <QCoreApplication>

#include <spdlog/spdlog.h>

#include <array>
#include <cstddef>

namespace kelo::backend {

namespace {

struct ErrorTexts {
    const char* log;
    const char* messageKey;
    const char* english;
};

constexpr std::array<ErrorTexts, 7> errorTexts = { {
    { "Database access failed", "network_error", "Network error" },
    { "Database not reachable due to network proxy error", "network_proxy_error", "Proxy network error" },
    { "Content not found", "content_not_found", "Content not found" },
    { "Access denied", "access_denied", "Access denied" },
    { "Body invalid", "internal_error", "Internal error" },
    { "Content invalid", "internal_server_error", "Internal server error" },
    { "Hash mismatch", "hash_mismatch", "Hash mismatch" },
} };

const ErrorTexts* textsOf(nkqtbase::StorageClient::Error kind)
{
    const auto index = static_cast<std::int32_t>(kind);
    if (index < 0 || static_cast<std::size_t>(index) >= errorTexts.size()) {
        return nullptr;
    }
    return &errorTexts[static_cast<std::size_t>(index)];
}

} // namespace

void logStorageErrorKind(nkqtbase::StorageClient::Error kind)
{
    if (const ErrorTexts* texts = textsOf(kind)) {
        spdlog::error("{}", texts->log);
    }
}

QString storageErrorMessage(nkqtbase::StorageClient::Error kind)
{
    const ErrorTexts* texts = textsOf(kind);
    if (texts == nullptr) {
        return {};
    }
    const QString translated = QCoreApplication::translate("kelo::backend::Database", texts->messageKey);
    if (translated == QLatin1String(texts->messageKey)) {
        return QString::fromLatin1(texts->english);
    }
    return translated;
}

} // namespace kelo::backend
