#include "shelllineeditor.h"

#include "shellcompletion.h"
#include "shellwords.h"

#include <fcntl.h>
#include <histedit.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace kelo::cli {

namespace {

constexpr char promptMarker = '\1';

// Ctrl+C reaches the editor through this pipe: the signal may be delivered to
// any thread, and a byte in a pipe wakes the poll() of the reading one.
int interruptPipe[2] = { -1, -1 };

void onInterrupt(int /*signal*/)
{
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(interruptPipe[1], &byte, 1);
    errno = savedErrno;
}

void drainInterruptPipe()
{
    char buffer[64];
    while (::read(interruptPipe[0], buffer, sizeof(buffer)) > 0) { }
}

// SIGINT is caught only while a line is edited; otherwise Ctrl+C ends the
// program as usual.
class InterruptCatcher {
public:
    InterruptCatcher()
    {
        if (interruptPipe[0] < 0 && ::pipe2(interruptPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            interruptPipe[0] = interruptPipe[1] = -1;
            return;
        }
        drainInterruptPipe();
        struct sigaction action { };
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        // No SA_RESTART: a blocked poll() returns at once.
        action.sa_flags = 0;
        m_installed = ::sigaction(SIGINT, &action, &m_previous) == 0;
    }
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;
    ~InterruptCatcher()
    {
        if (m_installed) {
            ::sigaction(SIGINT, &m_previous, nullptr);
        }
    }

private:
    struct sigaction m_previous { };
    bool m_installed = false;
};

ShellLineEditor* editorOf(EditLine* editor)
{
    void* data = nullptr;
    el_get(editor, EL_CLIENTDATA, &data);
    return static_cast<ShellLineEditor*>(data);
}

// libedit decodes multibyte input with the C library's character type.
void ensureUtf8CharacterType()
{
    const char* codeset = ::nl_langinfo(CODESET);
    if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

// The terminal's keys for the signal characters, read while it is in its own
// mode; a disabled key matches no byte.
ShellLineEditor::SignalKeys terminalSignalKeys()
{
    ShellLineEditor::SignalKeys keys;
    termios modes {};
    if (::tcgetattr(STDIN_FILENO, &modes) != 0) {
        return keys;
    }
    const auto key = [](cc_t value) { return value == _POSIX_VDISABLE ? -1 : static_cast<int>(value); };
    keys.interrupt = key(modes.c_cc[VINTR]);
    keys.quit = key(modes.c_cc[VQUIT]);
    keys.suspend = key(modes.c_cc[VSUSP]);
    return keys;
}

} // namespace

std::string markPromptEscapes(const std::string& prompt, char marker)
{
    std::string marked;
    std::size_t i = 0;
    while (i < prompt.size()) {
        if (prompt[i] == '\033' && i + 1 < prompt.size() && prompt[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < prompt.size() && !(prompt[end] >= 0x40 && prompt[end] <= 0x7E)) {
                ++end;
            }
            end = end < prompt.size() ? end + 1 : end;
            marked += marker;
            marked.append(prompt, i, end - i);
            marked += marker;
            i = end;
            continue;
        }
        marked += prompt[i++];
    }
    return marked;
}

ShellLineEditor::ShellLineEditor(std::string helpCommand, HelpEntries helpEntries)
    : m_helpCommand(std::move(helpCommand))
    , m_helpEntries(std::move(helpEntries))
{
    setPrompt("> ");
}

ShellLineEditor::~ShellLineEditor()
{
    if (m_editor != nullptr) {
        el_end(m_editor);
    }
    if (m_editorHistory != nullptr) {
        history_end(m_editorHistory);
    }
}

void ShellLineEditor::setPrompt(std::string prompt)
{
    m_prompt = std::move(prompt);
    // libedit draws a prompt of one line only: the lines above the last one
    // are written before the editor starts.
    const std::size_t lastLineFeed = m_prompt.rfind('\n');
    const std::size_t lastLine = lastLineFeed == std::string::npos ? 0 : lastLineFeed + 1;
    m_promptHead = m_prompt.substr(0, lastLine);
    m_escapedPrompt = markPromptEscapes(m_prompt.substr(lastLine), promptMarker);
}

void ShellLineEditor::setMaxHistorySize(std::size_t size)
{
    m_maxHistorySize = size;
    while (m_history.size() > m_maxHistorySize) {
        m_history.pop_front();
    }
    if (m_editorHistory != nullptr) {
        HistEvent event;
        ::history(m_editorHistory, &event, H_SETSIZE, static_cast<int>(m_maxHistorySize));
    }
}

void ShellLineEditor::addHistory(const std::string& line)
{
    if (m_maxHistorySize == 0) {
        return;
    }
    m_history.push_back(line);
    while (m_history.size() > m_maxHistorySize) {
        m_history.pop_front();
    }
    if (m_editorHistory != nullptr) {
        HistEvent event;
        ::history(m_editorHistory, &event, H_ENTER, line.c_str());
    }
}

std::vector<std::string> ShellLineEditor::history() const
{
    return { m_history.begin(), m_history.end() };
}

std::optional<std::string> ShellLineEditor::helpText(std::string_view line) const
{
    return helpCommandText(line, m_helpCommand, m_helpEntries);
}

ShellLineEditor::CompletionResult ShellLineEditor::complete(std::string_view textBeforeCursor) const
{
    CompletionResult result;
    std::vector<std::string> candidates = completionCandidates(textBeforeCursor, m_helpEntries);
    if (candidates.empty()) {
        return result;
    }
    const std::string_view word = lastWord(textBeforeCursor);
    std::string replacement = candidates.size() == 1 ? candidates.front() : commonPrefix(candidates);
    if (replacement.size() > word.size()) {
        result.kind = Completion::replaced;
        result.word = std::string(word);
        result.replacement = std::move(replacement);
        return result;
    }
    if (candidates.size() > 1) {
        result.kind = Completion::listed;
        result.candidates = std::move(candidates);
    }
    return result;
}

void ShellLineEditor::ensureEditor()
{
    if (m_editor != nullptr) {
        return;
    }
    ensureUtf8CharacterType();
    m_editorHistory = history_init();
    HistEvent event;
    ::history(m_editorHistory, &event, H_SETSIZE, static_cast<int>(m_maxHistorySize));
    for (const std::string& line : m_history) {
        ::history(m_editorHistory, &event, H_ENTER, line.c_str());
    }
    m_editor = el_init("kelocli", stdin, stdout, stderr);
    el_set(m_editor, EL_CLIENTDATA, this);
    el_set(m_editor, EL_EDITOR, "emacs");
    el_set(m_editor, EL_PROMPT_ESC, &ShellLineEditor::promptText, promptMarker);
    el_set(m_editor, EL_HIST, ::history, m_editorHistory);
    el_set(m_editor, EL_GETCFN, &ShellLineEditor::readChar);
    el_set(m_editor, EL_ADDFN, "kelo-complete", "Complete a help topic", &ShellLineEditor::onComplete);
    el_set(m_editor, EL_BIND, "^I", "kelo-complete", nullptr);
    // The terminal's signal keys arrive as bytes in the input while a line is
    // edited. Only in the byte stream is Ctrl+C ordered with the keys typed
    // around it: a signal may be handled after the keys that followed it were
    // read, and they would be dropped with the line.
    el_set(m_editor, EL_SETTY, "-d", "-isig", nullptr);
}

ShellLineEditor::ReadResult ShellLineEditor::readConsoleLine()
{
    ensureEditor();
    const InterruptCatcher catcher;
    m_interrupted = false;
    m_signalKeys = terminalSignalKeys();
    std::fwrite(m_promptHead.data(), 1, m_promptHead.size(), stdout);
    std::fflush(stdout);
    int count = 0;
    const char* text = el_gets(m_editor, &count);
    if (m_interrupted) {
        std::fputs("\n", stdout);
        std::fflush(stdout);
        return { ReadStatus::interrupted, {} };
    }
    if (text == nullptr || count <= 0) {
        return { ReadStatus::endOfInput, {} };
    }
    std::string line(text, static_cast<std::size_t>(count));
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
    }
    return { ReadStatus::line, std::move(line) };
}

char* ShellLineEditor::promptText(EditLine* editor)
{
    return editorOf(editor)->m_escapedPrompt.data();
}

int ShellLineEditor::readChar(EditLine* editor, wchar_t* character)
{
    ShellLineEditor* self = editorOf(editor);
    char bytes[MB_LEN_MAX];
    std::size_t count = 0;
    for (;;) {
        pollfd fds[2] = { { STDIN_FILENO, POLLIN, 0 }, { interruptPipe[0], POLLIN, 0 } };
        if (::poll(fds, interruptPipe[0] >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            drainInterruptPipe();
            self->m_interrupted = true;
            // el_gets() gives up the line and returns nothing.
            errno = EINTR;
            return -1;
        }
        if (fds[0].revents == 0) {
            continue;
        }
        char byte = 0;
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got == 0) {
            return 0;
        }
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return -1;
        }
        const int key = static_cast<unsigned char>(byte);
        if (count == 0) {
            if (key == self->m_signalKeys.interrupt) {
                self->m_interrupted = true;
                errno = EINTR;
                return -1;
            }
            // Quit and suspend keep their usual meaning.
            if (key == self->m_signalKeys.quit) {
                ::raise(SIGQUIT);
                continue;
            }
            if (key == self->m_signalKeys.suspend) {
                ::raise(SIGTSTP);
                continue;
            }
        }
        bytes[count++] = byte;
        std::mbstate_t state {};
        const std::size_t decoded = std::mbrtowc(character, bytes, count, &state);
        if (decoded == static_cast<std::size_t>(-2) && count < sizeof(bytes)) {
            continue;
        }
        if (decoded == static_cast<std::size_t>(-1) || decoded == static_cast<std::size_t>(-2)) {
            // Not UTF-8: dropped.
            count = 0;
            continue;
        }
        return 1;
    }
}

unsigned char ShellLineEditor::onComplete(EditLine* editor, int /*key*/)
{
    const ShellLineEditor* self = editorOf(editor);
    const LineInfo* line = el_line(editor);
    const std::string_view before(line->buffer, static_cast<std::size_t>(line->cursor - line->buffer));
    const CompletionResult result = self->complete(before);
    switch (result.kind) {
    case Completion::none:
        return CC_REFRESH_BEEP;
    case Completion::replaced:
        el_deletestr(editor, static_cast<int>(codePointCount(result.word)));
        if (el_insertstr(editor, result.replacement.c_str()) != 0) {
            return CC_ERROR;
        }
        return CC_REFRESH;
    case Completion::listed:
        std::fputs("\n", stdout);
        for (const std::string& candidate : result.candidates) {
            std::fputs(candidate.c_str(), stdout);
            std::fputs("\n", stdout);
        }
        std::fflush(stdout);
        return CC_REDISPLAY;
    }
    return CC_NORM;
}

} // namespace kelo::cli
