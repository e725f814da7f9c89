#include <nkqtbase/abandonedlock.h>

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <thread>

namespace nkqtbase {

namespace {

struct OpenedLock {
    int fd = -1;
    ~OpenedLock()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

std::chrono::nanoseconds sinceModified(const struct stat& status)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return std::chrono::seconds(now.tv_sec - status.st_mtim.tv_sec)
        + std::chrono::nanoseconds(now.tv_nsec - status.st_mtim.tv_nsec);
}

} // namespace

bool removeAbandonedLockFile(const QString& lockFileName)
{
    const QByteArray name = QFile::encodeName(lockFileName);
    for (;;) {
        OpenedLock lock;
        lock.fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (lock.fd < 0) {
            return false;
        }
        // A writer holds the lock on the file from right after making it
        // until it removes it.
        if (::flock(lock.fd, LOCK_EX | LOCK_NB) != 0) {
            return false;
        }
        struct stat opened { };
        struct stat named { };
        // A lock with its writer's id is Qt's to judge; one replaced since
        // it was opened is another writer's.
        if (::fstat(lock.fd, &opened) != 0 || opened.st_size != 0 || ::stat(name.constData(), &named) != 0
            || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
            return false;
        }
        // Between making the file and locking it a writer holds no lock.
        const std::chrono::nanoseconds age = sinceModified(opened);
        if (age >= std::chrono::nanoseconds::zero() && age < lockFillTime) {
            ::close(lock.fd);
            lock.fd = -1;
            std::this_thread::sleep_for(lockFillTime - age);
            continue;
        }
        return ::unlink(name.constData()) == 0;
    }
}

} // namespace nkqtbase
