#pragma once
// A JavaScript source read by the script engine's own parser, in the form
// its compiler reads it as.

#include <QString>
#include <QStringView>

#include <functional>

QT_BEGIN_NAMESPACE
namespace QQmlJS {
class Parser;
namespace AST {
class Node;
} // namespace AST
} // namespace QQmlJS
QT_END_NAMESPACE

namespace kelo::backend {

// What the engine compiles a text as.
enum class SourceForm {
    // A script text or the source of eval.
    script,
    // The text a function constructor assembles: one function expression,
    // "function anonymous(" or "function* anonymous(", the parameters, and
    // the body.
    function,
    // A module file.
    module,
};

// True once the run a source is read for was interrupted (its time limit,
// its memory limit, a stop).
using SourceStop = std::function<bool()>;

// Reads `source` as the engine's compiler does (`form` as a script program
// or a module, not QML) and hands `read` the parser, with its messages, and
// the tree: null where the parser does not read the source as `form`.
//
// The parser builds its whole tree in native code, where no interruption of
// the run is seen, and the tree takes memory by the source's tokens (a long
// string or comment is one). With a `stop`, the engine's lexer first reads
// the source token by token and holds, while it reads, the memory the parse
// would take of the tokens read so far, so that the run's memory watch sees
// the parse's memory before the parser takes it; every few thousand tokens it
// asks `stop`. Where `stop` answers true the source is not parsed: false is
// returned and `read` is not called.
bool parseSource(const QString& source, SourceForm form,
    const std::function<void(const QQmlJS::Parser& parser, QQmlJS::AST::Node* root)>& read,
    const SourceStop& stop = {});

// Whether more input can complete a script text that does not parse: read
// with the line feed that comes before a next line, its first syntax error
// stands at the end of the input (an open brace, call, list or operator, a
// string whose line continues, a template literal, a block comment). A NUL
// byte is no end of the input: where the engine does not read it as a
// character of a string, template, comment or regular expression, it is a
// syntax error where it stands, which no later line mends.
bool endsTooEarly(QStringView script);

} // namespace kelo::backend
