#pragma once
// The materials and thicknesses the default sheets and sheet prices are made of.

#include <QString>

#include <array>
#include <cstddef>

namespace kelo::detail {

inline constexpr std::array<double, 14> defaultSheetThicknesses { 0.8, 1.0, 1.5, 2.0, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0,
    12.0, 15.0, 20.0, 25.0 };

struct DefaultSheetMaterial {
    const char* name;
    std::size_t thicknessCount; // a leading part of defaultSheetThicknesses
};

// Not the order of the sheet material table: AlMg3 comes before QStE380TM here.
inline constexpr std::array<DefaultSheetMaterial, 4> defaultSheetMaterials { {
    { "1.0038", 14 },
    { "1.4301", 11 },
    { "AlMg3", 11 },
    { "QStE380TM", 14 },
} };

// "3000.0x1500.0-<material>-<thickness with one decimal>", locale-independent.
inline QString defaultSheetIdentifier(const char* material, double thickness)
{
    return QStringLiteral("3000.0x1500.0-") + QString::fromLatin1(material) + QLatin1Char('-')
        + QString::number(thickness, 'f', 1);
}

} // namespace kelo::detail
