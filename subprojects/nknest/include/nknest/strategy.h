#pragma once
// Which way a job is nested: one part needed once on a rectangular sheet is
// placed directly; everything else goes to the search.

#include <nknest/records.h>

#include <optional>
#include <vector>

namespace nknest {

enum class Strategy : int { circles = 0, general = 1, singlePart = 2 };

// Segment by segment against its own box, counter-clockwise, within 1e-4.
bool isAxisParallelRectangle(const nkgeo::d2::Polygon& polygon);
// A full circle, or an outline whose smallest enclosing circle exceeds its area by at most a fifth.
bool isNearlyCircular(const api::InputIop& part);
Strategy chooseStrategy(const std::vector<api::InputIop>& parts, const api::GlobalSettings& settings);

// The part in the best of its rotations at the lower left corner, half the
// distance from the left and lower edges; none when it fits in no rotation.
std::optional<api::Nesting> nestSinglePart(const api::GlobalSettings& settings, const api::InputIop& part);

// Ascending area; then fewer holes; then a smaller total hole area, summed in
// whole units cut toward zero after every hole.
bool preparedPartLess(const api::InputIop& a, const api::InputIop& b);
inline bool partOrder(const api::InputIop& a, const api::InputIop& b)
{
    return preparedPartLess(a, b);
}

} // namespace nknest
