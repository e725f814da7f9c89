#include "data/usertables/defaults/defaultlasercutting.h"

#include "data/usertables/defaults/anytableof.h"
#include "data/usertables/defaults/cuttingtechnology.h"

#include <span>

namespace kelo {

using rowapi::Type;

namespace {

template <Type N> rowapi::AnyTable cuttingTable(double detail::CuttingValues::*member)
{
    rowapi::Rows<N> rows;
    rows.reserve(49);
    for (const detail::CuttingBlock& block : detail::cuttingBlocks()) {
        for (const detail::CuttingValues& values : block.values) {
            rows.push_back({ QString::fromLatin1(block.material), QString::fromLatin1(block.gas), values.thickness,
                values.*member });
        }
    }
    return detail::anyTableOf<N>(std::move(rows));
}

} // namespace

rowapi::AnyTable defaultLaserSheetCuttingSpeedTable()
{
    return cuttingTable<Type::laserSheetCuttingSpeed>(&detail::CuttingValues::speed);
}

rowapi::AnyTable defaultLaserSheetCuttingPierceTimeTable()
{
    return cuttingTable<Type::laserSheetCuttingPierceTime>(&detail::CuttingValues::pierceTime);
}

rowapi::AnyTable defaultLaserSheetCuttingMinAreaTable()
{
    static constexpr double o2Thicknesses[] = { 0.8, 1, 1.5, 2, 3, 4, 5, 6, 8, 10, 12, 15, 20, 25, 30 };
    static constexpr double n2Thicknesses[] = { 0.8, 1, 1.5, 2, 3, 4, 5, 6, 8, 10, 12, 15, 25 };
    struct Block {
        const char* material;
        const char* gas;
        std::span<const double> thicknesses;
    };
    static constexpr Block blocks[] = {
        { "1.0038", "O2", o2Thicknesses },
        { "1.0038", "N2", n2Thicknesses },
        { "1.4301", "N2", n2Thicknesses },
        { "AlMg3", "N2", n2Thicknesses },
    };
    rowapi::Rows<Type::laserSheetCuttingMinArea> rows;
    rows.reserve(54);
    for (const Block& block : blocks) {
        for (const double t : block.thicknesses) {
            // A circle of half the thickness as diameter, multiplied left to
            // right (0.8 mm gives 0.12566360000000001, not 0.1256636).
            const double area = 3.14159 * (t / 4) * (t / 4);
            rows.push_back({ QString::fromLatin1(block.material), QString::fromLatin1(block.gas), t, area });
        }
    }
    return detail::anyTableOf<Type::laserSheetCuttingMinArea>(std::move(rows));
}

} // namespace kelo
