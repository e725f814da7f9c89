#pragma once
// A check for value-archive records whose member must be a map in its own
// right.

#include <nkcore/nkexception.h>
#include <nkqtbase/qvariantinputarchive_stack.h>

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <string>
#include <utility>
#include <variant>

namespace kelo::api::ui::detail {

// The entry `key` of the record on top, which must be present and a map
// itself: the record rule that reads a list from its first element does not
// apply to it. `firstKey` names the record's own first member, which is what a
// record that is no map fails on; `keyFirstKey` the first member of the entry.
template <nkqtbase::ValueInputArchive A>
void requireMapMember(A& ar, const char* firstKey, const char* key, const char* keyFirstKey)
{
    if (!ar.enterMap()) {
        throw NKCerealException("Error loading NameValuePair with name \"" + std::string(firstKey) + "\": no map");
    }
    const auto& map = std::get<QVariantMap>(std::as_const(ar).top());
    const auto found = map.constFind(QString::fromUtf8(key));
    if (found == map.constEnd()) {
        throw NKCerealException("stackPush: No name \"" + std::string(key) + "\" in map");
    }
    if (!found->canConvert(QMetaType::QVariantMap) || found->userType() == QMetaType::QVariantList) {
        throw NKCerealException("Error loading NameValuePair with name \"" + std::string(keyFirstKey) + "\": no map");
    }
}

} // namespace kelo::api::ui::detail
