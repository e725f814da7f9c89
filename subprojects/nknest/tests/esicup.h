#pragma once
// Loading an ESICUP instance as a strip: the height fixed, the length long
// enough for every item side by side, the used length to be minimised.

#include <kelo/testing/fixtures.h>
#include <nkgeo/nest/polygonfrompoints.h>

#include <nknest/nest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace nknest::testing {

inline constexpr const char* esicupInstances[] = { "albano", "blaz1", "dagli", "fu", "jakobs1", "jakobs2", "mao",
    "marques", "shapes0", "shapes1", "shirts", "swim", "trousers" };

struct EsicupInstance {
    std::vector<api::InputIop> parts;
    api::GlobalSettings settings;
    double height = 0.0;
};

inline std::optional<EsicupInstance> loadEsicup(const std::string& name)
{
    const std::string text = kelo::testing::readFixture("nesting/" + name + ".json");
    if (text.empty()) {
        return std::nullopt;
    }
    const auto json = nlohmann::json::parse(text);
    EsicupInstance out;
    out.height = json["strip_height"].get<double>();
    double length = 0.0;
    int index = 0;
    for (const auto& item : json["items"]) {
        std::vector<nkgeo::Point2d> points;
        double minX = 1e300;
        double maxX = -1e300;
        double minY = 1e300;
        double maxY = -1e300;
        for (const auto& p : item["shape"]) {
            points.push_back({ p[0].get<double>(), p[1].get<double>() });
            minX = std::min(minX, points.back().x());
            maxX = std::max(maxX, points.back().x());
            minY = std::min(minY, points.back().y());
            maxY = std::max(maxY, points.back().y());
        }
        nkgeo::d2::InnerOuterPolygon iop;
        iop.outerPolygon = nkgeo::d2::polygonFromPoints(points, 1.0);
        for (const auto& hole : item["holes"]) {
            std::vector<nkgeo::Point2d> h;
            for (const auto& p : hole) {
                h.push_back({ p[0].get<double>(), p[1].get<double>() });
            }
            iop.innerPolygons.push_back(nkgeo::d2::polygonFromPoints(h, 1.0));
        }
        std::vector<double> rotations;
        if (item["allowed_orientations"].is_null()) {
            rotations = { 0.0, M_PI / 2, M_PI, 3 * M_PI / 2 };
        } else {
            for (const auto& d : item["allowed_orientations"]) {
                rotations.push_back(d.get<double>() * M_PI / 180.0);
            }
        }
        const int demand = item["demand"].get<int>();
        length += demand * std::max(maxX - minX, maxY - minY);
        out.parts.push_back(nknest::preparePart(iop, demand, demand, rotations, index++));
    }
    out.settings = api::GlobalSettings(
        nkgeo::d2::polygonFromPoints({ { 0, 0 }, { length, 0 }, { length, out.height }, { 0, out.height } }, 1.0));
    out.settings.requireAllPlaceable = true;
    return out;
}

} // namespace nknest::testing
