// tables: the three table sets, the table in force and the conversions, run
// through a real engine.
#include "scriptenginetesting.h"

#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/data/usertables/sizelimit.h>
#include <kelo/base/data/usertables/tablejson.h>
#include <kelo/base/data/usertables/tablekeys.h>
#include <kelo/base/data/usertables/tabletype.h>
#include <kelo/scripting/jstables.h>
#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/logcapture.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

using kelo::backend::MainScriptEngine;
using kelo::testing::LogCapture;
using kelo::testing::runText;

namespace {

class JsTablesTest : public ::testing::Test {
protected:
    QVariant run(const QString& script) { return runText(engine, "t", script).returnValue; }
    QString text(const QString& script) { return run(script).toString(); }

    // The message the script caught, or "no error".
    QString caught(const QString& call)
    {
        return run(QStringLiteral("try { %1; 'no error' } catch (e) { e.message }").arg(call)).toString();
    }

    MainScriptEngine engine { false, false, {}, std::nullopt };
};

const QString steel = R"({type: "sheetMaterial", content: [{identifier: "st", name: "Steel", description: ""}]})";
const QString alu = R"({type: "sheetMaterial", content: [{identifier: "al", name: "Alu", description: ""}]})";

TEST_F(JsTablesTest, TheExternalTableIsInForceOverTheInternalOne)
{
    EXPECT_EQ(run("var t = kelo.tables.get('sheetMaterial'); [t.type, t.content]"),
        QVariant(QVariantList { "sheetMaterial", QVariantList {} }));
    run("kelo.tables.setInternalTable(" + steel + ")");
    EXPECT_EQ(run("kelo.tables.get('sheetMaterial').content[0].identifier"), QVariant("st"));
    run("kelo.tables.setExternalTable(" + alu + ")");
    EXPECT_EQ(run("kelo.tables.get('sheetMaterial').content[0].identifier"), QVariant("al"));
    EXPECT_EQ(run("[kelo.tables.isInternalTable('sheetMaterial'), kelo.tables.isExternalTable('sheetMaterial'), "
                  "kelo.tables.isInternalTable('sheet')]"),
        QVariant(QVariantList { true, true, false }));
    // With the external table in place, setting an internal one is refused and changes nothing.
    LogCapture log;
    const QString refusal = R"(Cannot set internal table "sheetMaterial" as it is already set as external table.)";
    EXPECT_EQ(caught("kelo.tables.setInternalTable(" + alu + ")"), refusal);
    EXPECT_EQ(log.messages(spdlog::level::err), std::vector<std::string> { "[js]: " + refusal.toStdString() });
    run("kelo.tables.removeExternalTable('sheetMaterial')");
    EXPECT_EQ(run("kelo.tables.get('sheetMaterial').content[0].identifier"), QVariant("st"));
    // Removing a type that is not held is no error.
    EXPECT_EQ(caught("kelo.tables.removeExternalTable('sheet')"), "no error");
    run("kelo.tables.removeInternalTable('sheetMaterial')");
    EXPECT_EQ(run("kelo.tables.get('sheetMaterial').content.length"), QVariant(0));
}

TEST_F(JsTablesTest, SettingATypeAgainKeepsItsPlace)
{
    QVariantList announced;
    QObject::connect(&engine, &kelo::backend::ScriptEngineBase::internalTablesChanged,
        [&](const kelo::rowapi::AnyTables& tables) { announced.push_back(static_cast<int>(tables.size())); });
    run("kelo.tables.setInternalTable(" + steel + ")");
    run(R"(kelo.tables.setInternalTable({type: "sheetStock", content: []}))");
    run("kelo.tables.setInternalTable(" + alu + ")");
    EXPECT_EQ(announced, (QVariantList { 1, 2, 2 }));
    EXPECT_EQ(run("kelo.tables.get('sheetMaterial').content[0].identifier"), QVariant("al"));
}

TEST_F(JsTablesTest, BadArgumentsEndTheCallWithTheConversionError)
{
    struct Case {
        const char* call;
        const char* message;
    };
    const std::vector<Case> cases {
        { "kelo.tables.isExternalTable(3)",
            R"(Error converting script argument of type TableType (argument 1 "type" is a number) for function )"
            R"("isExternalTable")" },
        { "kelo.tables.parseJson('Sheet', {})",
            R"(Error converting script argument of type string (argument 2 "json" is an object) for function )"
            R"("parseJson")" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(caught(c.call), QString::fromUtf8(c.message));
    }
    // A name that is no table's (one of another case too) is answered with
    // the names there are.
    for (const char* name : { "rates", "Sheet" }) {
        SCOPED_TRACE(name);
        const QString message = caught(QStringLiteral("kelo.tables.get('%1')").arg(QLatin1String(name)));
        EXPECT_TRUE(message.startsWith(
            QStringLiteral(R"(Error converting script argument of type TableType (argument 1 "identifier" is "%1", )"
                           R"(which is not one of its names: "sheetMaterial", "sheetMaterialDensity", )")
                .arg(QLatin1String(name))))
            << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral(R"(") for function "get")"))) << message.toStdString();
        for (const char* known : { R"("transportationCosts", )", R"("sheet", )", R"("tubeMaterialScrapValue")" }) {
            EXPECT_TRUE(message.contains(QLatin1String(known))) << known << " in " << message.toStdString();
        }
    }
    // A table that does not read leaves the sets untouched.
    const QString refused = caught(R"(kelo.tables.setInternalTable({type: "Sheet", content: []}))");
    EXPECT_TRUE(refused.startsWith("Error converting script argument of type ")
        && refused.endsWith(R"( for function "setInternalTable")"))
        << refused.toStdString();
    EXPECT_EQ(run("kelo.tables.isInternalTable('sheet')"), QVariant(false));

    // Content that is no list of rows is refused; the table held stays as it was.
    run("kelo.tables.setInternalTable(" + steel + ")");
    for (const char* content : { R"("abc")", "5", "{}", "null", "undefined" }) {
        SCOPED_TRACE(content);
        for (const char* function : { "setInternalTable", "setExternalTable" }) {
            const QString message = caught(QStringLiteral(R"(kelo.tables.%1({type: "sheetMaterial", content: %2}))")
                                               .arg(QLatin1String(function), QLatin1String(content)));
            EXPECT_TRUE(message.startsWith("Error converting script argument of type ")
                && message.endsWith(QStringLiteral(R"( for function "%1")").arg(QLatin1String(function))))
                << message.toStdString();
        }
        EXPECT_EQ(run("kelo.tables.get('sheetMaterial').content.length"), QVariant(1));
        EXPECT_EQ(run("kelo.tables.isExternalTable('sheetMaterial')"), QVariant(false));
    }
}

TEST_F(JsTablesTest, JsonTextsAndDefaultsRoundTrip)
{
    EXPECT_GT(run("kelo.tables.getDefault('bendDeduction').content.length").toInt(), 0);
    EXPECT_EQ(run("kelo.tables.get('bendDeduction').content.length"), QVariant(0)) << "defaults touch no set";
    run("kelo.tables.setInternalTable(kelo.tables.getDefault('sheetMaterial'))");
    EXPECT_EQ(run("JSON.stringify(kelo.tables.parseJson('sheetMaterial', kelo.tables.toJson('sheetMaterial'))) "
                  "== JSON.stringify(kelo.tables.get('sheetMaterial'))"),
        QVariant(true));
    // A row that is no object does not read, and text that is no JSON array is
    // no table at all: neither may stand for a table without rows.
    for (const char* json : { "'[5]'", "'{not json'", "'{'", "'\"text\"'", "'5'", "''", "'null'",
             "kelo.tables.toJson('sheetMaterial').slice(0, -40)" }) {
        EXPECT_EQ(text(QStringLiteral("typeof kelo.tables.parseJson('sheetMaterial', %1)").arg(json)), "undefined")
            << json;
    }
    EXPECT_EQ(run("kelo.tables.parseJson('sheetMaterial', '[]').content.length"), QVariant(0));
    EXPECT_EQ(text("kelo.tables.parseJson('sheetMaterial', '[]').type"), "sheetMaterial");
}

// A value that is not of its member's kind makes the text no table of its
// type, as a missing member does; what the program writes itself, every
// default table among it, reads back as it was.
TEST_F(JsTablesTest, AValueNotOfItsMembersKindMakesTheTextNoTable)
{
    for (std::size_t index = 0; index < std::variant_size_v<kelo::rowapi::AnyTable>; ++index) {
        const auto name = QString::fromLatin1(kelo::rowapi::typeName(static_cast<kelo::rowapi::Type>(index)).data());
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(
            run(QStringLiteral("kelo.tables.setInternalTable(kelo.tables.getDefault('%1'));"
                               "var back = kelo.tables.parseJson('%1', kelo.tables.toJson('%1'));"
                               "back !== undefined && JSON.stringify(back) === JSON.stringify(kelo.tables.get('%1'))")
                    .arg(name)),
            QVariant(true));
    }
    const QString row = QStringLiteral("{\"name\": %1, \"type\": %2, \"value\": %3, \"description\": \"\"}");
    const QString taken = row.arg("\"a\"", "\"piece\"", "2.5");
    ASSERT_EQ(
        run(QStringLiteral("kelo.tables.parseJson('surcharge', '[%1]').content[0].value").arg(taken)), QVariant(2.5));
    const QString refused[] = { row.arg("\"a\"", "\"piece\"", "\"2,5\""), row.arg("\"a\"", "\"piece\"", "\"\""),
        row.arg("\"a\"", "\"piece\"", "\"abc\""), row.arg("\"a\"", "\"piece\"", "\"12 EUR\""),
        row.arg("\"a\"", "\"piece\"", "\"2.5\""), row.arg("\"a\"", "\"piece\"", "true"),
        row.arg("null", "\"piece\"", "1"), row.arg("5", "\"piece\"", "1"), row.arg("\"a\"", "false", "1") };
    for (const QString& bad : refused) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_EQ(
            text(QStringLiteral("typeof kelo.tables.parseJson('surcharge', '[%1, %2]')").arg(taken, bad)), "undefined");
    }
}

// A default table looks and behaves as one converted at once, whether its rows
// are read, replaced, or handed back unread.
TEST_F(JsTablesTest, DefaultTablesConvertTheirRowsWhenRead)
{
    const QString eager = text("JSON.stringify(kelo.tables.parseJson('sheet', kelo.tables.toJson('sheet')))");
    run("kelo.tables.setInternalTable(kelo.tables.getDefault('sheet'))");
    const QString stored = text("JSON.stringify(kelo.tables.get('sheet'))");
    EXPECT_EQ(text("JSON.stringify(kelo.tables.getDefault('sheet'))"), stored);
    EXPECT_EQ(run("kelo.tables.get('sheet').content.length"), run("kelo.tables.getDefault('sheet').content.length"));
    EXPECT_NE(eager, QString());

    struct Case {
        const char* script;
        QVariant expected;
    };
    const std::vector<Case> cases {
        { "Object.keys(kelo.tables.getDefault('sheet')).join()", "content,type" },
        { "var t = kelo.tables.getDefault('sheet'); t.content; Object.keys(t).join()", "content,type" },
        { "var t = kelo.tables.getDefault('sheet'); t.content; var d = Object.getOwnPropertyDescriptor(t, 'content');"
          "[d.writable, d.enumerable, d.configurable, Array.isArray(d.value)].join()",
            "true,true,true,true" },
        { "var t = kelo.tables.getDefault('sheet'); t.content === t.content", true },
        { "kelo.tables.getDefault('sheet').content[0].serialization_version", 3 },
        { "var t = kelo.tables.getDefault('sheet'); t.content = []; t.content.length", 0 },
        // Handed on after the rows were replaced, read, or the type changed:
        // what the object holds now counts.
        { "var t = kelo.tables.getDefault('surcharge'); t.content = [];"
          "kelo.tables.setInternalTable(t); kelo.tables.get('surcharge').content.length",
            0 },
        { "var t = kelo.tables.getDefault('surcharge'); t.content.pop();"
          "kelo.tables.setInternalTable(t); kelo.tables.get('surcharge').content.length",
            run("kelo.tables.getDefault('surcharge').content.length").toInt() - 1 },
        { "var t = kelo.tables.getDefault('sheetMaterial'); t.type = 'sheetCuttingMaterial';"
          "kelo.tables.setInternalTable(t); kelo.tables.get('sheetCuttingMaterial').content[3].identifier",
            "global-AlMg3" },
        // A copy reads the rows through the accessor.
        { "kelo.tables.setExternalTable(Object.assign({}, kelo.tables.getDefault('packaging')));"
          "kelo.tables.get('packaging').content.length",
            run("kelo.tables.getDefault('packaging').content.length") },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.script), c.expected) << c.script;
    }
    // The unread table as a script's result converts with its rows.
    EXPECT_EQ(run("kelo.tables.getDefault('sheetMaterial')").toMap().value("content").toList().size(), 4);
}

TEST_F(JsTablesTest, FindErrorsChecksTheTablesInForce)
{
    EXPECT_EQ(run("kelo.tables.findErrors()"), QVariant(QVariantList {}));
    // A sheet that names a material no table holds.
    run(R"(kelo.tables.setExternalTable({type: "sheet", content: [{identifier: "s", name: "S",
           sheetMaterialId: "missing", dimX: 1000, dimY: 500, thickness: 2, description: ""}]}))");
    const auto errors = run("kelo.tables.findErrors()").toList();
    ASSERT_FALSE(errors.isEmpty());
    bool referred = false;
    for (const auto& error : errors) {
        const auto map = error.toMap();
        const auto content = map.value("content").toMap();
        if (map.value("type") == "referredEntryMissing" && content.value("affectedRowType") == "sheet") {
            EXPECT_EQ(content.value("referredId"), QVariant("missing"));
            referred = true;
        }
    }
    EXPECT_TRUE(referred);
}

TEST_F(JsTablesTest, DeliveriesReplaceTheInternalSetAndPermissionsFollowTheStore)
{
    EXPECT_EQ(run("JSON.stringify(kelo.tables.permissions())"), QVariant(R"({"read":false,"write":false})"));
    emit engine.databasePermissionsChanged(kelo::DatabasePermissions(1));
    EXPECT_EQ(run("JSON.stringify(kelo.tables.permissions())"), QVariant(R"({"read":true,"write":false})"));

    run("kelo.tables.setInternalTable(" + steel + ")");
    kelo::rowapi::AnyTables delivered;
    delivered.emplace_back(std::in_place_index<static_cast<std::size_t>(kelo::rowapi::Type::sheetStock)>);
    emit engine.databaseTablesChanged(delivered, kelo::DbStateMap {});
    EXPECT_EQ(run("[kelo.tables.isInternalTable('sheetMaterial'), kelo.tables.isInternalTable('sheetStock')]"),
        QVariant(QVariantList { false, true }));
}

// The tables each commit sent, by type name.
struct Sent {
    explicit Sent(MainScriptEngine& engine)
    {
        QObject::connect(&engine, &kelo::backend::ScriptEngineBase::setDatabaseTables,
            [this](const kelo::rowapi::AnyTables& tables) {
                QStringList names;
                for (const auto& table : tables) {
                    names << QString::fromLatin1(
                        kelo::rowapi::typeName(static_cast<kelo::rowapi::Type>(table.index())).data());
                }
                commits.push_back(names.join(','));
            });
    }
    std::vector<QString> commits;
};

TEST_F(JsTablesTest, CommitSendsWhatTheStoreDoesNotHoldUntilTheStoreDeliversIt)
{
    Sent sent(engine);
    // Nothing delivered yet: every internal table counts as changed.
    run("kelo.tables.setInternalTable(" + steel + ")");
    run(R"(kelo.tables.setInternalTable({type: "sheetStock", content: []}))");
    EXPECT_EQ(text("typeof kelo.tables.commit()"), "undefined");
    ASSERT_EQ(sent.commits, std::vector<QString> { "sheetMaterial,sheetStock" });
    // The store never confirmed (a dropped write): the next commit sends the tables again
    // instead of taking them as stored.
    run("kelo.tables.commit()");
    EXPECT_EQ(sent.commits.size(), 2u);

    // The store delivers: sheetMaterial from a key of the current version,
    // sheetStock without one.
    kelo::rowapi::AnyTables delivered;
    run("kelo.tables.setInternalTable(" + steel + ")");
    kelo::DbStateMap state;
    const auto material = kelo::rowapi::Type::sheetMaterial;
    state.entries[0]
        = { 0, static_cast<std::int32_t>(kelo::rowapi::tableVersion(material)), kelo::DbStateMap::Kind::current };
    state.entries[static_cast<std::size_t>(kelo::rowapi::Type::sheetStock)].kind = kelo::DbStateMap::Kind::fetched;
    {
        // Take the engine's own copy of the tables as the delivery.
        kelo::rowapi::AnyTables internal;
        const auto connection = QObject::connect(&engine, &kelo::backend::ScriptEngineBase::internalTablesChanged,
            [&](const kelo::rowapi::AnyTables& tables) { internal = tables; });
        run(R"(kelo.tables.setInternalTable({type: "sheetStock", content: []}))");
        QObject::disconnect(connection);
        delivered = internal;
    }
    emit engine.databaseTablesChanged(delivered, state);
    sent.commits.clear();
    run("kelo.tables.commit()");
    EXPECT_EQ(sent.commits, std::vector<QString> { "sheetStock" }) << "a table tied to no key is always sent";
    // A changed material goes out; so does an unchanged one that the store
    // holds under no key of its own.
    run("kelo.tables.setInternalTable(" + alu + ")");
    run("kelo.tables.removeInternalTable('sheetStock')");
    run("kelo.tables.commit()");
    state.entries[0].kind = kelo::DbStateMap::Kind::fetched;
    emit engine.databaseTablesChanged(delivered, state);
    run("kelo.tables.removeInternalTable('sheetStock')");
    run("kelo.tables.commit()");
    EXPECT_EQ(sent.commits, (std::vector<QString> { "sheetStock", "sheetMaterial", "sheetMaterial" }));
}

TEST_F(JsTablesTest, ATableOverTheSizeLimitStopsTheWholeCommit)
{
    Sent sent(engine);
    run(R"(kelo.tables.setInternalTable({type: "sheetStock", content: []}))");
    run(QStringLiteral(R"(kelo.tables.setInternalTable({type: "sheetMaterial", content: [{identifier: "big",
        name: "", description: "x".repeat(%1)}]}))")
            .arg(kelo::backend::tableSizeLimit));
    LogCapture log;
    EXPECT_EQ(caught("kelo.tables.commit()"),
        "Table sheetMaterial exceeds size limit.  Tables are not synchronized with DB server.");
    EXPECT_TRUE(sent.commits.empty());
}

TEST_F(JsTablesTest, ATableStoredUnderAnOlderTableVersionIsSentAgain)
{
    Sent sent(engine);
    const auto type = kelo::rowapi::Type::sheetCuttingMaterialMapping;
    const auto current = static_cast<std::int32_t>(kelo::rowapi::tableVersion(type));
    ASSERT_GT(current, 0);
    kelo::rowapi::AnyTables delivered;
    delivered.emplace_back(std::in_place_index<static_cast<std::size_t>(type)>);
    struct Case {
        std::int32_t storedVersion;
        std::size_t commits;
    };
    for (const auto& c : { Case { current, 0 }, Case { current - 1, 1 }, Case { current + 1, 0 } }) {
        SCOPED_TRACE(c.storedVersion);
        kelo::DbStateMap state;
        state.entries[static_cast<std::size_t>(type)] = { 0, c.storedVersion, kelo::DbStateMap::Kind::current };
        emit engine.databaseTablesChanged(delivered, state);
        sent.commits.clear();
        run("kelo.tables.commit()");
        EXPECT_EQ(sent.commits.size(), c.commits);
    }
}

TEST_F(JsTablesTest, SerialisedTablesReadBackInTheirOrder)
{
    run("kelo.tables.setInternalTable(" + steel + ")");
    run("kelo.tables.setExternalTable(" + alu + ")");
    // The table in force is written, a type listed twice twice, a type held by
    // no set as an empty table.
    EXPECT_EQ(run("var back = kelo.tables.deserialize(kelo.tables.serialize(['sheetMaterial', 'sheet', "
                  "'sheetMaterial'])); JSON.stringify(back.map(function(t) { return [t.type, t.content.map("
                  "function(r) { return r.identifier; })]; }))"),
        QVariant(R"([["sheetMaterial",["al"]],["sheet",[]],["sheetMaterial",["al"]]])"));
    EXPECT_EQ(run("kelo.tables.serialize([]) instanceof ArrayBuffer"), QVariant(true));
    EXPECT_EQ(run("kelo.tables.deserialize(kelo.tables.serialize([])).length"), QVariant(0));
    // Defaults survive the byte form whole.
    run("kelo.tables.setInternalTable(kelo.tables.getDefault('bendDeduction'))");
    EXPECT_EQ(run("JSON.stringify(kelo.tables.deserialize(kelo.tables.serialize(['bendDeduction']))[0]) == "
                  "JSON.stringify(kelo.tables.get('bendDeduction'))"),
        QVariant(true));

    // A name of no table is answered with every name there is.
    const struct {
        const char* call;
        const char* start;
        const char* function;
    } refusals[] = {
        { "kelo.tables.serialize(['sheet', 'Sheet'])",
            R"(Error converting script argument of type readonly Readonly<TableType>[] (argument 1 "tableTypes", field "[1]" is )"
            R"("Sheet", which is not one of its names: "sheetMaterial", )",
            "serialize" },
        { "kelo.tables.name('Sheet')",
            R"(Error converting script argument of type TableType (argument 1 "tableType" is "Sheet", which is not one of )"
            R"(its names: "sheetMaterial", )",
            "name" },
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.call);
        const QString message = caught(refusal.call);
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(refusal.start))) << message.toStdString();
        EXPECT_TRUE(message.endsWith(
            QStringLiteral(R"("tubeMaterialScrapValue") for function "%1")").arg(QLatin1String(refusal.function))))
            << message.toStdString();
    }
}

// The content is read as every byte argument is: a text as its UTF-8 bytes,
// a value without a byte form as no bytes, which hold no tables.
TEST_F(JsTablesTest, TextsAreReadAsTheirBytesOtherValuesAsNone)
{
    // The bytes of tables without rows are all below 128, so the text of one
    // character per byte has exactly these bytes as its UTF-8 form.
    const QString asText
        = QStringLiteral("var bytes = new Uint8Array(kelo.tables.serialize(%1)), text = '';"
                         " for (var i = 0; i < bytes.length; ++i) text += String.fromCharCode(bytes[i]);"
                         " Array.prototype.every.call(bytes, function (b) { return b < 128; })"
                         " ? JSON.stringify(kelo.tables.deserialize(text)) : 'not ASCII'");
    EXPECT_EQ(
        text(asText.arg("['sheet', 'process']")), R"([{"content":[],"type":"sheet"},{"content":[],"type":"process"}])");
    EXPECT_EQ(text(asText.arg("[]")), "[]");
    for (const char* value : { "'text'", "''", "{}", "[]", "[1, 2]", "null", "undefined", "5", "true" }) {
        SCOPED_TRACE(value);
        EXPECT_EQ(text(QStringLiteral("try { typeof kelo.tables.deserialize(%1) } catch (e) { e.message }").arg(value)),
            "undefined");
    }
}

// A typed array or a DataView is read as the bytes it views, wherever they
// lie in its buffer; the buffer's other bytes are no part of it.
TEST_F(JsTablesTest, TypedArraysAndDataViewsAreReadAsTheBytesTheyView)
{
    run("kelo.tables.setInternalTable(" + steel
        + ");"
          "var whole = new Uint8Array(kelo.tables.serialize(['sheetMaterial', 'sheet']));"
          "var padded = new Uint8Array(whole.length + 7); padded.fill(255); padded.set(whole, 3);"
          "var expected = JSON.stringify(kelo.tables.deserialize(whole.buffer));");
    ASSERT_EQ(run("kelo.tables.deserialize(whole.buffer).length"), QVariant(2));
    for (const char* view :
        { "whole", "new Uint8Array(padded.buffer, 3, whole.length)", "padded.subarray(3, 3 + whole.length)",
            "new Int8Array(padded.buffer, 3, whole.length)", "new Uint8ClampedArray(padded.buffer, 3, whole.length)",
            "new DataView(padded.buffer, 3, whole.length)", "new DataView(whole.buffer)" }) {
        SCOPED_TRACE(view);
        EXPECT_EQ(
            run(QStringLiteral("JSON.stringify(kelo.tables.deserialize(%1)) === expected").arg(view)), QVariant(true));
    }
    EXPECT_EQ(text("typeof kelo.tables.deserialize(new Uint8Array(0))"), "undefined");
}

// The bytes of tables end with the last table: anything after it (a byte of
// damage, a second copy run on) makes them no tables.
TEST_F(JsTablesTest, BytesAfterTheLastTableReadAsUndefined)
{
    run("kelo.tables.setInternalTable(" + steel
        + ");"
          "var whole = new Uint8Array(kelo.tables.serialize(['sheetMaterial', 'sheet']));"
          "function padded(extra) { var b = new Uint8Array(whole.length + extra.length); b.set(whole, 0);"
          "  b.set(extra, whole.length); return b.buffer; }");
    ASSERT_EQ(run("kelo.tables.deserialize(whole.buffer).length"), QVariant(2));
    for (const char* extra : { "[0]", "[0, 0, 0, 0]", "[255]", "Array.prototype.slice.call(whole)" }) {
        SCOPED_TRACE(extra);
        EXPECT_EQ(text(QStringLiteral("typeof kelo.tables.deserialize(padded(%1))").arg(extra)), "undefined");
    }
}

// Bytes from files and requests: any damage reads as undefined, and no count
// in the bytes makes the reader allocate beyond what the bytes can hold.
TEST_F(JsTablesTest, DamagedOrForgedBytesReadAsUndefined)
{
    run("kelo.tables.setInternalTable(" + steel
        + ");"
          R"(kelo.tables.setInternalTable({type: "sheet", content: [{identifier: "s", name: "S",
           sheetMaterialId: "st", dimX: 1000, dimY: 500, thickness: 2, description: ""}]});
           var whole = kelo.tables.serialize(['sheetMaterial', 'sheet']))");
    EXPECT_EQ(run("var read = 0; for (var n = 0; n < whole.byteLength; ++n) {"
                  "  if (kelo.tables.deserialize(whole.slice(0, n)) !== undefined) ++read; } read"),
        QVariant(0))
        << "every truncation fails";
    EXPECT_EQ(run("kelo.tables.deserialize(whole).length"), QVariant(2));

    // Random bytes, and random bytes behind a valid head, with a fixed seed.
    EXPECT_EQ(run(R"(var seed = 12345;
        function next() { seed = (seed * 1103515245 + 12345) % 2147483648; return seed >> 16; }
        var odd = [];
        for (var round = 0; round < 300; ++round) {
            var bytes = new Uint8Array(1 + next() % 200);
            for (var i = 0; i < bytes.length; ++i) bytes[i] = next() & 255;
            if (round % 2 == 0) { bytes[0] = 1; bytes[1] = bytes[2] = bytes[3] = bytes[4] = 0; }
            var back = kelo.tables.deserialize(bytes.buffer);
            if (back !== undefined && !Array.isArray(back)) odd.push(round);
        }
        odd.length)"),
        QVariant(0));

    // Counts that promise more than the bytes hold: tables, rows, a text.
    const char* forged[] = {
        // flag, version, table count 2^60
        "[1, 0,0,0,0, 0,0,0,0,0,0,0,16]",
        // one table of type sheet (21) with 2^40 rows
        "[1, 0,0,0,0, 1,0,0,0,0,0,0,0, 21,0,0,0, 0,0,0,0,0,1,0,0]",
        // one sheetMaterial row whose identifier claims 2^62 bytes
        "[1, 0,0,0,0, 1,0,0,0,0,0,0,0, 0,0,0,0, 1,0,0,0,0,0,0,0, 0,0,0,0, 0,0,0,0,0,0,0,64]",
        // a type number outside the 57 types
        "[1, 0,0,0,0, 1,0,0,0,0,0,0,0, 57,0,0,0, 0,0,0,0,0,0,0,0]",
    };
    for (const char* bytes : forged) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(
            text(QStringLiteral("typeof kelo.tables.deserialize(new Uint8Array(%1).buffer)").arg(bytes)), "undefined");
    }
}

// Tables saved by a newer program, whose rows or whose record around them
// have a newer class version: undefined, as for damaged bytes, but the log
// says which record and which versions, and the tables in force stay.
TEST_F(JsTablesTest, BytesOfANewerProgramReadAsUndefined)
{
    run("kelo.tables.setInternalTable(" + steel
        + ");"
          R"(kelo.tables.setInternalTable({type: "sheet", content: [{identifier: "s", name: "S",
           sheetMaterialId: "st", dimX: 1000, dimY: 500, thickness: 2, description: ""}]});
           var whole = new Uint8Array(kelo.tables.serialize(['sheetMaterial', 'sheet']));
           function changed(at, value) { var b = whole.slice(); b[at] = value; return b.buffer; })");
    // The content's version behind the byte-order flag; the sheet rows'
    // behind the whole sheetMaterial table and the sheet table's number and
    // row count.
    ASSERT_EQ(run("kelo.tables.deserialize(changed(1, 0)).length"), QVariant(2));
    ASSERT_EQ(run("whole[72]"), QVariant(3));
    const struct {
        int at;
        int version;
        std::string refusal;
    } cases[] = {
        { 1, 1, "unsupported version 1 of kelo::SerializationContent (this program reads up to version 0)" },
        { 72, 4,
            "unsupported version 4 of kelo::rowapi::Row<kelo::rowapi::Type::sheet> (this program reads up to "
            "version 3)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        LogCapture log;
        EXPECT_EQ(text(QStringLiteral("typeof kelo.tables.deserialize(changed(%1, %2))").arg(c.at).arg(c.version)),
            "undefined");
        EXPECT_EQ(
            log.messages(spdlog::level::warn), std::vector<std::string> { "Serialized tables refused: " + c.refusal });
    }
    EXPECT_EQ(run("kelo.tables.get('sheet').content[0].identifier"), QVariant("s"));
}

// With a store attached, the store's answer decides: a refusal ends the call
// with the store's reason and leaves the tables changed, a confirmation makes
// them the stored ones. An answer for a commit that is no longer waiting is
// not taken for the next one.
TEST_F(JsTablesTest, TheStoresAnswerDecidesWhatCountsAsStored)
{
    auto* tables = engine.findChild<kelo::backend::JsTables*>();
    ASSERT_NE(tables, nullptr);
    tables->setStoreAttached(true);
    const QString readOnly = "Database is read-only.  Tables are not synchronized with DB server.";
    std::vector<QString> answers;
    Sent sent(engine);
    QObject::connect(
        &engine, &kelo::backend::ScriptEngineBase::setDatabaseTables, [&](const kelo::rowapi::AnyTables& sentTables) {
            const QString answer = answers.at(sent.commits.size() - 1);
            if (answer == "stored") {
                tables->onTablesStored(sentTables);
            } else if (answer != "none") {
                tables->onTablesNotStored(sentTables, answer);
            }
        });

    run("kelo.tables.setInternalTable(" + steel + ")");
    answers = { readOnly, "stored" };
    LogCapture log;
    EXPECT_EQ(caught("kelo.tables.commit()"), readOnly);
    EXPECT_EQ(caught("kelo.tables.commit()"), "no error") << "the refused table goes out again";
    EXPECT_EQ(sent.commits.size(), 2u);
    EXPECT_EQ(caught("kelo.tables.commit()"), "no error");
    EXPECT_EQ(sent.commits.size(), 2u) << "a stored table is not sent again";

    // A late answer of an abandoned commit is logged, not taken.
    tables->onTablesNotStored({}, "late");
    EXPECT_EQ(log.messages(spdlog::level::warn),
        std::vector<std::string> { "tables.commit(): late answer of the table storage ignored: late" });
    run("kelo.tables.setInternalTable(" + alu + ")");
    answers.push_back("stored");
    EXPECT_EQ(caught("kelo.tables.commit()"), "no error");
    EXPECT_EQ(sent.commits, (std::vector<QString> { "sheetMaterial", "sheetMaterial", "sheetMaterial" }));
}

// A table of every type with three rows of initial values.
template <std::size_t... I> std::vector<kelo::rowapi::AnyTable> initialRows(std::index_sequence<I...>)
{
    return { kelo::rowapi::AnyTable(
        std::in_place_index<I>, kelo::rowapi::Rows<static_cast<kelo::rowapi::Type>(I)>(3))... };
}

// The rows of the table in force reach a script as the whole table converted
// at once gives them: the same values, members in the same order, the class
// version with the first row only, and plain objects. Every type, with the
// rows of its default and with rows of initial values.
TEST_F(JsTablesTest, TheRowsOfATableInForceReadAsTheTableConvertedAtOnce)
{
    int compared = 0;
    for (std::size_t i = 0; i < kelo::rowapi::tableTypeCount; ++i) {
        const std::string_view name = kelo::rowapi::typeName(static_cast<kelo::rowapi::Type>(i));
        const QString type = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
        if (run(QStringLiteral("kelo.tables.getDefault('%1').content.length").arg(type)).toInt() == 0) {
            continue;
        }
        run(QStringLiteral("kelo.tables.setExternalTable(kelo.tables.getDefault('%1'))").arg(type));
        const QString atOnce
            = QStringLiteral("kelo.tables.parseJson('%1', kelo.tables.toJson('%1')).content").arg(type);
        const QString read = QStringLiteral("kelo.tables.get('%1').content").arg(type);
        EXPECT_EQ(text("JSON.stringify(" + read + ")"), text("JSON.stringify(" + atOnce + ")")) << name;
        EXPECT_EQ(run(read
                      + ".every((row, n) => Object.getPrototypeOf(row) === Object.prototype"
                        " && Object.keys(row).includes('serialization_version') === (n === 0))"),
            QVariant(true))
            << name;
        ++compared;
    }
    EXPECT_GT(compared, 30);

    // Types without default rows: three rows of initial values each, as JSON
    // text into the table in force.
    for (const kelo::rowapi::AnyTable& table : initialRows(std::make_index_sequence<kelo::rowapi::tableTypeCount>())) {
        const std::string_view name = kelo::rowapi::typeName(static_cast<kelo::rowapi::Type>(table.index()));
        const QString type = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
        const QByteArray quoted = QJsonDocument(QJsonArray { kelo::tableToJson(table) }).toJson(QJsonDocument::Compact);
        const QString json = QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
        run(QStringLiteral("kelo.tables.setExternalTable(kelo.tables.parseJson('%1', %2))").arg(type, json));
        EXPECT_EQ(text("JSON.stringify(kelo.tables.get('" + type + "').content)"),
            text("JSON.stringify(kelo.tables.parseJson('" + type + "', kelo.tables.toJson('" + type + "')).content)"))
            << name;
        EXPECT_EQ(run("kelo.tables.get('" + type + "').content.length"), QVariant(3)) << name;
    }

    // Texts a script set come back as they were, one row as well as many.
    run(R"(kelo.tables.setExternalTable({type: "sheetMaterial", content: [
        {identifier: "q\"u'o\\te", name: "\u00e4\u20ac\ud83d\ude00", description: ""}]}))");
    EXPECT_EQ(text("JSON.stringify(kelo.tables.get('sheetMaterial').content)"),
        text("JSON.stringify(kelo.tables.parseJson('sheetMaterial', kelo.tables.toJson('sheetMaterial')).content)"));
    EXPECT_EQ(text("kelo.tables.get('sheetMaterial').content[0].identifier"), QStringLiteral("q\"u'o\\te"));
}

TEST_F(JsTablesTest, DisplayNames)
{
    EXPECT_EQ(text("kelo.tables.name('setting')"), "");
    EXPECT_FALSE(text("kelo.tables.name('sheetMaterial')").isEmpty());
}

} // namespace
