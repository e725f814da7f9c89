#pragma once
// The shell's cheap reading of its pending text, carried from line to line:
// the brackets open, and whether the text ends inside a string whose line
// continues, a template or a block comment. It tells where the text
// certainly cannot be complete yet, so that the engine's parser need not
// read the whole text again for every line.

#include <QStringView>

#include <cstdint>
#include <vector>

namespace kelo::cli {

class PendingTextScan {
public:
    // Reads one more line of the text and the line feed that follows it.
    void addLine(QStringView line);

    // True where no end of the text read so far is a complete script, as the
    // engine reads it: a bracket is open, or a string, template or block
    // comment reads on. False where in doubt (a slash that may divide or
    // start a regular expression, a bracket that closes nothing, a NUL byte,
    // anything this reading does not follow), and from then on for the text.
    bool certainlyOpen() const;

private:
    enum class Mode : std::uint8_t {
        code,
        slash,
        lineComment,
        blockComment,
        blockCommentStar,
        string,
        stringEscape,
        stringEscapeReturn,
        templateText,
        templateEscape,
        templateDollar,
        regex,
        regexClass,
        regexEscape,
        regexClassEscape,
        word,
    };
    // What a slash after the last token is.
    enum class Before : std::uint8_t {
        regex,
        division,
        doubt,
        // A member's name follows.
        dot,
    };

    void read(char16_t c);
    void readCode(char16_t c);
    void endWord();
    void open(char kind);
    // The kind of bracket closed; 0 when none was open.
    char close();

    Mode m_mode = Mode::code;
    Before m_before = Before::regex;
    // The open brackets: '(' , 's' a parenthesis after if, while, for or
    // with, 'a' one after await, '[', '{', and '$' a template's
    // substitution.
    std::vector<char> m_open;
    char16_t m_quote = 0;
    // The word being read, and whether it names a member.
    std::vector<char16_t> m_word;
    bool m_wordAfterDot = false;
    // The parenthesis that an open one after the last word would be.
    char m_nextParenthesis = '(';
    // A '+' or '-' that a second one would make an increment or decrement.
    char16_t m_lonePlusMinus = 0;
    bool m_lost = false;
};

} // namespace kelo::cli
