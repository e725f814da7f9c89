// The script engine as the program makes it, with all of its guards, running
// a file of cases (caserunner.h) for the differential tests: each case is run
// as a script text of the shell, and writes its value, or "Error: " and the
// run's error. A case a guard lets through that the engine cannot take ends
// the program, where the test sees it.
#include "../caserunner.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/scripting/scriptengineresult.h>

#include <QGuiApplication>
#include <QObject>
#include <QTextStream>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName("kelo-tests");
    QCoreApplication::setApplicationName("kelo_guarded_script_engine");
    qRegisterMetaType<kelo::ScriptResult>("kelo::ScriptResult");
    if (argc < 2 || QByteArray(argv[1]) != "--cases") {
        QTextStream(stderr) << "usage: kelo_guarded_script_engine --cases <case file> <first case> [<ms>]\n";
        return 2;
    }
    kelo::backend::MainScriptEngine engine(false, false, QStringList {}, kelo::ProgramVersion { 1, 16, 3 });
    kelo::ScriptResult result;
    QObject::connect(&engine, &kelo::backend::ScriptEngineBase::scriptResult,
        [&result](const kelo::ScriptResult& r) { result = r; });
    return kelo::testing::runCaseFile(argc - 2, argv + 2,
        { [&](const QString& text) {
             engine.onRunScript(QStringLiteral("case"), text, {});
             return result.type == kelo::ScriptResult::Type::Success ? result.returnValue.toString()
                                                                     : QStringLiteral("Error: ") + result.error;
         },
            [&engine] { engine.interruptRun(QStringLiteral("Error: Interrupted")); },
            [] { kelo::testing::settleCase(); } });
}
