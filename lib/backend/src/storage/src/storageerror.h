#pragma once
// The texts of the storage client's error kinds: the log line and the message
// shown to the user.

#include <kelo/storage/storageclient.h>

#include <QString>

namespace kelo::backend {

// Logs the kind's text at error level; nothing for a kind outside 0 to 6.
void logStorageErrorKind(nkqtbase::StorageClient::Error kind);

// The kind's message, translated where a catalogue has it, else in English;
// empty for a kind outside 0 to 6.
QString storageErrorMessage(nkqtbase::StorageClient::Error kind);

} // namespace kelo::backend
