#include "sourcewidth.h"

#include <kelo/scripting/sourcewidthlimit.h>

#include <QChar>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

namespace kelo::backend {

namespace {

enum class Opener { text, parenthesis, bracket, block, object, templateText, substitution };

struct List {
    Opener opener;
    // Counted in the width while the list is open.
    qint64 items = 0;
    // Go on counting in the enclosing list once this one closes: a variable
    // of a block or of an inner function may take a slot of the function
    // around it.
    qint64 declarations = 0;
    // The parentheses of if, for, while and with: a statement follows them.
    bool control = false;
    // The body of a function or class expression: an operand ends with it.
    bool expressionBody = false;
    // Conditional operators whose `:` is still to come.
    int conditionals = 0;
};

// What the token before decides: whether a slash starts a regular
// expression and whether a brace starts an object literal.
enum class Previous {
    // Start of the text, `;`, `{`, `}` of a block, `=>`: a statement or a
    // body begins.
    statement,
    // An operator or another punctuator: an expression begins.
    expression,
    // A keyword an expression follows (return, typeof, …).
    expressionKeyword,
    // A keyword a block follows (else, do, try, finally, class, …).
    blockKeyword,
    // if, for, while, with: their parentheses end in a statement.
    control,
    // An identifier, a literal, `)`, `]`, `}` of an object literal.
    operand,
};

// What the next brace at the same depth opens after function or class.
enum class Body { none, declaration, expression };

bool isLineEnd(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || isLineEnd(c)
        || (c > 0x7f && (QChar::isSpace(c) || c == 0xfeff));
}

bool isIdentifierPart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$'
        || c == u'\\' || (c > 0x7f && !isSpace(c));
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isOneOf(QStringView word, std::initializer_list<const char16_t*> words)
{
    return std::any_of(words.begin(), words.end(), [&](const char16_t* w) { return word == QStringView(w); });
}

// An identifier with its escapes (\u0061, \u{61}) read, as the engine
// compares it with the keywords.
QString unescaped(QStringView word)
{
    QString result;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (word[i] != u'\\' || i + 1 >= word.size() || word[i + 1] != u'u') {
            result += word[i];
            continue;
        }
        qsizetype start = i + 2;
        qsizetype end = start + 4;
        if (start < word.size() && word[start] == u'{') {
            ++start;
            end = start;
            while (end < word.size() && word[end] != u'}') {
                ++end;
            }
        }
        bool ok = false;
        const uint code = word.mid(start, end - start).toUInt(&ok, 16);
        if (!ok || code > 0x10ffff) {
            result += word[i];
            continue;
        }
        result += QString::fromUcs4(&code, 1);
        i = (end < word.size() && word[end] == u'}') ? end : end - 1;
    }
    return result;
}

class Scanner {
public:
    explicit Scanner(QStringView text)
        : m_text(text)
    {
        m_lists.push_back({ Opener::text });
    }

    qint64 width()
    {
        while (m_at < m_text.size()) {
            if (m_lists.back().opener == Opener::templateText) {
                templateText();
            } else {
                token();
            }
        }
        return m_most;
    }

private:
    char16_t at(qsizetype i) const { return i < m_text.size() ? m_text[i].unicode() : u'\0'; }

    void count(qint64 items, qint64 declarations)
    {
        m_lists.back().items += items;
        m_lists.back().declarations += declarations;
        m_open += items;
        m_most = std::max(m_most, m_open);
    }

    List& open(Opener opener, qint64 items)
    {
        m_lists.push_back({ opener });
        count(items, 0);
        return m_lists.back();
    }

    // A closing character that matches no open list is left to the compiler.
    std::optional<List> close(Opener opener)
    {
        if (m_lists.size() < 2 || m_lists.back().opener != opener) {
            return std::nullopt;
        }
        const List list = m_lists.back();
        m_lists.pop_back();
        m_open -= list.items;
        count(list.declarations, list.declarations);
        return list;
    }

    void token()
    {
        const char16_t c = at(m_at);
        if (isSpace(c)) {
            ++m_at;
            return;
        }
        if (c == u'/' && at(m_at + 1) == u'/') {
            while (m_at < m_text.size() && !isLineEnd(at(m_at))) {
                ++m_at;
            }
            return;
        }
        if (c == u'/' && at(m_at + 1) == u'*') {
            const qsizetype end = m_text.indexOf(u"*/", m_at + 2);
            m_at = end < 0 ? m_text.size() : end + 2;
            return;
        }
        if (!isIdentifierPart(c) || isDigit(c)) {
            m_afterDot = false;
        }
        if (c == u'/' && m_previous != Previous::operand) {
            regularExpression();
            m_previous = Previous::operand;
            return;
        }
        if (c == u'"' || c == u'\'') {
            string(c);
            m_previous = Previous::operand;
            return;
        }
        if (c == u'`') {
            ++m_at;
            open(Opener::templateText, 0);
            return;
        }
        if (isDigit(c) || (c == u'.' && isDigit(at(m_at + 1)))) {
            while (m_at < m_text.size() && (isIdentifierPart(at(m_at)) || at(m_at) == u'.')) {
                ++m_at;
            }
            m_previous = Previous::operand;
            return;
        }
        if (isIdentifierPart(c)) {
            word();
            return;
        }
        ++m_at;
        switch (c) {
        case u'(': {
            const bool control = m_previous == Previous::control;
            open(Opener::parenthesis, 1).control = control;
            m_previous = Previous::expression;
            break;
        }
        case u'[':
            open(Opener::bracket, 1);
            m_previous = Previous::expression;
            break;
        case u'{': {
            const bool body = m_body != Body::none && m_bodyDepth == m_lists.size();
            const bool object
                = !body && (m_previous == Previous::expression || m_previous == Previous::expressionKeyword);
            open(object ? Opener::object : Opener::block, 1).expressionBody = body && m_body == Body::expression;
            m_body = Body::none;
            m_previous = object ? Previous::expression : Previous::statement;
            break;
        }
        case u')': {
            const std::optional<List> closed = close(Opener::parenthesis);
            m_previous = closed && closed->control ? Previous::statement : Previous::operand;
            break;
        }
        case u']':
            close(Opener::bracket);
            m_previous = Previous::operand;
            break;
        case u'}':
            if (close(Opener::substitution)) {
                // Back in the template's text.
            } else if (close(Opener::object)) {
                m_previous = Previous::operand;
            } else {
                const std::optional<List> closed = close(Opener::block);
                m_previous = closed && closed->expressionBody ? Previous::operand : Previous::statement;
            }
            break;
        case u',':
            count(1, 0);
            m_previous = Previous::expression;
            break;
        case u';':
            m_previous = Previous::statement;
            break;
        case u'?':
            ++m_lists.back().conditionals;
            m_previous = Previous::expression;
            break;
        case u':':
            // The end of a label or a case starts a statement; a property's
            // and a conditional's colon an expression.
            if (m_lists.back().conditionals > 0) {
                --m_lists.back().conditionals;
                m_previous = Previous::expression;
            } else {
                m_previous = m_lists.back().opener == Opener::object ? Previous::expression : Previous::statement;
            }
            break;
        case u'=':
            if (at(m_at) == u'>') {
                ++m_at;
                m_previous = Previous::statement;
            } else {
                m_previous = Previous::expression;
            }
            break;
        case u'+':
        case u'-':
            // After an operand, `++` and `--` end it.
            if (at(m_at) == c && m_previous == Previous::operand) {
                ++m_at;
            } else {
                m_previous = Previous::expression;
            }
            break;
        case u'.':
            m_afterDot = true;
            m_previous = Previous::expression;
            break;
        default:
            m_previous = Previous::expression;
            break;
        }
    }

    void word()
    {
        const qsizetype start = m_at;
        bool escaped = false;
        while (m_at < m_text.size() && isIdentifierPart(at(m_at))) {
            escaped = escaped || at(m_at) == u'\\';
            m_at += at(m_at) == u'\\' ? 2 : 1;
        }
        m_at = std::min(m_at, m_text.size());
        const QString decoded = escaped ? unescaped(m_text.mid(start, m_at - start)) : QString();
        const QStringView name = escaped ? QStringView(decoded) : m_text.mid(start, m_at - start);
        if (m_afterDot) {
            // A property name, whatever it spells.
            m_afterDot = false;
            m_previous = Previous::operand;
            return;
        }
        if (isOneOf(name, { u"function", u"class" })) {
            const bool expression = m_previous == Previous::expression || m_previous == Previous::expressionKeyword;
            m_body = expression ? Body::expression : Body::declaration;
            m_bodyDepth = m_lists.size();
        }
        if (isOneOf(name, { u"var", u"let", u"const", u"function", u"class", u"catch" })) {
            count(1, 1);
            m_previous = Previous::blockKeyword;
        } else if (isOneOf(name, { u"else", u"do", u"try", u"finally", u"extends" })) {
            m_previous = Previous::blockKeyword;
        } else if (isOneOf(name, { u"if", u"for", u"while", u"with" })) {
            m_previous = Previous::control;
        } else if (isOneOf(name,
                       { u"return", u"typeof", u"instanceof", u"in", u"of", u"new", u"delete", u"void", u"throw",
                           u"case", u"yield", u"await" })) {
            m_previous = Previous::expressionKeyword;
        } else {
            m_previous = Previous::operand;
        }
    }

    void string(char16_t quote)
    {
        ++m_at;
        while (m_at < m_text.size()) {
            const char16_t c = at(m_at++);
            if (c == u'\\') {
                ++m_at;
            } else if (c == quote || isLineEnd(c)) {
                return;
            }
        }
    }

    void regularExpression()
    {
        ++m_at;
        bool inClass = false;
        while (m_at < m_text.size()) {
            const char16_t c = at(m_at++);
            if (c == u'\\') {
                ++m_at;
            } else if (isLineEnd(c)) {
                return;
            } else if (c == u'[') {
                inClass = true;
            } else if (c == u']') {
                inClass = false;
            } else if (c == u'/' && !inClass) {
                return;
            }
        }
    }

    void templateText()
    {
        while (m_at < m_text.size()) {
            const char16_t c = at(m_at++);
            if (c == u'\\') {
                ++m_at;
            } else if (c == u'`') {
                close(Opener::templateText);
                m_previous = Previous::operand;
                return;
            } else if (c == u'$' && at(m_at) == u'{') {
                ++m_at;
                count(1, 0);
                open(Opener::substitution, 0);
                m_previous = Previous::expression;
                return;
            }
        }
    }

    QStringView m_text;
    qsizetype m_at = 0;
    std::vector<List> m_lists;
    qint64 m_open = 0;
    qint64 m_most = 0;
    Previous m_previous = Previous::statement;
    // The last token was a `.`: a word is a property name.
    bool m_afterDot = false;
    Body m_body = Body::none;
    std::size_t m_bodyDepth = 0;
};

} // namespace

qint64 sourceWidth(QStringView source)
{
    return Scanner(source).width();
}

QString sourceWidthRefusal(const QString& what, QStringView source, qint64 limit)
{
    const qint64 width = sourceWidth(source);
    if (width <= limit) {
        return {};
    }
    return QStringLiteral("%1: a source %2 items wide, more than the limit of %3 (program setting %4)")
        .arg(what)
        .arg(width)
        .arg(limit)
        .arg(QLatin1String(maxSourceWidthSettingKey));
}

} // namespace kelo::backend
