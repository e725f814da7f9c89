#include "lazytables.h"

#include "archiveconfigurations.h"
#include "fromqvariant.h"
#include "toqvariant.h"

#include <kelo/base/data/usertables/rowlayout.h>
#include <kelo/base/data/usertables/rowserialization.h>
#include <kelo/base/data/usertables/tablekeys.h>
#include <kelo/base/data/usertables/tablescriptvalue.h>
#include <nkcore/nkenum/nkenum.h>
#include <nkqtbase/qvariantoutputarchive.h>
#include <nkqtbase/qvariantoutputarchive_hooks.h>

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
#include <cstdint>
#include <numeric>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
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
// The keys are the member names of a row layout and the class version key.
QString builderSource(const QStringList& keys)
{
    QString members;
    for (qsizetype k = 0; k < keys.size(); ++k) {
        const QByteArray quoted = QJsonDocument(QJsonArray { keys[k] }).toJson(QJsonDocument::Compact);
        const QString name = QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
        members += (k == 0 ? QString() : QStringLiteral(", ")) + name + QStringLiteral(": values[at + ")
            + QString::number(k) + QLatin1Char(']');
    }
    return QStringLiteral("(function (values, at, count, rows) { for (let n = 0; n < count; ++n, at += %1) { "
                          "rows.push({ %2 }); } return at; })")
        .arg(keys.size())
        .arg(members);
}

// A member's script value as the script-value archive writes it: enums by
// name, the rest as they are.
template <class M> QVariant memberValue(const M& value)
{
    if constexpr (std::is_enum_v<M>) {
        const std::string_view name = nkenum::nameIn(nkenum::entries<M>(), value);
        return QVariant(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    } else {
        return QVariant(value);
    }
}

// The rows' values straight from their layout, without a map per row, in the
// order of the keys of the map the script-value archive writes: the members
// of the current class version by name, the first row with the class version.
template <rowapi::Type N> RowValues rowValues(const rowapi::Rows<N>& rows)
{
    const std::uint32_t version = rowapi::tableVersion(N);
    const auto& fields = rowapi::RowLayout<N>::fields;
    std::vector<QString> names;
    std::apply(
        [&](const auto&... field) {
            ((version >= field.since ? names.push_back(QString::fromUtf8(field.nameIn(version))) : void()), ...);
        },
        fields);
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });

    RowValues result;
    result.count = static_cast<qsizetype>(rows.size());
    for (const std::size_t k : order) {
        result.keys.append(names[k]);
    }
    const QString versionKey = QString::fromLatin1(nkqtbase::detail::output::classVersionKey);
    const auto versionAt
        = std::lower_bound(result.keys.cbegin(), result.keys.cend(), versionKey) - result.keys.cbegin();
    result.firstKeys = result.keys;
    result.firstKeys.insert(versionAt, versionKey);

    result.values.reserve(static_cast<qsizetype>(rows.size() * names.size() + 1));
    std::vector<QVariant> row(names.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::size_t k = 0;
        std::apply(
            [&](const auto&... field) {
                ((version >= field.since ? void(row[k++] = memberValue(rows[r].*(field.member))) : void()), ...);
            },
            fields);
        for (std::size_t j = 0; j <= order.size(); ++j) {
            if (r == 0 && static_cast<qsizetype>(j) == versionAt) {
                result.values.append(QVariant(static_cast<uint>(version)));
            }
            if (j < order.size()) {
                result.values.append(std::move(row[order[j]]));
            }
        }
    }
    return result;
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
    const RowValues values = std::visit([](const auto& rows) { return rowValues(rows); }, *table);
    if (std::optional<QVariant> rows = packed(values)) {
        return *rows;
    }
    return detail::toQVariant(*table).toMap().value(QStringLiteral("content"));
}

std::optional<QVariant> LazyTables::packed(const RowValues& rows)
{
    if (rows.count == 0) {
        return QVariant(QVariantList());
    }
    const QJSValue first = builderOf(rows.firstKeys);
    const QJSValue others = builderOf(rows.keys);
    if (!first.isCallable() || !others.isCallable()) {
        return std::nullopt;
    }
    QVariantList runs { 0, 1 };
    if (rows.count > 1) {
        runs << 1 << static_cast<int>(rows.count - 1);
    }
    return QVariant(QVariantMap {
        { QStringLiteral("builders"), QVariantList { QVariant::fromValue(first), QVariant::fromValue(others) } },
        { QStringLiteral("runs"), runs },
        { QStringLiteral("values"), rows.values },
    });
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
