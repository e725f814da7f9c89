#pragma once
// cam.nest3: packing of assemblies into bins.

#include "apireadonlyvector.h"
#include "nest3arguments.h"
#include "scriptmethods.h"

#include <kelo/scripting/jsbase.h>
#include <nkcore/nkstd/vector.h>
#include <nkqtbase/future.h>

#include <QVariant>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kelo::backend {

class JsNest3 : public JsBase<JsNest3> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "cam.nest3";
    static constexpr bool takesThreadedFlag = true;

    JsNest3(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsNest3() override;

    // A future of the packed bins: [{"assembly", "weight"}], empty when the
    // parts cannot be packed into copies of the bin.
    Q_INVOKABLE QVariant asyncNest(const QVariant& bin, const QVariant& parts, const QVariant& timeLimitInMilliseconds);

    // The native types the methods above read their arguments as.
    // One row per method, in declaration order.
    // clang-format off
    using ScriptMethods = ScriptMethodList<
        ScriptMethod<"asyncNest", Nest3InputBin, ApiReadonlyVector<Nest3Part>, std::int32_t>>;
    // clang-format on

signals:
    void throwErrorSignal(const QString& message);

private:
    // The packing of checked input, on the pool when the engine runs threaded, else at once.
    std::shared_ptr<const nkqtbase::Future<nkstd::vector<cam::nest3::ResultBox>>> makeNestFuture(
        const cam::nest3::InputBin& bin, const std::vector<Nest3Part>& parts, std::int32_t timeLimit) const;
};

} // namespace kelo::backend
