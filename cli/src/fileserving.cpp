/*
 * Serves files for GET requests in three steps: the request path is normalized, a MIME type is
 * chosen from the file name, and the file is opened below the server root. Opening gives an HTTP
 * status together with a descriptor and size, or a reason for the failure. The kernel is asked to
 * keep the path below the root; comparing resolved paths is the fallback where that call is not
 * available.
 */
#include "fileserving.h"

#include "serverscriptrequest.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace kelo::cli {

namespace {

struct MimeType {
    const char* ending;
    const char* type;
};

// Tested in this order; the first ending wins.
constexpr std::array<MimeType, 21> mimeTypes { {
    { ".htm", "text/html" },
    { ".html", "text/html" },
    { ".php", "text/html" },
    { ".css", "text/css" },
    { ".txt", "text/plain" },
    { ".js", "application/javascript" },
    { ".json", "application/json" },
    { ".xml", "application/xml" },
    { ".swf", "application/x-shockwave-flash" },
    { ".flv", "video/x-flv" },
    { ".png", "image/png" },
    { ".jpe", "image/jpeg" },
    { ".jpeg", "image/jpeg" },
    { ".jpg", "image/jpeg" },
    { ".gif", "image/gif" },
    { ".bmp", "image/bmp" },
    { ".ico", "image/vnd.microsoft.icon" },
    { ".tiff", "image/tiff" },
    { ".tif", "image/tiff" },
    { ".svg", "image/svg+xml" },
    { ".svgz", "image/svg+xml" },
} };

// A missing file or a path through something that is no directory is an ordinary 404 without a
// reason. Anything else, such as EACCES, becomes a 500 with the system's error text.
OpenedFile failure(int error)
{
    OpenedFile file;
    file.status = error == ENOENT || error == ENOTDIR ? 404 : 500;
    if (file.status == 500) {
        file.reason = std::strerror(error);
    }
    return file;
}

// Owns one descriptor and closes it on every way out of a function. Copying is forbidden because
// two owners would close the same number twice; -1 means that nothing is owned.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    int get() const noexcept { return m_fd; }
    int release() noexcept { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// O_NONBLOCK: opening a FIFO must not wait for a writer.
constexpr int openFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// For kernels (or sandboxes) without openat2: resolve both paths and compare.
// The check and the open are two steps, so this is the weaker of the two ways.
int openByCanonicalPath(const std::string& root, const std::string& relativePath, bool& outside)
{
    char rootPath[PATH_MAX];
    char filePath[PATH_MAX];
    if (::realpath(root.c_str(), rootPath) == nullptr) {
        return -1;
    }
    const std::string joined = root + "/" + relativePath;
    if (::realpath(joined.c_str(), filePath) == nullptr) {
        return -1;
    }
    const std::string base = rootPath;
    const std::string file = filePath;
    // The slash at the end matters: for the root /srv/www the prefix /srv/www/ does not match
    // /srv/www2/a. The root "/" already ends in one, and "//" would match nothing.
    const std::string prefix = base == "/" ? base : base + "/";
    if (file != base && file.compare(0, prefix.size(), prefix) != 0) {
        outside = true;
        // The same error that openat2 gives for a path leaving the root.
        errno = EXDEV;
        return -1;
    }
    return ::open(filePath, openFlags);
}

} // namespace

// An empty path and "/" both become "/index.html"; "/docs/" is left alone and gets no index file.
// Nothing is returned for a path that hasParentSegment reports.
std::optional<QString> prepareGetPath(QString path)
{
    if (!path.startsWith(QLatin1Char('/'))) {
        path.prepend(QLatin1Char('/'));
    }
    if (path == QStringLiteral("/")) {
        path += QStringLiteral("index.html");
    }
    if (hasParentSegment(path)) {
        return std::nullopt;
    }
    return path;
}

QString mimeTypeForFileName(const QString& fileName)
{
    // Case counts, so "a.png" is image/png while "a.PNG" falls through to the default type.
    for (const MimeType& mime : mimeTypes) {
        if (fileName.endsWith(QLatin1String(mime.ending), Qt::CaseSensitive)) {
            return QLatin1String(mime.type);
        }
    }
    return QStringLiteral("application/text");
}

// On status 200 the caller receives an open descriptor and has to close it; on any other status no
// file stays open.
OpenedFile openBelowRoot(const std::string& root, const std::string& relativePath)
{
    // Relative to the root; the root itself for nothing.
    const std::size_t start = relativePath.find_first_not_of('/');
    // openat2 with RESOLVE_BENEATH refuses absolute paths, so leading slashes are removed: "//a/b"
    // becomes "a/b", and "/" becomes ".".
    const std::string relative = start == std::string::npos ? std::string(".") : relativePath.substr(start);

    const FileDescriptor rootFd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (rootFd.get() < 0) {
        return failure(errno);
    }

    // Zeroed first because the kernel rejects the call if mode is set without creating a file.
    open_how how {};
    how.flags = static_cast<std::uint64_t>(openFlags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    int fd = static_cast<int>(::syscall(SYS_openat2, rootFd.get(), relative.c_str(), &how, sizeof(how)));
    // Taken before the fallback runs, since that changes errno; the fallback sets the flag itself.
    bool outside = fd < 0 && errno == EXDEV;
    if (fd < 0 && (errno == ENOSYS || errno == EPERM)) {
        fd = openByCanonicalPath(root, relative, outside);
    }
    if (fd < 0) {
        if (outside) {
            OpenedFile file;
            file.status = 404;
            file.reason = "the path leads outside the server root";
            return file;
        }
        return failure(errno);
    }

    FileDescriptor opened(fd);
    struct stat status { };
    // Asks the open descriptor and not the path, so type and size belong to the very file that
    // will be sent even if the name is replaced meanwhile.
    if (::fstat(opened.get(), &status) != 0) {
        return failure(errno);
    }
    // Directories and FIFOs can be opened with these flags and are turned away here; the
    // descriptor is closed by its owner.
    if (!S_ISREG(status.st_mode)) {
        OpenedFile file;
        file.status = 500;
        file.reason = "not a regular file";
        return file;
    }
    OpenedFile file;
    file.status = 200;
    file.size = static_cast<long long>(status.st_size);
    // Hands the descriptor over; without release() it would be closed on return and the caller
    // would get a dead number.
    file.fd = opened.release();
    return file;
}

} // namespace kelo::cli
