#pragma once
// How wide a JavaScript source is for the script engine's compiler, and
// whether the compiler would make code of it that ends the program, read by
// the engine's own parser.

#include "guards/sourceparse.h"

#include <QString>
#include <QStringView>

#include <memory>

namespace QV4::CompiledData {
struct CompilationUnit;
}

namespace kelo::backend {

// The most stack slots one function of the source holds at once, as the
// compiler keeps them: its parameters and variables (those of a block while
// the block is open) and, at the widest point of its code, the elements,
// arguments, object keys, class keys and template substitutions of every list
// open there. A generator function's slots count eight times: its frame is
// an eighth of the room a plain function's may take. A source the engine's
// parser does not read as `form` is 0 wide: the compiler reports its syntax
// error.
qint64 sourceWidth(QStringView source, SourceForm form = SourceForm::script);

// Why a source is not to be compiled, naming `what` compiles it.
struct SourceRefusal {
    enum class Type {
        // It may be compiled.
        none,
        // A yield the parser took as an operator in a function that is no
        // generator, which the compiler would make code of that ends the
        // program: a SyntaxError naming its line and column.
        syntax,
        // Wider than `limit`: a RangeError naming the width, the limit and its
        // setting.
        range,
        // The run was interrupted while the source was read (parseSource):
        // nothing of it is compiled, and the run ends with the reason it was
        // interrupted.
        stopped,
    };
    Type type = Type::none;
    QString message;
};

SourceRefusal sourceRefusal(const QString& what, QStringView source, qint64 limit, SourceForm form = SourceForm::script,
    const SourceStop& stop = {});

// Why a function the engine's compiler makes, of `registers` slots by its own
// count, is not to be run: a frame more than the engine holds (a RangeError
// naming it), whatever the limit. Some forms take several slots an item where
// the width counts one.
SourceRefusal frameRefusal(const QString& what, qint64 registers, bool generator);

// How the engine compiles a script text.
enum class CompiledAs {
    // A script text (QJSEngine::evaluate).
    script,
    // The source of an indirect eval.
    eval,
    // The text a function constructor assembles (SourceForm::function): the
    // function it makes, compiled as the engine's constructors compile it.
    function,
};

// How the engine's compiler is set for a source, as its own callers set it.
struct SourceCompile {
    CompiledAs as = CompiledAs::eval;
    // The file its errors name.
    QString fileName;
    bool strict = false;
    // Compiled to look names up in the context it runs in.
    bool inheritContext = true;
    bool debug = false;
    // Asked while the source is read (parseSource).
    SourceStop stop;
};

// A script text, eval's source or a function constructor's text compiled
// once: its sourceRefusal and then, on the same tree, the frameRefusal of
// each function the engine's code generator makes of it; else the first
// error of the parser or the code generator as the engine reports it
// (warnings of a script text or eval are logged as the engine logs them);
// else the compilation unit the code generator made of the tree that was
// measured, none where the parser reads no program and no error (an empty
// source).
struct CompiledSource {
    SourceRefusal refusal;
    enum class Error {
        none,
        syntax,
        reference,
        // A function constructor's text the parser does not read as one
        // function expression: the engine's constructors answer a
        // SyntaxError "Parse error" of no place.
        unread,
    };
    Error error = Error::none;
    QString errorMessage;
    int errorLine = 0;
    int errorColumn = 0;
    std::shared_ptr<QV4::CompiledData::CompilationUnit> unit;
    // CompiledAs::function: the index in the unit of the function the text
    // makes, the unit's own function.
    int function = -1;
};

CompiledSource compileSource(const QString& what, const QString& source, qint64 limit, const SourceCompile& how);

} // namespace kelo::backend
