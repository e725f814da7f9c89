#pragma once
// cam.nest2: 2D nesting of flat parts.

#include <kelo/scripting/jsbase.h>

#include <string_view>

namespace kelo::backend {

class JsNest2 : public JsBase<JsNest2> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "cam.nest2";
    static constexpr bool takesThreadedFlag = true;

    JsNest2(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsNest2() override;

signals:
    void throwErrorSignal(const QString& message);
};

} // namespace kelo::backend
