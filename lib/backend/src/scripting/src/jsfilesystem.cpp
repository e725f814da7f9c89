#include "jsfilesystem.h"

#include "filesave.h"
#include "fromqvariant.h"
#include "fspathcleaning.h"
#include "scriptargument.h"
#include "scriptbytes.h"
#include "toqvariant.h"

#include <kelo/scripting/scriptvaluelimits.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <spdlog/spdlog.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace kelo::backend {

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

void logFileWritten(const QString& path)
{
    SPDLOG_INFO("{}", utf8(QCoreApplication::translate("kelo::backend::JsFileSystem", "file_written,%1").arg(path)));
}

} // namespace

JsFileSystem::JsFileSystem(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsFileSystem::~JsFileSystem() = default;

QVariant JsFileSystem::exists(const QVariant& path)
{
    return invoke("exists",
        [&] { return detail::toQVariant(QFile::exists(readScriptArgument<JsFileSystem, "exists", 0>(path))); });
}

QVariant JsFileSystem::mkpath(const QVariant& path)
{
    return invoke("mkpath",
        [&] { return detail::toQVariant(QDir().mkpath(readScriptArgument<JsFileSystem, "mkpath", 0>(path))); });
}

QVariant JsFileSystem::cleanFileName(const QVariant& name, const QVariant& replacement)
{
    return invoke("cleanFileName", [&] {
        const QString r = readScriptArgument<JsFileSystem, "cleanFileName", 1>(replacement);
        return detail::toQVariant(detail::cleanFileName(readScriptArgument<JsFileSystem, "cleanFileName", 0>(name), r));
    });
}

QVariant JsFileSystem::cleanRelativeDirPath(const QVariant& path, const QVariant& replacement)
{
    return invoke("cleanRelativeDirPath", [&] {
        const QString r = readScriptArgument<JsFileSystem, "cleanRelativeDirPath", 1>(replacement);
        return detail::toQVariant(
            detail::cleanRelativeDirPath(readScriptArgument<JsFileSystem, "cleanRelativeDirPath", 0>(path), r));
    });
}

QVariant JsFileSystem::cleanAbsoluteDirPath(const QVariant& path, const QVariant& replacement)
{
    return invoke("cleanAbsoluteDirPath", [&] {
        const QString r = readScriptArgument<JsFileSystem, "cleanAbsoluteDirPath", 1>(replacement);
        return detail::toQVariant(
            detail::cleanAbsoluteDirPath(readScriptArgument<JsFileSystem, "cleanAbsoluteDirPath", 0>(path), r));
    });
}

QVariant JsFileSystem::readFile(const QVariant& path)
{
    return invoke("readFile", [&] {
        return detail::toQVariantBytesOrUndefined(readFileImpl(readScriptArgument<JsFileSystem, "readFile", 0>(path)));
    });
}

QVariant JsFileSystem::writeFile(const QVariant& path, const QVariant& content)
{
    static_assert(std::is_same_v<ScriptArgument<JsFileSystem, "writeFile", 1>, QByteArray>);
    return invoke("writeFile", [&] {
        const QString target = readScriptArgument<JsFileSystem, "writeFile", 0>(path);
        // A text, an ArrayBuffer, a typed array or a DataView is the file's new
        // content, an empty one included; any other value that gives no bytes
        // (undefined, null, an object, an array) is a conversion error, and the
        // file is not opened. A view's bytes are written where they lie, as an
        // ArrayBuffer's are: no script runs before the write ends.
        const std::optional<detail::ViewedRange> view = detail::viewedRange(content);
        const QByteArray bytes = view ? view->inPlace() : detail::requiredBytes(content);
        return detail::toQVariant(writeFileImpl(target, bytes));
    });
}

QVariant JsFileSystem::symlink(const QVariant& targetPath, const QVariant& linkPath)
{
    return invoke("symlink", [&] {
        const QString link = readScriptArgument<JsFileSystem, "symlink", 1>(linkPath);
        return detail::toQVariant(symlinkImpl(readScriptArgument<JsFileSystem, "symlink", 0>(targetPath), link));
    });
}

QVariant JsFileSystem::rm(const QVariant& path)
{
    return invoke("rm", [&] {
        const QString p = readScriptArgument<JsFileSystem, "rm", 0>(path);
        const QFileInfo info(p);
        // A link to a directory is removed as the link: following it would
        // empty a tree that the caller never named.
        if (info.isDir() && !info.isSymLink()) {
            return detail::toQVariant(QDir(p).removeRecursively());
        }
        return detail::toQVariant(QFile::remove(p));
    });
}

QVariant JsFileSystem::canonicalFilePath(const QVariant& path)
{
    return invoke("canonicalFilePath", [&] {
        return detail::toQVariant(
            QFileInfo(readScriptArgument<JsFileSystem, "canonicalFilePath", 0>(path)).canonicalFilePath());
    });
}

QVariant JsFileSystem::canonicalPath(const QVariant& path)
{
    return invoke("canonicalPath", [&] {
        return detail::toQVariant(
            QFileInfo(readScriptArgument<JsFileSystem, "canonicalPath", 0>(path)).canonicalPath());
    });
}

QVariant JsFileSystem::baseName(const QVariant& path)
{
    return invoke("baseName", [&] {
        return detail::toQVariant(QFileInfo(readScriptArgument<JsFileSystem, "baseName", 0>(path)).baseName());
    });
}

QVariant JsFileSystem::completeBaseName(const QVariant& path)
{
    return invoke("completeBaseName", [&] {
        return detail::toQVariant(
            QFileInfo(readScriptArgument<JsFileSystem, "completeBaseName", 0>(path)).completeBaseName());
    });
}

QVariant JsFileSystem::createTmpDir()
{
    return invoke("createTmpDir", [&] {
        QTemporaryDir dir;
        if (!dir.isValid()) {
            return detail::toQVariant(QString());
        }
        dir.setAutoRemove(false);
        return detail::toQVariant(dir.path());
    });
}

QVariant JsFileSystem::fileNames(const QVariant& path)
{
    return invoke("fileNames", [&] {
        const QString directory = readScriptArgument<JsFileSystem, "fileNames", 0>(path);
        if (!QFileInfo(directory).isDir()) {
            return QVariant();
        }
        // Files only, by name: the same list whatever order the directory keeps.
        const QStringList names = QDir(directory).entryList(QDir::Files, QDir::Name);
        return detail::toQVariant(nkstd::vector<QString>(names.begin(), names.end()));
    });
}

std::optional<QByteArray> JsFileSystem::readFileImpl(const QString& path)
{
    if (!QFile::exists(path)) {
        SPDLOG_ERROR("fs.readFile(): File not found: \"{}\"", utf8(path));
        return std::nullopt;
    }
    // Only regular files: a directory has no content, and a device or a pipe
    // may never end and would hold the script thread for ever.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        SPDLOG_ERROR("fs.readFile(): Cannot read file: \"{}\"", utf8(path));
        return std::nullopt;
    }
    // A file above the value limit would end the run (or the program) for
    // want of memory; the script is told why instead.
    const qint64 limit = configuredScriptValueLimits().maxValueBytes;
    if (file.size() > limit) {
        throw std::length_error("File \"" + utf8(path) + "\" has " + std::to_string(file.size())
            + " bytes, more than the limit of " + std::to_string(limit) + " bytes (program setting "
            + maxValueBytesSettingKey + ")");
    }
    QByteArray content = file.readAll();
    if (content.size() != file.size()) {
        throw std::runtime_error("Cannot read file \"" + utf8(path) + "\": " + file.errorString().toStdString());
    }
    return content;
}

namespace {

struct WriteOutcome {
    bool written = false;
    QString errorText;
};

// Writes beside the file and renames over it, so a failed or short write
// leaves the old content in place.
WriteOutcome writeFileToFileSystem(const QString& path, const QByteArray& content)
{
    FileSave file(path);
    if (!file.open()) {
        SPDLOG_ERROR("writeFileToFileSystem(): Cannot open file... Aborting.  Path: \"{}\"", utf8(path));
        return { false, file.errorString() };
    }
    if (!file.write(content)) {
        const QString error = file.errorString();
        SPDLOG_ERROR("writeFileToFileSystem(): Cannot write file... Aborting.  Path: \"{}\"", utf8(path));
        return { false, error };
    }
    if (!file.commit()) {
        SPDLOG_ERROR("writeFileToFileSystem(): Cannot write file... Aborting.  Path: \"{}\"", utf8(path));
        return { false, file.errorString() };
    }
    return { true, {} };
}

} // namespace

bool JsFileSystem::writeFileImpl(const QString& path, const QByteArray& content)
{
    // Empty content is written too: it is the new, empty content of the file.
    const WriteOutcome outcome = writeFileToFileSystem(path, content);
    if (!outcome.written) {
        SPDLOG_ERROR("fs.writeFile(): Could not create file: \"{}\". {}", utf8(path),
            utf8(outcome.errorText.isEmpty() ? QStringLiteral("Unknown error") : outcome.errorText));
        return false;
    }
    logFileWritten(path);
    return true;
}

bool JsFileSystem::symlinkImpl(const QString& targetPath, const QString& linkPath)
{
    QString link = linkPath;
    if (QFileInfo(linkPath).isDir()) {
        link += QLatin1Char('/') + QFileInfo(targetPath).fileName();
    }
    link += QStringLiteral(".lnk");
    const QString absoluteLink = QFileInfo(link).absoluteFilePath();
    // A dangling link is something at the path too.
    if (QFileInfo::exists(absoluteLink) || QFileInfo(absoluteLink).isSymLink()) {
        SPDLOG_ERROR("symlink(): cannot overwrite existing symlink: {}", utf8(absoluteLink));
        return false;
    }
    const QString absoluteTarget = QFileInfo(targetPath).absoluteFilePath();
    if (linkPath.isEmpty()) {
        SPDLOG_ERROR("fs.symlink(): linkPath must not be empty.");
        return false;
    }
    if (!QFileInfo::exists(absoluteTarget)) {
        SPDLOG_ERROR("fs.symlink(): File not found: \"{}\"", utf8(absoluteTarget));
        return false;
    }
    if (!QFile::link(absoluteTarget, absoluteLink)) {
        SPDLOG_ERROR("fs.symlink(): Could not create symlink \"{}\"", utf8(absoluteTarget));
        return false;
    }
    return true;
}

} // namespace kelo::backend
