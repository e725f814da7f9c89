#include "pendingtextscan.h"

#include <QChar>

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace kelo::cli {

namespace {

bool isLineTerminator(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == 0x0b || c == 0x0c || c == 0xa0 || c == 0xfeff
        || (c > 0x7f && QChar(c).isSpace());
}

// Letters, digits, '$' and '_'; every other character beyond ASCII that is
// no space reads as a word's (a number's digits and letters read as a word
// too).
bool isWordCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'$' || c == u'_'
        || (c > 0x7f && !isSpace(c) && !isLineTerminator(c));
}

bool isWord(const std::vector<char16_t>& word, std::u16string_view name)
{
    return std::u16string_view(word.data(), word.size()) == name;
}

bool isAnyOf(const std::vector<char16_t>& word, std::initializer_list<std::u16string_view> names)
{
    return std::any_of(names.begin(), names.end(), [&](std::u16string_view name) { return isWord(word, name); });
}

} // namespace

void PendingTextScan::addLine(QStringView line)
{
    for (const QChar c : line) {
        if (m_lost) {
            return;
        }
        read(c.unicode());
    }
    read(u'\n');
}

bool PendingTextScan::certainlyOpen() const
{
    if (m_lost) {
        return false;
    }
    switch (m_mode) {
    case Mode::blockComment:
    case Mode::blockCommentStar:
    case Mode::string:
    case Mode::templateText:
    case Mode::templateEscape:
    case Mode::templateDollar:
        return true;
    case Mode::code:
        return !m_open.empty();
    default:
        // A string's escape or a slash waits for the next character: the
        // line feed read after each line has been read already.
        return false;
    }
}

void PendingTextScan::read(char16_t c)
{
    if (c == 0) {
        // The engine reads it as a character in some places of a string or
        // a comment and as a syntax error in others (after an escape, after
        // a template's substitution, in code).
        m_lost = true;
        return;
    }
    switch (m_mode) {
    case Mode::code:
        readCode(c);
        return;
    case Mode::word:
        if (isWordCharacter(c)) {
            m_word.push_back(c);
            return;
        }
        endWord();
        m_mode = Mode::code;
        readCode(c);
        return;
    case Mode::slash:
        if (c == u'/') {
            m_mode = Mode::lineComment;
            return;
        }
        if (c == u'*') {
            m_mode = Mode::blockComment;
            return;
        }
        switch (m_before) {
        case Before::regex:
            m_mode = Mode::regex;
            read(c);
            return;
        case Before::division:
            m_mode = Mode::code;
            m_before = Before::regex;
            readCode(c);
            return;
        case Before::doubt:
        case Before::dot:
            m_lost = true;
            return;
        }
        return;
    case Mode::lineComment:
        if (isLineTerminator(c)) {
            m_mode = Mode::code;
        }
        return;
    case Mode::blockComment:
        if (c == u'*') {
            m_mode = Mode::blockCommentStar;
        }
        return;
    case Mode::blockCommentStar:
        m_mode = c == u'/' ? Mode::code : (c == u'*' ? Mode::blockCommentStar : Mode::blockComment);
        return;
    case Mode::string:
        if (c == m_quote) {
            m_mode = Mode::code;
            m_before = Before::division;
        } else if (c == u'\\') {
            m_mode = Mode::stringEscape;
        } else if (isLineTerminator(c)) {
            // A string that the line ends: no later line completes it.
            m_lost = true;
        }
        return;
    case Mode::stringEscape:
        // Any character escaped, a line terminator continuing the string.
        m_mode = c == u'\r' ? Mode::stringEscapeReturn : Mode::string;
        return;
    case Mode::stringEscapeReturn:
        // CR LF continues the string as one line terminator.
        m_mode = Mode::string;
        if (c != u'\n') {
            read(c);
        }
        return;
    case Mode::templateText:
        if (c == u'`') {
            m_mode = Mode::code;
            m_before = Before::division;
        } else if (c == u'\\') {
            m_mode = Mode::templateEscape;
        } else if (c == u'$') {
            m_mode = Mode::templateDollar;
        }
        return;
    case Mode::templateEscape:
        m_mode = Mode::templateText;
        return;
    case Mode::templateDollar:
        if (c == u'{') {
            m_mode = Mode::code;
            open('$');
            m_before = Before::regex;
        } else {
            m_mode = Mode::templateText;
            read(c);
        }
        return;
    case Mode::regex:
    case Mode::regexClass:
        if (isLineTerminator(c)) {
            // A regular expression that the line ends.
            m_lost = true;
        } else if (c == u'\\') {
            m_mode = m_mode == Mode::regex ? Mode::regexEscape : Mode::regexClassEscape;
        } else if (m_mode == Mode::regex && c == u'[') {
            m_mode = Mode::regexClass;
        } else if (m_mode == Mode::regexClass && c == u']') {
            m_mode = Mode::regex;
        } else if (m_mode == Mode::regex && c == u'/') {
            // Its flags read as a word, which a slash divides as it divides
            // the expression.
            m_mode = Mode::code;
            m_before = Before::division;
        }
        return;
    case Mode::regexEscape:
    case Mode::regexClassEscape:
        if (isLineTerminator(c)) {
            m_lost = true;
            return;
        }
        m_mode = m_mode == Mode::regexEscape ? Mode::regex : Mode::regexClass;
        return;
    }
}

void PendingTextScan::readCode(char16_t c)
{
    const char16_t lone = std::exchange(m_lonePlusMinus, 0);
    if (isSpace(c) || isLineTerminator(c)) {
        // A space between two '+' makes two operators, as a line does.
        return;
    }
    // A comment between the word and its parenthesis leaves it so.
    if (c != u'(' && c != u'/') {
        m_nextParenthesis = '(';
    }
    if (isWordCharacter(c)) {
        m_wordAfterDot = m_before == Before::dot;
        m_word.assign(1, c);
        m_mode = Mode::word;
        return;
    }
    switch (c) {
    case u'"':
    case u'\'':
        m_quote = c;
        m_mode = Mode::string;
        return;
    case u'`':
        m_mode = Mode::templateText;
        return;
    case u'/':
        m_mode = Mode::slash;
        return;
    case u'(':
        open(m_nextParenthesis);
        m_before = Before::regex;
        m_nextParenthesis = '(';
        return;
    case u'[':
    case u'{':
        open(static_cast<char>(c));
        m_before = Before::regex;
        return;
    case u')': {
        const char closed = close();
        // The head of an if, while, for or with is followed by a statement,
        // where a slash starts a regular expression.
        m_before = closed == 's' ? Before::regex : (closed == 'a' ? Before::doubt : Before::division);
        m_lost = m_lost || (closed != '(' && closed != 's' && closed != 'a');
        return;
    }
    case u']':
        m_before = Before::division;
        m_lost = m_lost || close() != '[';
        return;
    case u'}': {
        const char closed = close();
        if (closed == '$') {
            m_mode = Mode::templateText;
            return;
        }
        // A block or an object literal ends here.
        m_before = Before::doubt;
        m_lost = m_lost || closed != '{';
        return;
    }
    case u'.':
        m_before = Before::dot;
        return;
    case u'+':
    case u'-':
        if (lone == c) {
            // An increment or decrement, after its operand or before it.
            m_before = Before::doubt;
        } else {
            m_lonePlusMinus = c;
            m_before = Before::regex;
        }
        return;
    case u'=':
    case u'!':
    case u'~':
    case u'%':
    case u'^':
    case u'&':
    case u'|':
    case u'*':
    case u'<':
    case u'>':
    case u'?':
    case u':':
    case u';':
    case u',':
        m_before = Before::regex;
        return;
    default:
        // A backslash (an escape in a word), '#', '@' or a character no
        // script holds outside strings and comments.
        m_lost = true;
        return;
    }
}

void PendingTextScan::endWord()
{
    m_nextParenthesis = '(';
    if (m_wordAfterDot) {
        m_before = Before::division;
        return;
    }
    if (isAnyOf(m_word, { u"if", u"while", u"for", u"with" })) {
        m_nextParenthesis = 's';
        m_before = Before::doubt;
    } else if (isAnyOf(m_word,
                   { u"return", u"typeof", u"instanceof", u"in", u"new", u"delete", u"void", u"throw", u"case", u"do",
                       u"else", u"extends", u"break", u"continue", u"debugger" })) {
        m_before = Before::regex;
    } else if (isAnyOf(m_word, { u"yield", u"await", u"of" })) {
        // A regular expression in a generator or an async function, or after
        // the of of a for statement, a division elsewhere.
        m_nextParenthesis = isWord(m_word, u"await") ? 'a' : '(';
        m_before = Before::doubt;
    } else {
        m_before = Before::division;
    }
}

void PendingTextScan::open(char kind)
{
    m_open.push_back(kind);
}

char PendingTextScan::close()
{
    if (m_open.empty()) {
        return 0;
    }
    const char kind = m_open.back();
    m_open.pop_back();
    return kind;
}

} // namespace kelo::cli
