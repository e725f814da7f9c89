#pragma once
// geo.assembly: assemblies of 3D bodies.

#include <kelo/scripting/jsbase.h>

#include <string_view>

namespace kelo::backend {

class JsAssembly : public JsBase<JsAssembly> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "geo.assembly";
    static constexpr bool takesThreadedFlag = true;

    JsAssembly(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsAssembly() override;

signals:
    void throwErrorSignal(const QString& message);
};

} // namespace kelo::backend
