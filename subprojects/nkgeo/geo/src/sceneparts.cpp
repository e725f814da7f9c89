/*
 * Sorts the objects of a scene into parts, each made of a closed outline and whatever lies on it,
 * and collects a part's points into a numbered table. createSceneParts goes over the scene twice:
 * the toScenePart overloads first turn closed shapes into parts, then the attach functions hand
 * the leftover segments, paths and groups to one of those parts. The target is picked by
 * overlapping bounding boxes, with the first part as fallback, so attaching needs at least one
 * part. partPoints works on a finished part and relies on attachGroup having let nothing but lines
 * into its bend line groups.
 */
#include <nkgeo/d2/geo/sceneparts.h>

#include <algorithm>
#include <optional>
#include <tuple>

namespace nkgeo::d2 {

namespace {

using scene::Color;

// Segments of these colours are dropped by attachSegment, and groups of these colours either
// become bend line groups or are dropped by attachGroup.
bool isBendOrGreen(Color c)
{
    return c == Color::bendLine || c == Color::bendLineUp || c == Color::bendLineDown || c == Color::green;
}

bool isMarking(Color c)
{
    return c == Color::yellow || c == Color::engraving;
}

Box2d pathBox(const Path& path)
{
    Box2d box;
    for (const Segment& s : path) {
        extend(box, s.boundingBox());
    }
    return box;
}

// The first part in scene order whose outer box overlaps wins, even if a later one fits better.
// With part boxes spanning x 0 to 10 and 20 to 30 at the same height, a mark at x 22 to 25 goes to
// the second, and one at x 50 falls back to the first. The list must not be empty, because front()
// on an empty vector is undefined.
ScenePart& chosenPart(const Box2d& box, std::vector<ScenePart>& parts)
{
    for (ScenePart& part : parts) {
        if (overlaps(part.contour.outerPolygon.boundingBox(), box)) {
            return part;
        }
    }
    return parts.front();
}

// An outline without a segment (a line from a point to itself, an empty
// polygon) encloses nothing and makes no part.
template <class T> std::optional<ScenePart> partOf(const Scene::Object<T>& object, InnerOuterPolygon contour)
{
    if (contour.outerPolygon.segments.empty()) {
        return std::nullopt;
    }
    ScenePart part;
    part.contour = std::move(contour);
    part.style = object.style;
    part.objectData = object.objectData;
    part.id = object.id;
    return part;
}

InnerOuterPolygon outlineOnly(Polygon polygon)
{
    InnerOuterPolygon region;
    region.outerPolygon = std::move(polygon);
    return region;
}

// The else branch may use std::get without a test because attachSegment and attachPath put nothing
// but segment and path objects into these lists.
void appendElementPoints(const std::vector<ScenePartElement>& list, std::vector<Point2d>& points)
{
    for (const ScenePartElement& entry : list) {
        if (const auto* segment = std::get_if<Scene::Object<Segment>>(&entry)) {
            appendSegmentPoints(segment->geometry, points);
        } else {
            for (const Segment& s : std::get<Scene::Object<Path>>(entry).geometry) {
                appendSegmentPoints(s, points);
            }
        }
    }
}

} // namespace

// Compares the squared distance, so 1e-8 means ends closer than 1e-4, the same tolerance
// toScenePart passes to isClosed for paths. Ends 0.00005 apart give 2.5e-9 and coincide; ends
// 0.0002 apart give 4e-8 and do not.
bool endsCoincide(const Segment& segment)
{
    const Vector2d d = segment.to - segment.from;
    return d.x() * d.x() + d.y() * d.y() < 1e-8;
}

std::optional<ScenePart> toScenePart(const Scene::Object<Text>&)
{
    return std::nullopt;
}
std::optional<ScenePart> toScenePart(const Scene::Object<Point2d>&)
{
    return std::nullopt;
}
std::optional<ScenePart> toScenePart(const Scene::Object<Group>&)
{
    return std::nullopt;
}

// A single segment can enclose an area when it is an arc that comes back to its start, that is, a
// full circle. Colour is not looked at, so a closed yellow circle becomes a part rather than a
// marking.
std::optional<ScenePart> toScenePart(const Scene::Object<Segment>& object)
{
    if (!endsCoincide(object.geometry)) {
        return std::nullopt;
    }
    return partOf(object, outlineOnly(Polygon(Path { object.geometry })));
}

std::optional<ScenePart> toScenePart(const Scene::Object<Path>& object)
{
    if (!isClosed(object.geometry, 1e-4)) {
        return std::nullopt;
    }
    return partOf(object, outlineOnly(Polygon(object.geometry)));
}

std::optional<ScenePart> toScenePart(const Scene::Object<Polygon>& object)
{
    return partOf(object, outlineOnly(object.geometry));
}

std::optional<ScenePart> toScenePart(const Scene::Object<InnerOuterPolygon>& object)
{
    return partOf(object, object.geometry);
}

// The reference from chosenPart points into the vector, so parts must not grow while it is in use;
// the attach functions change the parts but add none.
void attachSegment(const Scene::Object<Segment>& object, std::vector<ScenePart>& parts)
{
    const Color colour = object.style.strokeColor;
    if (isBendOrGreen(colour)) {
        return;
    }
    ScenePart& part = chosenPart(object.geometry.boundingBox(), parts);
    (isMarking(colour) ? part.markings : part.elements).emplace_back(object);
}

void attachPath(const Scene::Object<Path>& object, std::vector<ScenePart>& parts)
{
    ScenePart& part = chosenPart(pathBox(object.geometry), parts);
    (isMarking(object.style.strokeColor) ? part.markings : part.elements).emplace_back(object);
}

// A group in a bend colour or green stays together and goes to one part, picked by the box of the
// whole group. Other groups are taken apart: their members look for a part one by one, so one
// group may end up spread over several parts.
void attachGroup(const Scene::Object<Group>& object, std::vector<ScenePart>& parts)
{
    if (isBendOrGreen(object.style.strokeColor)) {
        const bool allLines = std::all_of(
            object.geometry.elements.begin(), object.geometry.elements.end(), [](const GroupElement& member) {
                const auto* segment = std::get_if<Segment>(&member);
                return segment && segment->isLine();
            });
        // One arc or path among the members drops the whole group. partPoints calls
        // std::get<Segment> on the members of bendLineGroups and would throw if something else got
        // in here.
        if (allLines) {
            chosenPart(boundingBox(object), parts).bendLineGroups.push_back(object);
        }
        return;
    }
    // The pieces inherit the group's style, data and id, so several elements can carry the same
    // id. Members that are neither segment nor path are skipped.
    for (const GroupElement& member : object.geometry.elements) {
        if (const auto* segment = std::get_if<Segment>(&member)) {
            attachSegment(Scene::Object<Segment> { *segment, object.style, object.objectData, object.id }, parts);
        } else if (const auto* path = std::get_if<Path>(&member)) {
            attachPath(Scene::Object<Path> { *path, object.style, object.objectData, object.id }, parts);
        }
    }
}

std::vector<ScenePart> createSceneParts(const Scene& scene)
{
    const auto order = scene.objectOrder();
    std::vector<ScenePart> parts;
    parts.reserve(order.size());
    // Leftovers wait here until all parts are known, so that a line drawn before its outline in
    // the scene still finds it.
    std::vector<std::pair<std::uint8_t, std::uint32_t>> rest;
    rest.reserve(order.size());
    for (const auto& entry : order) {
        std::optional<ScenePart> part;
        const std::uint32_t i = entry.second;
        // entry.first tells the kind of object and entry.second its index among the objects of
        // that kind. The numbers must match those of objectOrder, here and in the second loop.
        switch (entry.first) {
        case 2:
            part = toScenePart(scene.objects<Segment>()[i]);
            break;
        case 3:
            part = toScenePart(scene.objects<Path>()[i]);
            break;
        case 4:
            part = toScenePart(scene.objects<Polygon>()[i]);
            break;
        case 5:
            part = toScenePart(scene.objects<InnerOuterPolygon>()[i]);
            break;
        default:
            break;
        }
        if (part) {
            parts.push_back(std::move(*part));
        } else {
            rest.push_back(entry);
        }
    }
    // Without a closed outline there is nothing to attach to, and chosenPart would call front() on
    // an empty vector.
    if (parts.empty()) {
        return parts;
    }
    // Kinds 4 and 5 get here when their outline is empty; no branch takes them, so they vanish
    // from the result.
    for (const auto& [kind, i] : rest) {
        if (kind == 2) {
            attachSegment(scene.objects<Segment>()[i], parts);
        } else if (kind == 3) {
            attachPath(scene.objects<Path>()[i], parts);
        } else if (kind == 6) {
            attachGroup(scene.objects<Group>()[i], parts);
        }
    }
    return parts;
}

// A line gives its two ends, an open arc its ends and centre, and a full circle its centre alone,
// so the start point of a circle does not enter the table.
void appendSegmentPoints(const Segment& segment, std::vector<Point2d>& points)
{
    if (segment.isLine()) {
        points.push_back(segment.from);
        points.push_back(segment.to);
    } else if (!endsCoincide(segment)) {
        points.push_back(segment.from);
        points.push_back(segment.to);
        points.push_back(segment.center);
    } else {
        points.push_back(segment.center);
    }
}

TnGeo::PointTable partPoints(const ScenePart& part)
{
    std::vector<Point2d> points;
    for (const Segment& s : part.contour.outerPolygon.segments) {
        appendSegmentPoints(s, points);
    }
    for (const Polygon& inner : part.contour.innerPolygons) {
        for (const Segment& s : inner.segments) {
            appendSegmentPoints(s, points);
        }
    }
    for (const auto& group : part.bendLineGroups) {
        for (const GroupElement& member : group.geometry.elements) {
            appendSegmentPoints(std::get<Segment>(member), points);
        }
    }
    appendElementPoints(part.markings, points);
    appendElementPoints(part.elements, points);
    const auto less = [](const Point2d& a, const Point2d& b) {
        return std::tie(a.entries[0], a.entries[1]) < std::tie(b.entries[0], b.entries[1]);
    };
    std::sort(points.begin(), points.end(), less);
    // std::unique removes equal neighbours only, which is why the sort by x, then y, comes first.
    // The comparison is exact: points that differ in the last digit keep separate numbers.
    points.erase(std::unique(points.begin(), points.end(),
                     [](const Point2d& a, const Point2d& b) { return a.x() == b.x() && a.y() == b.y(); }),
        points.end());
    TnGeo::PointTable table;
    // Numbers start at 1 and follow the sorted order. Lines (0, 0) to (10, 0) and (10, 0) to (10,
    // 5) give four points, three after duplicates go: 1 is (0, 0), 2 is (10, 0), 3 is (10, 5). As
    // the keys rise, the end of the map is always the right hint.
    std::int32_t number = 0;
    for (const Point2d& p : points) {
        table.emplace_hint(table.end(), ++number, TnGeo::TcPoint { p.x(), p.y(), 0.0 });
    }
    return table;
}

} // namespace nkgeo::d2
