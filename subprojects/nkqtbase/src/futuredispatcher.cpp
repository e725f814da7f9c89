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

const uint futureDispatcherMetaData[15] = {
    8, // revision (moc of Qt 5.15)
    0, // class name: string 0
    0, 0, // class infos
    0, 0, // methods: the base's only
    0, 0, // properties
    0, 0, // enums and sets
    0, 0, // constructors
    0, // flags
    0, // signals
    0, // end
};

void futureDispatcherStaticMetacall(QObject*, QMetaObject::Call, int, void**) { }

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
