#include <nkqtbase/futuredispatcher.h>

namespace nkqtbase::detail {

FutureDispatcherBase::FutureDispatcherBase(QObject* parent)
    : QObject(parent)
{
}

FutureDispatcherBase::~FutureDispatcherBase() = default;

void FutureDispatcherBase::watch(QFutureWatcherBase* watcher)
{
    connect(watcher, &QFutureWatcherBase::finished, this, &FutureDispatcherBase::onFinished);
}

void FutureDispatcherBase::onFinished()
{
    takeResult();
    emit done();
    deleteLater(); // the watcher is a child and goes with it
}

} // namespace nkqtbase::detail
