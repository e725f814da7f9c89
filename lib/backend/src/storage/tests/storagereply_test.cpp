// Reading the service's reply bodies into database machine events.
#include "storagereply.h"
#include "tablekeyselection.h"

#include <kelo/testing/logcapture.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelo::backend {
namespace {

// Names the event's alternative, so a whole reply can be compared as a list of words. An
// alternative without a name here shows up as "other" in the failed comparison.
const char* kindOf(const databasefsm::Event& event)
{
    if (std::holds_alternative<databasefsm::Error>(event)) {
        return "error";
    }
    if (std::holds_alternative<databasefsm::RootInformationReceived>(event)) {
        return "rootInformation";
    }
    if (std::holds_alternative<databasefsm::KeyValueEntries>(event)) {
        return "keyValueEntries";
    }
    if (std::holds_alternative<databasefsm::TableBlob>(event)) {
        return "tableBlob";
    }
    return "other";
}

// Left open on purpose of its use: the text lacks the brace that closes rootInformation and the
// one that closes the body. A case adds "}}" to end both, or "}, " and a further member.
const std::string root = R"("rootInformation": {"running": true, "minVersionMajor": 1, "minVersionMinor": 2,
    "minVersionPatch": 3, "latestVersionMajor": 4, "latestVersionMinor": 5, "latestVersionPatch": 6, "dbRevNumber": 7)";

// The messages are compared whole, so the two spaces after the colon count.
const std::string prefix = "Database (ConnectionFsm):  ";

// logs is empty unless given, and such a case then demands that nothing was logged at error level.
struct Case {
    std::string body;
    std::vector<std::string> events;
    std::vector<std::string> logs = {};
};

// Wraps raw JSON text as the data of an otherwise complete reply, so only the data can cause an
// error.
std::string kvReply(const std::string& data)
{
    return R"({"getReply": {"type": "keyValueStorageEntries", "dbRevNumber": 1, "data": )" + data + "}}";
}

// The events follow the names and not the body: "logo" gives its error before rootInformation, and
// setReply comes after it wherever it stands. Some errors end the reading, others do not. After an
// "error" member, a getReply that is no object or one without data, the later members give
// nothing; after a getReply with a wrong type or dbRevNumber, setReply still gives its own error.
TEST(StorageReply, MembersAreReadInNameOrderWithTheirOwnRules)
{
    // The key-value cases break one property at a time. maxVersion has to be a whole number from 0
    // up, so 2.5, -1 and "3" fail. One bad entry costs the whole list: the good "a" before the
    // broken "b" gives no event of its own. An object in place of the list still gives an entries
    // event, and a type in other capitals is logged but still read as a table blob.
    const std::vector<Case> cases = {
        { "", {} },
        { "not json", { "error" } },
        { "[1, 2]", { "error" } },
        { R"({"setReply": {}})", { "error" } },
        { "{\"logo\": 1, " + root + "}}", { "error", "rootInformation" } },
        { "{\"error\": 1, " + root + "}}", { "error" } },
        { "{" + root + "}, \"setReply\": 1}", { "rootInformation", "error" } },
        { R"({"rootInformation": {"running": true}})", { "error" } },
        { R"({"rootInformation": 5})", { "error" } },
        { R"({"unknown": 1})", {} },
        { R"({"getReply": 5, "setReply": 1})", { "error" },
            { prefix + "GET reply data invalid.  Expecting JSON object." } },
        { R"({"getReply": {"type": "x", "dbRevNumber": "1"}, "setReply": 1})", { "error", "error" },
            { prefix + "GET reply data invalid.  Expecting property data object to contain dbRevNumber." } },
        { R"({"getReply": {"type": 3, "dbRevNumber": 1}})", { "error" },
            { prefix + "GET reply data invalid.  Expecting property data object to contain dbRevNumber." } },
        { R"({"getReply": {"type": "keyValueStorageEntries", "dbRevNumber": 1}, "setReply": 1})", { "error" },
            { prefix + "GET reply invalid.  Expecting object to contain the property 'data'." } },
        { kvReply("[]"), { "keyValueEntries" } },
        { kvReply("{}"), { "keyValueEntries" } },
        { kvReply(R"([{"value": "", "maxVersion": 0}])"), { "error" },
            { prefix + "GET reply obj invalid.  Expecting object to contain property 'key'." } },
        { kvReply(R"([{"key": "a", "maxVersion": 0}])"), { "error" },
            { prefix + "GET reply obj invalid.  Expecting object to contain property 'value'." } },
        { kvReply(R"([{"key": "a", "value": ""}])"), { "error" },
            { prefix + "GET reply obj invalid.  Expecting object to contain property 'maxVersion'." } },
        { kvReply(R"([{"key": "a", "value": "", "maxVersion": 2.5}])"), { "error" },
            { prefix + "GET reply obj invalid.  Expecting 'maxVersion' to be a valid integral value." } },
        { kvReply(R"([{"key": "a", "value": "", "maxVersion": -1}])"), { "error" },
            { prefix + "GET reply obj invalid.  Expecting 'maxVersion' to be a valid integral value." } },
        { kvReply(R"([{"key": "a", "value": "", "maxVersion": "3"}])"), { "error" },
            { prefix + "GET reply obj invalid.  Expecting 'maxVersion' to be a valid integral value." } },
        { kvReply(R"([{"key": "a", "value": "", "maxVersion": 0}, {"key": "b"}])"), { "error" },
            { prefix + "GET reply obj invalid.  Expecting object to contain property 'value'." } },
        { R"({"getReply": {"type": "versionedUserTable", "dbRevNumber": 1, "data": "AQAAAAAAAAAA"}})",
            { "tableBlob" } },
        { R"({"getReply": {"type": "VersionedUserTable", "dbRevNumber": 1, "data": ""}})", { "tableBlob" },
            { "Unexpected GET reply type: VersionedUserTable" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // A new capture for each case keeps the messages of one body out of the next comparison.
        kelo::testing::LogCapture capture;
        std::vector<std::string> kinds;
        for (const auto& event : parseStorageReplyBody(QByteArray::fromStdString(c.body))) {
            kinds.emplace_back(kindOf(event));
        }
        EXPECT_EQ(kinds, c.events);
        EXPECT_EQ(capture.messages(spdlog::level::err), c.logs);
    }
}

// Values of the wrong kind do not spoil the reply: it still gives its one event, with false or 0
// in those places.
TEST(StorageReply, RootInformationIntegersDefaultToZero)
{
    const auto events = parseStorageReplyBody(QByteArray::fromStdString(
        R"({"rootInformation": {"running": 1, "minVersionMajor": 1.5, "minVersionMinor": "2", "minVersionPatch": 3,
           "latestVersionMajor": 4, "latestVersionMinor": 5, "latestVersionPatch": 6, "dbRevNumber": 3000000000,
           "eulaVersion": 9}})"));
    ASSERT_EQ(events.size(), 1U);
    const RootInformation& info = std::get<databasefsm::RootInformationReceived>(events[0]).rootInformation;
    // running is the number 1 here, and only a JSON true counts as true.
    EXPECT_FALSE(info.running);
    EXPECT_EQ(info.minVersionMajor, 0);
    EXPECT_EQ(info.minVersionMinor, 0);
    EXPECT_EQ(info.minVersionPatch, 3);
    // 3000000000 is above the 32-bit limit of 2147483647 and becomes 0 instead of a cut-off
    // number.
    EXPECT_EQ(info.dbRevNumber, 0);
    EXPECT_EQ(info.eulaVersion, 9);

    // eulaVersion may be missing, unlike the members of root: a rootInformation with running alone
    // is an error in the cases above.
    const auto withoutEula = parseStorageReplyBody(QByteArray::fromStdString("{" + root + "}}"));
    EXPECT_EQ(std::get<databasefsm::RootInformationReceived>(withoutEula[0]).rootInformation.eulaVersion, 0);
}

// A key or value that is no string becomes an empty text; the entry stays in its place with its
// maxVersion.
TEST(StorageReply, KeyValueEntriesKeepTheirOrderAndTexts)
{
    const auto events = parseStorageReplyBody(QByteArray::fromStdString(
        kvReply(R"([{"key": "sheet", "value": "AQ==", "maxVersion": 0}, {"key": 5, "value": 6, "maxVersion": 3}])")));
    ASSERT_EQ(events.size(), 1U);
    const auto& entries = std::get<databasefsm::KeyValueEntries>(events[0]).entries;
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0], (KeyValueEntry { QStringLiteral("sheet"), QStringLiteral("AQ=="), 0 }));
    EXPECT_EQ(entries[1], (KeyValueEntry { QString(), QString(), 3 }));
}

// The stamp follows from the key, "a" getting "stamp-a", so two states agree on a shared key until
// a test changes a stamp.
nkqtbase::StorageClient::KvStoreState state(const QStringList& keys)
{
    nkqtbase::StorageClient::KvStoreState result;
    for (const QString& k : keys) {
        result.entries.push_back({ k, QStringLiteral("stamp-") + k });
    }
    return result;
}

// The sheet cases show the limits: version 3 is taken and 4 is not, major 1 is refused, and so are
// other capitals, another prefix, a missing number and one too many. The case with three types
// lists them in reverse and expects type order.
TEST(TableKeySelection, TheNewestReadableKeyOfEachTypeInTypeOrder)
{
    struct SelectionCase {
        QStringList keys;
        QStringList selected;
    };
    const std::vector<SelectionCase> cases = {
        { {}, {} },
        { { "table_sheet_0_2", "table_sheet_0_3" }, { "table_sheet_0_3" } },
        { { "table_sheet_0_3", "table_sheet_0_4" }, { "table_sheet_0_3" } },
        { { "table_sheet_1_3" }, {} },
        { { "table_Sheet_0_3", "tables_sheet_0_3", "table_sheet_0", "sheet", "table_sheet_0_3_1" }, {} },
        { { "table_setting_0_0", "table_sheet_0_1", "table_sheetMaterial_0_0" },
            { "table_sheetMaterial_0_0", "table_sheet_0_1", "table_setting_0_0" } },
        // Equal numbers: the first listed.
        { { "table_sheet_0_03", "table_sheet_0_3" }, { "table_sheet_0_03" } },
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.keys.join(QLatin1Char(' ')).toStdString());
        // The state is a temporary that is gone after this line; the selected keys are copies and
        // stay valid.
        const nkstd::vector<QString> selected = selectTableKeys(state(c.keys));
        EXPECT_EQ(QStringList(selected.begin(), selected.end()), c.selected);
    }
}

// "missing" is in neither state, and two absent stamps do not count as equal.
TEST(TableKeySelection, SameEntryValueNeedsTheKeyInBothWithEqualStamps)
{
    const auto before = state({ "a", "b" });
    auto after = state({ "a" });
    EXPECT_TRUE(sameEntryValue(before, after, QStringLiteral("a")));
    EXPECT_FALSE(sameEntryValue(before, after, QStringLiteral("b")));
    // The key stays in both states, so the stamp alone makes the difference.
    after.entries[0].stamp = QStringLiteral("changed");
    EXPECT_FALSE(sameEntryValue(before, after, QStringLiteral("a")));
    EXPECT_FALSE(sameEntryValue(before, after, QStringLiteral("missing")));
}

} // namespace
} // namespace kelo::backend
