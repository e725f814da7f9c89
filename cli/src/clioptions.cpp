/*
 * Builds the program's command line: the option objects, the help text and the parser that joins
 * them. Each option function goes through one of two helpers, for a plain switch or for an option
 * with a value, and returns a fresh object. A reader can therefore call the same function again
 * and hand the result to the parser, which looks options up by name. Exclusions and defaults named
 * in the descriptions are text for the user; neither the option objects nor the parser set-up here
 * enforce or apply them.
 */
#include "clioptions.h"

#include "programversiontext.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>

#include <array>
#include <utility>

namespace kelo::cli {

namespace {

// Without a value name the option takes no value, so a reader can only ask whether it is set.
QCommandLineOption switchOption(QStringList names, const QString& description)
{
    return QCommandLineOption(std::move(names), description);
}

// The value name is more than help text: a non-empty one is what makes QCommandLineOption expect a
// value. An empty one would turn the option into a switch, and the word after it would be read as
// a positional argument.
QCommandLineOption valueOption(QStringList names, const QString& description, const QString& valueName)
{
    return QCommandLineOption(std::move(names), description, valueName);
}

} // namespace

QCommandLineOption dbNameOption()
{
    return valueOption({ QStringLiteral("n"), QStringLiteral("db-name") }, QStringLiteral("Set database name"),
        QStringLiteral("name"));
}

QCommandLineOption resetOption()
{
    return switchOption({ QStringLiteral("r"), QStringLiteral("reset") }, QStringLiteral("Reset Kelo"));
}

QCommandLineOption scriptDirOption()
{
    return valueOption({ QStringLiteral("script-dir") }, QStringLiteral("Define custom script directory"),
        QStringLiteral("path/to/script/dir"));
}

QCommandLineOption scriptArgOption()
{
    return valueOption({ QStringLiteral("script-arg") }, QStringLiteral("Script argument"), QStringLiteral("JSON"));
}

QCommandLineOption serverOption()
{
    return switchOption({ QStringLiteral("s"), QStringLiteral("server") },
        QStringLiteral("Start rest-server instead of interactive shell"));
}

// The option object carries no default value, so when --port is absent isSet() is false and 8193
// has to come from the code that reads the option. The placeholders give "only with -s / --server"
// and "--io-stream"; they are plain strings, so renaming one of those options means changing them
// here too.
QCommandLineOption portOption()
{
    return valueOption({ QStringLiteral("port") },
        QStringLiteral("Set TCP port (only with -%1 / --%2;  this option and --%3 are mutually exclusive; "
                       "default is 8193)")
            .arg(QStringLiteral("s"), QStringLiteral("server"), QStringLiteral("io-stream")),
        QStringLiteral("port"));
}

QCommandLineOption listenAddressOption()
{
    return valueOption({ QStringLiteral("listen-address") },
        QStringLiteral("Set the address the server listens on (only with -%1 / --%2; this option and --%3 are "
                       "mutually exclusive; default is 127.0.0.1, reachable from this machine only)")
            .arg(QStringLiteral("s"), QStringLiteral("server"), QStringLiteral("io-stream")),
        QStringLiteral("address"));
}

// Counterpart of the port option: each description names the other as excluded, so the two texts
// have to change together.
QCommandLineOption ioStreamOption()
{
    return switchOption({ QStringLiteral("io-stream") },
        QStringLiteral("Use I/O-stream instead of network socket (only with -%1 / --%2;  this "
                       "option and --%3 are mutually exclusive)")
            .arg(QStringLiteral("s"), QStringLiteral("server"), QStringLiteral("port")));
}

QCommandLineOption passThroughOption()
{
    return switchOption({ QStringLiteral("pass-through") },
        QStringLiteral("Pass-through server requests to script engine (only with -%1 / --%2)")
            .arg(QStringLiteral("s"), QStringLiteral("server")));
}

QCommandLineOption serverRootOption()
{
    return valueOption({ QStringLiteral("server-root") },
        QStringLiteral("Define directory used as server-root for GET requests (only with -%1 / --%2)")
            .arg(QStringLiteral("s"), QStringLiteral("server")),
        QStringLiteral("path/to/server/root"));
}

QCommandLineOption compactOption()
{
    return switchOption(
        { QStringLiteral("c"), QStringLiteral("compact") }, QStringLiteral("Set ScriptResult JSON Ouput to compact"));
}

QCommandLineOption localeOption()
{
    return valueOption({ QStringLiteral("l"), QStringLiteral("locale") },
        QStringLiteral("Set Locale of output of scripts. Default is \"en_US\""), QStringLiteral("locale"));
}

// The parser stores the value as text and accepts any word here; whether it is a number shows only
// when it is converted on reading.
QCommandLineOption jobsOption()
{
    return valueOption({ QStringLiteral("j"), QStringLiteral("jobs") },
        QStringLiteral("Set thread count per thread pool"), QStringLiteral("n"));
}

QCommandLineOption syncOption()
{
    return switchOption({ QStringLiteral("y"), QStringLiteral("sync") }, QStringLiteral("Activate single thread mode"));
}

QCommandLineOption profileOption()
{
    return switchOption({ QStringLiteral("profile") },
        QStringLiteral("Emit profiling output upon program termination for main script engine"));
}

QCommandLineOption profileFuncOption()
{
    return valueOption({ QStringLiteral("profile-func") },
        QStringLiteral("Emit profiling output for function that utilizes internal script engine"),
        QStringLiteral("func"));
}

// The placeholder becomes "--script-dir". The arg() call applies to the whole joined literal, not
// just to its last line.
QCommandLineOption moduleOption()
{
    return valueOption({ QStringLiteral("m"), QStringLiteral("module") },
        QStringLiteral("Run a function from this module and exit; the path is read below --%1, then among the "
                       "program's own modules (e.g. src/external_api_shop.js)")
            .arg(QStringLiteral("script-dir")),
        QStringLiteral("path/to/module"));
}

// Here the description has no dashes before the placeholders, so the help shows "m / module". The
// fallback "run" is not set on the option; an absent option simply has no value.
QCommandLineOption functionOption()
{
    return valueOption({ QStringLiteral("function") },
        QStringLiteral("Script function in module defined via %1 / %2; defaults to \"run\"")
            .arg(QStringLiteral("m"), QStringLiteral("module")),
        QStringLiteral("function-name"));
}

// Puts the text together in the order it is printed: version, modes, positional arguments, return
// codes, settings. The organization and application names must be set on QCoreApplication before
// the call, because the path of the settings file shown to the user is derived from them.
QString applicationDescription()
{
    struct SettingText {
        const char* key;
        const char* text;
    };
    // The array size is written out and has to grow with the entries. Too many entries do not
    // compile, but too few leave null pointers at the end, which print as blank lines. As an
    // example of the limits, max_sum_crossings at 4000000 with about 220 bytes each comes to
    // roughly 880 MB; eight levels of cutting in two give at most 256 pieces, and all pieces
    // together may count 16 * 4000000 = 64000000 crossings.
    static constexpr std::array<SettingText, 17> programSettings { {
        { "script/server_time_limit_seconds", "Time limit of one server request's script run (default 300; 0: none)" },
        { "script/module_time_limit_seconds", "Time limit of a module run (-m) (default 0: none)" },
        { "script/max_value_bytes", "Largest string, buffer or result of a script run, in bytes (default 1073741824)" },
        { "script/max_array_elements", "Most elements of an array result (default 16777216)" },
        { "script/max_source_width",
            "Most items (elements, arguments, keys, parameters, template substitutions, declarations) open at once "
            "in a source that eval, Function or a script text compiles (default 16384)" },
        { "script/max_run_memory_bytes",
            "Memory one script run may add to the program before it is stopped (default 1073741824)" },
        { "documents/max_pdf_characters",
            "Most characters of text of one PDF document a script has rendered (default 16777216)" },
        { "documents/max_pdf_table_columns",
            "Most columns of a table of a PDF document a script has rendered (default 256)" },
        { "documents/max_pdf_cell_characters",
            "Most characters of text of one table cell of a PDF document a script has rendered (default 65536)" },
        { "documents/max_pdf_paragraph_characters",
            "Most characters of text of one paragraph or heading of a PDF document a script has rendered (default "
            "65536)" },
        { "documents/max_svg_gradient_stops",
            "Most gradient stops of one SVG image of a PDF document a script has rendered (default 4096)" },
        { "server/allowed_origins",
            "Origins (\"http://host:port\", comma-separated) whose web pages may send requests besides the server's "
            "own (default: none)" },
        { "server/service_modules",
            "Further module paths clients may call, comma-separated (always: modules of --script-dir, "
            "src/external_api_shop.js, opt/http_service/*)" },
        { "io/http_timeout_seconds", "Timeout of io.net.http requests" },
        { "geometry/max_polygon_segments",
            "Most segments of a plane region of a script (geo.util.createIop, geo.assembly.fromIop) (default "
            "100000)" },
        { "nesting/max_sum_crossings",
            "Most crossings of the convolution of two parts of a nesting in one arrangement (about 220 bytes "
            "each); a sum beyond it is made in pieces (cut in two at most 8 times deep, 16 times the limit in "
            "crossings counted for all pieces together) and the nesting is refused where even that exceeds it "
            "(default 4000000)" },
        { "nesting/max_sheet_parts",
            "Most parts one sheet of a nesting may hold (each part's count, at most as many as the sheet's area "
            "takes); a nesting needing more is refused before it starts (default 20000)" },
    } };

    struct CodeText {
        int value;
        const char* text;
    };
    // Each failure has a bit of its own (1, 2, 4, 8, 16, 32), so a new code should take the next
    // free power of two to stay distinct. These values only feed the help text and must match what
    // the program really returns.
    static constexpr std::array<CodeText, 7> returnCodes { {
        { 0x00, "Success" },
        { 0x01, "Error parsing command line options" },
        { 0x02, "Network related error" },
        { 0x04, "Error occured in script evaluation" },
        { 0x08, "File not found / readable" },
        { 0x10, "Internal error" },
        { 0x20, "Unspecified error" },
    } };

    QString text = QStringLiteral("\nKelo ") + programVersionText(currentProgramVersion) + QStringLiteral("\n\n");
    text += QStringLiteral("Modes:\n");
    text += QStringLiteral("\tInteractive: (default)\n");
    // arg() binds to this literal alone and not to the text gathered so far, so a percent sign in
    // an earlier part cannot be taken for a placeholder.
    text += QStringLiteral("\tServer: -%1 / --%2; handle requests via HTTP (default) or stdin (--%3)\n")
                .arg(QStringLiteral("s"), QStringLiteral("server"), QStringLiteral("io-stream"));
    text += QStringLiteral("\tCLI utility: -%1 / --%2; run a single script function and exit.\n")
                .arg(QStringLiteral("m"), QStringLiteral("module"));
    text += QStringLiteral("\n");
    text += QStringLiteral("The three modes are mutually exclusive.\n");
    text += QStringLiteral("\n");
    // The example prints as "-m job.js -- -1". Without the "--" the parser would take "-1" for an
    // option named "1" and report it as unknown.
    text += QStringLiteral("Positional arguments may come before, among and after the options. One that begins "
                           "with \"-\", as a negative number does, comes after \"--\", which ends the options: "
                           "-%1 job.js -- -1\n")
                .arg(QStringLiteral("m"));
    text += QStringLiteral("\n");
    text += QStringLiteral("Return codes:\n");
    for (const CodeText& code : returnCodes) {
        // Two hexadecimal digits padded with zero: 4 prints as 0x04 and 16 as 0x10. The
        // description is appended after arg() has run, so it may contain percent signs.
        text += QStringLiteral("\t0x%1  ").arg(code.value, 2, 16, QLatin1Char('0')) + QLatin1String(code.text)
            + QStringLiteral("\n");
    }
    text += QStringLiteral("\n");
    // Scripts' io.settings keeps its keys under "scriptenv/": these are set in the file only.
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
        QCoreApplication::applicationName());
    // The QSettings object serves only to find out the file name; no setting is read or written
    // here.
    text += QStringLiteral("Program settings (keys of the settings file %1; io.settings does not reach them, it keeps "
                           "its own keys under \"scriptenv/\"):\n")
                .arg(store.fileName());
    // Prints the key after one tab and its text on the next line after two. QLatin1String takes
    // each byte as one character, so the table texts have to stay ASCII: a UTF-8 umlaut would come
    // out as two wrong characters.
    for (const SettingText& setting : programSettings) {
        text += QStringLiteral("\t") + QLatin1String(setting.key) + QStringLiteral("\n\t\t")
            + QLatin1String(setting.text) + QStringLiteral("\n");
    }
    return text;
}

// An option function missing from this list still compiles, but the parser then rejects the option
// on the command line as unknown, and asking for it yields "not set" with a warning.
QList<QCommandLineOption> programOptions()
{
    return {
        dbNameOption(),
        resetOption(),
        scriptDirOption(),
        scriptArgOption(),
        serverOption(),
        portOption(),
        listenAddressOption(),
        ioStreamOption(),
        passThroughOption(),
        serverRootOption(),
        compactOption(),
        localeOption(),
        jobsOption(),
        syncOption(),
        profileOption(),
        profileFuncOption(),
        moduleOption(),
        functionOption(),
    };
}

// Returns the parser on the heap because QCommandLineParser can be neither copied nor moved. It is
// only set up here; the caller still has to parse the arguments before asking for any option.
std::unique_ptr<QCommandLineParser> createCommandLineParser()
{
    auto parser = std::make_unique<QCommandLineParser>();
    // Names must be unique over all options, short ones included: the parser refuses an option
    // whose name is already taken, and that result is not looked at here. The help and version
    // options added next also claim "h" and "v", so a new option must not use those either.
    parser->addOptions(programOptions());
    parser->addHelpOption();
    parser->addVersionOption();
    // This only describes the arguments in the help and does not limit their number. With the
    // empty syntax string, Qt shows the entry's name in the usage line.
    parser->addPositionalArgument(
        QStringLiteral("Positional arguments"), QStringLiteral("List of positional arguments"), QString());
    // Builds the whole help text on every start, whether or not help was asked for, so the
    // application names have to be set before the parser is created.
    parser->setApplicationDescription(applicationDescription());
    return parser;
}

// Names keep the order they were defined in, short before long: the database option gives "n /
// db-name", the port option just "port".
QString clOptionDisplayName(const QCommandLineOption& option)
{
    const QStringList names = option.names();
    if (names.size() == 1) {
        return names.front();
    }
    if (names.size() == 2) {
        return names.front() + QStringLiteral(" / ") + names.back();
    }
    // Reached with three or more names, or none. An option given a third name would appear as ""
    // in the error messages, so this function has to be extended first.
    return QString();
}

// Ends with a space so that the caller can append its sentence directly, as in: Invalid usage of
// option "n / db-name". Expecting string value.
std::string clOptionUsagePrefix(const QCommandLineOption& option)
{
    return "Invalid usage of option \"" + clOptionDisplayName(option).toStdString() + "\". ";
}

} // namespace kelo::cli
