#pragma once
// The built-in configuration is a function of the tables it finds and of the
// program that runs it. When a run found tables it then left exactly as they
// were, the same program finding the same tables again would change nothing
// either: a stamp of that case lets the next start skip compiling and running
// the configuration modules.

#include <kelo/base/programversion.h>

#include <QByteArray>
#include <QString>

#include <optional>

namespace kelo::backend {

class JsTables;

class ConfigurationStamp {
public:
    // Nothing when the module is not the built-in configuration or there are
    // no tables to judge by.
    static std::optional<ConfigurationStamp> of(
        const QString& modulePath, const JsTables* tables, const std::optional<kelo::ProgramVersion>& version);

    // The last recorded run found these tables under this program and left
    // them unchanged.
    bool recorded() const;
    // After a successful run: records the stamp when the run changed nothing.
    void recordIfUnchanged(const JsTables& tables) const;

private:
    ConfigurationStamp(QByteArray state, QByteArray key)
        : m_state(std::move(state))
        , m_key(std::move(key))
    {
    }

    QByteArray m_state;
    QByteArray m_key;
};

} // namespace kelo::backend
