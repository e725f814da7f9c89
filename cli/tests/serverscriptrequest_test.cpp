// Turning a POST body into a script request.
#include "logcapture.h"
#include "serverscriptrequest.h"

#include <kelo/testing/timefactor.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <memory>
#include <string>

namespace kelo::cli {
namespace {

// The files lie in a temporary directory, and each body is answered with a log capture of its own,
// so the lines compared belong to that body alone.
TEST(ServerScriptRequest, BodiesAndTheirRequests)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The directory sub has to exist: with it, scripts/sub/../m.js names a real file on disk, and
    // its refusal below is due to the form of the path, not to an absent file.
    QDir(dir.path()).mkpath(QStringLiteral("scripts/sub"));
    // outside.js is written beside the scripts directory for the same reason: ../outside.js leads
    // to an existing file and must still be refused.
    for (const char* name : { "scripts/m.js", "outside.js" }) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("export function f(a) { return a; }\n");
    }
    const kelo::ScriptLocations locations { QString(), dir.filePath(QStringLiteral("scripts")) };
    const QString module = dir.filePath(QStringLiteral("scripts")) + QStringLiteral("/m.js");

    struct Case {
        const char* body;
        // For false, the request's fields are not compared, just the refusal and the log.
        bool runnable;
        QVariantList args;
        // The exact lines in their order; an empty list means that nothing may be logged.
        std::vector<std::string> log;
    };
    // A missing or mistyped modulePath or functionName refuses the request, while args is
    // optional. Args of the wrong type are logged and dropped: {"a":1} in place of an array gives
    // a runnable request with no arguments and one error line. A key that is not known, such as
    // other, passes without a line.
    const std::vector<Case> cases {
        { R"({"modulePath":"m.js","functionName":"f","args":[{"a":1},"x"]})", true,
            { QVariantMap { { "a", 1 } }, QStringLiteral("x") }, {} },
        { R"({"modulePath":"m.js","functionName":"f","other":1})", true, {}, {} },
        { R"({"modulePath":"m.js","functionName":"f","args":{"a":1}})", true, {},
            { "error: processServerRequest(): Invalid value for key args.  Expecting array." } },
        { R"([1,2])", false, {},
            { "error: processServerRequest(): Body invalid; expecting JSON object;  body: [1,2]" } },
        { "not json", false, {},
            { "error: processServerRequest(): Body invalid; expecting JSON object;  body: not json" } },
        { "", false, {}, { "error: processServerRequest(): Body invalid; expecting JSON object;  body: " } },
        { R"({"functionName":"f"})", false, {},
            { "error: processServerRequest(): Mandatory key missing: modulePath" } },
        { R"({"modulePath":3,"functionName":"f"})", false, {},
            { "error: processServerRequest(): Value for mandatory key invalid: modulePath.  Expecting String" } },
        { R"({"modulePath":"none.js","functionName":"f"})", false, {},
            { "error: processServerRequest(): No script found for modulePath none.js" } },
        { R"({"modulePath":"sub/../m.js","functionName":"f"})", false, {},
            { "error: processServerRequest(): No script found for modulePath sub/../m.js" } },
        { R"({"modulePath":"../outside.js","functionName":"f"})", false, {},
            { "error: processServerRequest(): No script found for modulePath ../outside.js" } },
        { R"({"modulePath":"m.js"})", false, {},
            { "error: processServerRequest(): Mandatory key missing: functionName" } },
        { R"({"modulePath":"m.js","functionName":7})", false, {},
            { "error: processServerRequest(): Value for mandatory key invalid: functionName.  Expecting String" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const testing::LogCapture log;
        const ServerScriptRequest request = processServerRequest(QByteArray(c.body), locations);
        EXPECT_EQ(request.isRunnable(), c.runnable);
        if (c.runnable) {
            EXPECT_EQ(request.kind, ServerScriptRequest::Kind::module);
            // The request carries the resolved path of the file, not the m.js that was sent.
            EXPECT_EQ(request.modulePath, module);
            EXPECT_EQ(request.functionName, QStringLiteral("f"));
            EXPECT_EQ(request.args, c.args);
        }
        // Compared for runnable requests too, since one with invalid args runs and logs.
        EXPECT_EQ(log.lines(), c.log);
    }
}

// A script in the given directory is callable without being listed. One that resolves to the
// embedded :/js/ tree needs an entry in the list of service modules.
TEST(ServerScriptRequest, OnlyServiceModulesAreCallable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("mine.js")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("export function f() { return 1; }\n");
    // The file object lives until the end of the test, so it is closed here to get its buffered
    // text onto the disk before the requests.
    file.close();
    const kelo::ScriptLocations locations { QString(), dir.path() };
    // Follows the same "No script found" text that a missing file gets, so the reason for the
    // refusal shows in this ending.
    const QString refused
        = QStringLiteral(": not a service module (program setting server/service_modules lists further ones)");
    struct Case {
        const char* modulePath;
        QStringList serviceModules;
        // Empty means refused; it also selects which log is expected below.
        QString resolved;
    };
    // Entries of the list are compared without their surrounding blanks, and an entry that does
    // not match does no harm. The path lib//utils.js matches the entry lib/utils.js, but the
    // resolved path keeps both slashes.
    const std::vector<Case> cases {
        { "mine.js", {}, dir.path() + QStringLiteral("/mine.js") },
        // Embedded library modules change settings and tables for every later client.
        { "lib/utils.js", {}, QString() },
        { "src/cli_configuration.js", {}, QString() },
        { "lib/utils.js", { QStringLiteral("lib/other.js"), QStringLiteral(" lib/utils.js ") },
            QStringLiteral(":/js/lib/utils.js") },
        { "lib//utils.js", { QStringLiteral("lib/utils.js") }, QStringLiteral(":/js/lib//utils.js") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modulePath);
        const testing::LogCapture log;
        // The path is put into the JSON text unescaped, so a case must not hold quotes or
        // backslashes.
        const ServerScriptRequest request = processServerRequest(
            QByteArray(R"({"modulePath":")") + c.modulePath + R"(","functionName":"f"})", locations, c.serviceModules);
        EXPECT_EQ(request.modulePath, c.resolved);
        EXPECT_EQ(log.lines(),
            c.resolved.isEmpty() ? std::vector<std::string> { "error: processServerRequest(): No script found for "
                                                              "modulePath "
                + std::string(c.modulePath) + refused.toStdString() }
                                 : std::vector<std::string> {});
    }
}

TEST(ServerScriptRequest, PassThroughTextComesFromTheLoopbackAddressOnly)
{
    ServerRequest request;
    request.kind = ServerRequestKind::post;
    request.body = "kelo.io.fs.writeFile(\"x\", \"y\")";
    EXPECT_EQ(passThroughRequest(request).script, QStringLiteral("kelo.io.fs.writeFile(\"x\", \"y\")"));
    // The first call relies on the default of this flag. Nothing else changes between the two
    // calls, so the refusal comes from the flag alone.
    request.fromLoopback = false;
    const testing::LogCapture log;
    EXPECT_FALSE(passThroughRequest(request).isRunnable());
    EXPECT_EQ(log.lines(),
        std::vector<std::string> {
            "error: processServerRequest(): Pass-through requests are accepted from the loopback address only" });
}

// The bytes of the process's address space.
rlim_t addressSpaceBytes()
{
    // This is the Linux proc file system; where it cannot be read, the result is 0, which the
    // caller treats as a failure.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    // Files under /proc report a size of 0, so the text is read whole and split, not read line by
    // line until atEnd().
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:")) {
            // The value is in kB: "VmSize:   12345 kB" loses its first 7 characters, leaves
            // "12345" as the first field and gives 12345 * 1024 = 12641280 bytes.
            return static_cast<rlim_t>(line.mid(7).trimmed().split(' ').value(0).toULongLong()) * 1024;
        }
    }
    return 0;
}

// The parsed form of a body takes dozens of times its text (a body of numbers
// more than thirty bytes a number): where the memory for it was not there (a
// machine short of memory, or a limit of the address space, as here), the
// parse threw std::bad_alloc in the program's main thread and ended the
// server. The request is refused as a body that does not parse is, and
// logged.
TEST(ServerScriptRequest, ABodyWhoseParsedFormDoesNotFitInMemoryIsRefused)
{
    if (kelo::testing::sanitizedBuild) {
        GTEST_SKIP() << "the sanitizers' allocator reserves its memory up front: a limit of the address space does "
                        "not reach it";
    }
    // Ten million times "0," and a last "0" make about 20 MB of text, whose parsed form at more
    // than thirty bytes a number needs over 300 MB.
    QByteArray body = R"({"modulePath":"m.js","functionName":"f","args":[)";
    for (int i = 0; i < 10000000; ++i) {
        body += "0,";
    }
    body += "0]}";
    const testing::LogCapture log;
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &saved), 0);
    // Measured after the body is built, so that the body's own memory is already counted and the
    // margin below is all that is left to the parse.
    const rlim_t used = addressSpaceBytes();
    ASSERT_GT(used, 0U);
    // Declared outside the block so that it is checked after the limit is lifted: a failing check
    // allocates memory for its message.
    bool runnable = true;
    {
        // Room for a copy of the body and a little, not for its parsed form;
        // given back however the parse ends.
        rlimit limited = saved;
        // About 60 MB above the present use. Just the soft limit is lowered; the hard limit stays
        // as saved, so the process may raise the soft one again without privileges.
        limited.rlim_cur = used + 3 * static_cast<rlim_t>(body.size());
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &limited), 0);
        // The pointer serves as a scope guard: it owns no memory, and its deleter sets the saved
        // limit again at the end of the block, also when an exception leaves it.
        const std::unique_ptr<const rlimit, void (*)(const rlimit*)> restore(
            &saved, [](const rlimit* limit) { ::setrlimit(RLIMIT_AS, limit); });
        runnable = processServerRequest(body, {}).isRunnable();
    }
    EXPECT_FALSE(runnable);
    // Fatal, because front() on an empty list is undefined.
    ASSERT_EQ(log.lines().size(), 1U);
    EXPECT_EQ(log.lines().front(),
        "error: processServerRequest(): Out of memory reading a body of " + std::to_string(body.size()) + " bytes");
}

TEST(ServerScriptRequest, LargeBodiesAreLoggedShortened)
{
    const QByteArray body(4096, 'x');
    const testing::LogCapture log;
    processServerRequest(body, {});
    ASSERT_EQ(log.lines().size(), 1U);
    const std::string line = log.lines().front();
    // The text is not JSON, so the error line quotes it: 1024 characters, then the full size. The
    // next check finds no run of 1025, so nothing more was quoted.
    EXPECT_NE(line.find(std::string(1024, 'x') + "... (4096 bytes)"), std::string::npos);
    EXPECT_EQ(line.find(std::string(1025, 'x')), std::string::npos);
    // A cut never splits a character.
    EXPECT_EQ(logExcerpt(QString(1023, QLatin1Char('a')) + QString::fromUtf8("ü") + QString(10, QLatin1Char('b'))),
        std::string(1023, 'a') + "... (1035 bytes)");
}

} // namespace
} // namespace kelo::cli
