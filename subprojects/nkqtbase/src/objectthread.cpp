#include <nkqtbase/objectthread.h>

#include <QThread>

namespace nkqtbase::detail {

ObjectThreadBase::ObjectThreadBase(bool threaded, QObject* parent, ThreadStackSize stackSize)
    : QObject(parent)
    , m_thread(threaded ? new QThread : nullptr)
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
}

} // namespace nkqtbase::detail
