/*
 * Computes how long a laser takes to travel a closed contour, a chain of segments or a row of
 * points. The three entry points share one path: read the arguments, check the speed and
 * acceleration limits, check the entry count, check the geometry, then let nkcam work out the
 * seconds. A refused input goes through fail(), which emits the error signal, and the script
 * receives 0.0. A computed time passes through finiteTime() last, so an overflow is reported in
 * the same way.
 */
#include "jscamlaser.h"

#include "apireadonlyvector.h"
#include "fromqvariant.h"
#include "geometryarguments.h"
#include "geometrychecks.h"
#include "scriptargument.h"

#include <nkgeo/d2/polygon.h>
#include <nkgeo/d2/segment.h>

#include <nkcam/cuttingtime.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kelo::backend {

namespace {

using nkgeo::Point2d;
using nkgeo::d2::Polygon;
using nkgeo::d2::Segment;

// A gap at least this long (squared) between two segments is bridged by a line.
constexpr double squaredGapTolerance = 1e-8;

// The most segments or points one call takes: a script that hands more is
// refused rather than left to exhaust the memory of the process.
constexpr std::size_t maxEntries = nkgeo::d2::maxSampleCount;

template <class T> T arg(ApiReferencer* referencer, const QVariant& value)
{
    return detail::fromQVariant<T>(referencer, value);
}

template <class T> std::vector<T> list(ApiReferencer* referencer, const QVariant& value)
{
    const auto loaded = detail::fromQVariant<ApiReadonlyVector<T>>(referencer, value);
    return std::vector<T>(loaded.begin(), loaded.end());
}

bool finite(const Point2d& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Segments of a polygon come from the script as stored records; a length or
// radius that is not a positive finite number would turn the time into not-a-number.
bool usable(const Segment& s)
{
    // Written as !(length > 0.0) because comparisons with not-a-number are false: length <= 0.0
    // would let such a length through this test.
    if (!finite(s.from) || !finite(s.to) || !(s.length > 0.0) || !std::isfinite(s.length)) {
        return false;
    }
    // Centre and radius are checked for arcs only; on a straight segment their values do not
    // decide the result.
    if (s.isArc()) {
        return finite(s.center) && s.radius > 0.0 && std::isfinite(s.radius);
    }
    return true;
}

// 17 significant digits identify a double exactly, so the message shows the value that was really
// received: 0.1 appears as 0.10000000000000001.
QString number(double value)
{
    return QString::number(value, 'g', 17);
}

QString tooMany(std::size_t count, const char* what)
{
    return QStringLiteral("Too many %1 submitted (%2; at most %3).")
        .arg(QLatin1String(what))
        .arg(static_cast<qulonglong>(count))
        .arg(static_cast<qulonglong>(maxEntries));
}

} // namespace

JsCamLaser::JsCamLaser(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsCamLaser::~JsCamLaser() = default;

// Only reports; it does not leave the calling method, so the caller has to return its own fallback
// value afterwards. The name is passed with its size because a string_view need not end in a zero.
void JsCamLaser::fail(std::string_view method, const QString& reason)
{
    emit throwErrorSignal(QStringLiteral("cam.laser.") + QString::fromLatin1(method.data(), int(method.size()))
        + QStringLiteral("():  ") + reason);
}

// Stops at the first bad limit, so a call with both wrong reports vMax only. Zero, negative,
// infinite and not-a-number values are all refused.
bool JsCamLaser::limitsUsable(std::string_view method, double vMax, double aMax)
{
    if (!(vMax > 0.0) || !std::isfinite(vMax)) {
        fail(method, QStringLiteral("vMax must be a positive finite number of mm/s, got ") + number(vMax) + '.');
        return false;
    }
    if (!(aMax > 0.0) || !std::isfinite(aMax)) {
        fail(method, QStringLiteral("aMax must be a positive finite number of mm/s^2, got ") + number(aMax) + '.');
        return false;
    }
    return true;
}

// The 0.0 returned on failure looks like a normal result to the script; only the emitted signal
// tells it apart from a real zero time.
QVariant JsCamLaser::finiteTime(std::string_view method, double seconds)
{
    if (!std::isfinite(seconds)) {
        fail(method, QStringLiteral("The time is not a finite number: the geometry is out of range."));
        return QVariant(0.0);
    }
    return QVariant(seconds);
}

QVariant JsCamLaser::computeContourTime(const QVariant& polygon, const QVariant& vMax, const QVariant& aMax)
{
    static constexpr std::string_view method = "computeContourTime";
    return invoke(method, [&] {
        const auto a = readScriptArgument<JsCamLaser, "computeContourTime", 2>(referencer(), aMax);
        const auto v = readScriptArgument<JsCamLaser, "computeContourTime", 1>(referencer(), vMax);
        const auto contour = readScriptArgument<JsCamLaser, "computeContourTime", 0>(referencer(), polygon);
        // The limits come before the geometry: a call with a bad vMax and a bad polygon reports
        // vMax.
        if (!limitsUsable(method, v, a)) {
            return QVariant(0.0);
        }
        if (contour.segments.size() > maxEntries) {
            fail(method, tooMany(contour.segments.size(), "segments"));
            return QVariant(0.0);
        }
        for (const Segment& s : contour.segments) {
            if (!usable(s)) {
                fail(method, QStringLiteral("Invalid polygon submitted."));
                return QVariant(0.0);
            }
        }
        // The overall limits double as the limits of the single axes here, in contrast to
        // computeSegmentsTime, which leaves the axes unlimited.
        return finiteTime(method, nkcam::computeContourTime(contour, v, a, nkcam::AxisLimits { v, v, a, a }));
    });
}

QVariant JsCamLaser::computeSegmentsTime(const QVariant& segments, const QVariant& vMax, const QVariant& aMax)
{
    static constexpr std::string_view method = "computeSegmentsTime";
    return invoke(method, [&] {
        const auto a = readScriptArgument<JsCamLaser, "computeSegmentsTime", 2>(referencer(), aMax);
        const auto v = readScriptArgument<JsCamLaser, "computeSegmentsTime", 1>(referencer(), vMax);
        const auto items = elementsOf(readScriptArgument<JsCamLaser, "computeSegmentsTime", 0>(referencer(), segments));
        if (!limitsUsable(method, v, a)) {
            return QVariant(0.0);
        }
        if (items.size() > maxEntries) {
            fail(method, tooMany(items.size(), "segments"));
            return QVariant(0.0);
        }
        // The reserve covers the submitted segments. Bridges come on top, so three segments with
        // two gaps give a chain of five and the vector may grow.
        std::vector<Segment> chain;
        chain.reserve(items.size());
        for (const SegmentContent& content : items) {
            const auto segment = segmentFromContent(content);
            if (!segment) {
                fail(method, QStringLiteral("Invalid segment(s) submitted."));
                return QVariant(0.0);
            }
            // Both sides are squared lengths: 1e-8 stands for a gap of 0.0001. A gap of 0.00005
            // gives 2.5e-9 and is left as it is, while one of 0.001 gives 1e-6 and gets a
            // connecting line, whose travel then counts towards the time.
            if (!chain.empty() && nkgeo::squaredDistance(chain.back().to, segment->from) >= squaredGapTolerance) {
                chain.emplace_back(chain.back().to, segment->from);
            }
            chain.push_back(*segment);
        }
        // The largest finite double keeps the axis limits from taking effect without putting an
        // infinity into the calculation.
        constexpr double unlimited = std::numeric_limits<double>::max();
        return finiteTime(method,
            nkcam::computeSegmentsTime(chain, v, a, nkcam::AxisLimits { unlimited, unlimited, unlimited, unlimited }));
    });
}

QVariant JsCamLaser::computePointsTime(const QVariant& points, const QVariant& vMax, const QVariant& aMax)
{
    static constexpr std::string_view method = "computePointsTime";
    return invoke(method, [&] {
        const auto a = readScriptArgument<JsCamLaser, "computePointsTime", 2>(referencer(), aMax);
        const auto v = readScriptArgument<JsCamLaser, "computePointsTime", 1>(referencer(), vMax);
        const auto items = elementsOf(readScriptArgument<JsCamLaser, "computePointsTime", 0>(referencer(), points));
        if (!limitsUsable(method, v, a)) {
            return QVariant(0.0);
        }
        if (items.size() > maxEntries) {
            fail(method, tooMany(items.size(), "points"));
            return QVariant(0.0);
        }
        double total = 0.0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!finite(items[i])) {
                fail(method, QStringLiteral("Invalid point(s) submitted."));
                return QVariant(0.0);
            }
            // The first point only starts the path, so n points make n - 1 legs, and an empty list
            // or a single point takes 0.0 seconds. The previous point was already checked in the
            // round before. Legs are timed separately and summed, with no speed carried from one
            // to the next.
            if (i > 0) {
                total += nkcam::traversalTime(nkgeo::distance(items[i - 1], items[i]), 0.0, 0.0, a, v);
            }
        }
        return finiteTime(method, total);
    });
}

} // namespace kelo::backend
