// io.fs on the real file system, inside a temporary folder.
#include "filesave.h"
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/logcapture.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

using kelo::backend::MainScriptEngine;
using kelo::testing::LogCapture;
using kelo::testing::runText;

namespace {

// A text as a script string literal.
QString quoted(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

class JsFileSystemTest : public ::testing::Test {
protected:
    QVariant run(const QString& script) { return runText(engine, "fs", script).returnValue; }
    // The path in the script's quoted form.
    QString js(const QString& relative) const { return quoted(dir.filePath(relative)); }
    QString path(const QString& relative) const { return dir.filePath(relative); }

    static QByteArray contentOf(const QString& file)
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        return f.readAll();
    }
    static void put(const QString& file, const QByteArray& content)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(content), content.size());
    }

    QTemporaryDir dir;
    MainScriptEngine engine { false, false, {}, std::nullopt };
};

TEST_F(JsFileSystemTest, CleaningReplacesEachForbiddenCharacterLiterally)
{
    struct Case {
        const char* method;
        QString input;
        QString replacement;
        QString expected;
    };
    const std::vector<Case> cases {
        { "cleanFileName", "Part: 12/3?", "_", "Part_ 12_3_" },
        { "cleanFileName", " a*b ", "", " ab " },
        { "cleanFileName", "a*b|c", "--", "a--b--c" },
        { "cleanFileName", "a\\b\"c<d>e\nf\rg", "_", "a_b_c_d_e_f_g" },
        // Pattern syntax in the replacement has no meaning.
        { "cleanFileName", "a:b", "\\0$1", "a\\0$1b" },
        { "cleanRelativeDirPath", "/exports/Job:1/", "_", "/exports/Job_1" },
        { "cleanRelativeDirPath", "a//", "_", "a/" },
        { "cleanRelativeDirPath", "a\\b", "_", "a_b" },
        { "cleanAbsoluteDirPath", "C:/Exports/Job:1/", "_", "C:/Exports/Job_1" },
        { "cleanAbsoluteDirPath", "C:\\Temp", "_", "C:_Temp" },
        { "cleanAbsoluteDirPath", ":/x", "_", "_/x" },
        { "cleanAbsoluteDirPath", "C:/", "_", "C:" },
        { "cleanAbsoluteDirPath", "/", "_", "/" },
        { "cleanAbsoluteDirPath", ":", "_", "_" },
        { "cleanAbsoluteDirPath", "a:b:", "_", "a:b_" },
        { "cleanAbsoluteDirPath", "", "_", "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(QStringLiteral("kelo.io.fs.%1(%2, %3)").arg(c.method, quoted(c.input), quoted(c.replacement))),
            QVariant(c.expected))
            << c.method << " " << c.input.toStdString();
    }
}

TEST_F(JsFileSystemTest, WriteThenReadGivesTheBytesBack)
{
    LogCapture log;
    EXPECT_EQ(run(QStringLiteral("var b = new Uint8Array([0, 1, 255]).buffer;"
                                 "kelo.io.fs.writeFile(%1, b) && new Uint8Array(kelo.io.fs.readFile(%1)).join(',')")
                      .arg(js("bytes.bin"))),
        QVariant("0,1,255"));
    EXPECT_EQ(contentOf(path("bytes.bin")), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(log.messages(spdlog::level::info),
        std::vector<std::string> { "file_written," + path("bytes.bin").toStdString() });

    // A text is written as its UTF-8 bytes.
    EXPECT_EQ(run(QStringLiteral("kelo.io.fs.writeFile(%1, 'Grüße')").arg(js("text.txt"))), QVariant(true));
    EXPECT_EQ(contentOf(path("text.txt")), QString("Grüße").toUtf8());
}

TEST_F(JsFileSystemTest, EmptyContentTruncatesTheFile)
{
    for (const char* content : { "new ArrayBuffer(0)", "''", "new Uint8Array(0)", "new Float64Array(0)",
             "new DataView(new ArrayBuffer(0))", "new Uint8Array(new ArrayBuffer(4), 2, 0)" }) {
        put(path("old.txt"), "old content");
        EXPECT_EQ(run(QStringLiteral("kelo.io.fs.writeFile(%1, %2)").arg(js("old.txt"), content)), QVariant(true))
            << content;
        EXPECT_EQ(contentOf(path("old.txt")), QByteArray()) << content;
    }
    EXPECT_EQ(run(QStringLiteral("kelo.io.fs.writeFile(%1, '')").arg(js("created.txt"))), QVariant(true));
    EXPECT_TRUE(QFileInfo(path("created.txt")).isFile());
    EXPECT_EQ(run(QStringLiteral("kelo.io.fs.writeFile(%1, new Int16Array(0))").arg(js("view.txt"))), QVariant(true));
    EXPECT_TRUE(QFileInfo(path("view.txt")).isFile());
}

// A typed array or a DataView is written as the bytes it views, those of its
// own range of its buffer only, as an ArrayBuffer is written as its bytes.
TEST_F(JsFileSystemTest, TypedArraysAndDataViewsAreWrittenAsTheBytesTheyView)
{
    struct Case {
        const char* content;
        QByteArray bytes;
    };
    const std::vector<Case> cases {
        { "new Uint8Array([65, 66, 67])", "ABC" },
        { "new Uint8Array(new Uint8Array([1, 2, 65, 66, 67, 3]).buffer, 2, 3)", "ABC" },
        { "new Uint8Array([0, 65, 66, 67, 0]).subarray(1, 4)", "ABC" },
        { "new Int8Array([65, -1])", QByteArray("A\xff", 2) },
        { "new Int16Array([0x4241, -2])", QByteArray("AB\xfe\xff", 4) },
        { "new Int16Array(new Uint8Array([9, 9, 65, 66, 9, 9]).buffer, 2, 1)", "AB" },
        { "new Float64Array([1])", QByteArray("\0\0\0\0\0\0\xf0\x3f", 8) },
        { "new Uint8ClampedArray([300, 65, -5])", QByteArray("\xff\x41\x00", 3) },
        { "new DataView(new Uint8Array([65, 66, 67]).buffer)", "ABC" },
        { "new DataView(new Uint8Array([1, 65, 66, 2]).buffer, 1, 2)", "AB" },
        // The engine's record of the view counts, not what a script made its getters say.
        { "(function () { var v = new Uint8Array([65, 66]);"
          " Object.defineProperty(v, 'byteOffset', { value: 1 });"
          " Object.defineProperty(v, 'byteLength', { value: 0 }); return v; })()",
            "AB" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        put(path("old.bin"), "old content");
        QFile::remove(path("new.bin"));
        EXPECT_EQ(run(QStringLiteral("kelo.io.fs.writeFile(%1, %2)").arg(js("old.bin"), c.content)), QVariant(true));
        EXPECT_EQ(contentOf(path("old.bin")), c.bytes);
        EXPECT_EQ(run(QStringLiteral("kelo.io.fs.writeFile(%1, %2)").arg(js("new.bin"), c.content)), QVariant(true));
        EXPECT_EQ(contentOf(path("new.bin")), c.bytes);
    }
}

// Content is bytes or a text: a value without a byte form is a conversion
// error naming the argument, as the request bodies of http are, and the file
// is not opened, so what it held is not lost, a missing file is not created
// and a path that cannot be written is not tried.
TEST_F(JsFileSystemTest, ContentThatIsNoTextNorBytesIsRefusedAndLeavesTheFileAsItWas)
{
    struct Refused {
        const char* content;
        const char* kind;
    };
    const Refused refused[] = {
        { "undefined", "undefined" },
        { "null", "null" },
        { "{ a: 1 }", "an object" },
        { "[1, 2]", "an array" },
        { "[]", "an array" },
        { "new Date(0)", "another kind of value" },
    };
    const auto refusal = [](const char* kind) {
        return QStringLiteral("Error converting script argument of type ArrayBuffer (argument 2 \"content\" is %1) "
                              "for function \"writeFile\"")
            .arg(QLatin1String(kind));
    };
    const auto attempt = [&](const QString& target, const char* content) {
        return run(QStringLiteral("try { kelo.io.fs.writeFile(%1, %2); 'written' } catch (e) { e.message }")
                       .arg(target, QLatin1String(content)))
            .toString();
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.content);
        put(path("kept.txt"), "9 bytes !");
        LogCapture log;
        EXPECT_EQ(attempt(js("kept.txt"), c.content), refusal(c.kind));
        EXPECT_EQ(contentOf(path("kept.txt")), QByteArray("9 bytes !"));
        EXPECT_EQ(attempt(js("absent.txt"), c.content), refusal(c.kind));
        EXPECT_FALSE(QFile::exists(path("absent.txt")));
        EXPECT_EQ(attempt(QStringLiteral("'/nonexistent/x'"), c.content), refusal(c.kind));
        EXPECT_TRUE(log.messages(spdlog::level::info).empty());
    }
    // A number or a boolean has a text form, and is written as it.
    EXPECT_EQ(run(QStringLiteral("kelo.io.fs.writeFile(%1, 12)").arg(js("number.txt"))), QVariant(true));
    EXPECT_EQ(contentOf(path("number.txt")), QByteArray("12"));
}

TEST_F(JsFileSystemTest, AFailedWriteReportsFalseWithTwoLinesAndKeepsTheOldFile)
{
    LogCapture log;
    EXPECT_EQ(run(QStringLiteral("kelo.io.fs.writeFile(%1, 'x')").arg(js("missing/dir/f.txt"))), QVariant(false));
    const auto errors = log.messages(spdlog::level::err);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0],
        "writeFileToFileSystem(): Cannot open file... Aborting.  Path: \"" + path("missing/dir/f.txt").toStdString()
            + "\"");
    EXPECT_EQ(errors[1].rfind(
                  "fs.writeFile(): Could not create file: \"" + path("missing/dir/f.txt").toStdString() + "\". ", 0),
        0u);
    EXPECT_FALSE(QFile::exists(path("missing")));

    // A write cut short (the process may not grow files past 4 bytes): the
    // existing file stays as it was.
    put(path("keep.txt"), "keep");
    log.clear();
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const QVariant result = run(QStringLiteral("kelo.io.fs.writeFile(%1, 'replaced')").arg(js("keep.txt")));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, QVariant(false));
    EXPECT_EQ(contentOf(path("keep.txt")), QByteArray("keep"));
    EXPECT_EQ(log.messages(spdlog::level::err).size(), 2u);
    EXPECT_EQ(log.messages(spdlog::level::info), std::vector<std::string> {});
}

// The names in the folder, hidden ones, directories and links included.
QStringList namesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Saves of the target that run together, each killed part way through its
// write: the names of the files they leave beside the target.
QStringList killedSaves(const QString& target, int count)
{
    const QString folder = QFileInfo(target).absolutePath();
    const QStringList before = namesIn(folder);
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        const pid_t child = ::fork();
        if (child == 0) {
            kelo::backend::FileSave save(target);
            if (save.open() && save.write("part of the c")) {
                const char written = 'w';
                if (::write(ready[1], &written, 1) == 1) {
                    for (;;) {
                        ::pause();
                    }
                }
            }
            ::_exit(1);
        }
        children.push_back(child);
    }
    ::close(ready[1]);
    int writing = 0;
    char byte = 0;
    while (writing < count && ::read(ready[0], &byte, 1) == 1) {
        ++writing;
    }
    ::close(ready[0]);
    EXPECT_EQ(writing, count) << "not every save got to its write";
    for (const pid_t child : children) {
        ::kill(child, SIGKILL);
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
    }
    QStringList left;
    for (const QString& name : namesIn(folder)) {
        if (!before.contains(name)) {
            left << name;
        }
    }
    return left;
}

// A save killed part way leaves its temporary beside the target, unlocked
// (a save that ran beside another, with its name in the target's record).
// The next save of that target removes it, and nothing else: not the
// temporary of a save that runs now (it holds its lock), not what a
// temporary's name now names if it is a directory or a link, not files of
// other names, not what another target's saves left. The last save of the
// target to end leaves no record.
TEST_F(JsFileSystemTest, ASaveRemovesTheStaleTemporariesOfItsTargetAndNothingElse)
{
    put(path("job.kelo"), "old");
    put(path("drawing.kelo"), "drawing");
    const QStringList kept { "job.kelo.AbCdEf", "job.kelo.backup", ".job.kelo.kelo-save-Ab12C",
        ".job.kelo.kelo-save-Ab12Cde", ".job.kelo.kelo-save-Ab-2Cd", ".other.kelo.kelo-save-Ab12Cd",
        "job.kelo.kelo-save-Ab12Cd", ".job.kelo.kelo-save", "user.txt" };
    for (const QString& name : kept) {
        put(path(name), "whole copy");
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(".job.kelo.kelo-save-Dir123"));
    ASSERT_TRUE(QFile::link(path("user.txt"), path(".job.kelo.kelo-save-Lnk123")));

    // A save that runs now.
    const QStringList beforeLive = namesIn(dir.path());
    kelo::backend::FileSave live(path("job.kelo"));
    ASSERT_TRUE(live.open());
    QStringList liveTemporary = namesIn(dir.path()).filter(QRegularExpression("^\\.job\\.kelo\\.kelo-save-"));
    for (const QString& name : beforeLive) {
        liveTemporary.removeAll(name);
    }
    ASSERT_EQ(liveTemporary.size(), 1);

    // Four saves killed while they wrote; the temporaries of two of them are
    // then replaced by a directory and a link of the same names.
    // Their record stays too (the live save holds it); it is no temporary.
    QStringList stale
        = killedSaves(path("job.kelo"), 4).filter(QRegularExpression("^\\.job\\.kelo\\.kelo-save-(?!record$)"));
    ASSERT_EQ(stale.size(), 4) << stale.join(' ').toStdString();
    const QString becameDirectory = stale.takeLast();
    ASSERT_TRUE(QFile::remove(path(becameDirectory)));
    ASSERT_TRUE(QDir(dir.path()).mkdir(becameDirectory));
    const QString becameLink = stale.takeLast();
    ASSERT_TRUE(QFile::remove(path(becameLink)));
    ASSERT_TRUE(QFile::link(path("user.txt"), path(becameLink)));
    const QStringList otherTarget = killedSaves(path("drawing.kelo"), 1);
    ASSERT_EQ(otherTarget.filter(QRegularExpression("^\\.drawing\\.kelo\\.kelo-save-")).size(), 1);

    EXPECT_EQ(run(QStringLiteral("kelo.io.fs.writeFile(%1, 'new')").arg(js("job.kelo"))), QVariant(true));
    EXPECT_EQ(contentOf(path("job.kelo")), QByteArray("new"));
    for (const QString& name : stale) {
        EXPECT_FALSE(QFileInfo::exists(path(name))) << name.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(path(liveTemporary.value(0))));

    // The live save ends last, and leaves no record.
    live.cancelWriting();
    // A link where a save that runs alone puts its temporary is no temporary either.
    ASSERT_TRUE(QFile::link(path("user.txt"), path(".job.kelo.kelo-save-000000")));
    EXPECT_EQ(run(QStringLiteral("kelo.io.fs.writeFile(%1, 'newer')").arg(js("job.kelo"))), QVariant(true));
    EXPECT_EQ(contentOf(path("job.kelo")), QByteArray("newer"));
    QStringList expected = kept;
    expected << "job.kelo"
             << "drawing.kelo" << otherTarget << ".job.kelo.kelo-save-Dir123"
             << ".job.kelo.kelo-save-Lnk123" << becameDirectory << becameLink << ".job.kelo.kelo-save-000000";
    expected.sort();
    EXPECT_EQ(namesIn(dir.path()), expected);
    for (const QString& name : kept) {
        EXPECT_EQ(contentOf(path(name)), QByteArray("whole copy")) << name.toStdString();
    }
    EXPECT_TRUE(QFileInfo(path(".job.kelo.kelo-save-Lnk123")).isSymLink());
    EXPECT_TRUE(QFileInfo(path(becameLink)).isSymLink());
    EXPECT_TRUE(QFileInfo(path(".job.kelo.kelo-save-000000")).isSymLink());
    EXPECT_EQ(contentOf(path("user.txt")), QByteArray("whole copy"));
}

// A save costs the same beside any number of files: it never lists its folder,
// neither when nothing is left to clear nor when it clears what a killed save
// left. (The folder itself opened, for a listing, is an event on it without a
// name.)
TEST_F(JsFileSystemTest, ASaveNeverListsItsFolder)
{
    for (int i = 0; i < 50; ++i) {
        put(path(QStringLiteral("part-%1.kelo").arg(i)), "x");
    }
    const QStringList left = killedSaves(path("job.kelo"), 1);
    ASSERT_FALSE(left.isEmpty());
    const int events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(events, 0);
    ASSERT_GE(::inotify_add_watch(events, QFile::encodeName(dir.path()).constData(), IN_OPEN | IN_ACCESS), 0);

    for (const char* target : { "job.kelo", "part-7.kelo", "part-7.kelo", "new.kelo" }) {
        EXPECT_EQ(run(QStringLiteral("kelo.io.fs.writeFile(%1, 'new')").arg(js(target))), QVariant(true)) << target;
        EXPECT_EQ(contentOf(path(target)), QByteArray("new")) << target;
    }
    for (const QString& name : left) {
        EXPECT_FALSE(QFileInfo::exists(path(name))) << name.toStdString();
    }

    int folderOpened = 0;
    int named = 0;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = ::read(events, buffer, sizeof(buffer));
        if (length <= 0) {
            break;
        }
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            (event->len == 0 ? folderOpened : named) += 1;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(events);
    EXPECT_EQ(folderOpened, 0);
    // The watch saw the saves' own files opened.
    EXPECT_GT(named, 0);
}

TEST_F(JsFileSystemTest, ReadFailuresGiveUndefinedWithTheirMessage)
{
    LogCapture log;
    EXPECT_EQ(run(QStringLiteral("kelo.io.fs.readFile(%1) === undefined").arg(js("nothing"))), QVariant(true));
    EXPECT_EQ(run(QStringLiteral("kelo.io.fs.readFile(%1) === undefined").arg(js(""))), QVariant(true));
    EXPECT_EQ(run("kelo.io.fs.readFile('/dev/zero') === undefined"), QVariant(true));
    put(path("empty"), "");
    EXPECT_EQ(run(QStringLiteral("kelo.io.fs.readFile(%1).byteLength").arg(js("empty"))), QVariant(0));
    EXPECT_EQ(log.messages(spdlog::level::err),
        (std::vector<std::string> { "fs.readFile(): File not found: \"" + path("nothing").toStdString() + "\"",
            "fs.readFile(): Cannot read file: \"" + path("").toStdString() + "\"",
            "fs.readFile(): Cannot read file: \"/dev/zero\"" }));
}

TEST_F(JsFileSystemTest, SymlinkAppendsLnkAndRefusesToOverwrite)
{
    put(path("a.txt"), "A");
    ASSERT_TRUE(QDir(dir.path()).mkdir("links"));
    LogCapture log;
    EXPECT_EQ(run(QStringLiteral("kelo.io.fs.symlink(%1, %2)").arg(js("a.txt"), js("links"))), QVariant(true));
    const QFileInfo link(path("links/a.txt.lnk"));
    EXPECT_TRUE(link.isSymLink());
    EXPECT_EQ(link.symLinkTarget(), path("a.txt"));
    EXPECT_EQ(run(QStringLiteral("kelo.io.fs.symlink(%1, %2)").arg(js("a.txt"), js("links"))), QVariant(false));
    EXPECT_EQ(run(QStringLiteral("kelo.io.fs.symlink(%1, %2)").arg(js("none.txt"), js("b"))), QVariant(false));
    EXPECT_EQ(run(QStringLiteral("kelo.io.fs.symlink(%1, %2)").arg(js("a.txt"), js("c.lnk"))), QVariant(true));
    EXPECT_TRUE(QFileInfo(path("c.lnk.lnk")).isSymLink());
    EXPECT_EQ(log.messages(spdlog::level::err),
        (std::vector<std::string> {
            "symlink(): cannot overwrite existing symlink: " + link.absoluteFilePath().toStdString(),
            "fs.symlink(): File not found: \"" + path("none.txt").toStdString() + "\"" }));
}

TEST_F(JsFileSystemTest, RmRemovesTreesAndNeverFollowsALink)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("keep/inner"));
    put(path("keep/inner/f.txt"), "f");
    ASSERT_TRUE(QFile::link(path("keep"), path("link")));
    EXPECT_EQ(run(QStringLiteral("kelo.io.fs.rm(%1)").arg(js("link"))), QVariant(true));
    EXPECT_FALSE(QFileInfo(path("link")).isSymLink());
    EXPECT_TRUE(QFile::exists(path("keep/inner/f.txt")));

    EXPECT_EQ(run(QStringLiteral("kelo.io.fs.rm(%1)").arg(js("keep"))), QVariant(true));
    EXPECT_FALSE(QFile::exists(path("keep")));
    EXPECT_EQ(run(QStringLiteral("kelo.io.fs.rm(%1)").arg(js("keep"))), QVariant(false));
}

TEST_F(JsFileSystemTest, PathQueriesAndDirectories)
{
    put(path("file.step.xz"), "x");
    EXPECT_EQ(run(QStringLiteral("[kelo.io.fs.exists(%1), kelo.io.fs.exists(%2), kelo.io.fs.mkpath(%3),"
                                 " kelo.io.fs.mkpath(%3), kelo.io.fs.exists(%3)]")
                      .arg(js("file.step.xz"), js("nope"), js("x/y/z"))),
        QVariant(QVariantList { true, false, true, true, true }));
    EXPECT_EQ(run(QStringLiteral("[kelo.io.fs.baseName(%1), kelo.io.fs.completeBaseName(%1),"
                                 " kelo.io.fs.canonicalFilePath(%2), kelo.io.fs.canonicalPath(%2),"
                                 " kelo.io.fs.canonicalFilePath(%3)]")
                      .arg(js("file.step.xz"), js("x/../file.step.xz"), js("nope"))),
        QVariant(QVariantList { "file", "file.step", QFileInfo(path("file.step.xz")).canonicalFilePath(),
            QFileInfo(dir.path()).canonicalFilePath(), "" }));

    const QVariantList tmp = run("[kelo.io.fs.createTmpDir(), kelo.io.fs.createTmpDir()]").toList();
    ASSERT_EQ(tmp.size(), 2);
    EXPECT_NE(tmp[0], tmp[1]);
    for (const QVariant& t : tmp) {
        EXPECT_TRUE(QFileInfo(t.toString()).isDir());
        EXPECT_TRUE(QFileInfo(t.toString()).fileName().startsWith("kelo_scripting_tests-"));
        QDir(t.toString()).removeRecursively();
    }
}

TEST_F(JsFileSystemTest, FileNamesListTheFilesOfADirectoryByName)
{
    for (const char* name : { "b.csv", "A.json", "a.json", ".hidden" }) {
        put(path(name), "x");
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    put(path("folder/inner.csv"), "x");
    EXPECT_EQ(run(QStringLiteral("JSON.stringify([kelo.io.fs.fileNames(%1), kelo.io.fs.fileNames(%2),"
                                 " kelo.io.fs.fileNames(%3) === undefined, kelo.io.fs.fileNames(%4) === undefined])")
                      .arg(quoted(dir.path()), js("folder"), js("b.csv"), js("nope"))),
        QVariant(R"([["A.json","a.json","b.csv"],["inner.csv"],true,true])"));
}

TEST_F(JsFileSystemTest, APathWithoutTextFormIsAConversionError)
{
    EXPECT_EQ(run("try { kelo.io.fs.exists({}); 'no' } catch (e) { e.message }"),
        QVariant(
            R"(Error converting script argument of type string (argument 1 "path" is an object) for function "exists")"));
}

} // namespace
