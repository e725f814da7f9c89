#pragma once
// cam.bend: bend zones and bending die choice.

#include <kelo/scripting/jsbase.h>

#include <string_view>

namespace kelo::backend {

class JsBend : public JsBase<JsBend> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "cam.bend";

    JsBend(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsBend() override;

signals:
    void throwErrorSignal(const QString& message);
};

} // namespace kelo::backend
