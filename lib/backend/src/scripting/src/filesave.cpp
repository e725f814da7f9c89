#include "filesave.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kelo::backend {

namespace {

constexpr int suffixLength = 6;
constexpr char firstSuffix[] = "000000";

QString temporaryPrefix(const QString& targetName)
{
    return QLatin1Char('.') + targetName + QStringLiteral(".kelo-save-");
}

// The record of the target's saves that ran beside another: the random names
// of temporaries they have given out since it was made, a line each. Its name
// is one of the temporaries' own pattern, which only saves give out, so that
// no file of another name is ever taken for it.
constexpr char recordSuffix[] = "record";

QString recordName(const QString& targetName)
{
    return temporaryPrefix(targetName) + QLatin1String(recordSuffix);
}

bool isSuffixCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isSuffix(const QByteArray& text)
{
    return text.size() == suffixLength && std::all_of(text.begin(), text.end(), isSuffixCharacter);
}

// A random name of the pattern, never the record's or the first one.
QByteArray randomSuffix()
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray suffix;
    do {
        suffix.clear();
        for (int i = 0; i < suffixLength; ++i) {
            suffix += letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))];
        }
    } while (suffix == recordSuffix || suffix == firstSuffix);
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

int lockWaiting(int fd, int operation)
{
    int locked = 0;
    do {
        locked = ::flock(fd, operation);
    } while (locked != 0 && errno == EINTR);
    return locked;
}

// A writer holds the lock on its temporary from before it is known by its
// name until it is renamed or removed, and a writer that ended lost it with
// its process: a temporary whose lock can be taken is stale. Only a regular
// file is removed, never what a link leads to.
void removeIfStale(const QByteArray& path)
{
    struct stat named { };
    if (::lstat(path.constData(), &named) != 0 || !S_ISREG(named.st_mode)) {
        return;
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return;
    }
    struct stat status { };
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
        && stillNamed(fd, path)) {
        ::unlink(path.constData());
    }
    ::close(fd);
}

// The record, opened for appending and locked shared while this save runs;
// -1 where there is none to be had: none there and `create` not asked, the
// file system keeps no locks, or something other than a regular file has its
// name.
int joinRecord(const QByteArray& path, bool create)
{
    constexpr int flags = O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    for (int attempt = 0; attempt < 100; ++attempt) {
        bool created = create;
        int fd = create ? ::open(path.constData(), flags | O_CREAT | O_EXCL, 0666) : -1;
        if (!create || (fd < 0 && errno == EEXIST)) {
            created = false;
            fd = ::open(path.constData(), flags);
            if (fd < 0 && errno == ENOENT && create) {
                continue;
            }
        }
        if (fd < 0) {
            return -1;
        }
        struct stat status { };
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(fd);
            return -1;
        }
        if (lockWaiting(fd, LOCK_SH) != 0) {
            if (created) {
                ::unlink(path.constData());
            }
            ::close(fd);
            return -1;
        }
        // The last save before may have removed it in the moment before the
        // lock: then it is looked for, or made, again.
        if (!stillNamed(fd, path)) {
            ::close(fd);
            continue;
        }
        return fd;
    }
    return -1;
}

// A new temporary of that name, locked. No descriptor where the name is taken
// (`error` EEXIST) or it cannot be made, and none either, with no error,
// where another save took it for stale in the moment before the lock.
struct NewTemporary {
    int fd = -1;
    int error = 0;
};

NewTemporary createTemporary(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        return { -1, errno };
    }
    // Where the file system keeps no locks, no save can take the lock of
    // another's temporary either, and none is removed as stale.
    lockWaiting(fd, LOCK_EX);
    if (!stillNamed(fd, path)) {
        ::close(fd);
        return {};
    }
    return { fd, 0 };
}

bool appendLine(int fd, const QByteArray& line)
{
    const QByteArray text = line + '\n';
    ssize_t written = 0;
    do {
        written = ::write(fd, text.constData(), static_cast<size_t>(text.size()));
    } while (written < 0 && errno == EINTR);
    return written == text.size();
}

// Removes the stale temporaries among those the record names.
void removeStaleRecorded(int record, const QString& directory, const QString& prefix)
{
    QByteArray content;
    char chunk[4096];
    off_t offset = 0;
    for (;;) {
        const ssize_t read = ::pread(record, chunk, sizeof(chunk), offset);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read <= 0) {
            break;
        }
        content.append(chunk, static_cast<int>(read));
        offset += read;
    }
    const QByteArray base = QFile::encodeName(directory + QLatin1Char('/') + prefix);
    for (const QByteArray& line : content.split('\n')) {
        if (isSuffix(line) && line != recordSuffix) {
            removeIfStale(base + line);
        }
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
    const QString prefix = temporaryPrefix(target.fileName());
    m_recordPath = QFile::encodeName(directory + QLatin1Char('/') + recordName(target.fileName()));
    // Saves killed while others ran left their names in the record.
    m_record = joinRecord(m_recordPath, false);
    if (m_record >= 0) {
        removeStaleRecorded(m_record, directory, prefix);
    }
    // A save that runs alone takes the target's first name, where the next
    // save looks without a record.
    const QString first = directory + QLatin1Char('/') + prefix + QLatin1String(firstSuffix);
    const QByteArray encodedFirst = QFile::encodeName(first);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const NewTemporary made = createTemporary(encodedFirst);
        if (made.fd >= 0) {
            return opened(made.fd, first);
        }
        if (made.error != 0 && made.error != EEXIST) {
            return fail(QString::fromLocal8Bit(std::strerror(made.error)));
        }
        if (made.error == EEXIST) {
            removeIfStale(encodedFirst);
            struct stat named { };
            if (::lstat(encodedFirst.constData(), &named) == 0) {
                break;
            }
        }
    }
    // Saves that run together: the others take random names, each in the
    // record before it is made, so that a save killed at any point after
    // leaves no temporary that the next save does not know of.
    if (m_record < 0) {
        m_record = joinRecord(m_recordPath, true);
        if (m_record >= 0) {
            removeStaleRecorded(m_record, directory, prefix);
        }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray suffix = randomSuffix();
        if (m_record >= 0 && !appendLine(m_record, suffix)) {
            return fail(systemError());
        }
        const QString candidate = directory + QLatin1Char('/') + prefix + QString::fromLatin1(suffix);
        const NewTemporary made = createTemporary(QFile::encodeName(candidate));
        if (made.fd >= 0) {
            return opened(made.fd, candidate);
        }
        if (made.error != 0 && made.error != EEXIST) {
            return fail(QString::fromLocal8Bit(std::strerror(made.error)));
        }
    }
    return fail(QStringLiteral("No temporary file could be made beside the file"));
}

bool FileSave::opened(int fd, const QString& temporary)
{
    m_fd = fd;
    m_temporary = temporary;
    struct stat existing { };
    if (::stat(QFile::encodeName(m_target).constData(), &existing) == 0) {
        ::fchmod(m_fd, existing.st_mode & 07777);
    }
    return true;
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
    leaveRecord();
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
    leaveRecord();
}

void FileSave::leaveRecord()
{
    if (m_record < 0) {
        return;
    }
    // The last save of the target to end (no other holds the record) removes
    // what is stale among the names given out since it was made, the names
    // of saves killed while this one ran included, and then the record: a
    // target whose saves all ended has none.
    if (::flock(m_record, LOCK_EX | LOCK_NB) == 0 && stillNamed(m_record, m_recordPath)) {
        const QFileInfo target(m_target);
        removeStaleRecorded(m_record, target.absolutePath(), temporaryPrefix(target.fileName()));
        ::unlink(m_recordPath.constData());
    }
    ::close(m_record);
    m_record = -1;
}

} // namespace kelo::backend
