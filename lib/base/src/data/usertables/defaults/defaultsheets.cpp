/*
 * Creates the default sheets by crossing each material of the shared grid with its leading
 * thicknesses, which gives 50 rows.
 */
#include "data/usertables/defaults/defaultsheets.h"

#include "data/usertables/defaults/anytableof.h"
#include "data/usertables/defaults/defaultsheetgrid.h"

namespace kelo {

using rowapi::Type;

rowapi::AnyTable defaultSheetTable()
{
    rowapi::Rows<Type::sheet> rows;
    rows.reserve(50);
    for (const detail::DefaultSheetMaterial& material : detail::defaultSheetMaterials) {
        for (std::size_t i = 0; i < material.thicknessCount; ++i) {
            const double thickness = detail::defaultSheetThicknesses[i];
            const QString identifier = detail::defaultSheetIdentifier(material.name, thickness);
            // The identifier also serves as the second field. The first row is
            // "3000.0x1500.0-1.0038-0.8" and points to "global-1.0038"; the prefix is needed
            // because the sheet material identifiers carry it while the grid holds the bare name.
            rows.push_back({ identifier, identifier, QStringLiteral("global-") + QString::fromLatin1(material.name),
                3000.0, 1500.0, thickness, QString() });
        }
    }
    return detail::anyTableOf<Type::sheet>(std::move(rows));
}

} // namespace kelo
