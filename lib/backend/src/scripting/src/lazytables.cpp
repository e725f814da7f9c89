#include "lazytables.h"

#include "archiveconfigurations.h"
#include "fromqvariant.h"
#include "toqvariant.h"

#include <kelo/base/data/usertables/rowserialization.h>
#include <kelo/base/data/usertables/tablescriptvalue.h>
#include <nkqtbase/qvariantoutputarchive.h>

#include <QJSEngine>
#include <QJSValue>
#include <QString>

#include <cereal/types/variant.hpp>
#include <cereal/types/vector.hpp>

#include <string_view>
#include <utility>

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
    return {
        make: function (type, rows) {
            const table = {};
            Object.defineProperty(table, "content", {
                enumerable: true,
                configurable: true,
                get: function () {
                    const value = native.rows(this[handle]);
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
    return detail::toQVariant(*table).toMap().value(QStringLiteral("content"));
}

} // namespace kelo::backend
