#include <nkqtbase/abandonedlock.h>

#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

using nkqtbase::removeAbandonedLockFile;

// Sets the file's modification time `seconds` from now.
void dateFile(const QString& path, long seconds)
{
    timespec times[2] {};
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec += seconds;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Only an empty lock file that nobody holds is removed: one that holds its
// writer's id is Qt's to judge (it looks whether that process still runs),
// and one held is a writer's under way, however old.
TEST(AbandonedLock, OnlyAnEmptyLockNobodyHoldsIsRemoved)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        const char* name;
        QByteArray content;
        // Modification time from now, in seconds.
        long dated;
        bool held;
        bool removed;
    };
    const std::vector<Case> cases {
        { "empty, old", "", -3600, false, true },
        { "empty, made just now", "", 0, false, true },
        { "empty, dated in the future", "", 3600, false, true },
        { "empty, held", "", -3600, true, false },
        { "with its writer's id", "999999\nkelocli\nhost\n", -3600, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QString::fromLatin1(c.name) + QStringLiteral(".lock"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        ASSERT_NO_FATAL_FAILURE(dateFile(path, c.dated));
        const int holder = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        if (c.held) {
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        EXPECT_EQ(removeAbandonedLockFile(path), c.removed);
        EXPECT_EQ(QFile::exists(path), !c.removed);
        ::close(holder);
    }
    EXPECT_FALSE(removeAbandonedLockFile(folder.filePath(QStringLiteral("missing.lock"))));
}

// A lock that a QLockFile of a running program holds stays; the empty one
// removed lets the next QLockFile take it at once.
TEST(AbandonedLock, QtsOwnLockStaysAndTheRemovedOneIsFreeAtOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("settings.conf.lock"));
    {
        QLockFile running(path);
        ASSERT_TRUE(running.tryLock(0));
        EXPECT_FALSE(removeAbandonedLockFile(path));
        EXPECT_TRUE(QFile::exists(path));
    }
    {
        QFile empty(path);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    QLockFile before(path);
    EXPECT_FALSE(before.tryLock(0));
    EXPECT_TRUE(removeAbandonedLockFile(path));
    QLockFile after(path);
    EXPECT_TRUE(after.tryLock(0));
}

} // namespace
