/*
 * Checks the typed settings functions against real QSettings files kept in a temporary folder. The
 * fixture redirects both store formats before a test body runs; tests then write with setSetting,
 * read with getSetting, and go around both with rawStore and settingsKey to plant or inspect raw
 * values. Byte arrays and string lists belong in the INI store, strings and booleans in the native
 * one. Most reads pass a default that differs from the stored value, so that a default returned by
 * mistake shows up as a failure.
 */
#include <nkqtbase/settings.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace nkqtbase;

// The order must match stringKeys in KeysAreGroupSlashName, which pairs the two by index.
const std::vector<StringSetting> allStringSettings = {
    StringSetting::tube_profile_geometry_dialog_rect_id,
    StringSetting::tube_profile_geometry_dialog_rect_name,
    StringSetting::tube_profile_geometry_dialog_rect_description,
    StringSetting::tube_profile_geometry_dialog_circ_id,
    StringSetting::tube_profile_geometry_dialog_circ_name,
    StringSetting::tube_profile_geometry_dialog_circ_description,
    StringSetting::database_table_cache_checksum,
    StringSetting::sheet_price_wizard_last_sheet_material_text,
};

// Every test gets configuration folders of its own, so the user's real
// settings are never read or written.
class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so without a usable folder
        // nothing gets written elsewhere.
        ASSERT_TRUE(m_home.isValid());
        // setPath changes process-wide state and affects only QSettings objects created
        // afterwards. It is therefore repeated for each test, whose folder is new, and must come
        // before the first store is opened.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_home.path());
    }

    // A store as the functions under test open it, to plant or inspect raw values.
    static std::unique_ptr<QSettings> rawStore(QSettings::Format format)
    {
        // Callers use the store as a temporary: it is destroyed at the end of the full expression,
        // and the QSettings destructor writes out pending changes.
        return std::make_unique<QSettings>(
            format, QSettings::UserScope, QCoreApplication::organizationName(), QCoreApplication::applicationName());
    }

    // Rebuilds the path QSettings uses for a user store: folder, organization, then application
    // plus suffix. EachSettingGoesToItsOwnStoreFile compares it with the name Qt reports.
    QString storeFile(const char* suffix) const
    {
        return m_home.path() + '/' + QCoreApplication::organizationName() + '/' + QCoreApplication::applicationName()
            + QLatin1String(suffix);
    }

private:
    // Deletes the folder and the stores in it when the fixture is destroyed.
    QTemporaryDir m_home;
};

TEST_F(Settings, KeysAreGroupSlashName)
{
    EXPECT_EQ(settingsKey(ByteArraySetting::table_cache_data), "ByteArrayIni/table_cache_data");
    EXPECT_EQ(settingsKey(StringListSetting::lines), "StringListCommandLineHistory/lines");
    EXPECT_EQ(settingsKey(BoolSetting::table_cache_available), "BoolCache/table_cache_available");
    // Spelled out instead of derived, because a changed key would make values already stored under
    // the old one unreachable.
    const char* const stringKeys[] = {
        "String/tube_profile_geometry_dialog_rect_id",
        "String/tube_profile_geometry_dialog_rect_name",
        "String/tube_profile_geometry_dialog_rect_description",
        "String/tube_profile_geometry_dialog_circ_id",
        "String/tube_profile_geometry_dialog_circ_name",
        "String/tube_profile_geometry_dialog_circ_description",
        "String/database_table_cache_checksum",
        "String/sheet_price_wizard_last_sheet_material_text",
    };
    for (std::size_t i = 0; i < allStringSettings.size(); ++i) {
        EXPECT_EQ(settingsKey(allStringSettings[i]), stringKeys[i]);
    }

    // Values that are no enumerator keep the group and lose the name.
    EXPECT_EQ(settingsKey(static_cast<ByteArraySetting>(1)), "ByteArrayIni/");
    EXPECT_EQ(settingsKey(static_cast<StringListSetting>(-1)), "StringListCommandLineHistory/");
    EXPECT_EQ(settingsKey(static_cast<StringSetting>(8)), "String/");
    EXPECT_EQ(settingsKey(static_cast<BoolSetting>(100)), "BoolCache/");
}

TEST_F(Settings, UnwrittenSettingsGiveTheDefault)
{
    EXPECT_EQ(getSetting(ByteArraySetting::table_cache_data, "fallback"), QByteArray("fallback"));
    EXPECT_EQ(getSetting(StringListSetting::lines, { "a", "b" }), QStringList({ "a", "b" }));
    for (const StringSetting setting : allStringSettings) {
        EXPECT_EQ(getSetting(setting, "fallback"), "fallback") << settingsKey(setting).toStdString();
    }
    // Asking with both defaults rules out a getter that returns a fixed answer.
    EXPECT_TRUE(getSetting(BoolSetting::table_cache_available, true));
    EXPECT_FALSE(getSetting(BoolSetting::table_cache_available, false));
}

TEST_F(Settings, WrittenValuesReadBackUnchanged)
{
    QByteArray allBytes;
    // Covers every byte value, including zero, which would cut the blob short if it were handled
    // as a C string.
    for (int byte = 0; byte < 256; ++byte) {
        allBytes.append(static_cast<char>(byte));
    }
    // "@Invalid()" is how QSettings writes an invalid QVariant in an INI file, so a blob with that
    // very text has to come back as bytes. The empty blob must read back as empty and not as the
    // default.
    for (const QByteArray& blob : { allBytes, QByteArray("@Invalid()"), QByteArray() }) {
        setSetting(ByteArraySetting::table_cache_data, blob);
        EXPECT_EQ(getSetting(ByteArraySetting::table_cache_data, "fallback"), blob);
    }

    // The entries contain what INI syntax treats specially: commas, semicolons, equals signs,
    // quotes, outer spaces, a line break and non-ASCII letters. A one-line history looks like a
    // plain string in the file, and an empty one has to stay distinct from an unwritten setting.
    const std::vector<QStringList> histories = {
        { "print(1)" },
        { "let a = [1, 2]", "a = b; c", "  spaced  ", "\"quoted\"", "line\nbreak", QString::fromUtf8("Blech ä ø") },
        {},
    };
    for (const QStringList& history : histories) {
        setSetting(StringListSetting::lines, history);
        EXPECT_EQ(getSetting(StringListSetting::lines, { "fallback" }), history) << history.join('|').toStdString();
    }

    // A null QString compares equal to an empty one, so the last round expects an empty text where
    // "fallback" would mean that the stored value was ignored.
    for (const QString& text : { QString("d41d8cd98f00b204"), QString("a=b, c; #not a comment"), QString() }) {
        for (const StringSetting setting : allStringSettings) {
            setSetting(setting, text);
            EXPECT_EQ(getSetting(setting, "fallback"), text) << settingsKey(setting).toStdString();
        }
    }

    for (const bool value : { true, false }) {
        setSetting(BoolSetting::table_cache_available, value);
        // The default is the opposite of the stored value, so returning it would fail in both
        // rounds.
        EXPECT_EQ(getSetting(BoolSetting::table_cache_available, !value), value);
    }
}

TEST_F(Settings, EachSettingGoesToItsOwnStoreFile)
{
    setSetting(ByteArraySetting::table_cache_data, "blob");
    setSetting(StringListSetting::lines, { "x", "y" });
    setSetting(StringSetting::database_table_cache_checksum, "sum");
    setSetting(BoolSetting::table_cache_available, true);

    const QString iniFile = storeFile(".ini");
    // The .conf suffix is the one Qt gives native stores on Unix.
    const QString nativeFile = storeFile(".conf");
    ASSERT_TRUE(QFileInfo::exists(iniFile));
    ASSERT_TRUE(QFileInfo::exists(nativeFile));
    EXPECT_EQ(rawStore(QSettings::IniFormat)->fileName(), iniFile);
    EXPECT_EQ(rawStore(QSettings::NativeFormat)->fileName(), nativeFile);

    // Both files are opened by path as INI, which is also the syntax of native stores on Unix.
    // Comparing the full key lists shows that no setting landed in the other file as well;
    // allKeys() returns them sorted.
    const QStringList iniKeys = QSettings(iniFile, QSettings::IniFormat).allKeys();
    const QStringList nativeKeys = QSettings(nativeFile, QSettings::IniFormat).allKeys();
    EXPECT_EQ(iniKeys, QStringList({ "ByteArrayIni/table_cache_data", "StringListCommandLineHistory/lines" }));
    EXPECT_EQ(nativeKeys, QStringList({ "BoolCache/table_cache_available", "String/database_table_cache_checksum" }));
}

// A stored value of another type is converted; one that does not convert gives
// an empty value, not the default.
TEST_F(Settings, StoredValuesOfAnotherTypeAreConvertedOrEmptied)
{
    struct BoolCase {
        QVariant stored;
        bool expected;
    };
    // Qt turns every text other than "", "0" and "false" into true; a list does
    // not convert at all.
    const std::vector<BoolCase> boolCases = {
        { QString("true"), true },
        { QString("1"), true },
        { QString("false"), false },
        { QString("0"), false },
        { QVariant(0), false },
        { QStringList({ "a", "b" }), false },
    };
    const QString boolKey = settingsKey(BoolSetting::table_cache_available);
    // Each value is read with both defaults, so the result has to come from the stored value
    // alone. The list { "a", "b" } gives false even when the default is true.
    for (const BoolCase& c : boolCases) {
        rawStore(QSettings::NativeFormat)->setValue(boolKey, c.stored);
        for (const bool fallback : { true, false }) {
            EXPECT_EQ(getSetting(BoolSetting::table_cache_available, fallback), c.expected)
                << c.stored.toString().toStdString() << ", default " << fallback;
        }
    }

    const QString stringKey = settingsKey(StringSetting::database_table_cache_checksum);
    rawStore(QSettings::NativeFormat)->setValue(stringKey, 42);
    EXPECT_EQ(getSetting(StringSetting::database_table_cache_checksum, "fallback"), "42");
    // Two elements matter here: Qt does convert a list with exactly one element to a string.
    rawStore(QSettings::NativeFormat)->setValue(stringKey, QStringList({ "a", "b" }));
    EXPECT_EQ(getSetting(StringSetting::database_table_cache_checksum, "fallback"), "");

    const QString blobKey = settingsKey(ByteArraySetting::table_cache_data);
    rawStore(QSettings::IniFormat)->setValue(blobKey, QString("text"));
    EXPECT_EQ(getSetting(ByteArraySetting::table_cache_data, "fallback"), QByteArray("text"));
    rawStore(QSettings::IniFormat)->setValue(blobKey, QStringList({ "a", "b" }));
    EXPECT_EQ(getSetting(ByteArraySetting::table_cache_data, "fallback"), QByteArray());

    const QString linesKey = settingsKey(StringListSetting::lines);
    // Here the conversion succeeds: a single string becomes a list with that one element.
    rawStore(QSettings::IniFormat)->setValue(linesKey, QString("one line"));
    EXPECT_EQ(getSetting(StringListSetting::lines, { "fallback" }), QStringList({ "one line" }));
}

TEST_F(Settings, ResetWipesBothStores)
{
    setSetting(ByteArraySetting::table_cache_data, "blob");
    setSetting(StringListSetting::lines, { "x" });
    for (const StringSetting setting : allStringSettings) {
        setSetting(setting, "text");
    }
    setSetting(BoolSetting::table_cache_available, true);
    // This key belongs to none of the settings, so the reset has to clear the whole store and not
    // just the keys it knows.
    rawStore(QSettings::IniFormat)->setValue("Other/key", 1);

    resetSettings();

    // Newly opened stores are inspected, and no key at all may remain in either of them; the reads
    // below then have to give the defaults again.
    EXPECT_TRUE(rawStore(QSettings::IniFormat)->allKeys().isEmpty());
    EXPECT_TRUE(rawStore(QSettings::NativeFormat)->allKeys().isEmpty());
    EXPECT_EQ(getSetting(ByteArraySetting::table_cache_data, "fallback"), QByteArray("fallback"));
    EXPECT_EQ(getSetting(StringListSetting::lines, { "fallback" }), QStringList({ "fallback" }));
    for (const StringSetting setting : allStringSettings) {
        EXPECT_EQ(getSetting(setting, "fallback"), "fallback") << settingsKey(setting).toStdString();
    }
    EXPECT_FALSE(getSetting(BoolSetting::table_cache_available, false));
    EXPECT_TRUE(getSetting(BoolSetting::table_cache_available, true));
}

} // namespace
