#pragma once
// The replies of the Database's own HTTPS requests: root information, the bulk
// key-value entries and the table data, read into database machine events.

#include <kelo/storage/databasefsmevents.h>
#include <nkcore/nkstd/vector.h>

#include <QByteArray>

namespace kelo::backend {

// The events a reply body gives, in the order of its members; the members are
// examined in ascending name order. Malformed parts log at error level and give
// an `error` event. An empty body gives no event.
nkstd::vector<databasefsm::Event> parseStorageReplyBody(const QByteArray& body);

} // namespace kelo::backend
