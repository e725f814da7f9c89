#include "configurationstamp.h"

#include "filesave.h"

#include <kelo/base/data/usertables/tableblob.h>
#include <kelo/scripting/jstables.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <spdlog/spdlog.h>

#include <functional>
#include <string_view>

namespace kelo::backend {

namespace {

// The module the command-line program runs as its configuration when the
// table storage offers none of its own.
const QString builtInConfiguration = QStringLiteral(":/js/src/cli_configuration.js");

QString stampPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty()) {
        return QString();
    }
    return QDir(folder).filePath(QStringLiteral("configuration.stamp"));
}

// The scripts and the default tables are compiled into the program, and a
// rebuilt program may keep its version number: the executable's size and
// time of change tell builds apart.
QByteArray programIdentity(const std::optional<kelo::ProgramVersion>& version)
{
    QByteArray identity;
    if (version) {
        identity += QByteArray::number(version->major) + '.' + QByteArray::number(version->minor) + '.'
            + QByteArray::number(version->patch);
    }
    const QFileInfo executable(QCoreApplication::applicationFilePath());
    identity += ' ' + QByteArray::number(executable.size()) + ' '
        + QByteArray::number(executable.lastModified().toMSecsSinceEpoch()) + ' '
        + executable.absoluteFilePath().toUtf8();
    return identity;
}

} // namespace

std::optional<ConfigurationStamp> ConfigurationStamp::of(
    const QString& modulePath, const JsTables* tables, const std::optional<kelo::ProgramVersion>& version)
{
    if (tables == nullptr || modulePath != builtInConfiguration || QCoreApplication::instance() == nullptr) {
        return std::nullopt;
    }
    std::optional<QByteArray> state = tables->configurationState();
    if (!state) {
        return std::nullopt;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(programIdentity(version));
    hash.addData(modulePath.toUtf8());
    // The tables run to megabytes: a fast hash of them, their size beside it.
    const std::size_t tablesHash
        = std::hash<std::string_view> {}(std::string_view(state->constData(), static_cast<std::size_t>(state->size())));
    hash.addData(QByteArray::number(static_cast<qulonglong>(tablesHash)) + ' ' + QByteArray::number(state->size()));
    return ConfigurationStamp(std::move(*state), hash.result().toHex());
}

bool ConfigurationStamp::recorded() const
{
    const QString path = stampPath();
    if (path.isEmpty()) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    return file.read(m_key.size() + 1) == m_key;
}

void ConfigurationStamp::recordIfUnchanged(const JsTables& tables) const
{
    if (tables.configurationState() != m_state) {
        return;
    }
    const QString path = stampPath();
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath())) {
        return;
    }
    FileSave file(path);
    if (!file.open() || !file.write(m_key) || !file.commit()) {
        // Only a later start pays for it: it configures again.
        spdlog::debug("Cannot record the configuration stamp in {}", path.toStdString());
    }
}

} // namespace kelo::backend
