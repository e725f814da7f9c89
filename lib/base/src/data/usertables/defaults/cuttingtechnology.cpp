#include "data/usertables/defaults/cuttingtechnology.h"

namespace kelo::detail {

namespace {

// Three pierce times are the doubles one unit in the last place below 0.34,
// 0.45 and 0.9; they are written out to the last digit on purpose.
constexpr CuttingValues steelN2[] = {
    { 1, 10, 0.35 },
    { 1.5, 8, 0.35 },
    { 2, 6.9, 0.35 },
    { 2.5, 5.8, 0.35 },
    { 3, 4.9, 0.36 },
    { 4, 3.8, 0.44999999999999996 },
    { 5, 2.8, 0.5 },
    { 6, 2.35, 0.8999999999999999 },
    { 8, 1.85, 1.5 },
    { 10, 1.2, 2.3 },
};

constexpr CuttingValues steelO2[] = {
    { 1, 8.2, 0.33999999999999997 },
    { 1.5, 6.4, 0.35 },
    { 2, 5.4, 0.36 },
    { 2.5, 5.1, 0.37 },
    { 3, 4.9, 0.38 },
    { 4, 4.3, 0.4 },
    { 5, 4, 0.44999999999999996 },
    { 6, 3.3, 0.48 },
    { 8, 2.8, 1.1 },
    { 10, 2.4, 1.5 },
    { 12, 1.9, 1.8 },
    { 15, 1.55, 3.8 },
    { 20, 1.1, 4.3 },
    { 25, 0.8, 5.3 },
};

constexpr CuttingValues stainlessN2[] = {
    { 0.8, 11.5, 0.35 },
    { 1, 11.5, 0.35 },
    { 1.5, 8.8, 0.35 },
    { 2, 7.3, 0.35 },
    { 2.5, 6.1, 0.37 },
    { 3, 5.9, 0.38 },
    { 4, 3.9, 0.38 },
    { 5, 3.2, 0.4 },
    { 6, 2.6, 0.4 },
    { 8, 1.7, 0.5 },
    { 10, 1.25, 0.7 },
    { 12, 0.9, 1.3 },
    { 15, 0.67, 5.3 },
    { 20, 0.4, 6.3 },
};

constexpr CuttingValues aluminiumN2[] = {
    { 1, 14.5, 0.36 },
    { 1.5, 11, 0.36 },
    { 2, 8.6, 0.37 },
    { 2.5, 7, 0.37 },
    { 3, 5.8, 0.38 },
    { 4, 4.2, 0.4 },
    { 5, 3, 0.43 },
    { 6, 2.3, 0.55 },
    { 8, 1.2, 0.6 },
    { 10, 0.8, 2.3 },
    { 12, 0.5, 3.3 },
};

constexpr CuttingBlock blocks[] = {
    { "1.0038", "N2", steelN2 },
    { "1.0038", "O2", steelO2 },
    { "1.4301", "N2", stainlessN2 },
    { "AlMg3", "N2", aluminiumN2 },
};

} // namespace

std::span<const CuttingBlock> cuttingBlocks()
{
    return blocks;
}

} // namespace kelo::detail
