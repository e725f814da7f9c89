#pragma once
// The shell's console line handler: reads one line per request (edited on a
// terminal, plain otherwise), answers help commands itself and keeps the
// history in the settings.

#include "returncode.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>

namespace kelo::cli {

class ShellLineEditor;

class InputLineHandler : public QObject {
    Q_OBJECT

public:
    explicit InputLineHandler(QObject* parent = nullptr);
    ~InputLineHandler() override;

    void setPrompt(const QString& prompt);

signals:
    void inputLine(const std::string& inputLine);
    void quit(kelo::cli::ReturnCodes returnCodes);

public slots:
    // Blocks until a line or the end of input.
    void onGetInputLine();

private:
    std::optional<std::string> readLine();
    void saveHistory() const;

    std::unique_ptr<ShellLineEditor> m_editor;
    // The greeting goes above the first prompt only.
    bool m_greeted = false;
};

} // namespace kelo::cli
