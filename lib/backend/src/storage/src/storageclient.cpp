#include <kelo/storage/storageclient.h>

namespace nkqtbase {

StorageClient::StorageClient(QObject* parent)
    : QObject(parent)
{
}

StorageClient::~StorageClient() = default;

void StorageClient::setSslConfiguration(const QSslConfiguration& /*configuration*/) { }

} // namespace nkqtbase
