#include "guards/sourcewidth.h"

#include "guards/regexpnesting.h"
#include "guards/scriptstackcheck.h"

#include <kelo/scripting/sourcewidthlimit.h>

#include <QDebug>
#include <QtQml/private/qqmljsast_p.h>
#include <QtQml/private/qqmljsastvisitor_p.h>
#include <QtQml/private/qqmljsparser_p.h>
#include <QtQml/private/qv4codegen_p.h>
#include <QtQml/private/qv4compileddata_p.h>
#include <QtQml/private/qv4compiler_p.h>
#include <QtQml/private/qv4compilercontext_p.h>
#include <QtQml/private/qv4stackframe_p.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

namespace kelo::backend {

namespace {

namespace AST = QQmlJS::AST;

// Stack slots the compiler keeps, as measured in the engine: one for an
// element, an elision, an argument, a parameter, a variable, an object key
// and a class's computed key; three for an object literal's computed key,
// getter or setter; two for a template substitution.
constexpr qint64 objectAccessorSlots = 3;
constexpr qint64 substitutionSlots = 2;
// A plain function's frame is on the script stack, whose 32,768 slots of
// slack past its limit the default limit is half of (on a full stack an array
// of 33,184 elements ends the program); a generator function's is one of its
// own of 4,096 slots, whatever the stack holds (4,083 elements end it): its
// slots count eight times.
constexpr qint64 generatorWeight = 8;

// The nodes right below one node, in the order its own walk takes them.
class DirectChildren final : public AST::Visitor {
public:
    void collect(AST::Node* node, std::vector<AST::Node*>& into)
    {
        m_into = &into;
        node->accept0(this);
    }

    // Every node the walk reaches is a direct child: it is taken and not
    // entered.
    bool preVisit(AST::Node* node) override
    {
        m_into->push_back(node);
        return false;
    }

    // Never deeper than one level.
    void throwRecursionDepthError() override { }

private:
    std::vector<AST::Node*>* m_into = nullptr;
};

// The variables of a block, held while it is open: let, const and class.
qint64 lexicalDeclarations(AST::StatementList* statements)
{
    qint64 count = 0;
    for (AST::StatementList* it = statements; it; it = it->next) {
        if (auto* variables = AST::cast<AST::VariableStatement*>(it->statement)) {
            for (AST::VariableDeclarationList* d = variables->declarations; d; d = d->next) {
                count += d->declaration && d->declaration->isLexicallyScoped() ? 1 : 0;
            }
        } else if (AST::cast<AST::ClassDeclaration*>(it->statement)) {
            ++count;
        }
    }
    return count;
}

qint64 lexicalDeclarations(AST::CaseClauses* clauses)
{
    qint64 count = 0;
    for (AST::CaseClauses* it = clauses; it; it = it->next) {
        count += it->clause ? lexicalDeclarations(it->clause->statements) : 0;
    }
    return count;
}

// What one walk of a source finds.
struct Reading {
    qint64 width = 0;
    // The first yield the parser took as an operator in a function that is
    // no generator (a plain function, an arrow function, a method or an
    // accessor inside a generator's body): the compiler makes of it code that
    // ends the program once the function has run a few times. Its place
    // outlives the tree.
    std::optional<QQmlJS::SourceLocation> misplacedYield;
};

// Walks the tree with a stack of its own (a source may nest deeper than the
// thread's stack would take), each node with the taken its function holds
// open around it.
class Measure {
public:
    // Room for a small source at once.
    Measure()
    {
        m_frames.reserve(8);
        m_stack.reserve(64);
        m_children.reserve(16);
    }

    Reading read(AST::Node* root)
    {
        m_frames.push_back({ 1, false });
        push(root, 0, 0);
        while (!m_stack.empty()) {
            const Visit visit = m_stack.back();
            m_stack.pop_back();
            step(visit);
        }
        // The variables and functions a program (a script text, eval's
        // source) declares at its top level are kept on its variable object,
        // not in its frame.
        m_reading.width = m_frames.front().most;
        for (std::size_t i = 1; i < m_frames.size(); ++i) {
            const Frame& frame = m_frames[i];
            m_reading.width = std::max(m_reading.width, frame.weight * (frame.held + frame.most));
        }
        return m_reading;
    }

private:
    struct Frame {
        qint64 weight;
        bool generator;
        // Parameters and variables, held while the function runs.
        qint64 held = 0;
        // The most taken open at one point of its code.
        qint64 most = 0;
    };

    struct Visit {
        AST::Node* node;
        std::size_t frame;
        qint64 open;
    };

    void push(AST::Node* node, std::size_t frame, qint64 open)
    {
        if (node) {
            m_stack.push_back({ node, frame, open });
        }
    }

    void reach(const Visit& visit, qint64 open)
    {
        Frame& frame = m_frames[visit.frame];
        frame.most = std::max(frame.most, open);
    }

    // `held`, whose value takes a slot while `then` is evaluated.
    void pushHeldWhile(AST::Node* held, AST::Node* then, const Visit& visit)
    {
        push(held, visit.frame, visit.open);
        push(then, visit.frame, visit.open + 1);
        reach(visit, visit.open + 1);
    }

    void children(const Visit& visit, qint64 open)
    {
        m_children.clear();
        m_collector.collect(visit.node, m_children);
        for (AST::Node* child : m_children) {
            push(child, visit.frame, open);
        }
    }

    void statements(AST::StatementList* list, std::size_t frame, qint64 open)
    {
        for (AST::StatementList* it = list; it; it = it->next) {
            push(it->statement, frame, open);
        }
    }

    void function(const Visit& visit, AST::FunctionExpression* function)
    {
        if (function->kind == AST::Node::Kind_FunctionDeclaration) {
            ++m_frames[visit.frame].held;
        }
        const std::size_t frame = m_frames.size();
        m_frames.push_back({ function->isGenerator ? generatorWeight : 1, function->isGenerator });
        qint64 parameters = 0;
        for (AST::FormalParameterList* it = function->formals; it; it = it->next) {
            ++parameters;
            push(it->element, frame, 0);
        }
        m_frames[frame].held += parameters + lexicalDeclarations(function->body);
        statements(function->body, frame, 0);
    }

    // A call's arguments take their taken before the first is evaluated.
    void call(const Visit& visit, AST::ExpressionNode* base, AST::ArgumentList* arguments)
    {
        qint64 count = 0;
        for (AST::ArgumentList* it = arguments; it; it = it->next) {
            ++count;
        }
        push(base, visit.frame, visit.open);
        for (AST::ArgumentList* it = arguments; it; it = it->next) {
            push(it->expression, visit.frame, visit.open + count + 1);
        }
        reach(visit, visit.open + count);
    }

    // The other lists take a slot for each item as it comes; an item is
    // evaluated with one slot more open for its value.
    void step(const Visit& visit)
    {
        AST::Node* node = visit.node;
        switch (node->kind) {
        case AST::Node::Kind_Program: {
            auto* program = static_cast<AST::Program*>(node);
            const qint64 open = visit.open + lexicalDeclarations(program->statements);
            reach(visit, open);
            statements(program->statements, visit.frame, open);
            return;
        }
        case AST::Node::Kind_Block: {
            auto* block = static_cast<AST::Block*>(node);
            const qint64 open = visit.open + lexicalDeclarations(block->statements);
            reach(visit, open);
            statements(block->statements, visit.frame, open);
            return;
        }
        case AST::Node::Kind_CaseBlock: {
            auto* block = static_cast<AST::CaseBlock*>(node);
            const qint64 open = visit.open + lexicalDeclarations(block->clauses)
                + lexicalDeclarations(block->moreClauses)
                + (block->defaultClause ? lexicalDeclarations(block->defaultClause->statements) : 0);
            reach(visit, open);
            children(visit, open);
            return;
        }
        case AST::Node::Kind_ForStatement: {
            qint64 declarations = 0;
            for (AST::VariableDeclarationList* d = static_cast<AST::ForStatement*>(node)->declarations; d;
                 d = d->next) {
                declarations += d->declaration && d->declaration->isLexicallyScoped() ? 1 : 0;
            }
            reach(visit, visit.open + declarations);
            children(visit, visit.open + declarations);
            return;
        }
        case AST::Node::Kind_ForEachStatement: {
            const AST::PatternElement* declaration = static_cast<AST::ForEachStatement*>(node)->declaration();
            const qint64 open = visit.open + (declaration && declaration->isLexicallyScoped() ? 1 : 0);
            reach(visit, open);
            children(visit, open);
            return;
        }
        case AST::Node::Kind_Catch:
            reach(visit, visit.open + 1);
            children(visit, visit.open + 1);
            return;
        case AST::Node::Kind_PatternElement:
            if (static_cast<AST::PatternElement*>(node)->scope == AST::VariableScope::Var) {
                ++m_frames[visit.frame].held;
            }
            children(visit, visit.open);
            return;
        case AST::Node::Kind_FunctionExpression:
        case AST::Node::Kind_FunctionDeclaration:
            function(visit, static_cast<AST::FunctionExpression*>(node));
            return;
        case AST::Node::Kind_CallExpression: {
            auto* expression = static_cast<AST::CallExpression*>(node);
            call(visit, expression->base, expression->arguments);
            return;
        }
        case AST::Node::Kind_NewMemberExpression: {
            auto* expression = static_cast<AST::NewMemberExpression*>(node);
            call(visit, expression->base, expression->arguments);
            return;
        }
        case AST::Node::Kind_ArrayPattern: {
            qint64 taken = 0;
            for (AST::PatternElementList* it = static_cast<AST::ArrayPattern*>(node)->elements; it; it = it->next) {
                for (AST::Elision* elision = it->elision; elision; elision = elision->next) {
                    ++taken;
                }
                if (it->element) {
                    ++taken;
                    push(it->element, visit.frame, visit.open + taken + 1);
                }
            }
            reach(visit, visit.open + taken);
            return;
        }
        case AST::Node::Kind_ObjectPattern: {
            qint64 taken = 0;
            for (AST::PatternPropertyList* it = static_cast<AST::ObjectPattern*>(node)->properties; it; it = it->next) {
                AST::PatternProperty* property = it->property;
                if (!property) {
                    continue;
                }
                const bool accessor = AST::cast<AST::ComputedPropertyName*>(property->name)
                    || property->type == AST::PatternElement::Getter || property->type == AST::PatternElement::Setter;
                taken += accessor ? objectAccessorSlots : 1;
                push(property, visit.frame, visit.open + taken + 1);
            }
            reach(visit, visit.open + taken);
            return;
        }
        case AST::Node::Kind_ClassExpression:
        case AST::Node::Kind_ClassDeclaration: {
            auto* expression = static_cast<AST::ClassExpression*>(node);
            push(expression->heritage, visit.frame, visit.open);
            qint64 keys = 0;
            for (AST::ClassElementList* it = expression->elements; it; it = it->next) {
                if (!it->property) {
                    continue;
                }
                keys += AST::cast<AST::ComputedPropertyName*>(it->property->name) ? 1 : 0;
                push(it->property, visit.frame, visit.open + keys + 1);
            }
            reach(visit, visit.open + keys);
            return;
        }
        case AST::Node::Kind_TemplateLiteral: {
            qint64 taken = 0;
            for (auto* it = static_cast<AST::TemplateLiteral*>(node); it; it = it->next) {
                if (it->expression) {
                    taken += substitutionSlots;
                    push(it->expression, visit.frame, visit.open + taken + 1);
                }
            }
            reach(visit, visit.open + taken);
            return;
        }
        case AST::Node::Kind_BinaryExpression: {
            // The left operand's value is held while the right one is
            // evaluated; a variable assigned to holds nothing.
            auto* expression = static_cast<AST::BinaryExpression*>(node);
            if (expression->op == QSOperator::Assign && AST::cast<AST::IdentifierExpression*>(expression->left)) {
                push(expression->left, visit.frame, visit.open);
                push(expression->right, visit.frame, visit.open);
                return;
            }
            pushHeldWhile(expression->left, expression->right, visit);
            return;
        }
        case AST::Node::Kind_ArrayMemberExpression: {
            // So is the object while the key is.
            auto* expression = static_cast<AST::ArrayMemberExpression*>(node);
            pushHeldWhile(expression->base, expression->expression, visit);
            return;
        }
        case AST::Node::Kind_YieldExpression: {
            auto* expression = static_cast<AST::YieldExpression*>(node);
            if (!m_frames[visit.frame].generator
                && (!m_reading.misplacedYield || expression->yieldToken.offset < m_reading.misplacedYield->offset)) {
                m_reading.misplacedYield = expression->yieldToken;
            }
            children(visit, visit.open);
            return;
        }
        default:
            children(visit, visit.open);
            return;
        }
    }

    Reading m_reading;
    std::vector<Frame> m_frames;
    std::vector<Visit> m_stack;
    std::vector<AST::Node*> m_children;
    DirectChildren m_collector;
};

// What the engine's parser reads of a source, measured while its tree lives.
// Null where `stop` stopped the reading.
std::optional<Reading> readSource(QStringView source, SourceForm form, const SourceStop& stop)
{
    Reading reading;
    if (!parseSource(
            source.toString(), form,
            [&](const QQmlJS::Parser&, AST::Node* root) {
                if (root) {
                    reading = Measure().read(root);
                }
            },
            stop)) {
        return std::nullopt;
    }
    return reading;
}

SourceRefusal stoppedRefusal(const QString& what)
{
    return { SourceRefusal::Type::stopped, QStringLiteral("%1: the run was interrupted while it was read").arg(what) };
}

// A plain function's frame is written onto the script stack before the
// engine checks the stack, into the room past its limit, which is set to hold
// one of maxFrameSlots (scriptstackcheck.h); a generator's frame is an array
// of its own. A frame larger than that ends the program.

// The function expression a constructor's text is, as the one statement of
// a program of the global scope, in parentheses: no declaration, so that
// the function's name is its own, as in the engine's constructors, and
// nothing is declared in the global scope. Only the function of it is
// compiled (SourceCodegen).
struct FunctionProgram {
    explicit FunctionProgram(AST::FunctionExpression* made)
        : function(made)
        , expression(made)
        , statement(&expression)
        , statements(&statement)
        , program(statements.finish())
    {
    }
    FunctionProgram(const FunctionProgram&) = delete;
    FunctionProgram& operator=(const FunctionProgram&) = delete;

    AST::FunctionExpression* function;
    AST::NestedExpression expression;
    AST::ExpressionStatement statement;
    AST::StatementList statements;
    AST::Program program;
};

// The engine's code generator, which compiles a function constructor's
// text (`program`, never null then) as the engine's constructors do: the
// function expression alone is compiled, as the unit's own function, in
// place of the program around it.
class SourceCodegen final : public QV4::Compiler::Codegen {
public:
    SourceCodegen(QV4::Compiler::JSUnitGenerator* generator, bool strict, const FunctionProgram* program)
        : Codegen(generator, strict)
        , m_program(program)
    {
    }

    int defineFunction(
        const QString& name, AST::Node* ast, AST::FormalParameterList* formals, AST::StatementList* body) override
    {
        if (!m_program || ast != &m_program->program) {
            return Codegen::defineFunction(name, ast, formals, body);
        }
        AST::FunctionExpression* function = m_program->function;
        const int index
            = Codegen::defineFunction(function->name.toString(), function, function->formals, function->body);
        _module->rootContext = _module->functions.at(index);
        return index;
    }

private:
    const FunctionProgram* m_program;
};

SourceRefusal widthRefusal(const QString& what, const Reading& reading, qint64 limit)
{
    // As the engine's parser would refuse it, before anything is measured.
    if (const std::optional<QQmlJS::SourceLocation>& yield = reading.misplacedYield) {
        return { SourceRefusal::Type::syntax,
            QStringLiteral("%1: yield at line %2:%3 is only valid in a generator function")
                .arg(what)
                .arg(yield->startLine)
                .arg(yield->startColumn) };
    }
    if (reading.width <= limit) {
        return {};
    }
    return { SourceRefusal::Type::range,
        QStringLiteral("%1: a source %2 items wide, more than the limit of %3 (program setting %4)")
            .arg(what)
            .arg(reading.width)
            .arg(limit)
            .arg(QLatin1String(maxSourceWidthSettingKey)) };
}

} // namespace

SourceRefusal frameRefusal(const QString& what, qint64 registers, bool generator)
{
    const qint64 frameSlots = QV4::CppStackFrame::requiredJSStackFrameSize(static_cast<uint>(registers));
    const qint64 most = generator ? maxGeneratorFrameSlots : maxFrameSlots;
    if (frameSlots <= most) {
        return {};
    }
    return { SourceRefusal::Type::range,
        QStringLiteral("%1: a %2 of %3 stack slots, more than the %4 its frame holds")
            .arg(what, generator ? QStringLiteral("generator function") : QStringLiteral("function"))
            .arg(frameSlots)
            .arg(most) };
}

CompiledSource compileSource(const QString& what, const QString& source, qint64 limit, const SourceCompile& how)
{
    CompiledSource compiled;
    const auto fail = [&](CompiledSource::Error error, const QString& message, int line, int column) {
        compiled.error = error;
        compiled.errorMessage = message;
        compiled.errorLine = line;
        compiled.errorColumn = column;
    };
    const bool function = how.as == CompiledAs::function;
    const bool read = parseSource(
        source, function ? SourceForm::function : SourceForm::script,
        [&](const QQmlJS::Parser& parser, AST::Node* root) {
            if (function && !root) {
                fail(CompiledSource::Error::unread, QStringLiteral("Parse error"), 0, 0);
                return;
            }
            if (root) {
                compiled.refusal = widthRefusal(what, Measure().read(root), limit);
                if (compiled.refusal.type != SourceRefusal::Type::none) {
                    return;
                }
            }
            AST::Program* program = AST::cast<AST::Program*>(root);
            std::optional<FunctionProgram> made;
            if (function) {
                program = &made.emplace(static_cast<AST::FunctionExpression*>(root)).program;
            } else {
                // The parser's messages as the engine's script compile
                // reports them; its function constructors look at none.
                for (const QQmlJS::DiagnosticMessage& message : parser.diagnosticMessages()) {
                    if (message.isError()) {
                        fail(CompiledSource::Error::syntax, message.message, static_cast<int>(message.loc.startLine),
                            static_cast<int>(message.loc.startColumn));
                        return;
                    }
                    qWarning() << how.fileName << ':' << message.loc.startLine << ':' << message.loc.startColumn
                               << ": warning: " << message.message;
                }
            }
            // Read without an error, and no program (an empty source):
            // nothing to run, as the engine compiles nothing of it.
            if (!program) {
                return;
            }
            // The engine's code generator on the same tree, set as the engine
            // sets it for the source.
            QV4::Compiler::Module module(how.debug);
            QV4::Compiler::JSUnitGenerator generator(&module);
            SourceCodegen codegen(&generator, how.strict, made ? &*made : nullptr);
            if (how.inheritContext) {
                codegen.setUseFastLookups(false);
            }
            codegen.generateFromProgram(how.fileName, how.fileName, source, program, &module,
                how.as == CompiledAs::eval ? QV4::Compiler::ContextType::Eval : QV4::Compiler::ContextType::Global);
            if (codegen.hasError()) {
                const QQmlJS::DiagnosticMessage error = codegen.error();
                fail(codegen.errorType() == QV4::Compiler::Codegen::ReferenceError ? CompiledSource::Error::reference
                                                                                   : CompiledSource::Error::syntax,
                    error.message, static_cast<int>(error.loc.startLine), static_cast<int>(error.loc.startColumn));
                return;
            }
            for (const QV4::Compiler::Context* context : module.functions) {
                compiled.refusal = frameRefusal(what, context->registerCountInFunction, context->isGenerator);
                if (compiled.refusal.type != SourceRefusal::Type::none) {
                    return;
                }
            }
            if (const QV4::Compiler::Context* context = function ? module.contextMap.value(root) : nullptr) {
                compiled.function = context->functionIndex;
            }
            compiled.unit = std::make_shared<QV4::CompiledData::CompilationUnit>(codegen.generateCompilationUnit());
            if (const QString refusal = regExpRefusal(*compiled.unit->data); !refusal.isEmpty()) {
                compiled.refusal = { SourceRefusal::Type::range, QStringLiteral("%1: %2").arg(what, refusal) };
                compiled.unit.reset();
            }
        },
        how.stop);
    if (!read) {
        compiled.refusal = stoppedRefusal(what);
    }
    return compiled;
}

qint64 sourceWidth(QStringView source, SourceForm form)
{
    return readSource(source, form, {})->width;
}

SourceRefusal sourceRefusal(
    const QString& what, QStringView source, qint64 limit, SourceForm form, const SourceStop& stop)
{
    const std::optional<Reading> reading = readSource(source, form, stop);
    return reading ? widthRefusal(what, *reading, limit) : stoppedRefusal(what);
}

} // namespace kelo::backend
