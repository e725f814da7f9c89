#pragma once
// cam.laser: laser cutting times.

#include "apireadonlyvector.h"
#include "geometryarguments.h"
#include "scriptmethods.h"

#include <kelo/scripting/jsbase.h>
#include <nkgeo/point.h>

#include <QString>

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

public:
    Q_INVOKABLE QVariant computeContourTime(const QVariant& polygon, const QVariant& vMax, const QVariant& aMax);
    Q_INVOKABLE QVariant computeSegmentsTime(const QVariant& segments, const QVariant& vMax, const QVariant& aMax);
    Q_INVOKABLE QVariant computePointsTime(const QVariant& points, const QVariant& vMax, const QVariant& aMax);

    // The native types the methods above read their arguments as.
    // One row per method, in declaration order.
    // clang-format off
    using ScriptMethods = ScriptMethodList<
        ScriptMethod<"computeContourTime", nkgeo::d2::Polygon, double, double>,
        ScriptMethod<"computeSegmentsTime", ApiReadonlyVector<SegmentContent>, double, double>,
        ScriptMethod<"computePointsTime", ApiReadonlyVector<nkgeo::Point2d>, double, double>>;
    // clang-format on

private:
    void fail(std::string_view method, const QString& reason);
    // vMax and aMax divide the motion model: both must be positive and finite.
    bool limitsUsable(std::string_view method, double vMax, double aMax);
    // Scripts write results into JSON, which has no infinity: coordinates near the largest double overflow.
    QVariant finiteTime(std::string_view method, double seconds);
};

} // namespace kelo::backend
