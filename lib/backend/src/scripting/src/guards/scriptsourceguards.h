#pragma once
// A width check in front of every way a script compiles source at run time:
// eval (called by any name: a direct call of it then evaluates in the global
// scope, as an indirect one does) and the constructors of functions and
// generator functions (Function, `new Function`, `f.constructor`,
// Reflect.construct, bind). The checks stand in the engine's own call and
// construct entries of those functions, so that no object a script can reach
// stands between the measure and the compiler, and each argument is read
// once: exactly the text measured is compiled. A source wider than the limit
// (sourcewidth.h) is refused with a RangeError before the compiler sees it,
// one with a yield outside a generator's own body with a SyntaxError, and
// code whose frames the compiler makes larger than the engine holds with a
// RangeError before it runs.

#include "guards/sourcewidth.h"

#include <QJSValue>
#include <QString>
#include <QtGlobal>

#include <memory>

class QJSEngine;

QT_BEGIN_NAMESPACE
namespace QV4::CompiledData {
struct Unit;
} // namespace QV4::CompiledData
QT_END_NAMESPACE

namespace kelo::backend {

void installSourceGuards(QJSEngine& engine, qint64 maxWidth);

// Why code the engine's compiler made is not to be run, naming `what`
// compiled it: a function of it whose frame, by the compiler's own count of
// its slots, is more than the engine holds, or a regular expression written
// in it that the engine's expression compiler cannot hold (a RangeError). Every compiled
// road is checked so before its code runs: eval, the constructors, script
// texts and module files.
SourceRefusal frameRefusal(const QString& what, const QV4::CompiledData::Unit* unit);

// Measures the module file `fileName` (as QJSEngine::importModule names it)
// and every module it imports, not loaded yet, with the width limit (the
// program's own modules, of its resources, are not limited by it) and the
// compiler's count, and hands the engine the code compiled of exactly the
// texts measured, which it then loads. Nothing is handed over when one is
// refused; a file the engine cannot read or compile is left to its import.
SourceRefusal measureModules(QJSEngine& engine, const QString& fileName, qint64 maxWidth);

// QJSEngine::importModule of `fileName`, whose module's first run the
// program enters as it enters the engine's other runs (enterEngineResumably,
// engineguards.h): nothing of the import is held in the frames of that run.
QJSValue importModule(QJSEngine& engine, const QString& fileName);

// A script text compiled once, as QJSEngine::evaluate compiles it from line
// 1 of `fileName`, on the tree measured with the width limit and by the
// compiler's count: `refusal` says why it is not to be run; else run() runs
// it as QJSEngine::evaluate runs it (its completion value, or the error it
// threw or its compile reported).
class MeasuredScript {
public:
    MeasuredScript(QJSEngine& engine, const QString& script, const QString& fileName, qint64 maxWidth);
    ~MeasuredScript();
    MeasuredScript(const MeasuredScript&) = delete;
    MeasuredScript& operator=(const MeasuredScript&) = delete;

    const SourceRefusal& refusal() const;
    QJSValue run();

private:
    struct Compiled;
    QJSEngine& m_engine;
    QString m_fileName;
    std::unique_ptr<Compiled> m_compiled;
};

} // namespace kelo::backend
