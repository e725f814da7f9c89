#include "guards/sourceparse.h"

#include <QString>
#include <QtQml/private/qqmljsast_p.h>
#include <QtQml/private/qqmljsengine_p.h>
#include <QtQml/private/qqmljslexer_p.h>
#include <QtQml/private/qqmljsparser_p.h>

#include <sys/mman.h>

#include <algorithm>
#include <vector>

namespace kelo::backend {

namespace {

using Grammar = QQmlJSGrammar;

// What the engine's parser and compiler take of one token of a source, as
// measured in the engine (the memory a source's eval grows the program by,
// less the source itself): 58 bytes a token of statements ("1;"), 120 of an
// array literal's elements ("0,"), 125 of expressions ("x+1;"), 140 of an
// object literal's keys ("a1:0,"); a string literal or a comment of millions
// of characters takes about as much as its text.
constexpr qint64 bytesPerToken = 128;
// The run is asked whether it was interrupted every so many tokens.
constexpr int stopEvery = 4096;
// Where it is not sure that a slash begins a regular expression, one is
// looked for this far: past it, or where none reads, the slash is read as a
// division (and the characters after it as tokens), and no other such
// slash is looked at within that stretch.
constexpr int regExpProbeLength = 4096;

// Memory held for as long as a source is read, in blocks of the system's
// own that go back to it when the reading ends.
class HeldMemory {
public:
    HeldMemory() = default;
    HeldMemory(const HeldMemory&) = delete;
    HeldMemory& operator=(const HeldMemory&) = delete;
    ~HeldMemory()
    {
        for (void* block : m_blocks) {
            munmap(block, blockBytes);
        }
    }

    // Holds at least `bytes` in all, resident.
    void hold(qint64 bytes)
    {
        while (static_cast<qint64>(m_blocks.size()) * blockBytes < bytes) {
            void* block
                = mmap(nullptr, blockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
            if (block == MAP_FAILED) {
                // The parse would not get it either: the run's watch sees
                // what is held.
                return;
            }
            m_blocks.push_back(block);
        }
    }

private:
    static constexpr qint64 blockBytes = 4 << 20;
    std::vector<void*> m_blocks;
};

// Whether a slash after a token of `kind` begins a division: after the end
// of an operand. After a closing parenthesis it does, unless the parenthesis
// closes the head of an if, for, while or with statement.
bool divides(int kind)
{
    switch (kind) {
    case Grammar::T_RPAREN:
    case Grammar::T_RBRACKET:
    case Grammar::T_IDENTIFIER:
    case Grammar::T_NUMERIC_LITERAL:
    case Grammar::T_STRING_LITERAL:
    case Grammar::T_MULTILINE_STRING_LITERAL:
    case Grammar::T_NO_SUBSTITUTION_TEMPLATE:
    case Grammar::T_TEMPLATE_TAIL:
    case Grammar::T_THIS:
    case Grammar::T_SUPER:
    case Grammar::T_NULL:
    case Grammar::T_TRUE:
    case Grammar::T_FALSE:
    case Grammar::T_PLUS_PLUS:
    case Grammar::T_MINUS_MINUS:
    case Grammar::T_GET:
    case Grammar::T_SET:
    case Grammar::T_STATIC:
    case Grammar::T_AS:
    case Grammar::T_FROM:
    case Grammar::T_LET:
        return true;
    default:
        return false;
    }
}

// Whether a slash after a token of `kind` surely begins a regular
// expression, where only an operand may start: the parser then reads one
// there, and where none reads its parse ends there. After any other token
// that is no operand's end (a closing brace of a block or of an object
// literal, a word the engine reads as a keyword or as a name) it is looked
// for.
bool beginsRegExp(int kind)
{
    switch (kind) {
    case -1:
    case Grammar::T_LPAREN:
    case Grammar::T_LBRACKET:
    case Grammar::T_LBRACE:
    case Grammar::T_COMMA:
    case Grammar::T_SEMICOLON:
    case Grammar::T_COLON:
    case Grammar::T_QUESTION:
    case Grammar::T_EQ:
    case Grammar::T_EQ_EQ:
    case Grammar::T_NOT:
    case Grammar::T_AND_AND:
    case Grammar::T_OR_OR:
    case Grammar::T_PLUS:
    case Grammar::T_MINUS:
    case Grammar::T_ARROW:
    case Grammar::T_RETURN:
    case Grammar::T_TYPEOF:
        return true;
    default:
        return false;
    }
}

// Whether a regular expression reads at `offset` of `source`, where a slash
// of `kind` stands, within regExpProbeLength characters.
bool regExpAt(const QString& source, int offset, int kind)
{
    QQmlJS::Engine engine;
    QQmlJS::Lexer probe(&engine);
    probe.setCode(
        QString::fromRawData(source.constData() + offset, std::min(regExpProbeLength, source.size() - offset)), 1,
        false);
    probe.lex();
    return probe.scanRegExp(kind == Grammar::T_DIVIDE_EQ ? QQmlJS::Lexer::EqualPrefix : QQmlJS::Lexer::NoPrefix);
}

// Reads `source` token by token with the engine's lexer, holding the memory
// its parse takes of them: false where `stop` answered true. A regular
// expression counts a token a character, as a slash misread would be read.
bool readTokens(const QString& source, const SourceStop& stop)
{
    QQmlJS::Engine engine;
    QQmlJS::Lexer lexer(&engine);
    lexer.setCode(source, 1, false);
    HeldMemory held;
    qint64 tokens = 0;
    int previous = -1;
    bool previousRegExp = false;
    // The parentheses open, and the depths at which the head of an if, for,
    // while or with statement opened.
    int depth = 0;
    std::vector<int> heads;
    bool headNext = false;
    bool headClosed = false;
    // The braces open, whether each opened an object literal.
    std::vector<bool> braces;
    bool objectClosed = false;
    int lastError = -1;
    int unprobedUntil = 0;
    // A look for a regular expression counts as the tokens it may read.
    qint64 steps = 0;
    qint64 nextAsk = stopEvery;
    for (;;) {
        const int kind = lexer.lex();
        if (kind == Grammar::EOF_SYMBOL) {
            return true;
        }
        if (kind == Grammar::T_ERROR) {
            // The lexer goes on after the character it stopped at.
            if (lexer.tokenOffset() == lastError) {
                return true;
            }
            lastError = lexer.tokenOffset();
        }
        qint64 weight = 1;
        bool regExp = false;
        if (kind == Grammar::T_DIVIDE_ || kind == Grammar::T_DIVIDE_EQ) {
            const int start = lexer.tokenOffset();
            const bool sure = previous == Grammar::T_RPAREN ? headClosed : beginsRegExp(previous);
            const bool operand = previousRegExp || divides(previous) || (previous == Grammar::T_RBRACE && objectClosed);
            bool read = sure;
            if (!sure && !operand && start >= unprobedUntil) {
                read = regExpAt(source, start, kind);
                if (!read) {
                    unprobedUntil = start + regExpProbeLength;
                    steps += regExpProbeLength / 64;
                }
            }
            if (read) {
                if (!lexer.scanRegExp(
                        kind == Grammar::T_DIVIDE_EQ ? QQmlJS::Lexer::EqualPrefix : QQmlJS::Lexer::NoPrefix)) {
                    // The parser reads no more.
                    return true;
                }
                regExp = true;
                weight = std::max<qint64>(1, lexer.tokenOffset() + lexer.tokenLength() - start);
            }
        }
        headClosed = false;
        objectClosed = false;
        if (kind == Grammar::T_LBRACE) {
            // An object literal where an operand starts; a block, a function's
            // or a class's body elsewhere (after a colon either).
            braces.push_back(beginsRegExp(previous) && previous != -1 && previous != Grammar::T_LBRACE
                && previous != Grammar::T_SEMICOLON && previous != Grammar::T_COLON && previous != Grammar::T_ARROW);
        } else if (kind == Grammar::T_RBRACE && !braces.empty()) {
            objectClosed = braces.back();
            braces.pop_back();
        } else if (kind == Grammar::T_LPAREN) {
            if (headNext) {
                heads.push_back(depth);
            }
            ++depth;
        } else if (kind == Grammar::T_RPAREN && depth > 0) {
            --depth;
            if (!heads.empty() && heads.back() == depth) {
                heads.pop_back();
                headClosed = true;
            }
        }
        headNext
            = kind == Grammar::T_IF || kind == Grammar::T_FOR || kind == Grammar::T_WHILE || kind == Grammar::T_WITH;
        previous = kind;
        previousRegExp = regExp;
        tokens += weight;
        if (stop && ++steps >= nextAsk) {
            nextAsk = steps + stopEvery;
            held.hold(tokens * bytesPerToken);
            if (stop()) {
                return false;
            }
        }
    }
}

} // namespace

bool parseSource(const QString& source, SourceForm form,
    const std::function<void(const QQmlJS::Parser& parser, QQmlJS::AST::Node* root)>& read, const SourceStop& stop)
{
    if (stop && !readTokens(source, stop)) {
        return false;
    }
    // Read as the engine reads it: the lexer knows where a slash divides and
    // where it starts a regular expression, which words are keywords there,
    // line continuations and templates.
    QQmlJS::Engine engine;
    QQmlJS::Lexer lexer(&engine);
    lexer.setCode(source, 1, false);
    QQmlJS::Parser parser(&engine);
    const bool parsed = form == SourceForm::script ? parser.parseProgram()
        : form == SourceForm::module               ? parser.parseModule()
                                                   : parser.parseExpression();
    QQmlJS::AST::Node* root = parsed ? parser.rootNode() : nullptr;
    if (form == SourceForm::function && !QQmlJS::AST::cast<QQmlJS::AST::FunctionExpression*>(root)) {
        root = nullptr;
    }
    read(parser, root);
    return true;
}

bool endsTooEarly(QStringView script)
{
    // The line feed ends a string that has no continuation, a regular
    // expression and a line comment, which no later line reopens; a token
    // that reads on past it (a string whose line continues, a template, a
    // block comment) reaches the end of the input, as the end of input does
    // itself.
    const QString fed = script.toString() + QLatin1Char('\n');
    bool early = false;
    parseSource(fed, SourceForm::script, [&](const QQmlJS::Parser& parser, QQmlJS::AST::Node*) {
        // The engine reports the first error, as this reads it.
        for (const QQmlJS::DiagnosticMessage& message : parser.diagnosticMessages()) {
            if (message.isError()) {
                const QQmlJS::SourceLocation& at = message.loc;
                early = at.end() >= static_cast<quint32>(fed.size());
                return;
            }
        }
    });
    return early;
}

} // namespace kelo::backend
