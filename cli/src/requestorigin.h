#pragma once
// Which requests a browser may have sent on behalf of another site: the Host
// field must name this server (a site that points its own name at 127.0.0.1
// could otherwise read the answers), and an Origin field must be one the
// program settings allow.

#include <QStringList>

#include <cstdint>
#include <string_view>

namespace kelo::cli {

// The program setting that lists the origins (for example
// "http://localhost:8080") whose pages may send requests; empty by default.
inline constexpr const char* allowedOriginsSettingKey = "server/allowed_origins";

// True when `host` (the Host field, with or without a port) names "localhost"
// or the address the connection came in on, with the listening port if it
// names one. An absent field (HTTP/1.0 clients) is allowed.
bool hostAllowed(std::string_view host, std::string_view localAddress, std::uint16_t port);

// True when the request has no Origin field, or its origin is listed
// (compared without case, a trailing "/" ignored).
bool originAllowed(bool hasOrigin, std::string_view origin, const QStringList& allowed);

// True when `origin` is this server's own ("http://" and a host that
// hostAllowed() accepts, with the listening port): its own pages, served
// below the server root, call its script services.
bool isOwnOrigin(std::string_view origin, std::string_view localAddress, std::uint16_t port);

// The allowed origins from the program settings.
QStringList configuredAllowedOrigins();

} // namespace kelo::cli
