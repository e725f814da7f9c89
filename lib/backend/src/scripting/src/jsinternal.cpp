/*
 * Passes graph data from a script on as a Qt signal, reading the script value into a native
 * GuiData first.
 */
#include "jsinternal.h"

#include "guidataloader.h"
#include "scriptargument.h"
#include "scriptobjectmetatypes.h"

#include <kelo/base/api/internal/guidata.h>

namespace kelo::backend {

JsInternal::JsInternal(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
    registerScriptObjectMetaTypes();
}

JsInternal::~JsInternal() = default;

QVariant JsInternal::emitGuiData(const QVariant& guiData)
{
    return invoke("emitGuiData", [&] {
        const kelo::api::internal::GuiData data
            = readScriptArgument<JsInternal, "emitGuiData", 0>(referencer(), guiData);
        // The parameter guiData hides the signal of that name, so this-> is needed to reach it.
        emit this->guiData(data);
        return QVariant();
    });
}

} // namespace kelo::backend
