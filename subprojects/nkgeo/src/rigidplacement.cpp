/*
 * Checks that a placement only rotates and moves, and describes the first departure found; an
 * empty string means none. The checks build on one another: finite numbers first, then the
 * origin's range, then unit and perpendicular axes, and last the handedness.
 */
#include <nkgeo/rigidplacement.h>

#include <fmt/format.h>

#include <cmath>

namespace nkgeo {

std::string rigidPlacementFault(const CoordinateSystem3d& placement)
{
    const auto& m = placement.rotationMatrix;
    for (std::size_t i = 0; i < 9; ++i) {
        if (!std::isfinite(m.entries[i])) {
            // The entries are stored column by column, so index 5 is row 2, column 1.
            return fmt::format("matrix entry {} (row {}, column {}) is {}", i, i % 3, i / 3, m.entries[i]);
        }
    }
    for (std::size_t i = 0; i < 3; ++i) {
        const double o = placement.origin[i];
        if (!std::isfinite(o)) {
            return fmt::format("origin coordinate {} is {}", i, o);
        }
        if (std::abs(o) > maxPlacementCoordinate) {
            return fmt::format("origin coordinate {} is {}, beyond {} mm", i, o, maxPlacementCoordinate);
        }
    }
    for (std::size_t a = 0; a < 3; ++a) {
        for (std::size_t b = a; b < 3; ++b) {
            double dot = 0;
            for (std::size_t row = 0; row < 3; ++row) {
                dot += m(row, a) * m(row, b);
            }
            // The negated comparison also rejects NaN. A first column of (2,0,0) gives a dot
            // product of 4 and is reported with length 2.
            if (a == b && !(std::abs(dot - 1.0) <= rigidPlacementTolerance)) {
                return fmt::format("axis {} has length {}, not 1 (a scaled placement)", a, std::sqrt(dot));
            }
            if (a != b && !(std::abs(dot) <= rigidPlacementTolerance)) {
                return fmt::format(
                    "axes {} and {} are not perpendicular (dot product {}, a skewed placement)", a, b, dot);
            }
        }
    }
    const double det = m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1))
        - m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) + m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
    // The axes are orthonormal within tolerance here, so the determinant is close to 1 or -1 and
    // its sign decides. Flipping just the z axis of the identity gives -1.
    if (det < 0) {
        return fmt::format("the axes are left-handed (determinant {}, a mirrored placement)", det);
    }
    return {};
}

} // namespace nkgeo
