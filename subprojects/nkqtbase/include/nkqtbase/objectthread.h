#pragma once
// A QObject with a thread and an event loop of its own, or, in single-thread
// mode, the same object kept in the creating thread.

#include <nkqtbase/templatemetaobject.h>

#include <QObject>

#include <cstring>
#include <memory>
#include <utility>

class QThread;

namespace nkqtbase {

// The stack size of an object's thread, in bytes (0: the platform's default).
struct ThreadStackSize {
    unsigned bytes = 0;
};

namespace detail {

// The part of ObjectThread that does not depend on the object's type. It has
// no meta-object of its own: each ObjectThread carries one (below).
class ObjectThreadBase : public QObject {
public:
    ~ObjectThreadBase() override;

protected:
    ObjectThreadBase(bool threaded, QObject* parent, ThreadStackSize stackSize = {});

    // Takes over a freshly created, parentless object: moves it into the
    // thread and starts the thread, or in single-thread mode makes it a child.
    void adopt(QObject* object);

private:
    QThread* m_thread = nullptr;
};

// The class name of every ObjectThread's meta-object, whatever its object type.
using ObjectThreadMetaStrings = ClassNameStrings<37>;
extern const ObjectThreadMetaStrings objectThreadMetaStrings;

} // namespace detail

// Owns one ThreadObject. Threaded, the object lives in a thread of its own and
// everything reaches it through queued calls; in single-thread mode it stays
// in the creating thread as a child of this. Callers do not change between the
// modes. Destroy it from the creating thread: it waits for the object's thread.
template <class ThreadObject> class ObjectThread final : public detail::ObjectThreadBase {
public:
    // The arguments after the parent go to the ThreadObject constructor.
    template <class... Args>
    explicit ObjectThread(bool threaded, QObject* parent, Args&&... args)
        : ObjectThreadBase(threaded, parent)
        , m_object(new ThreadObject(std::forward<Args>(args)...))
    {
        adopt(m_object);
    }

    // As above, on a thread with a stack of the given size.
    template <class... Args>
    ObjectThread(ThreadStackSize stackSize, bool threaded, QObject* parent, Args&&... args)
        : ObjectThreadBase(threaded, parent, stackSize)
        , m_object(new ThreadObject(std::forward<Args>(args)...))
    {
        adopt(m_object);
    }

    // Takes over an object its creator has already set up (parentless, in the
    // creating thread). Whatever the creator stored in it before is ordered
    // before the object's thread starts, so that thread reads it without a
    // queued hand-over. (An rvalue of exactly this type picks this
    // constructor over the forwarding one above.)
    ObjectThread(ThreadStackSize stackSize, bool threaded, QObject* parent, std::unique_ptr<ThreadObject> object)
        : ObjectThreadBase(threaded, parent, stackSize)
        , m_object(object.release())
    {
        adopt(m_object);
    }

    ThreadObject* object() const noexcept { return m_object; }

    static const QMetaObject staticMetaObject;
    const QMetaObject* metaObject() const override
    {
        return QObject::d_ptr->metaObject ? QObject::d_ptr->dynamicMetaObject() : &staticMetaObject;
    }
    void* qt_metacast(const char* className) override
    {
        if (className == nullptr) {
            return nullptr;
        }
        if (std::strcmp(className, detail::objectThreadMetaStrings.className) == 0) {
            return static_cast<void*>(this);
        }
        return QObject::qt_metacast(className);
    }
    int qt_metacall(QMetaObject::Call call, int id, void** arguments) override
    {
        return QObject::qt_metacall(call, id, arguments);
    }

private:
    ThreadObject* m_object;
};

template <class ThreadObject>
const QMetaObject ObjectThread<ThreadObject>::staticMetaObject = { {
    QMetaObject::SuperData::link<QObject::staticMetaObject>(),
    detail::objectThreadMetaStrings.data,
    detail::classNameOnlyMetaData,
    detail::classNameOnlyStaticMetacall,
    nullptr,
    nullptr,
} };

} // namespace nkqtbase
