#pragma once
// Tables handed to scripts whose rows become script values only when a script
// reads them. Such a table is an object with "content" and "type" like any
// other; reading or assigning "content" turns it into a plain one for good. A
// table that goes back to the native side unread is taken as it is, without
// converting its rows twice.

#include <kelo/base/data/usertables/anytable.h>

#include <QByteArray>
#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>

class QJSEngine;

namespace kelo::backend {

// A table's rows as the helper takes them: every row's values in the order of
// its keys as numbers (a text as its place among the distinct texts, a truth
// value as 0 or 1), the first row's keys with the class version and the
// others', of each key whether its values are numbers, texts or truth
// values ('n', 's', 'b'), and whether every enumeration's value has a name.
struct RowValues {
    QStringList firstKeys;
    QStringList keys;
    QString firstKinds;
    QString kinds;
    QByteArray numbers;
    QVariantList texts;
    qsizetype count = 0;
    bool named = true;
};

// The per-engine part: the script helper and the object it reads rows from.
// Lives as a child of its engine.
class LazyTables : public QObject {
    Q_OBJECT

public:
    // The one of `engine`, made on first use.
    static LazyTables& of(QJSEngine& engine);

    // The table as a script value whose rows are converted when first read.
    QVariant make(rowapi::AnyTable table);

    // The table behind a script value that make() gave and whose rows were
    // neither read nor replaced, and whose type is still its own; otherwise
    // nothing, and the caller converts the value as usual.
    std::optional<rowapi::AnyTable> unread(const QVariant& value);

    // Called by the helper when a script reads the rows.
    Q_INVOKABLE QVariant rows(const QVariant& handle);

private:
    explicit LazyTables(QJSEngine& engine);

    // The rows in the form the helper builds them from; nothing when a
    // builder does not compile.
    std::optional<QVariant> packed(const RowValues& rows);
    // The builder of rows with these keys and kinds of values, made once per engine.
    QJSValue builderOf(const QStringList& keys, const QString& kinds);

    QJSEngine& m_engine;
    QJSValue m_make;
    QJSValue m_unread;
    QHash<QPair<QStringList, QString>, QJSValue> m_builders;
};

} // namespace kelo::backend

Q_DECLARE_METATYPE(std::shared_ptr<const kelo::rowapi::AnyTable>)
