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

// What the engine's parser takes of one token at most, as measured of the
// parser's tree and stacks: 35-90 bytes a token of flat code (statements,
// lists, calls, keys), 140-250 of nested operators, brackets, blocks and
// statements, 270 of nested loops, up to 429 of nested arrow functions. A
// string literal, template or comment of millions of characters takes about
// as much as its text.
constexpr qint64 bytesPerToken = 448;
// The run is asked whether it was interrupted every so many tokens, and the
// memory held between asks of it.
constexpr int stopEvery = 4096;
constexpr qint64 holdEvery = qint64 { 64 } << 20;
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

    // Holds at least `bytes` in all, resident, asking `stop` between every
    // holdEvery bytes: false where it answered true.
    bool hold(qint64 bytes, const SourceStop& stop)
    {
        qint64 asked = held();
        while (held() < bytes) {
            void* block
                = mmap(nullptr, blockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
            if (block == MAP_FAILED) {
                // The parse would not get it either: the run's watch sees
                // what is held.
                return true;
            }
            m_blocks.push_back(block);
            if (held() - asked >= holdEvery && held() < bytes) {
                asked = held();
                if (stop()) {
                    return false;
                }
            }
        }
        return true;
    }

private:
    qint64 held() const { return static_cast<qint64>(m_blocks.size()) * blockBytes; }

    static constexpr qint64 blockBytes = 4 << 20;
    std::vector<void*> m_blocks;
};

// What a slash after a token is read as.
enum class SlashAfter {
    // A division: the token ends an operand.
    division,
    // A regular expression: only an operand may start there.
    regExp,
    // Either, as the parser's own state decides: after the closing brace of
    // a block or of a function or class expression, after a word that is a
    // keyword in one place and a name in another.
    unknown,
};

// After a token of `kind` that always ends an operand, a slash divides.
bool endsOperand(int kind)
{
    switch (kind) {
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
        return true;
    default:
        return false;
    }
}

// After a token of `kind` only an operand may start (an operator, an opening
// bracket, a separator, a keyword followed by an expression or a statement):
// the parser reads a slash there as a regular expression, and where none
// reads its parse ends there.
bool startsOperand(int kind)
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
    case Grammar::T_QUESTION_QUESTION:
    case Grammar::T_ARROW:
    case Grammar::T_ELLIPSIS:
    case Grammar::T_TEMPLATE_HEAD:
    case Grammar::T_TEMPLATE_MIDDLE:
    case Grammar::T_EQ:
    case Grammar::T_EQ_EQ:
    case Grammar::T_EQ_EQ_EQ:
    case Grammar::T_NOT_EQ:
    case Grammar::T_NOT_EQ_EQ:
    case Grammar::T_LT:
    case Grammar::T_LE:
    case Grammar::T_GT:
    case Grammar::T_GE:
    case Grammar::T_NOT:
    case Grammar::T_TILDE:
    case Grammar::T_AND_AND:
    case Grammar::T_OR_OR:
    case Grammar::T_PLUS:
    case Grammar::T_MINUS:
    case Grammar::T_STAR:
    case Grammar::T_STAR_STAR:
    case Grammar::T_DIVIDE_:
    case Grammar::T_REMAINDER:
    case Grammar::T_AND:
    case Grammar::T_OR:
    case Grammar::T_XOR:
    case Grammar::T_LT_LT:
    case Grammar::T_GT_GT:
    case Grammar::T_GT_GT_GT:
    case Grammar::T_PLUS_EQ:
    case Grammar::T_MINUS_EQ:
    case Grammar::T_STAR_EQ:
    case Grammar::T_STAR_STAR_EQ:
    case Grammar::T_DIVIDE_EQ:
    case Grammar::T_REMAINDER_EQ:
    case Grammar::T_AND_EQ:
    case Grammar::T_OR_EQ:
    case Grammar::T_XOR_EQ:
    case Grammar::T_LT_LT_EQ:
    case Grammar::T_GT_GT_EQ:
    case Grammar::T_GT_GT_GT_EQ:
    case Grammar::T_RETURN:
    case Grammar::T_TYPEOF:
    case Grammar::T_VOID:
    case Grammar::T_DELETE:
    case Grammar::T_NEW:
    case Grammar::T_IN:
    case Grammar::T_INSTANCEOF:
    case Grammar::T_THROW:
    case Grammar::T_CASE:
    case Grammar::T_DO:
    case Grammar::T_ELSE:
    case Grammar::T_EXTENDS:
        return true;
    default:
        return false;
    }
}

// Whether an opening brace after a token of `kind`, where an operand starts,
// opens an object literal: not at the start of a statement, a block or a
// function's body. (After a return statement's keyword and a line break the
// lexer itself gives the semicolon that ends the statement.)
bool opensObject(int kind)
{
    switch (kind) {
    case -1:
    case Grammar::T_LBRACE:
    case Grammar::T_SEMICOLON:
    case Grammar::T_COLON:
    case Grammar::T_ARROW:
    case Grammar::T_DO:
    case Grammar::T_ELSE:
        return false;
    default:
        return startsOperand(kind);
    }
}

// A token whose text holds other text, where a misread slash could take code
// for the inside of one.
bool holdsText(int kind)
{
    switch (kind) {
    case Grammar::T_STRING_LITERAL:
    case Grammar::T_MULTILINE_STRING_LITERAL:
    case Grammar::T_NO_SUBSTITUTION_TEMPLATE:
    case Grammar::T_TEMPLATE_HEAD:
    case Grammar::T_TEMPLATE_MIDDLE:
    case Grammar::T_TEMPLATE_TAIL:
    case Grammar::T_ERROR:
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
// its parse takes of them: false where `stop` answered true.
//
// Where a slash may begin a regular expression or a division as the parser's
// state decides (SlashAfter::unknown), the reading looks for one, and from
// there on it may read otherwise than the parser: a string, template,
// regular expression or comment of the one may be code to the other, but a
// token takes at least one character. From the first such slash on, every
// character of a text, a regular expression, a comment or a lexical error
// counts as a token.
bool readTokens(const QString& source, const SourceStop& stop)
{
    QQmlJS::Engine engine;
    QQmlJS::Lexer lexer(&engine);
    lexer.setCode(source, 1, false);
    HeldMemory held;
    qint64 tokens = 0;
    SlashAfter after = SlashAfter::regExp;
    int previous = -1;
    bool unsure = false;
    int end = 0;
    // The parentheses open, and the depths at which the head of an if, for,
    // while or with statement opened.
    int depth = 0;
    std::vector<int> heads;
    bool headNext = false;
    // The braces open, whether each opened an object literal.
    std::vector<bool> braces;
    int lastError = -1;
    int unprobedUntil = 0;
    // A look for a regular expression counts as the tokens it may read.
    qint64 steps = 0;
    qint64 nextAsk = stopEvery;
    const auto ask = [&] {
        nextAsk = steps + stopEvery;
        return held.hold(tokens * bytesPerToken, stop) && !stop();
    };
    // Characters between tokens (white space, comments) count where a
    // comment may hide code.
    const auto between = [&](int offset) -> qint64 {
        if (!unsure || offset <= end) {
            return 0;
        }
        const QStringView gap = QStringView(source).mid(end, offset - end);
        return gap.contains(QLatin1Char('/')) ? gap.size() : 0;
    };
    for (;;) {
        int kind = lexer.lex();
        const int start = lexer.tokenOffset();
        if (kind == Grammar::EOF_SYMBOL || (kind == Grammar::T_ERROR && start == lastError)) {
            // The lexer goes on after the character an error stopped it at;
            // where it does not, what is left counts as tokens.
            tokens += kind == Grammar::EOF_SYMBOL ? between(start) : source.size() - end;
            return !stop || !unsure || ask();
        }
        if (kind == Grammar::T_ERROR) {
            lastError = start;
            unsure = true;
        }
        // A word after a dot is a member's name, whatever word it is.
        const bool member = previous == Grammar::T_DOT && start < source.size()
            && (source.at(start).isLetter() || source.at(start) == QLatin1Char('_')
                || source.at(start) == QLatin1Char('$') || source.at(start) == QLatin1Char('\\'));
        if (member) {
            kind = Grammar::T_IDENTIFIER;
        }
        qint64 weight = 1 + between(start);
        bool regExp = false;
        if (kind == Grammar::T_DIVIDE_ || kind == Grammar::T_DIVIDE_EQ) {
            bool read = after == SlashAfter::regExp;
            if (after == SlashAfter::unknown) {
                unsure = true;
                if (start >= unprobedUntil) {
                    read = regExpAt(source, start, kind);
                    if (!read) {
                        unprobedUntil = start + regExpProbeLength;
                        steps += regExpProbeLength / 64;
                    }
                }
            }
            if (read) {
                if (!lexer.scanRegExp(
                        kind == Grammar::T_DIVIDE_EQ ? QQmlJS::Lexer::EqualPrefix : QQmlJS::Lexer::NoPrefix)) {
                    // The parser reads no more, where it read as this
                    // reading does.
                    tokens += weight + (unsure ? source.size() - start : 0);
                    return !stop || !unsure || ask();
                }
                regExp = true;
            }
        }
        const int length = lexer.tokenLength();
        if (unsure && (regExp || holdsText(kind))) {
            weight += std::max(0, length - 1);
        }
        // What a slash after this token is read as.
        SlashAfter next = SlashAfter::unknown;
        if (regExp || (endsOperand(kind) && (member || QStringView(source).mid(start, length) != u"yield"))) {
            // Outside a generator's body "yield" is a name; inside, a
            // keyword the parser's state tells.
            next = SlashAfter::division;
        } else if (kind == Grammar::T_PLUS_PLUS || kind == Grammar::T_MINUS_MINUS) {
            // After an operand on the same line, an increment ends it; else
            // it begins one.
            next = after == SlashAfter::unknown                            ? SlashAfter::unknown
                : after == SlashAfter::division && !lexer.prevTerminator() ? SlashAfter::division
                                                                           : SlashAfter::regExp;
        } else if (startsOperand(kind)) {
            next = SlashAfter::regExp;
        }
        if (kind == Grammar::T_LBRACE) {
            // Where an operand starts; a regular expression's slash is none.
            braces.push_back(after == SlashAfter::regExp && opensObject(previous));
        } else if (kind == Grammar::T_RBRACE && !braces.empty()) {
            if (braces.back()) {
                next = SlashAfter::division;
            }
            braces.pop_back();
        } else if (kind == Grammar::T_LPAREN) {
            if (headNext) {
                heads.push_back(depth);
            }
            ++depth;
        } else if (kind == Grammar::T_RPAREN) {
            next = SlashAfter::division;
            if (depth > 0) {
                --depth;
                if (!heads.empty() && heads.back() == depth) {
                    heads.pop_back();
                    next = SlashAfter::regExp;
                }
            }
        }
        headNext
            = kind == Grammar::T_IF || kind == Grammar::T_FOR || kind == Grammar::T_WHILE || kind == Grammar::T_WITH;
        previous = kind;
        after = next;
        end = start + length;
        tokens += weight;
        steps += weight;
        if (stop && steps >= nextAsk && !ask()) {
            return false;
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
