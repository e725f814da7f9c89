#pragma once
// The ESICUP strip-packing instances among the fixtures, read into plain
// values so that tests and benchmarks of any library can build their own parts.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kelo::testing {

// The thirteen instances of the fixture folder "nesting", in the order of its manifest.
inline constexpr const char* esicupInstanceNames[] = { "albano", "blaz1", "dagli", "fu", "jakobs1", "jakobs2", "mao",
    "marques", "shapes0", "shapes1", "shirts", "swim", "trousers" };

using EsicupRing = std::vector<std::array<double, 2>>;

struct EsicupItem {
    std::string id;
    EsicupRing shape;
    std::vector<EsicupRing> holes;
    int demand = 1;
    // The longer side of the shape's bounding box.
    double extent = 0.0;
    // In degrees; absent where the instance allows any quarter turn.
    std::optional<std::vector<double>> allowedOrientations;
};

struct EsicupInstanceData {
    double stripHeight = 0.0;
    std::vector<EsicupItem> items;
    // The longest side of any item's bounding box.
    double largestExtent = 0.0;
};

// "nesting/<name>.json" of the fixtures; nothing when it is absent. Malformed
// files throw the JSON reader's exception.
std::optional<EsicupInstanceData> readEsicupFixture(const std::string& name);

} // namespace kelo::testing
