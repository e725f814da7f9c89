/*
 * Points XDG_RUNTIME_DIR at a per-user folder under /tmp, once that folder's type, owner and mode
 * have been checked.
 */
#include "runtimedirectory.h"

#include <QByteArray>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace kelo::cli {

void providePrivateRuntimeDirectory()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        return;
    }
    const uid_t user = getuid();
    const std::string path = "/tmp/runtime-" + std::to_string(user);
    // The result is ignored: it also fails for a folder that already exists, and lstat decides
    // either way.
    mkdir(path.c_str(), 0700);
    struct stat info = {};
    // lstat: a link planted under the name is not followed.
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != user
        || (info.st_mode & 0077) != 0) {
        return;
    }
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(path));
}

} // namespace kelo::cli
