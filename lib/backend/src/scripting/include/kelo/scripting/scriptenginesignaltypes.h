#pragma once
// The values that the script engine relays between its script objects and its
// owners. The engine passes them along by reference and never looks inside;
// the types whose headers do not exist yet are only declared here.

#include <kelo/base/api/ui/widgetresult.h>
#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/data/usertables/databasepermissions.h>
#include <kelo/base/data/usertables/dbstatemap.h>

#include <QVariantMap>

namespace kelo {

class DocumentGraph;

// A node's, an article's or the graph's user data; also the shared data.
using UserData = QVariantMap;

} // namespace kelo

namespace kelo::api::ui {
class WidgetConfig;
} // namespace kelo::api::ui

namespace kelo::api::internal {
class GuiData;
} // namespace kelo::api::internal
