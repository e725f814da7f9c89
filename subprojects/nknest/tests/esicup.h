/*
 * Turns a named fixture into the arguments of nknest::nest. readEsicupFixture supplies rings,
 * demands and the strip height, esicupPoints converts each ring, and loadEsicup builds one part
 * per item plus a rectangular boundary. When the reader returns nothing, loadEsicup passes that on
 * as nullopt, so callers must test the result before using it.
 */
#pragma once
// Loading an ESICUP instance as a strip: the height fixed, the length long
// enough for every item side by side, the used length to be minimised.

#include <kelo/testing/esicupfixture.h>
#include <nkgeo/nest/polygonfrompoints.h>

#include <nknest/nest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace nknest::testing {

using kelo::testing::esicupInstanceNames;

struct EsicupInstance {
    std::vector<api::InputIop> parts;
    api::GlobalSettings settings;
    double height = 0.0;
};

inline std::vector<nkgeo::Point2d> esicupPoints(const kelo::testing::EsicupRing& ring)
{
    std::vector<nkgeo::Point2d> points;
    for (const auto& p : ring) {
        points.push_back({ p[0], p[1] });
    }
    return points;
}

inline std::optional<EsicupInstance> loadEsicup(const std::string& name)
{
    const std::optional<kelo::testing::EsicupInstanceData> data = kelo::testing::readEsicupFixture(name);
    if (!data) {
        return std::nullopt;
    }
    EsicupInstance out;
    out.height = data->stripHeight;
    double length = 0.0;
    int index = 0;
    for (const kelo::testing::EsicupItem& item : data->items) {
        nkgeo::d2::InnerOuterPolygon iop;
        iop.outerPolygon = nkgeo::d2::polygonFromPoints(esicupPoints(item.shape), 1.0);
        for (const auto& hole : item.holes) {
            iop.innerPolygons.push_back(nkgeo::d2::polygonFromPoints(esicupPoints(hole), 1.0));
        }
        std::vector<double> rotations;
        // Without an orientation list an item gets the four quarter turns; a list that is present
        // but empty yields no rotations at all. Listed angles are degrees: 90 becomes pi / 2.
        if (!item.allowedOrientations) {
            rotations = { 0.0, M_PI / 2, M_PI, 3 * M_PI / 2 };
        } else {
            for (const double d : *item.allowedOrientations) {
                rotations.push_back(d * M_PI / 180.0);
            }
        }
        // Each copy counts: a demand of 3 with extent 4 adds 12 to the strip's length.
        length += item.demand * item.extent;
        out.parts.push_back(nknest::preparePart(iop, item.demand, item.demand, rotations, index++));
    }
    out.settings = api::GlobalSettings(
        nkgeo::d2::polygonFromPoints({ { 0, 0 }, { length, 0 }, { length, out.height }, { 0, out.height } }, 1.0));
    out.settings.requireAllPlaceable = true;
    return out;
}

} // namespace nknest::testing
