#pragma once
// cam.util: flat representations of parts and machine programs.

#include <kelo/scripting/jsbase.h>

#include <string_view>

namespace kelo::backend {

class JsCamUtil : public JsBase<JsCamUtil> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "cam.util";

    JsCamUtil(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsCamUtil() override;

signals:
    void throwErrorSignal(const QString& message);
};

} // namespace kelo::backend
