#pragma once
// cam.nest3: packing of assemblies into bins.

#include <kelo/scripting/jsbase.h>

#include <string_view>

namespace kelo::backend {

class JsNest3 : public JsBase<JsNest3> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "cam.nest3";
    static constexpr bool takesThreadedFlag = true;

    JsNest3(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsNest3() override;

signals:
    void throwErrorSignal(const QString& message);
};

} // namespace kelo::backend
