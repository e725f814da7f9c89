#pragma once
// The loop of a child program that runs a file of script cases for a
// differential test (`--cases <file> <first> [<milliseconds>]`): the file is
// a JSON object of a prelude and a list of case texts. The prelude is
// evaluated once, then each case from the one numbered `first` on, each
// writing a line of its number, value and milliseconds taken as soon as it
// is done, so that the last number written tells which case ended the
// program. With milliseconds, the engine is interrupted that long after each
// case began.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTextStream>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace kelo::testing {

// Calls `interrupt` a given time after each case began.
class CaseInterrupter {
public:
    CaseInterrupter(std::function<void()> interrupt, std::chrono::milliseconds after)
        : m_interrupt(std::move(interrupt))
        , m_after(after)
        , m_thread([this] { loop(); })
    {
    }
    ~CaseInterrupter()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    CaseInterrupter(const CaseInterrupter&) = delete;
    CaseInterrupter& operator=(const CaseInterrupter&) = delete;

    void begin()
    {
        const std::lock_guard lock(m_mutex);
        m_deadline = std::chrono::steady_clock::now() + m_after;
        m_wake.notify_all();
    }
    // Once this returns, no interruption meant for the case that ended comes.
    void end()
    {
        const std::lock_guard lock(m_mutex);
        m_deadline.reset();
    }

private:
    void loop()
    {
        std::unique_lock lock(m_mutex);
        while (!m_quit) {
            if (!m_deadline) {
                m_wake.wait(lock);
            } else if (m_wake.wait_until(lock, *m_deadline) == std::cv_status::timeout && m_deadline
                && std::chrono::steady_clock::now() >= *m_deadline) {
                m_deadline.reset();
                m_interrupt();
            }
        }
    }

    std::function<void()> m_interrupt;
    std::chrono::milliseconds m_after;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    bool m_quit = false;
    std::thread m_thread;
};

// What a case left behind does not slow the next down: the promise
// reactions it queued run (they would stay in the engine's heap, hundreds of
// thousands a case, and every collection would mark them again).
inline void settleCase()
{
    QCoreApplication::processEvents();
}

struct CaseEngine {
    // The value of a text, or the name of its error, on one line.
    std::function<QString(const QString&)> evaluate;
    std::function<void()> interrupt;
    // After each case, with no interruption pending.
    std::function<void()> after;
};

// Runs `--cases <file> <first> [<milliseconds>]` (argv after the program's
// name and `--cases`); the program's exit code.
inline int runCaseFile(int argc, char** argv, const CaseEngine& engine)
{
    if (argc < 2) {
        QTextStream(stderr) << "usage: --cases <case file> <first case> [<interrupt after ms>]\n";
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[0]));
    if (!file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "cannot read " << file.fileName() << "\n";
        return 2;
    }
    const QJsonObject cases = QJsonDocument::fromJson(file.readAll()).object();
    const int first = QByteArray(argv[1]).toInt();
    std::optional<CaseInterrupter> interrupter;
    if (argc > 2) {
        interrupter.emplace(engine.interrupt, std::chrono::milliseconds(QByteArray(argv[2]).toInt()));
    }
    engine.evaluate(cases.value(QStringLiteral("prelude")).toString());
    const QJsonArray texts = cases.value(QStringLiteral("cases")).toArray();
    for (int i = first; i < texts.size(); ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (interrupter) {
            interrupter->begin();
        }
        QString value = engine.evaluate(texts[i].toString());
        if (interrupter) {
            interrupter->end();
        }
        const auto taken
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        value.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
        const QByteArray line
            = QByteArray::number(i) + '\t' + value.toUtf8() + '\t' + QByteArray::number(qint64(taken)) + '\n';
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
        std::fflush(stdout);
        if (engine.after) {
            engine.after();
        }
    }
    return 0;
}

} // namespace kelo::testing
