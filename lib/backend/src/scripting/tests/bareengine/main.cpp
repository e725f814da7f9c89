// The script engine as Qt makes it, without any of the program's guards:
// evaluates the script file named by its one argument and writes the value
// (or the name of the error) to standard output. A source the engine cannot
// take ends it by a signal.
#include <QCoreApplication>
#include <QFile>
#include <QJSEngine>
#include <QJSValue>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: kelo_bare_script_engine <script file>\n";
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "cannot read " << file.fileName() << "\n";
        return 2;
    }
    QJSEngine engine;
    const QJSValue value = engine.evaluate(QString::fromUtf8(file.readAll()));
    QTextStream(stdout) << (value.isError()
            ? QStringLiteral("Error: ") + value.property(QStringLiteral("name")).toString()
            : value.toString());
    return 0;
}
