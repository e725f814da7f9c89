#pragma once
// Where the remote table storage service is and which authorities it is
// pinned to. Both are settings of the native store, group "TableStorage".
// Without a host the program keeps its tables in the embedded local store.

#include <QByteArray>
#include <QString>

namespace kelo::backend {

struct TableStorageSettings {
    // "name" or "name:port"; empty: no remote service.
    QString host;
    // PEM text of the certificate authorities the service is pinned to.
    QByteArray pinnedCertificates;
};

TableStorageSettings readTableStorageSettings();

} // namespace kelo::backend
