// Numeric program settings that are not taken are reported when the program
// starts, each once, with the value and the default in force.
#include "kelocliprocess.h"

#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelo::cli {
namespace {

using testing::Kelocli;
using testing::RunResult;

// The expected default is compared as text, so it has to be spelled the way the warning prints it:
// plain digits with no separators.
struct Setting {
    const char* key;
    const char* defaultText;
};

// Whole numbers, a number of seconds, limits of the scripts, the nesting and the documents.
const std::vector<Setting> settings {
    { "script/max_source_width", "16384" },
    { "nesting/max_sheet_parts", "20000" },
    { "script/server_time_limit_seconds", "300" },
    { "io/http_timeout_seconds", "60" },
    { "documents/max_pdf_characters", "16777216" },
    { "StepImport/max_cpu_seconds", "300" },
};

// Stores the same value under each of the keys in the settings file and then runs the trivial
// module script ok.js, so that one start of the program covers the whole table.
RunResult runWith(Kelocli& kelocli, const QString& value)
{
    {
        // The store lives in a block of its own because the destructor of QSettings writes pending
        // changes to the file. Without it the program could start before the values are there.
        QSettings store(kelocli.nativeSettingsFile(), QSettings::NativeFormat);
        for (const Setting& setting : settings) {
            store.setValue(QLatin1String(setting.key), value);
        }
    }
    return kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
        QStringLiteral("-m"), QStringLiteral("ok.js") });
}

// Counts lines, not matches: a line that holds the part twice is kept once, so the size of the
// result tells how often something was reported.
std::vector<std::string> linesWith(const QByteArray& text, const std::string& part)
{
    std::vector<std::string> lines;
    for (const QByteArray& line : text.split('\n')) {
        if (line.toStdString().find(part) != std::string::npos) {
            lines.push_back(line.toStdString());
        }
    }
    return lines;
}

TEST(NumericSettingsTest, AValueThatIsNotTakenIsReportedOnceAtStartWithTheDefaultInForce)
{
    Kelocli kelocli;
    kelocli.writeScript(QStringLiteral("ok.js"), "export function run() { return 1; }\n");
    // The values fail in different ways: no number at all, a number followed by text, a negative
    // one, and 9223372036854775808, which is 2^63 and so one more than a signed 64-bit integer
    // holds.
    for (const char* value : { "abc", "1e99", "-1", "nan", "5 apples", "9223372036854775808", "" }) {
        const RunResult result = runWith(kelocli, QString::fromLatin1(value));
        EXPECT_EQ(result.exitCode, 0) << value << "\n" << result.err.toStdString();
        for (const Setting& setting : settings) {
            const std::vector<std::string> warnings
                = linesWith(result.err, std::string("Program setting ") + setting.key + ":");
            // Has to be an ASSERT: with no warning found, warnings[0] below would read past the
            // end of an empty list.
            ASSERT_EQ(warnings.size(), 1u) << setting.key << " = " << value << "\n" << result.err.toStdString();
            EXPECT_NE(warnings[0].find(std::string("the value \"") + value + "\" is not taken"), std::string::npos)
                << warnings[0];
            EXPECT_NE(
                warnings[0].find(std::string("the default ") + setting.defaultText + " is in force"), std::string::npos)
                << warnings[0];
        }
    }
    // 0 is no count of items or parts, and no timeout; it is a time limit (none).
    const RunResult zero = runWith(kelocli, QStringLiteral("0"));
    EXPECT_EQ(zero.exitCode, 0) << zero.err.toStdString();
    for (const Setting& setting : settings) {
        // Only the two time limits take 0, so they expect no line; each of the other four expects
        // exactly one.
        const bool taken = std::string(setting.key) == "script/server_time_limit_seconds"
            || std::string(setting.key) == "StepImport/max_cpu_seconds";
        EXPECT_EQ(linesWith(zero.err, std::string("Program setting ") + setting.key + ":").size(), taken ? 0u : 1u)
            << setting.key;
    }
    // Blanks around a number are accepted, and 40000 lies above the defaults 16384 and 20000, so a
    // default is not an upper bound.
    for (const char* value : { "12", " 7 ", "40000" }) {
        const RunResult result = runWith(kelocli, QString::fromLatin1(value));
        EXPECT_EQ(result.exitCode, 0) << value << "\n" << result.err.toStdString();
        // The search text names no key here, so a warning about any setting fails the check and is
        // printed with it.
        EXPECT_EQ(linesWith(result.err, "Program setting "), std::vector<std::string> {}) << value;
    }
}

} // namespace
} // namespace kelo::cli
