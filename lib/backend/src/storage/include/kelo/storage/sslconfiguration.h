#pragma once
// The TLS configuration of every request to the table storage service: the
// service is trusted only through the pinned certificate authorities.

#include <QByteArray>
#include <QSslConfiguration>

namespace kelo::backend {

// The platform's default configuration with the next protocols "spdy/3" and
// "http/1.1" and the certificates of `pinnedPem` as the only CA certificates.
// Throws NKexception "Cannot create certificate.  Please check your SSL
// installation." when the first certificate cannot be created.
QSslConfiguration createSslConfiguration(const QByteArray& pinnedPem);

} // namespace kelo::backend
