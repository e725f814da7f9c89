/*
 * Serves script calls on the user tables from copies of the stored, internal and external sets,
 * which the slots at the end keep up to date. A public method runs its body through invoke and
 * converts its arguments there; reads go through effectiveTable, where an external table hides the
 * internal one of its type. A change does not touch the members: the method emits a modified copy,
 * and later calls see it once the matching slot has received it. commit compares the internal set
 * with the stored one and emits what differs.
 */
#include "scripting/jstables.h"

#include "data/usertables/defaults/defaulttable.h"
#include "data/usertables/rowserialization.h"
#include "data/usertables/sizelimit.h"
#include "data/usertables/tableblob.h"
#include "data/usertables/tablechecks.h"
#include "data/usertables/tablejson.h"
#include "data/usertables/tablekeys.h"
#include "data/usertables/tablescriptvalue.h"
#include "nkenum/nkenum.h"
#include "nkqtbase/qvariantinputarchive.h"
#include "nkqtbase/qvariantoutputarchive.h"
#include "scripting/archiveconfigurations.h"
#include "scripting/conversionexception.h"

#include <QJSValue>
#include <algorithm>
#include <cereal/types/variant.hpp>
#include <cereal/types/vector.hpp>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <variant>

namespace kelo::backend {

namespace {

using kelo::rowapi::AnyTable;
using kelo::rowapi::AnyTables;
using kelo::rowapi::Type;

// Script values can arrive wrapped in a QJSValue; toVariant unwraps them, so the type checks of
// the callers see a plain string or map. Other values pass through as they are.
QVariant plainValue(const QVariant& value)
{
    return value.userType() == qMetaTypeId<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
}

// Accepts only a string that names a table type. A number is refused rather than taken as an
// index, and an unknown name ends in the same exception.
Type typeArgument(const QVariant& value)
{
    const QVariant plain = plainValue(value);
    if (plain.userType() == QMetaType::QString) {
        if (const auto type = nkenum::tryFromString<Type>(plain.toString().toStdString())) {
            return *type;
        }
    }
    throw detail::ConversionException(typeid(Type));
}

// Takes strings alone and converts nothing: the number 5 throws instead of becoming the text "5".
QString textArgument(const QVariant& value)
{
    const QVariant plain = plainValue(value);
    if (plain.userType() != QMetaType::QString) {
        throw detail::ConversionException(typeid(QString));
    }
    return plain.toString();
}

// A map that does not load as a table fails with the same exception as a value that is no map,
// since the loader's NKexception is replaced. Exceptions of other kinds pass through.
AnyTable tableArgument(const QVariant& value, ApiReferencer* referencer)
{
    const QVariant plain = plainValue(value);
    if (plain.userType() != QMetaType::QVariantMap) {
        throw detail::ConversionException(typeid(AnyTable));
    }
    try {
        Api<nkqtbase::QVariantInputArchive> ar(plain, referencer);
        return kelo::tableFromScriptValue(ar);
    } catch (const NKexception&) {
        throw detail::ConversionException(typeid(AnyTable));
    }
}

// Rests on AnyTable listing its alternatives in the order of the enumerators of Type, counted from
// 0; reordering only one of them would mislabel the tables.
Type typeOf(const AnyTable& table)
{
    return static_cast<Type>(table.index());
}

template <class T> QVariant scriptValue(const T& value)
{
    QVariant result;
    detail::ConstReferencer referencer;
    {
        // The archive has a block of its own, so it is destroyed before result is returned.
        ConstRef<nkqtbase::QVariantOutputArchive> ar(result, &referencer);
        ar(value);
    }
    return result;
}

// Turns a type known at run time into an alternative fixed at compile time. The fold tries N = 0,
// 1, 2 and so on, and || stops it at the match: for a type of value 2 the first two tests yield
// false and the third emplaces alternative 2. A value past the last alternative matches nothing
// and leaves the default, alternative 0.
AnyTable emptyTable(Type type)
{
    AnyTable table;
    const auto index = static_cast<std::size_t>(type);
    [&]<std::size_t... N>(std::index_sequence<N...>)
    {
        ((N == index ? (table.emplace<N>(), true) : false) || ...);
    }
    (std::make_index_sequence<std::variant_size_v<AnyTable>>());
    return table;
}

// The pointer leads into the given set, so it is valid only while that set lives unchanged; null
// means that the set has no table of the type.
const AnyTable* findFirst(const AnyTables& tables, Type type)
{
    const auto it = std::find_if(tables.begin(), tables.end(), [type](const AnyTable& t) { return typeOf(t) == type; });
    return it == tables.end() ? nullptr : &*it;
}

// A copy of the set with `table` in place of the first of its type, or appended.
AnyTables withTable(AnyTables tables, AnyTable table)
{
    const auto type = typeOf(table);
    const auto it = std::find_if(tables.begin(), tables.end(), [type](const AnyTable& t) { return typeOf(t) == type; });
    // Replacing in place keeps the order of the set and adds no second table of the type.
    if (it != tables.end()) {
        *it = std::move(table);
    } else {
        tables.push_back(std::move(table));
    }
    return tables;
}

// Edits its own copy, as the set is taken by value. A type that is not in the set gives the set
// back unchanged.
AnyTables withoutTable(AnyTables tables, Type type)
{
    const auto it = std::find_if(tables.begin(), tables.end(), [type](const AnyTable& t) { return typeOf(t) == type; });
    if (it != tables.end()) {
        tables.erase(it);
    }
    return tables;
}

QString typeText(Type type)
{
    const auto name = kelo::rowapi::typeName(type);
    // The length is passed along, so the name needs no terminating zero.
    return QString::fromLatin1(name.data(), static_cast<int>(name.size()));
}

// The overloads of errorContent are chosen by std::visit in findErrors, and their keys are what
// scripts read. This kind gives a row index only on the related side, the next one only on the
// affected side.
QVariantMap errorContent(const ReferringEntryMissingTableError& e)
{
    return { { "affectedRowType", typeText(e.affectedRowType) }, { "affectedColumnIndex", e.affectedColumnIndex },
        { "relatedRowType", typeText(e.relatedRowType) }, { "relatedRowIndex", e.relatedRowIndex },
        { "relatedColumnIndex", e.relatedColumnIndex } };
}

QVariantMap errorContent(const ReferredEntryMissingTableError& e)
{
    return { { "affectedRowType", typeText(e.affectedRowType) }, { "affectedRowIndex", e.affectedRowIndex },
        { "affectedColumnIndex", e.affectedColumnIndex }, { "relatedRowType", typeText(e.relatedRowType) },
        { "relatedColumnIndex", e.relatedColumnIndex }, { "referredId", e.referredId } };
}

QVariantMap errorContent(const InvalidValueTableError& e)
{
    return { { "affectedRowType", typeText(e.affectedRowType) }, { "affectedRowIndex", e.affectedRowIndex },
        { "affectedColumnIndex", e.affectedColumnIndex } };
}

// The other row is given by its index alone, without a row type.
QVariantMap errorContent(const UniqueMemberCollisionTableError& e)
{
    return { { "affectedRowType", typeText(e.affectedRowType) }, { "affectedRowIndex", e.affectedRowIndex },
        { "affectedColumnIndex", e.affectedColumnIndex }, { "relatedRowIndex", e.relatedRowIndex } };
}

// Indexed by the alternative that the error variant holds, so the order here must follow that
// variant; a kind added there needs a name here, or the lookup runs past the end.
const char* const errorKinds[]
    = { "referringEntryMissing", "referredEntryMissing", "valueInvalid", "uniqueMemberCollision" };

} // namespace

JsTables::JsTables(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsTables::~JsTables() = default;

// Returns a copy, which does not follow later changes of the sets.
AnyTable JsTables::effectiveTable(Type type) const
{
    if (const auto* external = findFirst(m_externalTables, type)) {
        return *external;
    }
    if (const auto* internal = findFirst(m_internalTables, type)) {
        return *internal;
    }
    return emptyTable(type);
}

QVariant JsTables::get(const QVariant& type)
{
    return invoke("get", [&] { return scriptValue(effectiveTable(typeArgument(type))); });
}

// Depends on the type argument alone; neither the internal nor the external set is read.
QVariant JsTables::getDefault(const QVariant& type)
{
    return invoke("getDefault", [&] { return scriptValue(kelo::defaultTable(typeArgument(type))); });
}

QVariant JsTables::setInternalTable(const QVariant& table)
{
    return invoke("setInternalTable", [&] {
        AnyTable value = tableArgument(table, referencer());
        const Type type = typeOf(value);
        // An external table would hide the new internal one from get. The error goes out by
        // signal, and the early return keeps the change from being emitted.
        if (findFirst(m_externalTables, type) != nullptr) {
            emit throwErrorSignal(QStringLiteral("Cannot set internal table \"") + typeText(type)
                + QStringLiteral("\" as it is already set as external table."));
            return QVariant();
        }
        // m_internalTables stays as it is here; the new set lands there when
        // onInternalTablesChanged receives it.
        emit internalTablesChanged(withTable(m_internalTables, std::move(value)));
        return QVariant();
    });
}

// Needs no check against the internal set: an internal table of the same type stays there, hidden,
// and is in force again once the external one is removed.
QVariant JsTables::setExternalTable(const QVariant& table)
{
    return invoke("setExternalTable", [&] {
        emit externalTablesChanged(withTable(m_externalTables, tableArgument(table, referencer())));
        return QVariant();
    });
}

QVariant JsTables::removeInternalTable(const QVariant& type)
{
    return invoke("removeInternalTable", [&] {
        // The signal goes out even if the type was not in the set; it then carries the same tables
        // as before.
        emit internalTablesChanged(withoutTable(m_internalTables, typeArgument(type)));
        return QVariant();
    });
}

QVariant JsTables::removeExternalTable(const QVariant& type)
{
    return invoke("removeExternalTable", [&] {
        emit externalTablesChanged(withoutTable(m_externalTables, typeArgument(type)));
        return QVariant();
    });
}

// Looks at the internal set only, so the answer is true even while an external table hides the
// internal one.
QVariant JsTables::isInternalTable(const QVariant& type)
{
    return invoke(
        "isInternalTable", [&] { return QVariant(findFirst(m_internalTables, typeArgument(type)) != nullptr); });
}

QVariant JsTables::isExternalTable(const QVariant& type)
{
    return invoke(
        "isExternalTable", [&] { return QVariant(findFirst(m_externalTables, typeArgument(type)) != nullptr); });
}

// Checks the tables in force, the same ones that get returns, and gives a list that is empty when
// there are no errors.
QVariant JsTables::findErrors()
{
    return invoke("findErrors", [&] {
        AnyTables tables;
        tables.reserve(std::variant_size_v<AnyTable>);
        for (std::size_t index = 0; index < std::variant_size_v<AnyTable>; ++index) {
            // Going by index puts the table of type N at position N; a type found in neither set
            // enters as an empty table.
            tables.push_back(effectiveTable(static_cast<Type>(index)));
        }
        QVariantList errors;
        for (const auto& error : kelo::findErrors(tables)) {
            errors.push_back(QVariantMap { { "type", QString::fromLatin1(errorKinds[error.index()]) },
                { "content", std::visit([](const auto& e) { return errorContent(e); }, error) } });
        }
        return QVariant(errors);
    });
}

// Collects the internal tables that differ from the stored ones, then checks the size of each
// before anything is emitted, so one table over the limit holds back the whole commit. External
// tables take no part.
QVariant JsTables::commit()
{
    return invoke("commit", [&] {
        // Rows have no equality of their own; their stored form compares
        // every member exactly.
        AnyTables changed;
        for (const AnyTable& table : m_internalTables) {
            const Type type = typeOf(table);
            const auto& state = m_databaseState.entries.at(static_cast<std::size_t>(type));
            const auto* stored = findFirst(m_databaseTables, type);
            // All conditions must hold for a table to be left out. With a stored version of 2 and
            // a tableVersion of 3 it is sent even if its rows are equal. The blobs are compared
            // last, so they are built only when the cheaper tests have passed.
            const bool unchanged = state.kind == kelo::DbStateMap::Kind::current
                && static_cast<std::uint32_t>(state.version) >= kelo::rowapi::tableVersion(type) && stored != nullptr
                && stored->index() == table.index() && kelo::anyTableToBlob(*stored) == kelo::anyTableToBlob(table);
            if (!unchanged) {
                changed.push_back(table);
            }
        }
        for (const AnyTable& table : changed) {
            if (kelo::backend::exceedsSizeLimit(table)) {
                emit throwErrorSignal(kelo::backend::sizeLimitErrorText(typeOf(table)));
                return QVariant();
            }
        }
        // With nothing changed no signal goes out, so the receiver gets no empty set.
        if (changed.empty()) {
            return QVariant();
        }
        // The stored tables are not updated here: they change only when the
        // store delivers its tables again, so a write that the store dropped
        // or refused still counts as changed and goes out with the next commit.
        emit setDatabaseTables(changed);
        return QVariant();
    });
}

QVariant JsTables::toJson(const QVariant& type)
{
    return invoke("toJson", [&] { return QVariant(kelo::tableToJson(effectiveTable(typeArgument(type)))); });
}

QVariant JsTables::parseJson(const QVariant& type, const QVariant& json)
{
    return invoke("parseJson", [&] {
        // The text converts first: with both arguments bad, its failure is the one reported.
        const QString text = textArgument(json);
        const auto table = kelo::tableFromJson(typeArgument(type), text);
        // A missing result becomes an invalid QVariant, without an error signal.
        return table ? scriptValue(*table) : QVariant();
    });
}

// Reports the flags that onDatabasePermissionsChanged received last.
QVariant JsTables::permissions()
{
    return invoke("permissions", [&] {
        return QVariant(QVariantMap { { "read", m_permissions.test(kelo::DatabasePermission::read) },
            { "write", m_permissions.test(kelo::DatabasePermission::write) } });
    });
}

// Tables and state are replaced together, because commit judges a stored table by its state entry.
void JsTables::onDatabaseTablesChanged(const AnyTables& anyTables, const kelo::DbStateMap& dbStateMap)
{
    m_databaseTables = anyTables;
    m_databaseState = dbStateMap;
    // Offers the stored set as the new internal set; internal changes not yet stored give way to
    // it once onInternalTablesChanged receives it.
    emit internalTablesChanged(anyTables);
}

// Emits nothing, so a set that arrives by a change signal does not set off another one.
void JsTables::onInternalTablesChanged(const AnyTables& internalTables)
{
    m_internalTables = internalTables;
}

void JsTables::onExternalTablesChanged(const AnyTables& externalTables)
{
    m_externalTables = externalTables;
}

void JsTables::onDatabasePermissionsChanged(const kelo::DatabasePermissions& permissions)
{
    m_permissions = permissions;
}

} // namespace kelo::backend
