#pragma once
// The cutting speeds and pierce times shared by the default laser sheet cutting
// and tube cutting tables: one block per cutting material and gas.

#include <span>

namespace kelo::detail {

struct CuttingValues {
    double thickness; // mm
    double speed; // m/min
    double pierceTime; // s
};

struct CuttingBlock {
    const char* material;
    const char* gas;
    std::span<const CuttingValues> values;
};

// 1.0038 with N2, 1.0038 with O2, 1.4301 with N2, AlMg3 with N2.
std::span<const CuttingBlock> cuttingBlocks();

} // namespace kelo::detail
