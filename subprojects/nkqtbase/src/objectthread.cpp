#include <nkqtbase/objectthread.h>

#include <QThread>

#include <cstddef>
#include <latch>

namespace nkqtbase::detail {

namespace {

// A thread that tells its starter when it is about to enter its event loop.
// Qt creates the loop's event dispatcher, with its wake-up descriptor, in the
// new thread before run(); the starter waits for this, so that its first post
// (which writes to that descriptor) is ordered after the dispatcher was made
// in a way the thread sanitizer sees, not only by Qt's own atomics.
class AnnouncingThread final : public QThread {
public:
    void waitUntilRunning() { m_running.wait(); }

private:
    void run() override
    {
        m_running.count_down();
        QThread::run();
    }

    std::latch m_running { 1 };
};

} // namespace

// The layout of moc's string table: each entry's header holds the offset from
// itself to its characters.
const ObjectThreadMetaStrings objectThreadMetaStrings = {
    { Q_STATIC_BYTE_ARRAY_DATA_HEADER_INITIALIZER_WITH_OFFSET(
        sizeof(ObjectThreadMetaStrings::className) - 1, qptrdiff(offsetof(ObjectThreadMetaStrings, className))) },
    "nkqtbase::ObjectThread<ThreadObject>",
};

ObjectThreadBase::ObjectThreadBase(bool threaded, QObject* parent, ThreadStackSize stackSize)
    : QObject(parent)
    , m_thread(threaded ? new AnnouncingThread : nullptr)
{
    if (m_thread != nullptr && stackSize.bytes != 0) {
        m_thread->setStackSize(stackSize.bytes);
    }
}

ObjectThreadBase::~ObjectThreadBase()
{
    if (m_thread == nullptr) {
        return; // the object is a child and goes with the QObject base
    }
    // No time limit: the object's current event (a running script, say) is
    // allowed to finish. Events still queued are dropped with the loop.
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void ObjectThreadBase::adopt(QObject* object)
{
    if (m_thread == nullptr) {
        object->setParent(this);
        return;
    }
    object->moveToThread(m_thread);
    // QThread emits finished from inside the thread and then runs the deferred
    // deletions still pending there, so the object is destroyed in its own
    // thread before wait() in the destructor returns.
    connect(m_thread, &QThread::finished, object, &QObject::deleteLater);
    m_thread->start(QThread::InheritPriority);
    // A thread that could not be created never runs (Qt has logged why).
    if (m_thread->isRunning()) {
        static_cast<AnnouncingThread*>(m_thread)->waitUntilRunning();
    }
}

} // namespace nkqtbase::detail
