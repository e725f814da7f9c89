/*
 * Checks the identifiers that new user data or a sheet filter names against the rows of the tables
 * in force, and returns an error text, empty when nothing is wrong. userDataTableFault walks a
 * fixed list of checked keys and fetches a table only for an entry that has a value and has
 * changed. entryFault then tests the form of the value before its identifiers. Both public
 * functions stop at the first fault and word an unknown identifier through the same notInTable.
 */
#include "userdatatableids.h"

#include <kelo/base/data/usertables/tabletype.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <string_view>
#include <variant>

namespace kelo::backend {

namespace {

struct TableEntry {
    const char* key;
    rowapi::Type table;
    // A list of identifiers rather than a record with one.
    bool list;
};

// The order decides which fault is reported when several entries are wrong. The array size must
// follow the list: with too few rows the rest would have a null key.
constexpr std::array<TableEntry, 6> tableEntries { {
    { "material", rowapi::Type::sheetMaterial, false },
    { "laserCuttingGas", rowapi::Type::laserSheetCuttingGas, false },
    { "packaging", rowapi::Type::packaging, false },
    { "tubeMaterial", rowapi::Type::tubeMaterial, false },
    { "tubeSpecification", rowapi::Type::tubeSpecification, false },
    { "sheetFilterSheetIds", rowapi::Type::sheet, true },
} };

QStringList identifiersOf(const rowapi::AnyTable& table)
{
    return std::visit(
        [](const auto& rows) {
            QStringList identifiers;
            for (const auto& row : rows) {
                // A table type whose rows have no identifier member still compiles here and yields
                // an empty list, so each name checked against it is refused.
                if constexpr (requires { row.identifier; }) {
                    identifiers.push_back(row.identifier);
                }
            }
            return identifiers;
        },
        table);
}

QString tableName(rowapi::Type type)
{
    const std::string_view name = rowapi::typeName(type);
    return QString::fromLatin1(name.data(), static_cast<int>(name.size()));
}

// The value as JSON text: its first 64 characters, and then its length.
QString quotedPrefix(const QVariant& value)
{
    // A JSON document takes an array or object at its top, so the value is wrapped in a list and
    // the two brackets are cut off again: abc becomes ["abc"], then "abc" with its quotes.
    const QByteArray list = QJsonDocument(QJsonArray { QJsonValue::fromVariant(value) }).toJson(QJsonDocument::Compact);
    QString text = QString::fromUtf8(list.mid(1, list.size() - 2));
    constexpr int shown = 64;
    if (text.size() > shown) {
        // The length is that of the whole JSON text, quotes included: a plain string of 70 letters
        // shows 64 characters and then "... (72 characters)".
        text = text.left(shown) + QStringLiteral("... (%1 characters)").arg(text.size());
    }
    return text;
}

// `subject`: identifier "..." is not in table ...; expecting one of ...
QString notInTable(const QString& subject, rowapi::Type table, const QVariant& identifier, const QStringList& known)
{
    QStringList quoted;
    for (const QString& id : known) {
        quoted.push_back(quotedPrefix(id));
    }
    // The three texts go in with one arg call, so a %1 or %2 inside an identifier is left as it
    // is.
    return QStringLiteral("%1: identifier %2 is not in table %3")
               .arg(subject, quotedPrefix(identifier), tableName(table))
        + (known.isEmpty() ? QStringLiteral(", which is empty")
                           : QStringLiteral("; expecting one of ") + quoted.join(QStringLiteral(", ")));
}

QString notInTable(const TableEntry& entry, const QVariant& identifier, const QStringList& known)
{
    return notInTable(QStringLiteral("user data \"%1\"").arg(QLatin1String(entry.key)), entry.table, identifier, known);
}

QString entryFault(const TableEntry& entry, const QVariant& value, const QStringList& known)
{
    if (entry.list) {
        if (value.userType() != QMetaType::QVariantList && value.userType() != QMetaType::QStringList) {
            return QStringLiteral("user data \"%1\" is %2; expecting a list of identifiers of table %3")
                .arg(QLatin1String(entry.key), quotedPrefix(value), tableName(entry.table));
        }
        for (const QVariant& id : value.toList()) {
            // The type is tested before the text, so the number 5 does not pass for a row named
            // "5". An empty list passes.
            if (id.userType() != QMetaType::QString || !known.contains(id.toString())) {
                return notInTable(entry, id, known);
            }
        }
        return {};
    }
    if (value.userType() != QMetaType::QVariantMap) {
        return QStringLiteral("user data \"%1\" is %2; expecting {identifier} of a row of table %3")
            .arg(QLatin1String(entry.key), quotedPrefix(value), tableName(entry.table));
    }
    // A map without the key gives an invalid QVariant, which fails the string test below and is
    // quoted as null.
    const QVariant id = value.toMap().value(QStringLiteral("identifier"));
    if (id.userType() != QMetaType::QString || !known.contains(id.toString())) {
        return notInTable(entry, id, known);
    }
    return {};
}

} // namespace

QString userDataTableFault(
    const UserData& before, const UserData& after, const std::function<rowapi::AnyTable(rowapi::Type)>& tableOf)
{
    for (const TableEntry& entry : tableEntries) {
        const QString key = QLatin1String(entry.key);
        const auto it = after.constFind(key);
        // An entry without a value (a tube part without its tube) names no
        // row. Null is a value, and no identifier: it is refused as any other.
        if (it == after.constEnd() || !it->isValid() || before.value(key) == *it) {
            continue;
        }
        if (QString fault = entryFault(entry, *it, identifiersOf(tableOf(entry.table))); !fault.isEmpty()) {
            return fault;
        }
    }
    return {};
}

// An empty filter passes, even against an empty table. Names must match exactly, including case.
QString sheetFilterFault(const std::vector<QString>& ids, const rowapi::AnyTable& sheets)
{
    const QStringList known = identifiersOf(sheets);
    for (const QString& id : ids) {
        if (!known.contains(id)) {
            return notInTable(QStringLiteral("sheet filter"), rowapi::Type::sheet, id, known);
        }
    }
    return {};
}

} // namespace kelo::backend
