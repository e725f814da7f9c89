// The script engine as Qt makes it, without any of the program's guards:
// evaluates the script file named by its one argument and writes the value
// (or the name of the error) to standard output. A source the engine cannot
// take ends it by a signal. With `--cases` it runs a file of cases
// (caserunner.h). With KELO_BARE_ENGINE_CONSOLE set it has the console
// object, as the program's engine has.
#include "../caserunner.h"

#include <QCoreApplication>
#include <QFile>
#include <QJSEngine>
#include <QJSValue>
#include <QTextStream>

namespace {

QString valueText(const QJSValue& value)
{
    return value.isError() ? QStringLiteral("Error: ") + value.property(QStringLiteral("name")).toString()
                           : value.toString();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--cases") {
        QJSEngine engine;
        if (qEnvironmentVariableIsSet("KELO_BARE_ENGINE_CONSOLE")) {
            engine.installExtensions(QJSEngine::ConsoleExtension);
        }
        return kelo::testing::runCaseFile(argc - 2, argv + 2,
            { [&engine](const QString& text) { return valueText(engine.evaluate(text)); },
                [&engine] { engine.setInterrupted(true); },
                [&engine] {
                    engine.setInterrupted(false);
                    kelo::testing::settleCase();
                    engine.collectGarbage();
                } });
    }
    if (argc != 2) {
        QTextStream(stderr) << "usage: kelo_bare_script_engine <script file>\n"
                               "       kelo_bare_script_engine --cases <case file> <first case> [<ms>]\n";
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "cannot read " << file.fileName() << "\n";
        return 2;
    }
    QJSEngine engine;
    QTextStream(stdout) << valueText(engine.evaluate(QString::fromUtf8(file.readAll())));
    return 0;
}
