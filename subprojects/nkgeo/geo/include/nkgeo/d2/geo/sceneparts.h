#pragma once
// The objects of a 2D scene gathered into future GEO parts: one part per closed
// object, with the open objects, markings and bend-line groups handed to it.

#include <nkgeo/d2/scene.h>

#include <tngeo/types.h>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace nkgeo::d2 {

using ScenePartElement = std::variant<Scene::Object<Segment>, Scene::Object<Path>>;

struct ScenePart {
    InnerOuterPolygon contour;
    scene::Style style;
    scene::ObjectData objectData;
    std::int32_t id = 0;
    // Whole groups of bend-line or green colour whose members are all lines.
    std::vector<Scene::Object<Group>> bendLineGroups;
    // Open segments and paths of yellow or engraving colour.
    std::vector<ScenePartElement> markings;
    // Open segments and paths of every other colour.
    std::vector<ScenePartElement> elements;
};

// The parts in object order; empty when no object of the scene is closed.
std::vector<ScenePart> createSceneParts(const Scene& scene);

// Every start, end and centre point of the part's segments, sorted by x then y, numbered from 1 (z = 0).
TnGeo::PointTable partPoints(const ScenePart& part);

std::optional<ScenePart> toScenePart(const Scene::Object<Text>& object);
std::optional<ScenePart> toScenePart(const Scene::Object<Point2d>& object);
std::optional<ScenePart> toScenePart(const Scene::Object<Segment>& object);
std::optional<ScenePart> toScenePart(const Scene::Object<Path>& object);
std::optional<ScenePart> toScenePart(const Scene::Object<Polygon>& object);
std::optional<ScenePart> toScenePart(const Scene::Object<InnerOuterPolygon>& object);
std::optional<ScenePart> toScenePart(const Scene::Object<Group>& object);

// Each needs at least one part: an object overlapping no part's box goes to the first part.
void attachSegment(const Scene::Object<Segment>& object, std::vector<ScenePart>& parts);
void attachPath(const Scene::Object<Path>& object, std::vector<ScenePart>& parts);
void attachGroup(const Scene::Object<Group>& object, std::vector<ScenePart>& parts);

void appendSegmentPoints(const Segment& segment, std::vector<Point2d>& points);

// Whether a segment's ends lie within 1e-4 (squared distance below 1e-8).
bool endsCoincide(const Segment& segment);

} // namespace nkgeo::d2
