#pragma once
// The nesting entry: parts laid out on copies of one target boundary, sheet
// after sheet, each sheet by a genetic search over the order, the rotation and
// the corner rule of every instance.
//
//     nknest::api::GlobalSettings settings(nkgeo::d2::createRectangle({ 0, 0 }, { 3000, 1500 }));
//     settings.nestingDistance = 10;
//     nknest::api::Result result = nknest::nest(parts, settings, -1);
//
// The time limit bounds each sheet's search separately; the preparation of the
// parts and the no-fit regions comes on top of it. With
// `timeLimitBoundsCall` set it bounds the whole call: the preparation of the
// parts, their no-fit regions and every sheet's search share it. A call whose
// time ends before the no-fit regions are made then finds no layout; after
// that, every sheet still gets at least its search's first layout.

#include <nknest/records.h>

#include <cstdint>
#include <vector>

namespace nknest {

// `maxSheets` bounds the number of sheets (a layout repeated counts once per
// repetition); a negative value leaves it open. Throws NestingInputError for
// refused input; parts that fit nowhere only show as missing placements.
api::Result nest(const std::vector<api::InputIop>& parts, const api::GlobalSettings& settings, std::int32_t maxSheets);

// A caller's timeout in milliseconds as the settings' time limit in
// microseconds; a negative one is refused with NestingInputError.
std::int64_t timeLimitFromMilliseconds(std::int64_t milliseconds);

// The part's area as the records keep it: outer area less the hole areas.
api::InputIop preparePart(nkgeo::d2::InnerOuterPolygon iop, std::int32_t minCount, std::int32_t maxCount,
    std::vector<double> rotations, std::int32_t inputIndex);

} // namespace nknest
