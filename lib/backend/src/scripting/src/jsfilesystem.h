/*
 * Declares the script object for io.fs, whose invokable methods take and return QVariant, so that
 * a script can call them with loosely typed values. ScriptMethods states for each of them which
 * native types those values are read as, matched by method name and argument position. File
 * reading, file writing and symlinking also have private counterparts that work on native types.
 */
#pragma once
// io.fs: files and directories.

#include "scriptmethods.h"

#include <kelo/scripting/jsbase.h>

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>

namespace kelo::backend {

class JsFileSystem : public JsBase<JsFileSystem> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "io.fs";

    JsFileSystem(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsFileSystem() override;

signals:
    // Emitting this does not leave the emitting method, which still has to return a value.
    void throwErrorSignal(const QString& message);

public:
    // A method added, renamed or given other arguments here needs the same change in its
    // ScriptMethods row, which names it by a string.
    Q_INVOKABLE QVariant exists(const QVariant& path);
    Q_INVOKABLE QVariant mkpath(const QVariant& path);
    Q_INVOKABLE QVariant cleanFileName(const QVariant& name, const QVariant& replacement);
    Q_INVOKABLE QVariant cleanRelativeDirPath(const QVariant& path, const QVariant& replacement);
    Q_INVOKABLE QVariant cleanAbsoluteDirPath(const QVariant& path, const QVariant& replacement);
    Q_INVOKABLE QVariant readFile(const QVariant& path);
    // The path is read as text, but the content as raw bytes.
    Q_INVOKABLE QVariant writeFile(const QVariant& path, const QVariant& content);
    Q_INVOKABLE QVariant symlink(const QVariant& targetPath, const QVariant& linkPath);
    Q_INVOKABLE QVariant rm(const QVariant& path);
    Q_INVOKABLE QVariant canonicalFilePath(const QVariant& path);
    Q_INVOKABLE QVariant canonicalPath(const QVariant& path);
    Q_INVOKABLE QVariant baseName(const QVariant& path);
    Q_INVOKABLE QVariant completeBaseName(const QVariant& path);
    // The one method without arguments, hence a row with a name and no types.
    Q_INVOKABLE QVariant createTmpDir();
    Q_INVOKABLE QVariant fileNames(const QVariant& path);

    // The native types the methods above read their arguments as.
    // One row per method, in declaration order.
    // clang-format off
    using ScriptMethods = ScriptMethodList<
        ScriptMethod<"exists", QString>,
        ScriptMethod<"mkpath", QString>,
        ScriptMethod<"cleanFileName", QString, QString>,
        ScriptMethod<"cleanRelativeDirPath", QString, QString>,
        ScriptMethod<"cleanAbsoluteDirPath", QString, QString>,
        ScriptMethod<"readFile", QString>,
        ScriptMethod<"writeFile", QString, QByteArray>,
        ScriptMethod<"symlink", QString, QString>,
        ScriptMethod<"rm", QString>,
        ScriptMethod<"canonicalFilePath", QString>,
        ScriptMethod<"canonicalPath", QString>,
        ScriptMethod<"baseName", QString>,
        ScriptMethod<"completeBaseName", QString>,
        ScriptMethod<"createTmpDir">,
        ScriptMethod<"fileNames", QString>>;
    // clang-format on

private:
    // The log lines of these carry their names as source location.
    std::optional<QByteArray> readFileImpl(const QString& path);
    // Success is a plain bool here, while readFileImpl returns an optional, which can keep an
    // empty file apart from a failed read.
    bool writeFileImpl(const QString& path, const QByteArray& content);
    bool symlinkImpl(const QString& targetPath, const QString& linkPath);
};

} // namespace kelo::backend
