/*
 * Stores texts as program settings and reads them back through wholeNumberSetting and
 * numberSetting, which take a key, a default and the two ends of the allowed range. The fixture
 * first points the user's settings at a temporary directory, so the order is SetUp, store, read.
 * Each test compares the complete list of captured warnings, so a surplus message fails it as
 * surely as a lacking one.
 */
#include <kelo/testing/logcapture.h>
#include <nkqtbase/numericsetting.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using kelo::testing::LogCapture;

class NumericSetting : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so without a valid
        // directory no test stores anything under the path that was set before.
        ASSERT_TRUE(m_home.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home.path());
    }

    static void store(const char* key, const QString& value)
    {
        // The QSettings object lives for this one statement; its destructor writes the pending
        // change out before the reader looks.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
            QCoreApplication::applicationName())
            .setValue(QLatin1String(key), value);
    }

    QTemporaryDir m_home;
};

TEST_F(NumericSetting, AValueNotTakenLeavesTheDefaultWithOneWarningNamingSettingValueAndDefault)
{
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    // "0" lies below both lower bounds, 1 and 0.5. "1e99" is a proper number but far above 604800,
    // and 9223372036854775808 is one more than the largest int64.
    for (const char* value : { "abc", "1e99", "0", "-1", "nan", "5 apples", "9223372036854775808", "" }) {
        SCOPED_TRACE(value);
        store("limits/whole", QString::fromLatin1(value));
        store("limits/seconds", QString::fromLatin1(value));
        LogCapture log;
        EXPECT_EQ(nkqtbase::wholeNumberSetting("limits/whole", 20000, 1, max), 20000);
        EXPECT_EQ(nkqtbase::numberSetting("limits/seconds", 300, 0.5, 604800), 300);
        // Once a run for each value.
        EXPECT_EQ(nkqtbase::wholeNumberSetting("limits/whole", 20000, 1, max), 20000);
        EXPECT_EQ(nkqtbase::numberSetting("limits/seconds", 300, 0.5, 604800), 300);
        // Four reads give two messages, one for each setting. The next round stores another text
        // under the same keys and expects new warnings, so the key alone does not silence them.
        EXPECT_EQ(log.messages(spdlog::level::warn),
            (std::vector<std::string> { std::string("Program setting limits/whole: the value \"") + value
                    + "\" is not taken (it is no whole number from 1 to 9223372036854775807); the default 20000 is "
                      "in force",
                std::string("Program setting limits/seconds: the value \"") + value
                    + "\" is not taken (it is no number from 0.5 to 604800); the default 300 is in force" }));
    }
}

TEST_F(NumericSetting, AValueInItsRangeIsTakenWithoutAWord)
{
    LogCapture log;
    // A key that was not stored gives the default silently, unlike the stored empty text in the
    // test above, which is warned about.
    EXPECT_EQ(nkqtbase::wholeNumberSetting("limits/absent", 7, 1, 10), 7);
    // Both ends belong to the range: 10 is taken here as the upper bound and 1 below as the lower
    // one.
    store("limits/whole", "10");
    EXPECT_EQ(nkqtbase::wholeNumberSetting("limits/whole", 7, 1, 10), 10);
    // Blanks around the number are accepted, while other text after it, as in "5 apples", is not.
    store("limits/whole", " 1 ");
    EXPECT_EQ(nkqtbase::wholeNumberSetting("limits/whole", 7, 1, 10), 1);
    store("limits/whole", "0");
    EXPECT_EQ(nkqtbase::wholeNumberSetting("limits/whole", 7, 0, 10), 0);
    store("limits/seconds", "2.5");
    EXPECT_EQ(nkqtbase::numberSetting("limits/seconds", 60, 0.001, 86400), 2.5);
    store("limits/seconds", "1e3");
    EXPECT_EQ(nkqtbase::numberSetting("limits/seconds", 60, 0.001, 86400), 1000);
    EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string> {});
}

} // namespace
