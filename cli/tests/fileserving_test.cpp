// GET paths, MIME types and opening files below the server root.
#include "fileserving.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelo::cli {
namespace {

// A row pairs a requested path with the path to open. Percent escapes are left as they are, so
// "%2e%2e/x" merely gains its leading slash, while a literal ".." segment at the start, in the
// middle or at the end gives nullopt. The check goes by whole segments: "a/..b/c" passes.
TEST(FileServing, PreparedPaths)
{
    struct Case {
        const char* path;
        std::optional<QString> prepared;
    };
    const std::vector<Case> cases {
        { "", QStringLiteral("/index.html") },
        { "/", QStringLiteral("/index.html") },
        { "a/b.html?x=1", QStringLiteral("/a/b.html?x=1") },
        { "%2e%2e/x", QStringLiteral("/%2e%2e/x") },
        { "../secret.txt", std::nullopt },
        { "a/../b", std::nullopt },
        { "a/..", std::nullopt },
        { "a/..b/c", QStringLiteral("/a/..b/c") },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(prepareGetPath(QString::fromLatin1(c.path)), c.prepared) << c.path;
    }
}

// The ending is matched with its case and at the end of the whole text. "Logo.SVG" and
// "page.html?v=2" both fall to application/text, so a name has to come without its query to get
// its type.
TEST(FileServing, MimeTypesByEnding)
{
    struct Case {
        const char* name;
        const char* type;
    };
    const std::vector<Case> cases {
        { "/r/index.htm", "text/html" },
        { "/r/index.html", "text/html" },
        { "/r/a.php", "text/html" },
        { "/r/a.css", "text/css" },
        { "/r/a.txt", "text/plain" },
        { "/r/app.js", "application/javascript" },
        { "/r/data.json", "application/json" },
        { "/r/a.xml", "application/xml" },
        { "/r/a.swf", "application/x-shockwave-flash" },
        { "/r/a.flv", "video/x-flv" },
        { "/r/a.png", "image/png" },
        { "/r/a.jpe", "image/jpeg" },
        { "/r/a.jpeg", "image/jpeg" },
        { "/r/a.jpg", "image/jpeg" },
        { "/r/a.gif", "image/gif" },
        { "/r/a.bmp", "image/bmp" },
        { "/r/a.ico", "image/vnd.microsoft.icon" },
        { "/r/a.tiff", "image/tiff" },
        { "/r/a.tif", "image/tiff" },
        { "/r/a.svg", "image/svg+xml" },
        { "/r/a.svgz", "image/svg+xml" },
        { "/r/Logo.SVG", "application/text" },
        { "/r/PICTURE.PNG", "application/text" },
        { "/r/archive.tar.gz", "application/text" },
        { "/r/page.html?v=2", "application/text" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mimeTypeForFileName(QString::fromLatin1(c.name)), QString::fromLatin1(c.type)) << c.name;
    }
}

// Builds www as the root with secret.txt beside it, so the link that leads out of the root has a
// real file to reach and its 404 cannot come from a dangling target.
class OpenBelowRoot : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        root = m_dir.filePath(QStringLiteral("www")).toStdString();
        // Creates www on the way to www/sub/dir. The writes below need it, since opening a QFile
        // makes no folders.
        QDir(m_dir.path()).mkpath(QStringLiteral("www/sub/dir"));
        write("www/index.html", "<html/>");
        write("www/empty.txt", "");
        write("secret.txt", "secret");
        ::symlink("../secret.txt", path("www/out").c_str());
        ::symlink("index.html", path("www/in").c_str());
        ::symlink("/etc/passwd", path("www/absolute").c_str());
        ::mkfifo(path("www/fifo").c_str(), 0600);
        // The content goes in before the mode drops to 0; an ordinary user could not open the file
        // for writing afterwards.
        write("www/locked.txt", "x");
        ::chmod(path("www/locked.txt").c_str(), 0);
    }

    std::string path(const char* relative) const { return m_dir.filePath(QString::fromLatin1(relative)).toStdString(); }

    // A failed assertion leaves this helper but not SetUp, which goes on. The file is flushed and
    // closed when it goes out of scope.
    void write(const char* relative, const char* content) const
    {
        QFile file(m_dir.filePath(QString::fromLatin1(relative)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    std::string root;

private:
    QTemporaryDir m_dir;
};

TEST_F(OpenBelowRoot, ServesRegularFilesBelowTheRootOnly)
{
    struct Case {
        const char* path;
        int status;
        long long size;
    };
    // Root may open a file of mode 0, so the row for locked.txt depends on who runs the test: 200
    // with its one byte, or 500.
    const bool root_user = ::geteuid() == 0;
    const std::vector<Case> cases {
        { "/index.html", 200, 7 },
        { "/empty.txt", 200, 0 },
        { "/in", 200, 7 },
        { "//index.html", 200, 7 },
        { "/missing.html", 404, 0 },
        { "/index.html/x", 404, 0 },
        { "/sub/dir", 500, 0 },
        { "/", 500, 0 },
        { "/fifo", 500, 0 },
        { "/out", 404, 0 },
        { "/absolute", 404, 0 },
        { "/locked.txt", root_user ? 200 : 500, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        OpenedFile file = openBelowRoot(root, c.path);
        EXPECT_EQ(file.status, c.status);
        // The size counts for a 200 alone; in the other rows it is a filler. An open descriptor
        // belongs to the caller, who has to close it.
        if (file.status == 200) {
            EXPECT_EQ(file.size, c.size);
            ASSERT_GE(file.fd, 0);
            ::close(file.fd);
        } else {
            EXPECT_EQ(file.fd, -1);
        }
    }
    // A root that does not exist is answered like a file that does not.
    EXPECT_EQ(openBelowRoot(root + "/missing-root", "/index.html").status, 404);
    // A root given with a trailing slash works the same.
    OpenedFile trailing = openBelowRoot(root + "/", "/index.html");
    EXPECT_EQ(trailing.status, 200);
    ::close(trailing.fd);
}

} // namespace
} // namespace kelo::cli
