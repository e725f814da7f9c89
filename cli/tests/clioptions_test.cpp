// The option table, the parser set-up and the reading of single option values.
#include "clioptions.h"
#include "cloptionvalue.h"
#include "logcapture.h"
#include "requestorigin.h"
#include "runtimelimits.h"
#include "servicemodules.h"
#include "startupoptions.h"

#include <kelo/base/cam/sheetpartlimit.h>
#include <kelo/base/cam/sumcrossinglimit.h>
#include <kelo/scripting/documentlimits.h>
#include <kelo/scripting/polygonsizelimit.h>
#include <kelo/scripting/scriptvaluelimits.h>
#include <kelo/scripting/sourcewidthlimit.h>

#include <QCoreApplication>
#include <QSettings>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelo::cli {
namespace {

// Exercises the command line layer from the option definitions up to the values a start takes from
// them. The first tests compare the option table and the help text word for word, so a change of
// wording, order or a printed default has to be made here as well. The later ones parse argument
// lists and read single values, comparing the result together with the log lines written on the
// way. The helper below gives them a fresh parser per argument list, so no parsed state passes
// from one case to the next. One test writes to the settings file the program itself reads and
// takes its key out again at the end.
std::unique_ptr<QCommandLineParser> parsed(QStringList arguments)
{
    auto parser = createCommandLineParser();
    // QCommandLineParser::parse takes the first entry for the program name and skips it. Without
    // this line { "-s" } would parse as a call with no options at all.
    arguments.prepend(QStringLiteral("kelocli"));
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function that returns void.
    // After a failed parse the caller still gets the parser and goes on with it.
    EXPECT_TRUE(parser->parse(arguments)) << parser->errorText().toStdString();
    return parser;
}

TEST(CliOptions, NamesValueNamesAndDescriptions)
{
    struct Case {
        QCommandLineOption option;
        QStringList names;
        QString valueName;
        QString description;
    };
    // Names are compared as ordered lists, the short name before the long one. The order matters
    // beyond this test: the display name "n / db-name" expected further down lists them in the
    // same sequence.
    const std::vector<Case> cases {
        { dbNameOption(), { "n", "db-name" }, "name", "Set database name" },
        { resetOption(), { "r", "reset" }, "", "Reset Kelo" },
        { scriptDirOption(), { "script-dir" }, "path/to/script/dir", "Define custom script directory" },
        { scriptArgOption(), { "script-arg" }, "JSON", "Script argument" },
        { serverOption(), { "s", "server" }, "", "Start rest-server instead of interactive shell" },
        { portOption(), { "port" }, "port",
            "Set TCP port (only with -s / --server;  this option and --io-stream are mutually exclusive; default is "
            "8193)" },
        { ioStreamOption(), { "io-stream" }, "",
            "Use I/O-stream instead of network socket (only with -s / --server;  this option and --port are mutually "
            "exclusive)" },
        { passThroughOption(), { "pass-through" }, "",
            "Pass-through server requests to script engine (only with -s / --server)" },
        { serverRootOption(), { "server-root" }, "path/to/server/root",
            "Define directory used as server-root for GET requests (only with -s / --server)" },
        { compactOption(), { "c", "compact" }, "", "Set ScriptResult JSON Ouput to compact" },
        { localeOption(), { "l", "locale" }, "locale", "Set Locale of output of scripts. Default is \"en_US\"" },
        { jobsOption(), { "j", "jobs" }, "n", "Set thread count per thread pool" },
        { syncOption(), { "y", "sync" }, "", "Activate single thread mode" },
        { profileOption(), { "profile" }, "", "Emit profiling output upon program termination for main script engine" },
        { profileFuncOption(), { "profile-func" }, "func",
            "Emit profiling output for function that utilizes internal script engine" },
        { moduleOption(), { "m", "module" }, "path/to/module",
            "Run a function from this module and exit; the path is read below --script-dir, then among the "
            "program's own modules (e.g. src/external_api_shop.js)" },
        { functionOption(), { "function" }, "function-name",
            "Script function in module defined via m / module; defaults to \"run\"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.join(',').toStdString());
        EXPECT_EQ(c.option.names(), c.names);
        EXPECT_EQ(c.option.valueName(), c.valueName);
        EXPECT_EQ(c.option.description(), c.description);
        // The options carry no Qt default value. QCommandLineParser hands out such a default for
        // an option that was not given, so defaults the descriptions mention, such as port 8193,
        // have to be applied by the code that reads the option.
        EXPECT_TRUE(c.option.defaultValues().isEmpty());
    }
}

TEST(CliOptions, ApplicationDescriptionListsModesAndReturnCodes)
{
    // The file as the program's settings store names it: its place depends on the environment.
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
        QCoreApplication::applicationName());
    // The path of the settings file is swapped for the fixed word FILE before comparing, so that
    // the expected text is the same under any home directory. The rest must match exactly, tabs
    // and line ends included: a setting is one line with one tab, its explanation the next with
    // two.
    EXPECT_EQ(applicationDescription().replace(store.fileName(), QStringLiteral("FILE")).toStdString(),
        "\nKelo 1.16.3\n\n"
        "Modes:\n"
        "\tInteractive: (default)\n"
        "\tServer: -s / --server; handle requests via HTTP (default) or stdin (--io-stream)\n"
        "\tCLI utility: -m / --module; run a single script function and exit.\n"
        "\n"
        "The three modes are mutually exclusive.\n"
        "\n"
        "Positional arguments may come before, among and after the options. One that begins with \"-\", as a "
        "negative number does, comes after \"--\", which ends the options: -m job.js -- -1\n"
        "\n"
        "Return codes:\n"
        "\t0x00  Success\n"
        "\t0x01  Error parsing command line options\n"
        "\t0x02  Network related error\n"
        "\t0x04  Error occured in script evaluation\n"
        "\t0x08  File not found / readable\n"
        "\t0x10  Internal error\n"
        "\t0x20  Unspecified error\n"
        "\n"
        "Program settings (keys of the settings file FILE; io.settings does not reach them, it keeps its own keys "
        "under \"scriptenv/\"):\n"
        "\tscript/server_time_limit_seconds\n"
        "\t\tTime limit of one server request's script run (default 300; 0: none)\n"
        "\tscript/module_time_limit_seconds\n"
        "\t\tTime limit of a module run (-m) (default 0: none)\n"
        "\tscript/max_value_bytes\n"
        "\t\tLargest string, buffer or result of a script run, in bytes (default 1073741824)\n"
        "\tscript/max_array_elements\n"
        "\t\tMost elements of an array result (default 16777216)\n"
        "\tscript/max_source_width\n"
        "\t\tMost items (elements, arguments, keys, parameters, template substitutions, declarations) open at once "
        "in a source that eval, Function or a script text compiles (default 16384)\n"
        "\tscript/max_run_memory_bytes\n"
        "\t\tMemory one script run may add to the program before it is stopped (default 1073741824)\n"
        "\tdocuments/max_pdf_characters\n"
        "\t\tMost characters of text of one PDF document a script has rendered (default 16777216)\n"
        "\tdocuments/max_pdf_table_columns\n"
        "\t\tMost columns of a table of a PDF document a script has rendered (default 256)\n"
        "\tdocuments/max_pdf_cell_characters\n"
        "\t\tMost characters of text of one table cell of a PDF document a script has rendered (default 65536)\n"
        "\tdocuments/max_pdf_paragraph_characters\n"
        "\t\tMost characters of text of one paragraph or heading of a PDF document a script has rendered (default "
        "65536)\n"
        "\tdocuments/max_svg_gradient_stops\n"
        "\t\tMost gradient stops of one SVG image of a PDF document a script has rendered (default 4096)\n"
        "\tserver/allowed_origins\n"
        "\t\tOrigins (\"http://host:port\", comma-separated) whose web pages may send requests besides the server's "
        "own (default: none)\n"
        "\tserver/service_modules\n"
        "\t\tFurther module paths clients may call, comma-separated (always: modules of --script-dir, "
        "src/external_api_shop.js, opt/http_service/*)\n"
        "\tio/http_timeout_seconds\n"
        "\t\tTimeout of io.net.http requests\n"
        "\tgeometry/max_polygon_segments\n"
        "\t\tMost segments of a plane region of a script (geo.util.createIop, geo.assembly.fromIop) (default "
        "100000)\n"
        "\tnesting/max_sum_crossings\n"
        "\t\tMost crossings of the convolution of two parts of a nesting in one arrangement (about 220 bytes "
        "each); a sum beyond it is made in pieces (cut in two at most 8 times deep, 16 times the limit in "
        "crossings counted for all pieces together) and the nesting is refused where even that exceeds it "
        "(default 4000000)\n"
        "\tnesting/max_sheet_parts\n"
        "\t\tMost parts one sheet of a nesting may hold (each part's count, at most as many as the sheet's area "
        "takes); a nesting needing more is refused before it starts (default 20000)\n");
}

// The help names the file the program reads its settings from: a limit
// written there is the limit in force. (Scripts' io.settings writes its keys
// under "scriptenv/", where no limit is read.)
TEST(CliOptions, TheSettingsFileTheHelpNamesHoldsTheLimitsInForce)
{
    const QString text = applicationDescription();
    const QString marker = QStringLiteral("Program settings (keys of the settings file ");
    const auto from = text.indexOf(marker);
    // indexOf gives -1 when the marker is absent. Stopping here keeps the offsets below from being
    // counted from a wrong place, and the message prints the text that was searched.
    ASSERT_GE(from, 0) << text.toStdString();
    const auto start = from + marker.size();
    // The path reaches from the end of the marker to the next semicolon, where the help goes on
    // with its remark about io.settings.
    const QString path = text.mid(start, text.indexOf(QLatin1Char(';'), start) - start);
    ASSERT_FALSE(path.isEmpty());
    // The temporary QSettings is destroyed at the end of the statement, and its destructor writes
    // pending changes out. The value is therefore in the file before the next line asks for the
    // limit. 7 is far from the documented default of 20000, so it can hardly be met by chance.
    QSettings(path, QSettings::IniFormat).setValue(QLatin1String(kelo::cam::maxSheetPartsSettingKey), 7);
    EXPECT_EQ(kelo::cam::configuredMaxSheetParts(), 7) << path.toStdString();
    // Takes the key out again, as the file outlives this test and a limit of 7 parts would hold
    // for whatever reads it later. The check after it also shows that the limit is read anew and
    // not kept from the first call.
    QSettings(path, QSettings::IniFormat).remove(QLatin1String(kelo::cam::maxSheetPartsSettingKey));
    EXPECT_NE(kelo::cam::configuredMaxSheetParts(), 7);
}

TEST(CliOptions, EveryLimitSettingIsListedWithTheOptions)
{
    const QString text = applicationDescription();
    // The keys come from the constants of the code that owns the settings and are not retyped, so
    // a key renamed there but not in the help fails here. A new limit is covered once its constant
    // is added to this list.
    for (const char* key : { serverTimeLimitSettingKey, moduleTimeLimitSettingKey, runMemorySettingKey,
             allowedOriginsSettingKey, serviceModulesSettingKey, kelo::backend::maxValueBytesSettingKey,
             kelo::backend::maxArrayElementsSettingKey, kelo::backend::maxSourceWidthSettingKey,
             kelo::backend::maxPdfCharactersSettingKey, kelo::backend::maxPdfTableColumnsSettingKey,
             kelo::backend::maxPdfCellCharactersSettingKey, kelo::backend::maxPolygonSegmentsSettingKey,
             kelo::cam::maxSumCrossingsSettingKey, kelo::cam::maxSheetPartsSettingKey }) {
        // The tab in front and the line end behind make the key fill a line of its own. A mention
        // inside an explanation, or a longer key that merely contains this one, does not count.
        EXPECT_TRUE(text.contains(QStringLiteral("\t") + QLatin1String(key) + QStringLiteral("\n"))) << key;
    }
}

TEST(CliOptions, ParserModes)
{
    // Short options may be run together: "-sc" means -s and -c. This depends on the parser's mode
    // for single-dash words, because Qt can also be told to read them as one long option named
    // "sc".
    const auto combined = parsed({ "-sc" });
    EXPECT_TRUE(combined->isSet(serverOption()));
    EXPECT_TRUE(combined->isSet(compactOption()));

    // Three spellings of one value: as the next argument, glued to the short name, and after "="
    // with the long name.
    for (const QStringList& arguments :
        { QStringList { "-n", "db" }, QStringList { "-ndb" }, QStringList { "--db-name=db" } }) {
        EXPECT_EQ(parsed(arguments)->value(dbNameOption()), QStringLiteral("db")) << arguments.join(' ').toStdString();
    }

    // An option is still recognised after a positional argument, and the positional ones keep
    // their order. In Qt's other mode for this, everything after "first" would be positional and
    // --server would not be set.
    const auto mixed = parsed({ "first", "--server", "second" });
    EXPECT_TRUE(mixed->isSet(serverOption()));
    EXPECT_EQ(mixed->positionalArguments(), (QStringList { "first", "second" }));

    // Uses a parser directly, since the helper reports a failed parse as a test failure and
    // failure is the expected result here: -n lacks its value. parse() returns false in that case,
    // whereas process() would end the test program.
    auto parser = createCommandLineParser();
    EXPECT_FALSE(parser->parse({ "kelocli", "-n" }));
}

TEST(CliOptions, DisplayNames)
{
    EXPECT_EQ(clOptionDisplayName(dbNameOption()), QStringLiteral("n / db-name"));
    EXPECT_EQ(clOptionDisplayName(portOption()), QStringLiteral("port"));
    // One name stands alone and two are joined with " / ". Three names have no display form and
    // give an empty string.
    EXPECT_EQ(clOptionDisplayName(QCommandLineOption(QStringList { "a", "b", "c" })), QString());
}

TEST(CliOptionValue, MisuseIsLoggedAndReadsAsAbsent)
{
    struct Case {
        QStringList arguments;
        // Chooses what is read: true reads --port as an integer and compares number, false reads
        // -n as text and compares text. The expectation not chosen stays nullopt and is not looked
        // at.
        bool integer;
        std::optional<QString> text;
        std::optional<int> number;
        std::vector<std::string> log;
    };
    // An absent option and a misused one both read as nullopt, and the log tells them apart:
    // absence writes nothing, misuse writes one error. Short and long spellings count towards the
    // same option, so "-n a --db-name b" makes two values. Neither of them wins; the whole option
    // is dropped.
    const std::vector<Case> cases {
        { {}, false, std::nullopt, std::nullopt, {} },
        { { "-n", "db" }, false, QStringLiteral("db"), std::nullopt, {} },
        { { "-n", "" }, false, std::nullopt, std::nullopt,
            { "error: Invalid usage of option \"n / db-name\". Expecting string value. Got empty string." } },
        { { "-n", "a", "--db-name", "b" }, false, std::nullopt, std::nullopt,
            { "error: Invalid usage of option \"n / db-name\". Only one value can be passed for this option. Got 2 "
              "values." } },
        { { "--port", "81" }, true, std::nullopt, 81, {} },
        { { "--port", "abc" }, true, std::nullopt, std::nullopt,
            { "error: Invalid usage of option \"port\". Expecting integer value. Got \"abc\"" } },
        { { "--port", "80", "--port", "81" }, true, std::nullopt, std::nullopt,
            { "error: Invalid usage of option \"port\". Only one value can be passed for this option. Got 2 "
              "values." } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const auto parser = parsed(c.arguments);
        // Capturing starts after parsing, so the lines compared at the end of the loop are those
        // of reading the value. Comparing the whole list also proves that a correct value logs
        // nothing.
        const testing::LogCapture log;
        if (c.integer) {
            EXPECT_EQ(getClOptionValue<std::int32_t>(*parser, portOption()), c.number);
        } else {
            EXPECT_EQ(getClOptionValue<QString>(*parser, dbNameOption()), c.text);
        }
        EXPECT_EQ(log.lines(), c.log);
    }
}

TEST(StartupOptions, LocaleAndJobs)
{
    struct Case {
        QStringList arguments;
        QString locale;
        int threads;
        std::vector<std::string> log;
    };
    // A bad value falls back to the default and leaves one log line. For the locale the reader's
    // error gets "Using default locale." appended in the same line, while the job count has
    // warnings of its own. In "-j -3" Qt takes the next argument as the value in spite of its
    // dash, so -3 gets as far as the range check.
    const std::vector<Case> cases {
        { {}, "en_US", 7, {} },
        { { "-l", "de_DE", "-j", "4" }, "de_DE", 4, {} },
        { { "-l", "de_DE", "-l", "fr_FR" }, "en_US", 7,
            { "error: Invalid usage of option \"l / locale\". Only one value can be passed for this option. Got 2 "
              "values. "
              "Using default locale." } },
        { { "--locale=" }, "en_US", 7,
            { "error: Invalid usage of option \"l / locale\". Expecting string value. Got empty string. Using default "
              "locale." } },
        { { "-j", "0" }, "en_US", 7, { "warning: Job option value invalid. Expecting integer > 0. Got 0" } },
        { { "-j", "-3" }, "en_US", 7, { "warning: Job option value invalid. Expecting integer > 0. Got -3" } },
        { { "-j", "abc" }, "en_US", 7, { "warning: Job option value invalid. Expecting integer. Got \"abc\"" } },
        { { "-j", "2", "-j", "3" }, "en_US", 7, { "warning: Job option value invalid. Expecting integer." } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const auto parser = parsed(c.arguments);
        const testing::LogCapture log;
        EXPECT_EQ(selectedLocaleName(*parser), c.locale);
        // 7 is the default handed in by the caller, so a 7 in the table means the option was
        // absent or rejected. The one accepted count is 4, which keeps the two outcomes apart.
        EXPECT_EQ(selectedThreadCount(*parser, 7), c.threads);
        EXPECT_EQ(log.lines(), c.log);
    }
}

TEST(StartupOptions, ServerAndModuleConflict)
{
    // The parser is a temporary that lives until the end of the full expression, so passing a
    // reference to it is sound here. Each option alone gives nullopt; together they give a message
    // that names both by their display names.
    EXPECT_EQ(modeConflict(*parsed({ "-s", "-m", "x.js" })),
        std::optional<std::string>("Options \"s / server\" and \"m / module\" are mutually exclusive."));
    EXPECT_EQ(modeConflict(*parsed({ "-s" })), std::nullopt);
    EXPECT_EQ(modeConflict(*parsed({ "-m", "x.js" })), std::nullopt);
}

} // namespace
} // namespace kelo::cli
