#pragma once
// Ctrl+C while a shell line runs: caught only between arm() and disarm(), and
// reported as the signal `pressed` on the owner's thread, so the run can be
// interrupted while the program goes on. Outside, Ctrl+C keeps its usual
// meaning (the line editor catches it while a line is edited).

#include <QObject>

#include <csignal>

class QSocketNotifier;

namespace kelo::cli {

class CtrlCWatch : public QObject {
    Q_OBJECT

public:
    explicit CtrlCWatch(QObject* parent = nullptr);
    ~CtrlCWatch() override;

    void arm();
    void disarm();

signals:
    void pressed();

private:
    QSocketNotifier* m_notifier = nullptr;
    bool m_armed = false;
    struct sigaction m_previous { };
};

} // namespace kelo::cli
