#pragma once
// Settings, data and cache folders of one test only.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <utility>
#include <vector>

namespace kelo::testing {

// Points the settings, data and cache folders into a temporary folder for the
// lifetime of the object, and back afterwards.
class IsolatedEnvironment {
public:
    IsolatedEnvironment();
    ~IsolatedEnvironment();
    IsolatedEnvironment(const IsolatedEnvironment&) = delete;
    IsolatedEnvironment& operator=(const IsolatedEnvironment&) = delete;

    QString path() const { return m_dir.path(); }
    // Adopts the folders of an earlier run (one program run per process).
    static void useFolders(const QString& root);

private:
    QTemporaryDir m_dir;
    std::vector<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

} // namespace kelo::testing
