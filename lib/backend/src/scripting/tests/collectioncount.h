#pragma once
// Counts the collections an engine runs while it lives, by its collector's
// own report of each (its allocator statistics, on for the count's life).

#include <QLoggingCategory>
#include <QMessageLogContext>
#include <QString>
#include <QtQml/private/qv4mm_p.h>

namespace kelo::testing {

class CollectionCount {
public:
    explicit CollectionCount(QV4::MemoryManager& memory)
        : m_memory(memory)
    {
        s_count = 0;
        QLoggingCategory::setFilterRules(QStringLiteral("qt.qml.gc.allocatorStats.debug=true"));
        m_memory.gcCollectorStats = true;
        m_previous = qInstallMessageHandler(&CollectionCount::message);
    }
    CollectionCount(const CollectionCount&) = delete;
    CollectionCount& operator=(const CollectionCount&) = delete;
    ~CollectionCount()
    {
        qInstallMessageHandler(m_previous);
        m_memory.gcCollectorStats = false;
        QLoggingCategory::setFilterRules(QString());
    }
    int count() const { return s_count; }

private:
    static void message(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (text.contains(QLatin1String("End GC"))) {
            ++s_count;
        }
    }

    QV4::MemoryManager& m_memory;
    QtMessageHandler m_previous = nullptr;
    static inline int s_count = 0;
};

} // namespace kelo::testing
