/*
 * Checks that a large result tree reaches the script with the same values whichever way it
 * crosses. One test builds a tree of 5000 records, passes it through largeResult and lets a script
 * compare it with the engine's toScriptValue. The other covers the inputs that largeResult hands
 * back as the variant they were, and the text plainJson writes.
 */
#include "largeresult.h"

#include <QJSEngine>
#include <QJSValue>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using kelo::backend::largeResult;
using kelo::backend::plainJson;

QVariantMap record(int i)
{
    // Values that a detour through text could lose: an unsigned number above the signed 32-bit
    // range, the smallest subnormal double, one near the largest, minus zero, a control character
    // and an unpaired surrogate.
    return QVariantMap { { "n", i }, { "u", 4000000000u }, { "d", i * 0.1 }, { "tiny", 4.9e-324 }, { "huge", 1.7e308 },
        { "negativeZero", -0.0 }, { "yes", i % 2 == 0 },
        { "text",
            QString::fromUtf8("Ebene \"1\" \\ \xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80") + QChar(0x1F) + QChar(0xD800) },
        { "list", QVariantList { 1.5, QVariantList {}, QVariantMap {} } }, { "0", "index key" } };
}

// A large plain tree arrives in the script exactly as the engine's own conversion makes it.
TEST(LargeResult, ParsedValueEqualsTheEnginesConversion)
{
    QJSEngine engine;
    QVariantList list;
    for (int i = 0; i < 5000; ++i) {
        list.append(QVariant(record(i)));
    }
    const QVariant tree(QVariantMap { { "items", list }, { "name", "drawing" } });
    const QVariant crossed = largeResult(&engine, tree);
    // Fatal, because the comparison below needs a QJSValue inside the variant.
    ASSERT_EQ(crossed.userType(), qMetaTypeId<QJSValue>());
    // The path of the first difference, or "".
    QJSValue difference = engine.evaluate(QStringLiteral(R"((function differ(a, b, at) {
        if (typeof a !== typeof b) return at + ": " + typeof a + " " + typeof b;
        if (typeof a !== "object" || a === null) return Object.is(a, b) ? "" : at + ": " + a + " " + b;
        if (Array.isArray(a) !== Array.isArray(b)) return at + ": array";
        var ka = Object.keys(a), kb = Object.keys(b);
        if (ka.join() !== kb.join()) return at + ": keys " + ka.join() + " / " + kb.join();
        for (var i = 0; i < ka.length; ++i) {
            var d = differ(a[ka[i]], b[ka[i]], at + "." + ka[i]);
            if (d) return d;
        }
        return "";
    }))"));
    // Object.is tells -0 from 0, so a lost sign shows up as a path such as ".items.0.negativeZero:
    // 0 0".
    const QJSValue result = difference.call({ crossed.value<QJSValue>(), engine.toScriptValue(tree), QString() });
    EXPECT_EQ(result.toString().toStdString(), "");
}

TEST(LargeResult, SmallOrNotPlainTreesStayAsTheyAre)
{
    QJSEngine engine;
    const QVariant small(QVariantMap { { "a", 1 } });
    EXPECT_EQ(largeResult(&engine, small), small);
    QVariantList many;
    for (int i = 0; i < 5000; ++i) {
        many.append(QVariant(QVariantMap { { "a", i } }));
    }
    EXPECT_EQ(largeResult(nullptr, many).userType(), QMetaType::QVariantList);
    // Each odd value is appended to a fresh copy of the list, so one such element anywhere must
    // keep the whole list unconverted.
    for (const QVariant& odd : { QVariant(std::numeric_limits<double>::quiet_NaN()), QVariant(),
             QVariant(QByteArray("buffer")), QVariant(QVariantMap { { "__proto__", 1 } }) }) {
        QVariantList list = many;
        list.append(odd);
        EXPECT_FALSE(plainJson(list)) << odd.typeName();
        EXPECT_EQ(largeResult(&engine, list).userType(), QMetaType::QVariantList);
    }
    EXPECT_EQ(plainJson(QVariantList { 1, 0.5, "x", true }), QByteArray(R"([1,0.5,"x",true])"));
}

} // namespace
