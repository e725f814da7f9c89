#include <nkqtbase/futuredispatcher.h>

#include <cstddef>

namespace nkqtbase::detail {

// The layout of moc's string table: each entry's header holds the offset from
// itself to its characters.
const FutureDispatcherMetaStrings futureDispatcherMetaStrings = {
    { Q_STATIC_BYTE_ARRAY_DATA_HEADER_INITIALIZER_WITH_OFFSET(sizeof(FutureDispatcherMetaStrings::className) - 1,
        qptrdiff(offsetof(FutureDispatcherMetaStrings, className))) },
    "nkqtbase::detail::FutureDispatcher<Result>",
};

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
