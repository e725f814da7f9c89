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
    // Rows built here hold their layout's members, each a number, a text or
    // a truth value as the row guards ask, and an enumeration's member by
    // its name where every value has one: such rows carry the mark, so that
    // the table functions need not test them again right after the read.
    // The mark is the array's own, hidden, and no copy takes it.
    const built = Symbol.for("kelo.tables.builtRows");
    // The rows from the form rows() packs them in: a builder for each shape
    // of row, runs of [builder, count] in row order, every row's values in its
    // keys' order as numbers in one buffer, and the texts they refer to; a
    // list comes as it is.
    function unpack(packed) {
        if (Array.isArray(packed)) {
            return packed;
        }
        const builders = packed.builders, runs = packed.runs, texts = packed.texts;
        const values = new Float64Array(packed.values);
        const rows = [];
        let at = 0;
        for (let r = 0; r < runs.length; r += 2) {
            at = builders[runs[r]](values, texts, at, runs[r + 1], rows);
        }
        if (packed.named) {
            Object.defineProperty(rows, built, { value: true });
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
// by one. It takes count rows from values at `at` and returns where it ended;
// a text is taken from texts by its place (as an integer, which indexes the
// list without being turned into a name), a truth value is the number not 0.
// The keys are the member names of a row layout and the class version key.
QString builderSource(const QStringList& keys, const QString& kinds)
{
    QString members;
    for (qsizetype k = 0; k < keys.size(); ++k) {
        const QByteArray quoted = QJsonDocument(QJsonArray { keys[k] }).toJson(QJsonDocument::Compact);
        const QString name = QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
        const QString value = QStringLiteral("values[at + ") + QString::number(k) + QLatin1Char(']');
        const QChar kind = kinds.at(k);
        members += (k == 0 ? QString() : QStringLiteral(", ")) + name + QStringLiteral(": ")
            + (kind == QLatin1Char('s')        ? QStringLiteral("texts[") + value + QStringLiteral(" | 0]")
                    : kind == QLatin1Char('b') ? value + QStringLiteral(" !== 0")
                                               : value);
    }
    return QStringLiteral("(function (values, texts, at, count, rows) { for (let n = 0; n < count; ++n, at += %1) { "
                          "rows.push({ %2 }); } return at; })")
        .arg(keys.size())
        .arg(members);
}

// A member's value before it takes its place among the row's values;
// `unnamed` where it is an enumeration's value that has no name.
struct Slot {
    double number = 0;
    QString text;
    bool isText = false;
    bool unnamed = false;
};

// The values of rows as the helper takes them: numbers in a buffer, each
// distinct text once.
class PackedValues {
public:
    void reserve(std::size_t count) { m_numbers.reserve(count); }

    void appendNumber(double value) { m_numbers.push_back(value); }

    void appendText(const QString& text)
    {
        auto found = m_places.constFind(text);
        if (found == m_places.cend()) {
            found = m_places.insert(text, static_cast<double>(m_texts.size()));
            m_texts.append(QVariant(text));
        }
        appendNumber(found.value());
    }

    void append(const Slot& slot)
    {
        if (slot.isText) {
            appendText(slot.text);
        } else {
            appendNumber(slot.number);
        }
    }

    QByteArray takeNumbers() const
    {
        return QByteArray(
            reinterpret_cast<const char*>(m_numbers.data()), static_cast<qsizetype>(m_numbers.size() * sizeof(double)));
    }
    // A list of values, which the engine turns into a plain script array
    // with each text converted once.
    QVariantList takeTexts() { return std::move(m_texts); }

private:
    std::vector<double> m_numbers;
    QVariantList m_texts;
    QHash<QString, double> m_places;
};

// How a member's values are handed on: as the script-value archive writes
// them, enums by name, texts as texts, truth values and numbers as they are.
template <class M> constexpr char memberKind()
{
    if constexpr (std::is_enum_v<M> || std::is_same_v<M, QString>) {
        return 's';
    } else if constexpr (std::is_same_v<M, bool>) {
        return 'b';
    } else {
        static_assert(std::is_arithmetic_v<M>, "a row member the script helper cannot hand on");
        return 'n';
    }
}

template <class M> Slot slotOf(const M& value)
{
    if constexpr (std::is_enum_v<M>) {
        const std::string_view name = nkenum::nameIn(nkenum::entries<M>(), value);
        return { 0, QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), true, name.empty() };
    } else if constexpr (std::is_same_v<M, QString>) {
        return { 0, value, true };
    } else if constexpr (std::is_same_v<M, bool>) {
        return { value ? 1.0 : 0.0, {}, false };
    } else {
        return { static_cast<double>(value), {}, false };
    }
}

template <class F> using MemberType = typename std::remove_cvref_t<F>::value_type;

// The rows' values straight from their layout, without a map per row, in the
// order of the keys of the map the script-value archive writes: the members
// of the current class version by name, the first row with the class version.
template <rowapi::Type N> RowValues rowValues(const rowapi::Rows<N>& rows)
{
    const std::uint32_t version = rowapi::tableVersion(N);
    const auto& fields = rowapi::RowLayout<N>::fields;
    std::vector<QString> names;
    std::vector<char> kinds;
    std::apply(
        [&](const auto&... field) {
            ((version >= field.since ? (names.push_back(QString::fromUtf8(field.nameIn(version))),
                  kinds.push_back(memberKind<MemberType<decltype(field)>>()))
                                     : void()),
                ...);
        },
        fields);
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });

    RowValues result;
    result.count = static_cast<qsizetype>(rows.size());
    for (const std::size_t k : order) {
        result.keys.append(names[k]);
        result.kinds.append(QLatin1Char(kinds[k]));
    }
    const QString versionKey = QString::fromLatin1(nkqtbase::detail::output::classVersionKey);
    const auto versionAt
        = std::lower_bound(result.keys.cbegin(), result.keys.cend(), versionKey) - result.keys.cbegin();
    result.firstKeys = result.keys;
    result.firstKeys.insert(versionAt, versionKey);
    result.firstKinds = result.kinds;
    result.firstKinds.insert(versionAt, QLatin1Char('n'));

    PackedValues packed;
    packed.reserve(rows.size() * names.size() + 1);
    std::vector<Slot> row(names.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::size_t k = 0;
        std::apply(
            [&](const auto&... field) {
                ((version >= field.since ? void(row[k++] = slotOf(rows[r].*(field.member))) : void()), ...);
            },
            fields);
        for (std::size_t j = 0; j <= order.size(); ++j) {
            if (r == 0 && static_cast<qsizetype>(j) == versionAt) {
                packed.appendNumber(static_cast<double>(version));
            }
            if (j < order.size()) {
                packed.append(row[order[j]]);
                result.named = result.named && !row[order[j]].unnamed;
            }
        }
    }
    result.numbers = packed.takeNumbers();
    result.texts = packed.takeTexts();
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
    const QJSValue first = builderOf(rows.firstKeys, rows.firstKinds);
    const QJSValue others = builderOf(rows.keys, rows.kinds);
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
        { QStringLiteral("values"), rows.numbers },
        { QStringLiteral("texts"), rows.texts },
        { QStringLiteral("named"), rows.named },
    });
}

QJSValue LazyTables::builderOf(const QStringList& keys, const QString& kinds)
{
    const QPair<QStringList, QString> shape(keys, kinds);
    auto found = m_builders.find(shape);
    if (found == m_builders.end()) {
        found = m_builders.insert(shape, m_engine.evaluate(builderSource(keys, kinds)));
    }
    return found.value();
}

} // namespace kelo::backend
