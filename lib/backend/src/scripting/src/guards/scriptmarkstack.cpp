#include <kelo/scripting/scriptmarkstack.h>

#include <QByteArray>
#include <QtGlobal>

#include <mutex>

namespace kelo::backend {

void provideScriptMarkStack()
{
    static std::once_flag provided;
    std::call_once(provided, [] {
        constexpr const char* variable = "QV4_GC_MAX_STACK_SIZE";
        if (qEnvironmentVariableIsEmpty(variable)) {
            qputenv(variable, QByteArray::number(512 << 20));
        }
    });
}

} // namespace kelo::backend
