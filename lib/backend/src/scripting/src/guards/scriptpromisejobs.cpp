#include "guards/scriptpromisejobs.h"

#include <QEvent>
#include <QJSEngine>
#include <QObject>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4promiseobject_p.h>
#include <QtQml/private/qv4scopedvalue_p.h>

#include <spdlog/spdlog.h>

namespace kelo::backend {

namespace {

// Drops the jobs: the handler's only events of its own are of the types the
// engine registers for them, past QEvent::User.
class JobDrop final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* /*watched*/, QEvent* event) override { return event->type() >= QEvent::User; }
};

} // namespace

void discardPromiseJobs(QJSEngine& engine)
{
    QV4::ExecutionEngine* v4 = engine.handle();
    {
        // The engine makes its handler with its first promise.
        QV4::Scope scope(v4);
        const QV4::ScopedObject promise(scope, v4->newPromiseObject());
    }
    QObject* handler = v4->getPromiseReactionHandler();
    if (handler == nullptr || handler->thread() != engine.thread()) {
        SPDLOG_ERROR("ScriptEngine: the engine's promise reactions could not be held back; they may run in "
                     "another thread");
        return;
    }
    // A child goes with its parent to another thread. The engine deletes the
    // handler itself, which takes it out of the children first.
    handler->setParent(&engine);
    handler->installEventFilter(new JobDrop(&engine));
}

} // namespace kelo::backend
