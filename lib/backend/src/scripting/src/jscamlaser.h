#pragma once
// cam.laser: laser cutting times.

#include <kelo/scripting/jsbase.h>

#include <string_view>

namespace kelo::backend {

class JsCamLaser : public JsBase<JsCamLaser> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "cam.laser";

    JsCamLaser(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsCamLaser() override;

signals:
    void throwErrorSignal(const QString& message);
};

} // namespace kelo::backend
