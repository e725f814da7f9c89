#pragma once
// geo.brep: boundary-representation bodies.

#include "scripthandles.h"
#include "scriptmethods.h"

#include <kelo/scripting/jsbase.h>
#include <nkgeo/d3/descriptors.h>

#include <memory>
#include <string_view>

namespace kelo::backend {

class JsBrep : public JsBase<JsBrep> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "geo.brep";

    JsBrep(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsBrep() override;

signals:
    void throwErrorSignal(const QString& message);

public:
    Q_INVOKABLE QVariant toPolyJson(const QVariant& brep);
    Q_INVOKABLE QVariant area(const QVariant& brep);
    Q_INVOKABLE QVariant faceArea(const QVariant& brep, const QVariant& fd);

    // The native types the methods above read their arguments as.
    // One row per method, in declaration order.
    // clang-format off
    using ScriptMethods = ScriptMethodList<
        ScriptMethod<"toPolyJson", BrepHandle>,
        ScriptMethod<"area", BrepHandle>,
        ScriptMethod<"faceArea", BrepHandle, nkgeo::d3::FaceDescriptor>>;
    // clang-format on
};

} // namespace kelo::backend
