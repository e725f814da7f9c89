#pragma once
// The loop of a child program that runs a file of script cases for a
// differential test (`--cases <file> <first> [<milliseconds>]`): the file is
// a JSON object of a prelude and a list of case texts. The prelude is
// evaluated once, then each case from the one numbered `first` on, each
// writing a line of its number, value and milliseconds taken as soon as it
// is done, so that the last number written tells which case ended the
// program. With milliseconds, the engine is interrupted that long after each
// case began. With KELO_CASE_MEMORY_LIMIT set to a number of bytes, the
// engine is interrupted once the program's resident memory has grown by more
// than that since the case began, as the program's run watch interrupts a
// run, and each line ends with the most the memory grew in the case and the
// milliseconds from that interruption to the case's end (-1 where it was
// not interrupted).

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTextStream>

#include <unistd.h>

#include <algorithm>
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

// The program's resident memory, in bytes.
inline qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

// Reads the resident memory every few milliseconds while a case runs, keeps
// the most it grew, and calls `interrupt` once it grew by more than the
// limit.
class CaseMemoryWatch {
public:
    CaseMemoryWatch(std::function<void()> interrupt, qint64 limitBytes)
        : m_interrupt(std::move(interrupt))
        , m_limitBytes(limitBytes)
        , m_thread([this] { loop(); })
    {
    }
    ~CaseMemoryWatch()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    CaseMemoryWatch(const CaseMemoryWatch&) = delete;
    CaseMemoryWatch& operator=(const CaseMemoryWatch&) = delete;

    void begin()
    {
        const qint64 start = residentBytes();
        const std::lock_guard lock(m_mutex);
        m_start = start;
        m_grown = 0;
        m_interrupted.reset();
        m_watching = true;
        m_wake.notify_all();
    }
    struct Watched {
        qint64 grownBytes = 0;
        // From the interruption to end(); -1 where none was made.
        qint64 millisecondsAfter = -1;
    };
    // What the case did since begin(); no interruption meant for the case
    // comes once this returns.
    Watched end()
    {
        const std::lock_guard lock(m_mutex);
        m_watching = false;
        Watched watched { m_grown, -1 };
        if (m_interrupted) {
            watched.millisecondsAfter = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - *m_interrupted)
                                            .count();
        }
        return watched;
    }

private:
    void loop()
    {
        std::unique_lock lock(m_mutex);
        while (!m_quit) {
            if (!m_watching) {
                m_wake.wait(lock);
                continue;
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(10));
            if (!m_watching) {
                continue;
            }
            const qint64 grown = residentBytes() - m_start;
            m_grown = std::max(m_grown, grown);
            if (grown > m_limitBytes) {
                m_watching = false;
                m_interrupted = std::chrono::steady_clock::now();
                m_interrupt();
            }
        }
    }

    std::function<void()> m_interrupt;
    qint64 m_limitBytes;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    qint64 m_start = 0;
    qint64 m_grown = 0;
    std::optional<std::chrono::steady_clock::time_point> m_interrupted;
    bool m_watching = false;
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
    std::optional<CaseMemoryWatch> memoryWatch;
    if (const qint64 limit = qEnvironmentVariableIntValue("KELO_CASE_MEMORY_LIMIT"); limit > 0) {
        memoryWatch.emplace(engine.interrupt, limit);
    }
    engine.evaluate(cases.value(QStringLiteral("prelude")).toString());
    const QJsonArray texts = cases.value(QStringLiteral("cases")).toArray();
    for (int i = first; i < texts.size(); ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (interrupter) {
            interrupter->begin();
        }
        if (memoryWatch) {
            memoryWatch->begin();
        }
        QString value = engine.evaluate(texts[i].toString());
        if (interrupter) {
            interrupter->end();
        }
        const CaseMemoryWatch::Watched watched = memoryWatch ? memoryWatch->end() : CaseMemoryWatch::Watched {};
        const auto taken
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        value.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
        QByteArray line = QByteArray::number(i) + '\t' + value.toUtf8() + '\t' + QByteArray::number(qint64(taken));
        if (memoryWatch) {
            line
                += '\t' + QByteArray::number(watched.grownBytes) + '\t' + QByteArray::number(watched.millisecondsAfter);
        }
        line += '\n';
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
        std::fflush(stdout);
        if (engine.after) {
            engine.after();
        }
    }
    return 0;
}

} // namespace kelo::testing
