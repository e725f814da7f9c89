#include <kelo/storage/sslconfiguration.h>
#include <nkcore/nkexception.h>

#include <QList>
#include <QSslCertificate>

namespace kelo::backend {

QSslConfiguration createSslConfiguration(const QByteArray& pinnedPem)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setAllowedNextProtocols({ QByteArrayLiteral("spdy/3"), QByteArrayLiteral("http/1.1") });
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(pinnedPem, QSsl::Pem);
    if (certificates.isEmpty() || certificates.first().isNull()) {
        throw NKexception("Cannot create certificate.  Please check your SSL installation.");
    }
    // Replacing the list also ends the loading of the system's authorities on demand.
    configuration.setCaCertificates(certificates);
    return configuration;
}

} // namespace kelo::backend
