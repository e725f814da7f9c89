/*
 * Turns each request for input into one signal: inputLine with the text, or quit once input has
 * ended. onGetInputLine() takes its line from readLine(), which loops until it holds something
 * other than a help command, then adds it to the history and writes the whole history to the
 * settings. The constructor loads that same list, so history carries over from run to run.
 */
#include "inputlinehandler.h"

#include "shelllineeditor.h"
#include "shellprompt.h"

#include <kelo/scripting/scriptapihelp.h>
#include <nkqtbase/settings.h>

#include <QStringList>

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace kelo::cli {

namespace {

constexpr std::size_t maxHistorySize = 256;

// Looks at standard input alone, so redirecting the output does not change how lines are read.
bool stdinIsConsole()
{
    return ::isatty(STDIN_FILENO) == 1;
}

} // namespace

InputLineHandler::InputLineHandler(QObject* parent)
    : QObject(parent)
    , m_editor(std::make_unique<ShellLineEditor>(std::string(helpCommand), kelo::backend::scriptApiHelp()))
{
    m_editor->setMaxHistorySize(maxHistorySize);
    const QStringList lines = nkqtbase::getSetting(nkqtbase::StringListSetting::lines, QStringList());
    for (const QString& line : lines) {
        m_editor->addHistory(line.toStdString());
    }
    setPrompt(standardPrompt());
}

InputLineHandler::~InputLineHandler()
{
    saveHistory();
}

void InputLineHandler::setPrompt(const QString& prompt)
{
    m_editor->setPrompt(prompt.toStdString());
}

void InputLineHandler::onGetInputLine()
{
    std::optional<std::string> line = readLine();
    if (!line) {
        emit quit(ReturnCodes());
        return;
    }
    // Directly connected slots run here, before the line has entered the history.
    emit inputLine(*line);
    m_editor->addHistory(*line);
    // The process ends without running destructors: each line is kept at once.
    saveHistory();
}

std::optional<std::string> InputLineHandler::readLine()
{
    for (;;) {
        std::string line;
        if (stdinIsConsole()) {
            if (!m_greeted) {
                const std::string greeting = shellGreeting().toStdString();
                std::fwrite(greeting.data(), 1, greeting.size(), stdout);
                std::fflush(stdout);
                m_greeted = true;
            }
            ShellLineEditor::ReadResult result = m_editor->readConsoleLine();
            // Ctrl+C drops the line being edited, and nothing else: the
            // text pending from earlier lines stays, and the prompt with it.
            if (result.status == ShellLineEditor::ReadStatus::interrupted) {
                continue;
            }
            if (result.status == ShellLineEditor::ReadStatus::endOfInput) {
                return std::nullopt;
            }
            line = std::move(result.line);
        } else if (!std::getline(std::cin, line)) {
            return std::nullopt;
        }
        // Piped input gets help too. A help command stays in this loop, so it is neither emitted
        // nor added to the history by onGetInputLine().
        if (const std::optional<std::string> help = m_editor->helpText(line)) {
            std::fwrite(help->data(), 1, help->size(), stdout);
            std::fflush(stdout);
            continue;
        }
        return line;
    }
}

void InputLineHandler::saveHistory() const
{
    QStringList lines;
    for (const std::string& line : m_editor->history()) {
        lines << QString::fromStdString(line);
    }
    nkqtbase::setSetting(nkqtbase::StringListSetting::lines, lines);
}

} // namespace kelo::cli
