// Headers that most units of the script engine and its tests include: Qt's values and the script
// engine, the archives that convert script values, the document graph and the user tables.
// The build parses them once per target (precompiled), not once per unit.
#pragma once

#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/scripting/apireferencer.h>
#include <kelo/scripting/conversionexception.h>
#include <kelo/scripting/scriptengine.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d3/assembly.h>
#include <nkqtbase/future.h>
#include <nkqtbase/qvariantinputarchive.h>
#include <nkqtbase/qvariantoutputarchive.h>

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QJSEngine>
#include <QJSValue>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>
