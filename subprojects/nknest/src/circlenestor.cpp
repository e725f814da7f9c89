#include "circlenestor.h"

#include "sheets.h"

#include <nkgeo/nest/enclosingshapes.h>

#include <nknest/circlepacking.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace nknest::detail {

namespace {

struct CircleRecord {
    double radius = -1.0;
    std::int64_t remaining = 0;
    double load = 0.0;
    double centerX = 0.0;
    double centerY = 0.0;
};

} // namespace

std::vector<api::Nesting> nestCircles(
    const std::vector<api::InputIop>& parts, const api::GlobalSettings& settings, std::int64_t maxSheets)
{
    std::vector<api::Nesting> nestings;
    const auto& b = settings.targetBoundary.boundingBox();
    const CircleBox box { b.lower.x(), b.lower.y(), b.upper.x(), b.upper.y() };
    const double sheetArea = (box.maxX - box.minX) * (box.maxY - box.minY);
    std::vector<CircleRecord> circles;
    std::size_t unplaceable = 0;
    for (const auto& part : parts) {
        const auto& points = part.iop.outerPolygon.polyline();
        const auto c = nkgeo::d2::minimumEnclosingCircle({ points.begin(), points.end() });
        const double grown = c.radius + 0.5 * settings.nestingDistance;
        CircleRecord record;
        record.centerX = c.center.x();
        record.centerY = c.center.y();
        if (c.radius <= 0.0 || part.mass > settings.maxWeight || 2 * grown > box.maxX - box.minX
            || 2 * grown > box.maxY - box.minY) {
            if (settings.requireAllPlaceable) {
                return nestings;
            }
            ++unplaceable;
        } else {
            record.radius = grown;
            record.remaining = part.maxCount;
            record.load = part.mass;
        }
        circles.push_back(record);
    }
    if (parts.empty() || unplaceable == parts.size()) {
        return nestings;
    }

    std::int64_t sheets = 0;
    while (sheets < maxSheets) {
        if (!nestings.empty()) {
            // The last layout again, as often as every part on it still allows, at once.
            std::int64_t repeat = std::numeric_limits<std::int64_t>::max();
            std::vector<std::int64_t> onSheet(parts.size(), 0);
            for (const auto& np : nestings.back().nestedParts) {
                ++onSheet[np.partIndex];
            }
            for (std::size_t p = 0; p < parts.size(); ++p) {
                if (onSheet[p] > 0) {
                    repeat = std::min(repeat, circles[p].remaining / onSheet[p]);
                }
            }
            repeat = std::min(repeat, maxSheets - sheets);
            if (repeat > 0) {
                for (std::size_t p = 0; p < parts.size(); ++p) {
                    circles[p].remaining -= onSheet[p] * repeat;
                }
                nestings.back().multiplicity = static_cast<std::int32_t>(std::min<std::int64_t>(
                    nestings.back().multiplicity + repeat, std::numeric_limits<std::int32_t>::max()));
                sheets += repeat;
                continue;
            }
        }
        std::vector<CircleItem> items;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            if (circles[p].radius > 0.0 && circles[p].remaining > 0) {
                // No more circles than their area allows fit on a sheet, so
                // a sheet never lists billions of them, whatever the counts say.
                const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(
                    circles[p].remaining, copiesThatFit(sheetArea, M_PI * circles[p].radius * circles[p].radius)));
                items.push_back({ circles[p].radius, count, circles[p].load, static_cast<std::uint32_t>(p) });
            }
        }
        if (items.empty()) {
            break;
        }
        if (items.size() > 2) {
            std::sort(items.begin(), items.end(),
                [](const CircleItem& a, const CircleItem& c) { return a.radius < c.radius; });
            items = { items.front(), items.back() };
        }
        const CircleItem first = items.front();
        const CircleItem second = items.back();
        const auto packed = items.size() == 1 ? packOneSize(first, box, settings.maxWeight)
                                              : packTwoSizes(first, second, box, settings.maxWeight);
        if (packed.empty()) {
            break;
        }
        api::Nesting nesting;
        nesting.multiplicity = 1;
        std::int64_t toFirst = 0;
        for (const auto& c : packed) {
            const bool likeFirst = std::abs(c.radius - first.radius) < 1e-4 && std::abs(c.load - first.load) < 1e-4;
            std::uint32_t k = second.partIndex;
            if (likeFirst && toFirst < first.count) {
                k = first.partIndex;
                ++toFirst;
            }
            api::NestedPart np;
            np.partIndex = k;
            np.placement.origin = nkgeo::Vector2d { c.x - circles[k].centerX, c.y - circles[k].centerY };
            nesting.nestedParts.push_back(np);
            --circles[k].remaining;
        }
        nestings.push_back(std::move(nesting));
        ++sheets;
    }
    return nestings;
}

} // namespace nknest::detail
