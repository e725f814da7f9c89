// The table data of GET replies of the table storage service: which reply
// types give a blob, what an unusable reply logs, and how forgiving the
// base64 text of a versioned table is.
#include "usertables_fixtures.h"

#include <kelo/base/data/usertables/getreplydata.h>
#include <kelo/base/data/usertables/tableblob.h>
#include <kelo/testing/logcapture.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <string>
#include <vector>

namespace {

using kelo::rowapi::Type;
using kelo::rowapi::test::Bytes;
using kelo::testing::LogCapture;

QJsonObject replyOf(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

TEST(GetReplyData, ReplyTypesAndTheirFailures)
{
    const QByteArray emptyTable = Bytes().u64(0);
    const std::string unexpected = "Unexpected GET reply type: ";
    const std::string versionedInvalid = "GET reply for versioned user table data invalid";
    const struct {
        const char* reply;
        QByteArray expected;
        std::vector<std::string> errors;
    } cases[] = {
        { R"({"type": "versionedUserTable", "data": "AQAAAAAAAAAA"})", emptyTable, {} },
        // The type is compared exactly; a missing or non-text type is the empty text.
        { R"({"data": "AQAAAAAAAAAA"})", {}, { unexpected } },
        { R"({"type": 5, "data": "AQAAAAAAAAAA"})", {}, { unexpected } },
        { R"({"type": "VersionedUserTable", "data": "AQAAAAAAAAAA"})", {}, { unexpected + "VersionedUserTable" } },
        { R"({"type": "versionedUserTable ", "data": "AQAAAAAAAAAA"})", {}, { unexpected + "versionedUserTable " } },
        { R"({"type": "keyValueStorageEntries", "data": []})", {}, { unexpected + "keyValueStorageEntries" } },
        // An empty text is a valid base64 text of no bytes: nothing to say.
        { R"({"type": "versionedUserTable", "data": ""})", {}, {} },
        { R"({"type": "versionedUserTable"})", {}, { versionedInvalid } },
        { R"({"type": "versionedUserTable", "data": null})", {}, { versionedInvalid } },
        { R"({"type": "versionedUserTable", "data": 12})", {}, { versionedInvalid } },
        { R"({"type": "versionedUserTable", "data": {"data": "AQAAAAAAAAAA"}})", {}, { versionedInvalid } },
        { R"({"type": "versionedUserTable", "data": ["AQAAAAAAAAAA"]})", {}, { versionedInvalid } },
        { R"({"type": "legacyUserTable", "data": "AQAAAAAAAAAA"})", {},
            { "GET reply for legacy user table data invalid" } },
        { R"({"type": "legacyUserTable", "data": {}})", emptyTable, {} },
    };
    for (const auto& c : cases) {
        const LogCapture log;
        EXPECT_EQ(kelo::extractTableBlobFromGetReplyData(replyOf(c.reply)), c.expected) << c.reply;
        EXPECT_EQ(log.messages(spdlog::level::err), c.errors) << c.reply;
        EXPECT_EQ(log.lines().size(), c.errors.size()) << c.reply;
    }
}

// Line breaks, blanks, padding inside the text and characters of other
// alphabets are skipped: only the 64 letters of the standard alphabet count.
TEST(GetReplyData, VersionedTextsSkipWhatIsNotBase64)
{
    const QByteArray blob = Bytes().u64(2).u32(0).text("key").text("value").text("other key").text("second value");
    const QString text = QString::fromLatin1(blob.toBase64());
    ASSERT_GT(text.size(), 40);
    QString broken;
    for (int i = 0; i < text.size(); ++i) {
        broken += text[i];
        if (i % 19 == 4) {
            broken += QStringLiteral("\r\n");
        } else if (i % 19 == 9) {
            broken += QStringLiteral(" \t");
        } else if (i % 19 == 14) {
            broken += QStringLiteral("=");
        }
    }
    QString unpadded = text;
    while (unpadded.endsWith(QLatin1Char('='))) {
        unpadded.chop(1);
    }
    for (const QString& data : { text, broken, unpadded, QStringLiteral("  ") + text + QStringLiteral("\n") }) {
        const LogCapture log;
        QJsonObject reply;
        reply.insert("type", "versionedUserTable");
        reply.insert("data", data);
        const QByteArray bytes = kelo::extractTableBlobFromGetReplyData(reply);
        EXPECT_EQ(bytes, blob) << data.toStdString();
        EXPECT_EQ(kelo::extractVersionedUserTableBlob(QJsonValue(data)), blob) << data.toStdString();
        EXPECT_TRUE(log.lines().empty()) << data.toStdString();
        const auto rows = kelo::tableFromBlob<Type::setting>(bytes);
        ASSERT_TRUE(rows.has_value()) << data.toStdString();
        ASSERT_EQ(rows->size(), 2U);
        EXPECT_EQ((*rows)[1].value, QStringLiteral("second value"));
    }
}

} // namespace
