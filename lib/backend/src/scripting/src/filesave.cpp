#include "filesave.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kelo::backend {

namespace {

constexpr int suffixLength = 6;

QString temporaryPrefix(const QString& targetName)
{
    return QLatin1Char('.') + targetName + QStringLiteral(".kelo-save-");
}

bool isTemporaryName(const QString& name, const QString& prefix)
{
    if (name.size() != prefix.size() + suffixLength || !name.startsWith(prefix)) {
        return false;
    }
    for (int i = prefix.size(); i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (!(c >= QLatin1Char('a') && c <= QLatin1Char('z')) && !(c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            && !(c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
            return false;
        }
    }
    return true;
}

QString randomSuffix()
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < suffixLength; ++i) {
        suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))]);
    }
    return suffix;
}

// Whether the open file is still the one the path names (no one removed or
// replaced it in between).
bool stillNamed(int fd, const QByteArray& path)
{
    struct stat opened { };
    struct stat named { };
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A writer holds the lock on its temporary from before it is known by its
// name until it is renamed or removed, and a writer that ended lost it with
// its process: a temporary whose lock can be taken is stale.
void removeStaleTemporaries(const QString& directory, const QString& targetName)
{
    const QString prefix = temporaryPrefix(targetName);
    QDirIterator entries(directory, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        if (!isTemporaryName(entries.fileName(), prefix)) {
            continue;
        }
        const QByteArray path = QFile::encodeName(entries.filePath());
        struct stat named { };
        if (::lstat(path.constData(), &named) != 0 || !S_ISREG(named.st_mode)) {
            continue;
        }
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            continue;
        }
        struct stat status { };
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && stillNamed(fd, path)) {
            ::unlink(path.constData());
        }
        ::close(fd);
    }
}

} // namespace

FileSave::FileSave(const QString& path)
{
    QFileInfo target(path);
    for (int depth = 0; depth < 128 && target.isSymLink(); ++depth) {
        target.setFile(target.symLinkTarget());
    }
    m_target = target.absoluteFilePath();
}

FileSave::~FileSave()
{
    cancelWriting();
}

bool FileSave::fail(const QString& what)
{
    m_error = what;
    cancelWriting();
    return false;
}

bool FileSave::open()
{
    const QFileInfo target(m_target);
    if (target.isDir()) {
        return fail(QStringLiteral("Filename refers to a directory"));
    }
    const QString directory = target.absolutePath();
    removeStaleTemporaries(directory, target.fileName());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = directory + QLatin1Char('/') + temporaryPrefix(target.fileName()) + randomSuffix();
        const QByteArray encoded = QFile::encodeName(candidate);
        const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return fail(systemError());
        }
        // Where the file system keeps no locks, no save can take the lock of
        // another's temporary either, and none is removed as stale.
        int locked = 0;
        do {
            locked = ::flock(fd, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        // Another save of the target may have taken it for stale in the
        // moment before the lock: then it is gone and another name is tried.
        if (!stillNamed(fd, encoded)) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_temporary = candidate;
        struct stat existing { };
        if (::stat(QFile::encodeName(m_target).constData(), &existing) == 0) {
            ::fchmod(m_fd, existing.st_mode & 07777);
        }
        return true;
    }
    return fail(QStringLiteral("No temporary file could be made beside the file"));
}

bool FileSave::write(const QByteArray& content)
{
    if (m_fd < 0) {
        return fail(m_error.isEmpty() ? QStringLiteral("The file is not open") : m_error);
    }
    const char* data = content.constData();
    qint64 remaining = content.size();
    while (remaining > 0) {
        const ssize_t written = ::write(m_fd, data, static_cast<size_t>(remaining));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return fail(written < 0 ? systemError() : QStringLiteral("No space left to write"));
        }
        data += written;
        remaining -= written;
    }
    return true;
}

bool FileSave::commit()
{
    if (m_fd < 0) {
        return fail(m_error.isEmpty() ? QStringLiteral("The file is not open") : m_error);
    }
    // On disk before its name is: a crash after the rename finds the whole content.
    if (::fsync(m_fd) != 0) {
        return fail(systemError());
    }
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0) {
        return fail(systemError());
    }
    m_temporary.clear();
    ::close(m_fd);
    m_fd = -1;
    return true;
}

void FileSave::cancelWriting()
{
    if (!m_temporary.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace kelo::backend
