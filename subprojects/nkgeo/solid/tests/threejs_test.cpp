/*
 * Pins the exact text of the Three.js export, first for a whole small body and then for the number
 * and list helpers that build it. Exact strings are compared, so a change in spacing, order or
 * rounding fails here even if the JSON stays valid.
 */
#include "exportbodies.h"

#include <nkgeo/d3/threejs.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace exportbodies;

TEST(ThreeJsExport, TwoTriangleBodyGolden)
{
    auto body = meshBody(mesh({ { 0, 0, 0 }, { 10, 0, 0 }, { 10, 5.125, 0 }, { 0, -0.004, 12.3456 } },
        { { 0, 1, 2 }, { 0, 2, 3 } }, { 0, 2 }, { { 0, 1, 2 }, { 3 }, {} }));
    // Channels are scaled by 255 and truncated towards zero, without clamping. Green 0.5 gives
    // 127.5, hence 127, and 16711680 + 127 * 256 = 16744192; red -0.01 gives -2.55, hence -2 *
    // 65536 = -131072.
    const Vector3d colors[6]
        = { { 1, 0, 0 }, { 1, 1, 1 }, { 1, 0.5, 0 }, { 0, 0, 0 }, { 0.2, 0.4, 0.6 }, { -0.01, 0, 0 } };
    for (unsigned f = 0; f < 6; ++f) {
        body->setFaceColor(FaceDescriptor(f), colors[f]);
    }
    // The three-point chain becomes the pairs 0,1 and 1,2, while the chains with one point or none
    // add nothing to the edges.
    EXPECT_EQ(toThreeJsJson(*body),
        "{\n"
        "\"metadata\": { \"formatVersion\" : 3 },\n"
        "\"materials\": [],\n"
        "\"vertices\": [0.0,0.0,0.0,10.0,0.0,0.0,10.0,5.13,0.0,0.0,0.0,12.35],\n"
        "\"faces\": [96,0,1,2,0,0,0,0,96,0,2,3,0,0,0,2],\n"
        "\"colors\": [16711680,16777215,16744192,0,3368601,-131072],\n"
        "\"edges\": [0,1,1,2],\n"
        "\"normals\": [0.0,0.0,1.0,0.0,-1.0,0.0],\n"
        "\"uvs\": []\n"
        "}");
    EXPECT_EQ(toThreeJsJson(*meshBody(PolyBrep {})).substr(0, 96),
        "{\n\"metadata\": { \"formatVersion\" : 3 },\n\"materials\": [],\n\"vertices\": [],\n\"faces\": "
        "[],\n\"colors\": [");
}

TEST(ThreeJsExport, NumbersHaveTwoDecimalsNoExponentAndNoNegativeZero)
{
    // Exact halves round away from zero, as 0.125 shows. 1.005 gives 1.0 because the nearest
    // double lies just below it. JSON has no NaN or infinity, so both become 0.0.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        { 1, "1.0" },
        { 0, "0.0" },
        { -0.0, "0.0" },
        { 0.5, "0.5" },
        { 0.05, "0.05" },
        { 0.125, "0.13" },
        { 12.3456, "12.35" },
        { 0.999, "1.0" },
        { 3.999, "4.0" },
        { -0.004, "0.0" },
        { -0.005, "-0.01" },
        { -1.001, "-1.0" },
        { -2.25, "-2.25" },
        { 1.005, "1.0" },
        { 1e-300, "0.0" },
        { 1e20, "100000000000000000000.0" },
        { -123456789.07, "-123456789.07" },
        { std::numeric_limits<double>::quiet_NaN(), "0.0" },
        { -std::numeric_limits<double>::infinity(), "0.0" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(threeJsNumber(c.value), c.text) << c.value;
    }
    // A triple keeps its trailing comma so that triples can be joined directly;
    // trimTrailingSeparators then removes the whole run of commas and spaces at the end.
    EXPECT_EQ(threeJsTriple(1, -0.001, 2.5), "1.0,0.0,2.5,");
    std::string list = "[1, ,,";
    trimTrailingSeparators(list);
    EXPECT_EQ(list, "[1");
}
