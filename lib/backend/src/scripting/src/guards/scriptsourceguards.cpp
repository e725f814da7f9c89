#include "guards/scriptsourceguards.h"

#include "guards/builtinwalk.h"
#include "guards/engineguards.h"
#include "guards/regexpnesting.h"
#include "guards/sourcewidth.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QSet>
#include <QString>
#include <QStringBuilder>
#include <QUrl>
#include <QVariant>
#include <QtQml/private/qqmltypeloader_p.h>
#include <QtQml/private/qv4calldata_p.h>
#include <QtQml/private/qv4compileddata_p.h>
#include <QtQml/private/qv4context_p.h>
#include <QtQml/private/qv4debugging_p.h>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4executablecompilationunit_p.h>
#include <QtQml/private/qv4function_p.h>
#include <QtQml/private/qv4functionobject_p.h>
#include <QtQml/private/qv4globalobject_p.h>
#include <QtQml/private/qv4module_p.h>
#include <QtQml/private/qv4runtimeapi_p.h>
#include <QtQml/private/qv4scopedvalue_p.h>
#include <QtQml/private/qv4script_p.h>
#include <QtQml/private/qv4stackframe_p.h>

namespace kelo::backend {

namespace {

// The guards below stand in the call and construct entries of eval and the
// two function constructors, so that every road to them (a call by any
// name, `new`, Reflect, bind, a proxy, `constructor` of any function) goes
// through the measure, and no object a script can reach stands between the
// measure and the compiler. The constructors' own code stays their type's.

// The limit of the engine's sources, kept with its public engine.
const char* const maxWidthProperty = "_keloMaxSourceWidth";

qint64 maxWidthOf(QV4::ExecutionEngine* engine)
{
    return engine->jsEngine()->property(maxWidthProperty).toLongLong();
}

// The stop of a source's reading: the run's interruption.
SourceStop stopOf(const QV4::ExecutionEngine* engine)
{
    return [engine] { return runStopping(engine); };
}

// Throws the refusal's error; false when there is none. A reading stopped by
// the run's interruption throws nothing, as the engine's own loops do: the
// run ends with the reason it was interrupted.
bool refused(QV4::ExecutionEngine* engine, const SourceRefusal& refusal)
{
    switch (refusal.type) {
    case SourceRefusal::Type::stopped:
        return true;
    case SourceRefusal::Type::none:
        return false;
    case SourceRefusal::Type::syntax:
        engine->throwSyntaxError(refusal.message);
        return true;
    case SourceRefusal::Type::range:
        engine->throwRangeError(refusal.message);
        return true;
    }
    return false;
}

} // namespace

SourceRefusal frameRefusal(const QString& what, const QV4::CompiledData::Unit* unit)
{
    if (!unit) {
        return {};
    }
    if (const QString refusal = regExpRefusal(*unit); !refusal.isEmpty()) {
        return { SourceRefusal::Type::range, QStringLiteral("%1: %2").arg(what, refusal) };
    }
    for (quint32 i = 0; i < unit->functionTableSize; ++i) {
        const QV4::CompiledData::Function* function = unit->functionAt(static_cast<int>(i));
        if (SourceRefusal refusal
            = frameRefusal(what, function->nRegisters, function->flags & QV4::CompiledData::Function::IsGenerator);
            refusal.type != SourceRefusal::Type::none) {
            return refusal;
        }
    }
    return {};
}

namespace {

// The module's address as QJSEngine::importModule makes it.
QUrl moduleAddress(const QString& fileName)
{
    const QString canonical = QFileInfo(fileName).canonicalFilePath();
    return canonical.startsWith(QLatin1Char(':')) ? QUrl(QLatin1String("qrc") + canonical)
                                                  : QUrl::fromLocalFile(canonical);
}

} // namespace

SourceRefusal measureModules(QJSEngine& engine, const QString& fileName, qint64 maxWidth)
{
    // The file of an address.
    const QUrl first = moduleAddress(fileName);
    const auto fileOf = [](const QUrl& url) {
        return url.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + url.path() : url.toLocalFile();
    };
    QV4::ExecutionEngine* v4 = engine.handle();
    std::vector<QQmlRefPointer<QV4::ExecutableCompilationUnit>> measured;
    QSet<QUrl> seen;
    std::vector<QUrl> pending { first };
    while (!pending.empty()) {
        const QUrl url = pending.back();
        pending.pop_back();
        if (seen.contains(url) || v4->moduleForUrl(url)) {
            continue;
        }
        seen.insert(url);
        QFile file(fileOf(url));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString source = QString::fromUtf8(file.readAll());
        const QString what = QStringLiteral("The module %1").arg(fileOf(url));
        // The program's own modules (of its resources) are no scripts of its
        // users: the setting limits the width of the others, and the frames
        // of every one are measured.
        if (SourceRefusal refusal = url.scheme() == QLatin1String("qrc")
                ? SourceRefusal {}
                : sourceRefusal(what, source, maxWidth, SourceForm::module, stopOf(v4));
            refusal.type != SourceRefusal::Type::none) {
            return refusal;
        }
        const QQmlRefPointer<QV4::ExecutableCompilationUnit> unit
            = v4->compileModule(url, source, QFileInfo(file).lastModified());
        if (v4->hasException) {
            v4->catchException();
            return {};
        }
        if (!unit) {
            return {};
        }
        if (SourceRefusal refusal = frameRefusal(what, unit->unitData()); refusal.type != SourceRefusal::Type::none) {
            return refusal;
        }
        // Resolved as the engine resolves an import.
        for (const QString& request : unit->moduleRequests()) {
            pending.push_back(unit->finalUrl().resolved(QQmlTypeLoader::normalize(QUrl(request))));
        }
        measured.push_back(unit);
    }
    for (const QQmlRefPointer<QV4::ExecutableCompilationUnit>& unit : measured) {
        v4->injectModule(unit);
    }
    return {};
}

struct MeasuredScript::Compiled {
    CompiledSource source;
};

QJSValue importModule(QJSEngine& engine, const QString& fileName)
{
    QV4::ExecutionEngine* v4 = engine.handle();
    const QQmlRefPointer<QV4::ExecutableCompilationUnit> unit = v4->loadModule(moduleAddress(fileName));
    if (v4->hasException) {
        return QJSValue(v4, v4->catchException());
    }
    QV4::Scope scope(v4);
    QV4::Scoped<QV4::Module> moduleNamespace(scope, unit->instantiate(v4));
    if (v4->hasException) {
        return QJSValue(v4, v4->catchException());
    }
    auto enter = [&] { unit->evaluate(); };
    enterEngineResumably(*v4, enter);
    if (v4->isInterrupted.loadAcquire()) {
        return QJSValue(v4, v4->newErrorObject(QStringLiteral("Interrupted"))->asReturnedValue());
    }
    return QJSValue(v4, moduleNamespace->asReturnedValue());
}

namespace {

// The address QJSEngine::evaluate makes of a file name: a resource's in qrc,
// any other a local file's.
QString addressOf(const QString& fileName)
{
    if (!fileName.startsWith(QLatin1Char(':'))) {
        return QUrl::fromLocalFile(fileName).toString();
    }
    QUrl url;
    url.setPath(fileName.mid(1));
    url.setScheme(QStringLiteral("qrc"));
    return url.toString();
}

} // namespace

MeasuredScript::MeasuredScript(QJSEngine& engine, const QString& script, const QString& fileName, qint64 maxWidth)
    : m_engine(engine)
    , m_fileName(addressOf(fileName))
    , m_compiled(std::make_unique<Compiled>())
{
    QV4::ExecutionEngine* v4 = engine.handle();
    // Strict as QJSEngine::evaluate compiles it: as the code that runs it, or
    // else as the last script text run.
    bool strict = false;
    if (v4->currentStackFrame) {
        strict = v4->currentStackFrame->v4Function->isStrict();
    } else if (v4->globalCode) {
        strict = v4->globalCode->isStrict();
    }
    m_compiled->source = compileSource(QStringLiteral("The script"), script, maxWidth,
        SourceCompile { CompiledAs::script, m_fileName, strict, true, v4->debugger() != nullptr, stopOf(v4) });
}

MeasuredScript::~MeasuredScript() = default;

const SourceRefusal& MeasuredScript::refusal() const
{
    return m_compiled->source.refusal;
}

QJSValue MeasuredScript::run()
{
    QV4::ExecutionEngine* v4 = m_engine.handle();
    QV4::Scope scope(v4);
    QV4::ScopedValue result(scope);
    CompiledSource& compiled = m_compiled->source;
    switch (compiled.error) {
    case CompiledSource::Error::none:
        if (compiled.unit) {
            QV4::Script script(v4, nullptr, QV4::ExecutableCompilationUnit::create(std::move(*compiled.unit)));
            compiled.unit.reset();
            auto enter = [&] { result = script.run(); };
            enterEngineResumably(*v4, enter);
        }
        break;
    case CompiledSource::Error::syntax:
    case CompiledSource::Error::unread:
        v4->throwSyntaxError(compiled.errorMessage, m_fileName, compiled.errorLine, compiled.errorColumn);
        break;
    case CompiledSource::Error::reference:
        v4->throwReferenceError(compiled.errorMessage, m_fileName, compiled.errorLine, compiled.errorColumn);
        break;
    }
    if (v4->hasException) {
        result = v4->catchException();
    }
    if (v4->isInterrupted.loadAcquire()) {
        result = v4->newErrorObject(QStringLiteral("Interrupted"));
    }
    return QJSValue(v4, result->asReturnedValue());
}

namespace {

// eval of one string as the engine's indirect eval runs it: in the global
// scope, compiled once, on the tree that is measured, and the functions of
// that compile measured by their frames before anything of it runs. Anything
// else it gives back, as the engine's does.
QV4::ReturnedValue guardedEval(const QV4::FunctionObject* function, const QV4::Value*, const QV4::Value* argv, int argc)
{
    QV4::ExecutionEngine* engine = function->engine();
    if (argc < 1) {
        return QV4::Encode::undefined();
    }
    if (!argv[0].isString()) {
        return argv[0].asReturnedValue();
    }
    QV4::CppStackFrame* caller = engine->currentStackFrame;
    const bool callerStrict = caller && caller->v4Function->isStrict();
    const QString evalFile = QStringLiteral("eval code");
    CompiledSource compiled = compileSource(QStringLiteral("eval"), argv[0].toQString(), maxWidthOf(engine),
        SourceCompile {
            CompiledAs::eval, evalFile, false, !callerStrict, engine->debugger() != nullptr, stopOf(engine) });
    if (refused(engine, compiled.refusal)) {
        return QV4::Encode::undefined();
    }
    switch (compiled.error) {
    case CompiledSource::Error::none:
        break;
    case CompiledSource::Error::syntax:
    case CompiledSource::Error::unread:
        return engine->throwSyntaxError(compiled.errorMessage, evalFile, compiled.errorLine, compiled.errorColumn);
    case CompiledSource::Error::reference:
        return engine->throwReferenceError(compiled.errorMessage, evalFile, compiled.errorLine, compiled.errorColumn);
    }
    if (!compiled.unit) {
        return QV4::Encode::undefined();
    }
    const QQmlRefPointer<QV4::ExecutableCompilationUnit> unit
        = QV4::ExecutableCompilationUnit::create(std::move(*compiled.unit));
    QV4::Function* code = unit->linkToEngine(engine);
    if (!code) {
        return engine->throwSyntaxError(QStringLiteral("Syntax error"));
    }
    code->isEval = true;
    QV4::Scope scope(engine);
    QV4::ScopedContext context(scope, engine->scriptContext());
    if (code->isStrict() || callerStrict) {
        QV4::ScopedFunctionObject strictCode(scope, QV4::FunctionObject::createScriptFunction(context, code));
        QV4::ScopedValue thisObject(scope, engine->globalObject->asReturnedValue());
        return QV4::checkedResult(engine, strictCode->call(thisObject, nullptr, 0));
    }
    // The engine's eval runs sloppy code with its caller's `this`.
    QV4::ScopedValue thisObject(scope, caller ? caller->thisObject() : engine->globalObject->asReturnedValue());
    return QV4::checkedResult(engine, code->call(thisObject, nullptr, 0, context));
}

// The function object of the function `index` of the unit `code` belongs
// to, made by the engine's own closure entry, as its code makes every
// function: a plain or a generator function of the global script context,
// with its prototype object. The entry reads the unit and the context of the
// current frame: here a frame of that code with no registers, which does
// not run.
QV4::ReturnedValue closureOf(QV4::ExecutionEngine* engine, QV4::Function* code, int index)
{
    QV4::Scope scope(engine);
    auto* header = reinterpret_cast<QV4::CallData*>(scope.alloc(QV4::CallData::HeaderSize()));
    header->function = QV4::Value::undefinedValue();
    header->context = engine->scriptContext()->asReturnedValue();
    header->accumulator = QV4::Value::undefinedValue();
    header->thisObject = engine->globalObject->asReturnedValue();
    header->newTarget = QV4::Value::undefinedValue();
    header->setArgc(0);
    QV4::CppStackFrame frame;
    frame.init(engine, code, nullptr, 0);
    frame.jsFrame = header;
    frame.push();
    const QV4::ScopedValue made(scope, QV4::Runtime::Closure::call(engine, index));
    frame.pop();
    return made->asReturnedValue();
}

// A function constructor: each argument is converted to a string once, here;
// the text the constructor assembles of exactly those strings is measured,
// compiled once on the tree measured, into the unit the engine's own
// constructor makes of it, and its frames measured before the function is
// made.
QV4::ReturnedValue guardedConstruct(const QV4::FunctionObject* constructor, const QV4::Value* argv, int argc,
    const QV4::Value* newTarget, const QString& what, const QLatin1String& keyword)
{
    QV4::ExecutionEngine* engine = constructor->engine();
    QString parameters;
    QString body;
    for (int i = 0; i < argc; ++i) {
        const QString text = argv[i].toQString();
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        if (i + 1 == argc) {
            body = text;
            break;
        }
        if (i > 0) {
            parameters += QLatin1String(", ");
        }
        parameters += text;
    }
    const QString source
        = keyword % QLatin1String(" anonymous(") % parameters % QLatin1String("\n){") % body % QLatin1String("\n}");
    CompiledSource compiled = compileSource(what, source, maxWidthOf(engine),
        SourceCompile { CompiledAs::function, QString(), false, false, engine->debugger() != nullptr, stopOf(engine) });
    if (refused(engine, compiled.refusal)) {
        return QV4::Encode::undefined();
    }
    // The errors as the engine's constructors throw them: of no file.
    switch (compiled.error) {
    case CompiledSource::Error::none:
        break;
    case CompiledSource::Error::unread:
        return engine->throwSyntaxError(compiled.errorMessage);
    case CompiledSource::Error::syntax:
        return engine->throwSyntaxError(compiled.errorMessage, QString(), compiled.errorLine, compiled.errorColumn);
    case CompiledSource::Error::reference:
        return engine->throwReferenceError(compiled.errorMessage, QString(), compiled.errorLine, compiled.errorColumn);
    }
    if (!compiled.unit || compiled.function < 0
        || compiled.function >= static_cast<int>(compiled.unit->unitData()->functionTableSize)) {
        return engine->throwSyntaxError(QStringLiteral("Parse error"));
    }
    const QQmlRefPointer<QV4::ExecutableCompilationUnit> unit
        = QV4::ExecutableCompilationUnit::create(std::move(*compiled.unit));
    QV4::Function* code = unit->linkToEngine(engine);
    if (!code) {
        return engine->throwSyntaxError(QStringLiteral("Parse error"));
    }
    QV4::Scope scope(engine);
    QV4::ScopedObject made(scope, closureOf(engine, code, compiled.function));
    if (newTarget) {
        made->setProtoFromNewTarget(newTarget);
    }
    return made->asReturnedValue();
}

QV4::ReturnedValue constructFunction(
    const QV4::FunctionObject* constructor, const QV4::Value* argv, int argc, const QV4::Value* newTarget)
{
    return guardedConstruct(constructor, argv, argc, newTarget, QStringLiteral("Function"), QLatin1String("function"));
}

// A call is `new` of the constructor itself, as the engine's own.
QV4::ReturnedValue callFunction(
    const QV4::FunctionObject* constructor, const QV4::Value*, const QV4::Value* argv, int argc)
{
    return constructFunction(constructor, argv, argc, constructor);
}

QV4::ReturnedValue constructGenerator(
    const QV4::FunctionObject* constructor, const QV4::Value* argv, int argc, const QV4::Value* newTarget)
{
    return guardedConstruct(
        constructor, argv, argc, newTarget, QStringLiteral("GeneratorFunction"), QLatin1String("function*"));
}

QV4::ReturnedValue callGenerator(
    const QV4::FunctionObject* constructor, const QV4::Value*, const QV4::Value* argv, int argc)
{
    return constructGenerator(constructor, argv, argc, constructor);
}

} // namespace

void installSourceGuards(QJSEngine& engine, qint64 maxWidth)
{
    engine.setProperty(maxWidthProperty, maxWidth);
    QV4::ExecutionEngine* v4 = engine.handle();
    QV4::Heap::FunctionObject* function = v4->functionCtor()->d();
    QV4::Heap::FunctionObject* generator = v4->generatorFunctionCtor()->d();
    function->jsCall = callFunction;
    function->jsConstruct = constructFunction;
    generator->jsCall = callGenerator;
    generator->jsConstruct = constructGenerator;
    // The engine's eval compiles in the caller's scope when called by the
    // name eval, whatever its call entry: the global name is another function
    // of the same name and length, and every eval is one of the global scope.
    // The engine's own eval object is guarded in its call entry too, but a
    // call by the name eval of that object compiles through the engine's
    // direct-eval road, past any call entry: it must never reach a script.
    v4->evalFunction()->d()->jsCall = guardedEval;
    v4->globalObject->defineDefaultProperty(QStringLiteral("eval"), guardedEval, 1);
}

} // namespace kelo::backend
