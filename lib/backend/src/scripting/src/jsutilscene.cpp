// util.createFileContentFromScene: the deprecated way to the SVG text of a scene.
#include "fromqvariant.h"
#include "geometryarguments.h"
#include "jsutilmethods.h"
#include "scenerendering.h"
#include "scriptargument.h"
#include "toqvariant.h"

#include <kelo/base/filetype.h>
#include <kelo/scripting/jsutil.h>
#include <nkgeo/d2/scene.h>

#include <spdlog/spdlog.h>

#include <memory>
#include <optional>

namespace kelo::backend {

// Produces text for SVG only. The result is optional, so any other file type reaches the script
// through toQVariantStringOrUndefined as a missing value and not as an empty string.
QVariant JsUtil::createFileContentFromScene(const QVariant& scene, const QVariant& fileType)
{
    return invoke("createFileContentFromScene", [&]() -> QVariant {
        const auto type = readScriptArgument<JsUtil, "createFileContentFromScene", 1>(referencer(), fileType);
        const auto s = readScriptArgument<JsUtil, "createFileContentFromScene", 0>(referencer(), scene);
        const auto text = createFileContentFromSceneImpl(s, type);
        return detail::toQVariantStringOrUndefined(text);
    });
}

std::optional<QString> JsUtil::createFileContentFromSceneImpl(
    const std::shared_ptr<const nkgeo::d2::Scene>& scene, kelo::FileType fileType) const
{
    // Logged before the type is checked, so a call that yields nothing also leaves the warning.
    SPDLOG_WARN("{}.createfileContentFromScene(): This function is deprecated. Consider using "
                "kelo.geo.util.renderScene() instead.",
        scriptPath);
    // This check comes first, so the scene is dereferenced and rendered for SVG alone; for that
    // type the pointer must not be null.
    if (fileType != kelo::FileType::svg) {
        return std::nullopt;
    }
    // The drawing's own extent: no view port.
    return QString::fromStdString(renderSvg(*scene, std::nullopt));
}

} // namespace kelo::backend
