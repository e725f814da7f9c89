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

    Q_INVOKABLE QVariant selectDieGroups(const QVariant& options, const QVariant& upperDieGroups,
        const QVariant& lowerDieGroups, const QVariant& dieGroupPriorities, const QVariant& query,
        const QVariant& innerRadius);

signals:
    void throwErrorSignal(const QString& message);
};

} // namespace kelo::backend
