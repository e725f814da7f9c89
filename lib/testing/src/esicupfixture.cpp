/*
 * Reads one nesting instance from JSON into plain structs and computes the bounding-box sizes
 * itself from the points. Items keep the order of the file, and an empty read ends in nullopt
 * before the parser sees the text.
 */
#include <kelo/testing/esicupfixture.h>
#include <kelo/testing/fixtures.h>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace kelo::testing {

namespace {

EsicupRing ringOf(const nlohmann::json& points)
{
    EsicupRing ring;
    for (const auto& p : points) {
        ring.push_back({ p[0].get<double>(), p[1].get<double>() });
    }
    return ring;
}

} // namespace

std::optional<EsicupInstanceData> readEsicupFixture(const std::string& name)
{
    const std::string text = readFixture("nesting/" + name + ".json");
    if (text.empty()) {
        return std::nullopt;
    }
    const nlohmann::json json = nlohmann::json::parse(text);
    EsicupInstanceData out;
    out.stripHeight = json["strip_height"].get<double>();
    for (const auto& entry : json["items"]) {
        EsicupItem item;
        // An id may be a string or a number: dump() turns the number 7 into "7", whereas on a
        // string it would keep the quotes.
        item.id = entry["id"].is_string() ? entry["id"].get<std::string>() : entry["id"].dump();
        item.shape = ringOf(entry["shape"]);
        for (const auto& hole : entry["holes"]) {
            item.holes.push_back(ringOf(hole));
        }
        item.demand = entry["demand"].get<int>();
        if (!entry["allowed_orientations"].is_null()) {
            item.allowedOrientations = entry["allowed_orientations"].get<std::vector<double>>();
        }
        // Start values far outside drawing coordinates, so the first point replaces all four; the
        // points (0, 0), (4, 0), (4, 3) give max(4, 3) = 4.
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (const auto& p : item.shape) {
            x0 = std::min(x0, p[0]);
            x1 = std::max(x1, p[0]);
            y0 = std::min(y0, p[1]);
            y1 = std::max(y1, p[1]);
        }
        item.extent = std::max(x1 - x0, y1 - y0);
        out.largestExtent = std::max(out.largestExtent, item.extent);
        out.items.push_back(std::move(item));
    }
    return out;
}

} // namespace kelo::testing
