#pragma once
// The shell's line editor over libedit: prompt, history, Ctrl+C and the
// completion of help topics. libedit has no inline hints, so none are shown.

#include "shellhelp.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct editline;
struct history;

namespace kelo::cli {

class ShellLineEditor {
public:
    ShellLineEditor(std::string helpCommand, HelpEntries helpEntries);
    ShellLineEditor(const ShellLineEditor&) = delete;
    ShellLineEditor& operator=(const ShellLineEditor&) = delete;
    ~ShellLineEditor();

    enum class ReadStatus {
        line,
        // Ctrl+C: the line being edited is dropped.
        interrupted,
        // Ctrl+D on an empty line, or the end of the terminal's input.
        endOfInput,
    };
    struct ReadResult {
        ReadStatus status = ReadStatus::endOfInput;
        // Without its line feed.
        std::string line;
    };

    // Edits one line on the terminal on standard input and output.
    ReadResult readConsoleLine();

    // UTF-8; may hold ANSI colour sequences.
    void setPrompt(std::string prompt);
    const std::string& prompt() const noexcept { return m_prompt; }

    void setMaxHistorySize(std::size_t size);
    void addHistory(const std::string& line);
    // Oldest first.
    std::vector<std::string> history() const;

    // The help text when the line is a help command.
    std::optional<std::string> helpText(std::string_view line) const;

    // The completion key: completes the word before the cursor to the common
    // beginning of the matching topics, or lists them.
    enum class Completion {
        none,
        replaced,
        listed,
    };
    struct CompletionResult {
        Completion kind = Completion::none;
        // replaced: bytes of the word to delete and the text to insert.
        std::string word;
        std::string replacement;
        // listed: the candidates.
        std::vector<std::string> candidates;
    };
    CompletionResult complete(std::string_view textBeforeCursor) const;

    // The bytes of the terminal's interrupt, quit and suspend keys; -1: none.
    struct SignalKeys {
        int interrupt = 3;
        int quit = 28;
        int suspend = 26;
    };

private:
    void ensureEditor();
    static unsigned char onComplete(editline* editor, int key);
    static int readChar(editline* editor, wchar_t* character);
    static char* promptText(editline* editor);

    std::string m_helpCommand;
    HelpEntries m_helpEntries;
    std::string m_prompt;
    // The lines of the prompt above its last one.
    std::string m_promptHead;
    // The last line of the prompt with every escape sequence between two
    // '\1', so that libedit does not count it as visible.
    std::string m_escapedPrompt;
    std::size_t m_maxHistorySize = 1024;
    std::deque<std::string> m_history;
    editline* m_editor = nullptr;
    struct history* m_editorHistory = nullptr;
    bool m_interrupted = false;
    SignalKeys m_signalKeys;
};

// Wraps every ANSI escape sequence (ESC '[' ... final byte) in `marker` bytes.
std::string markPromptEscapes(const std::string& prompt, char marker);

} // namespace kelo::cli
