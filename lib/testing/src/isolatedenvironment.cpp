/*
 * Redirects the XDG folders through environment variables and QSettings paths, which are
 * process-wide, so the lifetimes of two objects must nest, not overlap. The constructor saves the
 * variables before it redirects them and the destructor puts them back; useFolders alone saves
 * nothing, so its effect lasts.
 */
#include <kelo/testing/isolatedenvironment.h>

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QtGlobal>

namespace kelo::testing {

IsolatedEnvironment::IsolatedEnvironment()
{
    for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" }) {
        // nullopt records a variable that was unset, which the destructor must unset again rather
        // than set to an empty value.
        m_saved.emplace_back(
            name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
    }
    useFolders(m_dir.path());
}

IsolatedEnvironment::~IsolatedEnvironment()
{
    for (const auto& [name, value] : m_saved) {
        if (value) {
            qputenv(name, *value);
        } else {
            qunsetenv(name);
        }
    }
    // Asked only after the variables are restored, since Qt derives this location from
    // XDG_CONFIG_HOME; earlier it would still name the temporary folder.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
}

void IsolatedEnvironment::useFolders(const QString& root)
{
    const QDir dir(root);
    for (const char* name : { "config", "data", "cache" }) {
        dir.mkpath(QString::fromLatin1(name));
    }
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toLocal8Bit());
    // QSettings keeps the folder it found first; point both formats here.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
}

} // namespace kelo::testing
