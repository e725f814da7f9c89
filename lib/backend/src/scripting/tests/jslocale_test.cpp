// locale: the program's locale and numbers in a named locale, run through a real engine.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/logcapture.h>

#include <QLocale>

#include <gtest/gtest.h>

#include <utility>

namespace {

using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

// GoogleTest builds a new fixture object for each test, so a test starts with its own engine.
// Results are compared as text, which is why a length appears below as "1102".
class JsLocaleTest : public ::testing::Test {
protected:
    QString text(const QString& script) { return runText(engine, "t", script).returnValue.toString(); }

    MainScriptEngine engine { false, false, {}, std::nullopt };
};

TEST_F(JsLocaleTest, SystemIsTheProcessDefault)
{
    // A default-constructed QLocale copies the current default. It has to be taken before the
    // loop, because setDefault() changes the whole process and the last name, "C", would otherwise
    // stay in force for later tests.
    const QLocale saved;
    for (const char* name : { "en_US", "de_DE", "C" }) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        EXPECT_EQ(text("kelo.locale.system()"), name);
    }
    // The loop uses EXPECT, which does not return on a failure, so the default is restored even
    // when a name mismatches.
    QLocale::setDefault(saved);
}

TEST_F(JsLocaleTest, NumbersAsTheNamedLocaleWritesThem)
{
    struct Case {
        const char* call;
        const char* expected;
    };
    // The output has a fixed number of decimals and no group separators: 1234567.25 with 3
    // decimals is "1234567.250", not "1,234,567.250".
    const Case cases[] = {
        { "floatToString(1234567.25, 'de_DE', 2)", "1234567,25" },
        { "floatToString(1234567.25, 'en_US', 3)", "1234567.250" },
        { "floatToString(-1234.5, 'de_DE', 1)", "-1234,5" },
        { "floatToString(2.5, 'fr_FR', 1)", "2,5" },
        // Names the locale class does not know fall back to C.
        { "floatToString(1234.5, 'xx_YY', 1)", "1234.5" },
        { "floatToString(1234.5, '', 1)", "1234.5" },
        { "decimalPoint('de_DE')", "," },
        { "decimalPoint('en_US')", "." },
        { "decimalPoint('C')", "." },
        { "decimalPoint('')", "." },
        { "decimalPoint('no locale at all')", "." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(text(QStringLiteral("kelo.locale.") + QString::fromLatin1(c.call)), QString::fromUtf8(c.expected));
    }
    // A precision far beyond what a double holds pads zeros, within bounds.
    EXPECT_EQ(text("kelo.locale.floatToString(1, 'C', 1000000000).length"), "1102");
    // A negative precision acts as zero decimals, so 1.5 is rounded to "2".
    EXPECT_EQ(text("kelo.locale.floatToString(1.5, 'C', -3)"), "2");
}

TEST_F(JsLocaleTest, TheLastBadArgumentNamesTheError)
{
    struct Case {
        const char* call;
        const char* message;
    };
    // The first row passes three objects and expects the error to name argument 3.
    const Case cases[] = {
        { "floatToString({}, {}, {})",
            R"(Error converting script argument of type number (argument 3 "precision" is an object) for function )"
            R"("floatToString")" },
        { "floatToString('x', {}, 2)",
            R"(Error converting script argument of type string (argument 2 "locale" is an object) for function )"
            R"("floatToString")" },
        { "floatToString({}, 'C', 2)",
            R"(Error converting script argument of type number (argument 1 "value" is an object) for function )"
            R"("floatToString")" },
        { "decimalPoint({})",
            R"(Error converting script argument of type string (argument 1 "locale" is an object) for function )"
            R"("decimalPoint")" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // The script catches its own error and returns the message. A call that does not throw
        // returns 'no error', which matches no row.
        EXPECT_EQ(text(QStringLiteral("try { kelo.locale.%1; 'no error' } catch (e) { e.message }").arg(c.call)),
            QString::fromUtf8(c.message));
    }
}

} // namespace
