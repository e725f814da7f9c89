/*
 * Runs a table of placements through rigidPlacementFault, which returns an empty string for an
 * acceptable one and otherwise a text naming the fault. Each refused case breaks one rule on a
 * finite, rotation-like or deliberately damaged matrix, or on the origin.
 */
#include <nkgeo/rigidplacement.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using nkgeo::CoordinateSystem3d;

// The nine numbers go in column by column: the first three are the image of the x axis, the next
// three that of y, the last three that of z.
CoordinateSystem3d placement(nkgeo::Vector3d origin, std::array<double, 9> columns)
{
    CoordinateSystem3d cs;
    cs.origin = origin;
    cs.rotationMatrix.entries = columns;
    return cs;
}

TEST(RigidPlacement, ProperRigidMotionsOfModelSizeOnly)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double c = std::cos(0.3);
    const double s = std::sin(0.3);
    struct Case {
        const char* what;
        CoordinateSystem3d cs;
        // Empty for an accepted placement, else a part of the reason.
        std::string fault;
    };
    // An origin coordinate of 1e10 is accepted and 1.0000001e10 is not, while errors of 1e-12 in
    // the axes pass. The skewed second axis (s, c, 0) has length 1, so only its product with the
    // first, sin 0.3 or about 0.296, gives it away. The mirrored axes are perpendicular unit
    // vectors, and only the determinant of -1 shows the fault.
    const Case cases[] = {
        { "identity", {}, "" },
        { "turned about z, far off", placement({ -1e10, 2.5, 1e10 }, { c, s, 0, -s, c, 0, 0, 0, 1 }), "" },
        { "axes a little off orthonormal", placement({}, { 1 + 1e-12, 0, 0, 0, 1, 1e-12, 0, 0, 1 }), "" },
        { "not a number in the matrix", placement({}, { 1, 0, 0, 0, nan, 0, 0, 0, 1 }),
            "matrix entry 4 (row 1, column 1) is nan" },
        { "infinite origin", placement({ 0, inf, 0 }, { 1, 0, 0, 0, 1, 0, 0, 0, 1 }), "origin coordinate 1 is inf" },
        { "absurd origin", placement({ 0, 0, -1e300 }, { 1, 0, 0, 0, 1, 0, 0, 0, 1 }),
            "origin coordinate 2 is -1e+300, beyond" },
        { "just beyond model size", placement({ 1.0000001e10, 0, 0 }, { 1, 0, 0, 0, 1, 0, 0, 0, 1 }),
            "origin coordinate 0" },
        { "scaled", placement({}, { 2, 0, 0, 0, 2, 0, 0, 0, 2 }), "axis 0 has length 2" },
        { "squashed axis", placement({}, { 1, 0, 0, 0, 1, 0, 0, 0, 0.5 }), "axis 2 has length 0.5" },
        { "skewed", placement({}, { 1, 0, 0, s, c, 0, 0, 0, 1 }), "axes 0 and 1 are not perpendicular" },
        { "all zero", placement({}, { 0, 0, 0, 0, 0, 0, 0, 0, 0 }), "axis 0 has length 0" },
        { "mirrored", placement({}, { 1, 0, 0, 0, 1, 0, 0, 0, -1 }), "left-handed (determinant -1" },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string fault = nkgeo::rigidPlacementFault(k.cs);
        // Accepted cases need their own branch: an empty text is found in any string, so the
        // search below would pass whatever was returned.
        if (k.fault.empty()) {
            EXPECT_EQ(fault, "");
        } else {
            EXPECT_NE(fault.find(k.fault), std::string::npos) << fault;
        }
    }
}

} // namespace
