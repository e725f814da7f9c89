#pragma once
// geo.util: 2D scenes, polygons and their rendering.

#include <kelo/scripting/jsbase.h>

#include <string_view>

namespace kelo::backend {

class JsGeometryUtil : public JsBase<JsGeometryUtil> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "geo.util";
    static constexpr bool takesThreadedFlag = true;

    JsGeometryUtil(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsGeometryUtil() override;

signals:
    void throwErrorSignal(const QString& message);
};

} // namespace kelo::backend
