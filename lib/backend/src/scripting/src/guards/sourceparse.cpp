#include "guards/sourceparse.h"

#include <QString>
#include <QtQml/private/qqmljsast_p.h>
#include <QtQml/private/qqmljsengine_p.h>
#include <QtQml/private/qqmljslexer_p.h>
#include <QtQml/private/qqmljsparser_p.h>

namespace kelo::backend {

void parseSource(const QString& source, SourceForm form,
    const std::function<void(const QQmlJS::Parser& parser, QQmlJS::AST::Node* root)>& read)
{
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
