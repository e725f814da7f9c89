#include "lazytables.h"

#include "archiveconfigurations.h"
#include "fromqvariant.h"
#include "toqvariant.h"

#include <kelo/base/data/usertables/rowserialization.h>
#include <kelo/base/data/usertables/tablescriptvalue.h>
#include <nkqtbase/qvariantoutputarchive.h>

#include <QJSEngine>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <cereal/types/variant.hpp>
#include <cereal/types/vector.hpp>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace kelo::backend {

namespace {

// make(type, handle): the table with an accessor for "content" that fetches
// the rows once and then stands as a plain member, exactly where an eagerly
// converted table has it. unread(value): the handle while the rows are
// neither read nor replaced.
const char* const helperSource = R"((function (native) {
    const handle = Symbol("rows");
    function settle(table, rows) {
        delete table[handle];
        Object.defineProperty(table, "content", { value: rows, writable: true, enumerable: true, configurable: true });
    }
    // The rows from the form rows() packs them in: a builder for each shape
    // of row, runs of [builder, count] in row order and every row's values in
    // its keys' order; a list comes as it is.
    function unpack(packed) {
        if (Array.isArray(packed)) {
            return packed;
        }
        const builders = packed.builders, runs = packed.runs, values = packed.values;
        const rows = [];
        let at = 0;
        for (let r = 0; r < runs.length; r += 2) {
            at = builders[runs[r]](values, at, runs[r + 1], rows);
        }
        return rows;
    }
    return {
        make: function (type, rows) {
            const table = {};
            Object.defineProperty(table, "content", {
                enumerable: true,
                configurable: true,
                get: function () {
                    const value = unpack(native.rows(this[handle]));
                    settle(this, value);
                    return value;
                },
                set: function (value) {
                    settle(this, value);
                },
            });
            table.type = type;
            table[handle] = rows;
            return table;
        },
        unread: function (table) {
            if (table === null || typeof table !== "object"
                || !Object.prototype.hasOwnProperty.call(table, handle)) {
                return undefined;
            }
            return table[handle];
        },
    };
}))";

QString typeText(const rowapi::AnyTable& table)
{
    const std::string_view name = rowapi::typeName(static_cast<rowapi::Type>(table.index()));
    return QString::fromLatin1(name.data(), static_cast<int>(name.size()));
}

std::shared_ptr<const rowapi::AnyTable> handleOf(const QVariant& value)
{
    const QVariant plain = detail::plainScriptValue(value);
    if (plain.userType() != qMetaTypeId<std::shared_ptr<const rowapi::AnyTable>>()) {
        return nullptr;
    }
    return plain.value<std::shared_ptr<const rowapi::AnyTable>>();
}

// A builder of rows with `keys`, in their order, as object literals: the
// engine makes these far sooner than objects from maps or members added one
// by one. It takes count rows from values at `at` and returns where it ended.
QString builderSource(const QStringList& keys)
{
    QString members;
    for (qsizetype k = 0; k < keys.size(); ++k) {
        const QByteArray quoted = QJsonDocument(QJsonArray { keys[k] }).toJson(QJsonDocument::Compact);
        QString name = QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
        // A literal's "__proto__" would set the prototype: a computed name
        // makes the member.
        if (keys[k] == QStringLiteral("__proto__")) {
            name = QLatin1Char('[') + name + QLatin1Char(']');
        }
        members += (k == 0 ? QString() : QStringLiteral(", ")) + name + QStringLiteral(": values[at + ")
            + QString::number(k) + QLatin1Char(']');
    }
    return QStringLiteral("(function (values, at, count, rows) { for (let n = 0; n < count; ++n, at += %1) { "
                          "rows.push({ %2 }); } return at; })")
        .arg(keys.size())
        .arg(members);
}

} // namespace

LazyTables& LazyTables::of(QJSEngine& engine)
{
    if (auto* existing = engine.findChild<LazyTables*>(QString(), Qt::FindDirectChildrenOnly)) {
        return *existing;
    }
    return *new LazyTables(engine);
}

LazyTables::LazyTables(QJSEngine& engine)
    : QObject(&engine)
    , m_engine(engine)
{
    qRegisterMetaType<std::shared_ptr<const rowapi::AnyTable>>();
    const QJSValue helper = m_engine.evaluate(QString::fromLatin1(helperSource)).call({ m_engine.newQObject(this) });
    m_make = helper.property(QStringLiteral("make"));
    m_unread = helper.property(QStringLiteral("unread"));
}

QVariant LazyTables::make(rowapi::AnyTable table)
{
    if (!m_make.isCallable()) {
        return detail::toQVariant(table);
    }
    const QString type = typeText(table);
    const QJSValue rows
        = m_engine.toScriptValue(QVariant::fromValue(std::make_shared<const rowapi::AnyTable>(std::move(table))));
    return QVariant::fromValue(m_make.call({ QJSValue(type), rows }));
}

std::optional<rowapi::AnyTable> LazyTables::unread(const QVariant& value)
{
    if (!m_unread.isCallable() || value.userType() != qMetaTypeId<QJSValue>()) {
        return std::nullopt;
    }
    const QJSValue object = value.value<QJSValue>();
    const std::shared_ptr<const rowapi::AnyTable> table = handleOf(QVariant::fromValue(m_unread.call({ object })));
    if (table == nullptr || object.property(QStringLiteral("type")).toString() != typeText(*table)) {
        return std::nullopt;
    }
    return *table;
}

QVariant LazyTables::rows(const QVariant& handle)
{
    const std::shared_ptr<const rowapi::AnyTable> table = handleOf(handle);
    if (table == nullptr) {
        return QVariantList();
    }
    return packed(detail::toQVariant(*table).toMap().value(QStringLiteral("content")).toList());
}

QVariant LazyTables::packed(const QVariantList& rows)
{
    QVariantList builders;
    QVariantList runs;
    QVariantList values;
    QStringList last;
    std::vector<QStringList> shapes;
    for (const QVariant& row : rows) {
        if (row.userType() != QMetaType::QVariantMap) {
            return rows;
        }
        const QVariantMap map = row.toMap();
        QStringList keys = map.keys();
        if (runs.isEmpty() || keys != last) {
            auto shape = std::find(shapes.begin(), shapes.end(), keys);
            if (shape == shapes.end()) {
                const QJSValue builder = builderOf(keys);
                if (!builder.isCallable()) {
                    return rows;
                }
                builders.append(QVariant::fromValue(builder));
                shape = shapes.insert(shapes.end(), keys);
            }
            runs.append(static_cast<int>(shape - shapes.begin()));
            runs.append(0);
            last = std::move(keys);
        }
        runs.last() = runs.last().toInt() + 1;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            values.append(it.value());
        }
    }
    return QVariantMap {
        { QStringLiteral("builders"), builders },
        { QStringLiteral("runs"), runs },
        { QStringLiteral("values"), values },
    };
}

QJSValue LazyTables::builderOf(const QStringList& keys)
{
    auto found = m_builders.find(keys);
    if (found == m_builders.end()) {
        found = m_builders.insert(keys, m_engine.evaluate(builderSource(keys)));
    }
    return found.value();
}

} // namespace kelo::backend
