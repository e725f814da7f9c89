#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>

#include <nkcommonqt/renderers/code128barcode.h>
#include <spdlog/spdlog.h>

#include <mutex>

// The font is a resource of this static library: it is made known to the
// resource tree here rather than by the program.
static void initCode128Resource()
{
    Q_INIT_RESOURCE(code128);
}

namespace nkcommonqt::renderers {

void ensureCode128Resource()
{
    static std::once_flag once;
    std::call_once(once, [] { initCode128Resource(); });
}

QByteArray code128FontData()
{
    ensureCode128Resource();
    QFile file(QStringLiteral(":/fonts/code128.ttf"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

bool registerCode128Font()
{
    ensureCode128Resource();
    static std::mutex mutex;
    static bool registered = false;
    const std::lock_guard lock(mutex);
    if (registered) {
        return true;
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/code128.ttf"));
    if (id < 0) {
        SPDLOG_ERROR("The barcode font cannot be registered");
        return false;
    }
    registered = true;
    return true;
}

} // namespace nkcommonqt::renderers
