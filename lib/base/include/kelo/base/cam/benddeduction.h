#pragma once
// The deduction of one bend: what the flat length loses, and the inner radius.

namespace kelo::cam {

struct BendDeduction {
    double roundDeduction = 0.;
    double innerRadius = 0.;
    friend bool operator==(const BendDeduction&, const BendDeduction&) = default;
};

} // namespace kelo::cam
