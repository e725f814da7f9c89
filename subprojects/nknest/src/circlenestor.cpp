/*
 * Fills rectangular sheets with parts represented by their enclosing circles. The constructor
 * measures the parts and decides whether the run can start; step() then either raises the
 * multiplicity of the newest sheet or packs another one, and counts down what remains of each
 * part. A packed circle carries no part index, so step() matches it to a part again by radius and
 * load. nestCircles() drives the steps and hands out the collected sheets.
 */
#include "circlenestor.h"

#include "sheets.h"

#include <nkgeo/nest/enclosingshapes.h>

#include <nknest/circlepacking.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace nknest::detail {

namespace {

// The record at index p belongs to part p. A part that cannot be placed keeps the radius -1 and 0
// remaining, which step() uses to pass over it. The centre is in the part's own coordinates.
struct CircleRecord {
    double radius = -1.0;
    std::int64_t remaining = 0;
    double load = 0.0;
    double centerX = 0.0;
    double centerY = 0.0;
};

// The circle strategy, one sheet per step: each part stands for its smallest
// enclosing circle grown by half the distance.
class CircleNestor {
public:
    CircleNestor(const std::vector<api::InputIop>& parts, const api::GlobalSettings& settings)
        : parts_(parts)
        , settings_(settings)
    {
        const auto& b = settings.targetBoundary.boundingBox();
        box_ = CircleBox { b.lower.x(), b.lower.y(), b.upper.x(), b.upper.y() };
        sheetArea_ = (box_.maxX - box_.minX) * (box_.maxY - box_.minY);
        std::size_t unplaceable = 0;
        for (const auto& part : parts) {
            const auto& points = part.iop.outerPolygon.polyline();
            const auto c = nkgeo::d2::minimumEnclosingCircle({ points.begin(), points.end() });
            // Half the distance on either side leaves the full distance between two parts whose
            // grown circles touch, and half of it to the sheet's edge.
            const double grown = c.radius + 0.5 * settings.nestingDistance;
            CircleRecord record;
            record.centerX = c.center.x();
            record.centerY = c.center.y();
            if (c.radius <= 0.0 || part.mass > settings.maxWeight || 2 * grown > box_.maxX - box_.minX
                || 2 * grown > box_.maxY - box_.minY) {
                // Leaves `usable_` false and `circles_` shorter than `parts_`, so step() must not
                // be called unless usable() is true.
                if (settings.requireAllPlaceable) {
                    return;
                }
                ++unplaceable;
            } else {
                record.radius = grown;
                record.remaining = part.maxCount;
                record.load = part.mass;
            }
            // Unplaceable parts are stored too; skipping them would shift the indices that step()
            // shares between `circles_` and `parts_`.
            circles_.push_back(record);
        }
        usable_ = !parts.empty() && unplaceable != parts.size();
    }

    // False when the run lays nothing at all: a part that must be placed fits
    // nowhere, or none fits.
    bool usable() const { return usable_; }

    // Repeats the last sheet as often as every part on it still allows, or
    // packs a new one; the number of sheets added, 0 when none was.
    std::int64_t step(std::int64_t sheetsLeft)
    {
        if (!nestings.empty()) {
            // The last layout again, as often as every part on it still allows, at once.
            std::int64_t repeat = std::numeric_limits<std::int64_t>::max();
            std::vector<std::int64_t> onSheet(parts_.size(), 0);
            for (const auto& np : nestings.back().nestedParts) {
                ++onSheet[np.partIndex];
            }
            for (std::size_t p = 0; p < parts_.size(); ++p) {
                if (onSheet[p] > 0) {
                    // Integer division keeps whole sheets only: 7 remaining with 3 on the sheet
                    // allow 2 repeats, and the last one is left for a newly packed sheet.
                    repeat = std::min(repeat, circles_[p].remaining / onSheet[p]);
                }
            }
            repeat = std::min(repeat, sheetsLeft);
            if (repeat > 0) {
                for (std::size_t p = 0; p < parts_.size(); ++p) {
                    circles_[p].remaining -= onSheet[p] * repeat;
                }
                nestings.back().multiplicity = static_cast<std::int32_t>(std::min<std::int64_t>(
                    nestings.back().multiplicity + repeat, std::numeric_limits<std::int32_t>::max()));
                return repeat;
            }
        }
        std::vector<CircleItem> items;
        for (std::size_t p = 0; p < parts_.size(); ++p) {
            if (circles_[p].radius > 0.0 && circles_[p].remaining > 0) {
                // No more circles than their area allows fit on a sheet, so
                // a sheet never lists billions of them, whatever the counts say.
                const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(
                    circles_[p].remaining, copiesThatFit(sheetArea_, M_PI * circles_[p].radius * circles_[p].radius)));
                items.push_back({ circles_[p].radius, count, circles_[p].load, static_cast<std::uint32_t>(p) });
            }
        }
        if (items.empty()) {
            return 0;
        }
        // The packing takes two sizes at most, so the smallest and the largest go first. With
        // radii 1, 2 and 3 the part of radius 2 waits until one of the others has run out.
        if (items.size() > 2) {
            std::sort(items.begin(), items.end(),
                [](const CircleItem& a, const CircleItem& c) { return a.radius < c.radius; });
            items = { items.front(), items.back() };
        }
        const CircleItem first = items.front();
        const CircleItem second = items.back();
        const auto packed = items.size() == 1 ? packOneSize(first, box_, settings_.maxWeight)
                                              : packTwoSizes(first, second, box_, settings_.maxWeight);
        if (packed.empty()) {
            return 0;
        }
        api::Nesting nesting;
        nesting.multiplicity = 1;
        std::int64_t toFirst = 0;
        for (const auto& c : packed) {
            // Two parts within these tolerances are packed as one merged size, so the radius
            // cannot tell them apart. The first part is then served up to its count and the second
            // gets the rest: counts 3 and 4 with 5 circles packed give 3 and 2.
            const bool likeFirst = std::abs(c.radius - first.radius) < 1e-4 && std::abs(c.load - first.load) < 1e-4;
            std::uint32_t k = second.partIndex;
            if (likeFirst && toFirst < first.count) {
                k = first.partIndex;
                ++toFirst;
            }
            api::NestedPart np;
            np.partIndex = k;
            // The origin is the shift that brings the part's circle centre onto the packed centre:
            // a centre of (2, 3) packed at (10, 10) gives (8, 7).
            np.placement.origin = nkgeo::Vector2d { c.x - circles_[k].centerX, c.y - circles_[k].centerY };
            nesting.nestedParts.push_back(np);
            --circles_[k].remaining;
        }
        nestings.push_back(std::move(nesting));
        return 1;
    }

    std::vector<api::Nesting> nestings;

private:
    const std::vector<api::InputIop>& parts_;
    const api::GlobalSettings& settings_;
    CircleBox box_ {};
    double sheetArea_ = 0.0;
    std::vector<CircleRecord> circles_;
    bool usable_ = false;
};

} // namespace

std::vector<api::Nesting> nestCircles(
    const std::vector<api::InputIop>& parts, const api::GlobalSettings& settings, std::int64_t maxSheets)
{
    CircleNestor nestor(parts, settings);
    if (!nestor.usable()) {
        return {};
    }
    stepUpTo(nestor, maxSheets);
    // A member of a local object is not moved implicitly on return; without std::move the list
    // would be copied.
    return std::move(nestor.nestings);
}

} // namespace nknest::detail
