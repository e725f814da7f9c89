/*
 * Builds moved and scaled copies of scenes, groups and texts, leaving the input untouched. The
 * scene functions visit the objects, hand the geometry to a template that picks the rule for its
 * type, and put the result into the list of the same kind with style, data and id kept. Moving
 * always yields a result, while scaling is optional: one geometry that cannot be scaled makes the
 * whole group or scene come back empty.
 */
#include <nkgeo/d2/pathtransform.h>
#include <nkgeo/d2/scenetransform.h>
#include <nkgeo/d2/segmentedit.h>

namespace nkgeo::d2 {

namespace {

template <class T> T moved(const Vector2d& v, const T& g)
{
    if constexpr (std::is_same_v<T, Text>) {
        Text t = g;
        // Only the position moves; direction and up are free vectors that a shift leaves alone.
        t.position += v;
        return t;
    } else if constexpr (std::is_same_v<T, Point2d>) {
        return g + v;
    } else if constexpr (std::is_same_v<T, Group>) {
        Group r;
        r.elements.reserve(g.elements.size());
        for (const auto& e : g.elements) {
            r.elements.push_back(std::visit([&](const auto& x) { return GroupElement(moved(v, x)); }, e));
        }
        return r;
    } else {
        return translate(v, g);
    }
}

template <class T> std::optional<T> scaledGeometry(double f, const T& g)
{
    if constexpr (std::is_same_v<T, Point2d>) {
        return Point2d(g.x() * f, g.y() * f);
    } else if constexpr (std::is_same_v<T, Path> || std::is_same_v<T, Polygon>) {
        // These overloads take separate x and y factors, so the same one is given twice.
        return scaled(f, f, g);
    } else {
        return scaled(f, g);
    }
}

} // namespace

Scene translate(const Vector2d& v, const Scene& scene)
{
    Scene result(scene.sceneData);
    scene.visitObjects([&](const auto& object) {
        using T = std::decay_t<decltype(object.geometry)>;
        result.objects<T>().push_back(
            Scene::Object<T> { moved(v, object.geometry), object.style, object.objectData, object.id });
    });
    return result;
}

std::optional<Scene> scaled(double f, const Scene& scene)
{
    // True for exactly 1 and also for not-a-number, which both return a plain copy.
    if (!(f < 1 || f > 1)) {
        return scene;
    }
    Scene result(scene.sceneData);
    bool failed = false;
    scene.visitObjects([&](const auto& object) {
        using T = std::decay_t<decltype(object.geometry)>;
        auto g = scaledGeometry(f, object.geometry);
        if (!g) {
            // The return leaves only this lambda and the visit goes on, so the flag carries the
            // failure out.
            failed = true;
            return;
        }
        // The style is copied as it is, so font size and stroke width do not grow with the
        // geometry.
        result.objects<T>().push_back(Scene::Object<T> { std::move(*g), object.style, object.objectData, object.id });
    });
    if (failed) {
        return std::nullopt;
    }
    return result;
}

std::optional<Group> scaled(double f, const Group& group)
{
    Group r;
    r.elements.reserve(group.elements.size());
    for (const auto& e : group.elements) {
        auto s = std::visit(
            [&](const auto& x) -> std::optional<GroupElement> {
                auto g = scaledGeometry(f, x);
                if (!g) {
                    return std::nullopt;
                }
                return GroupElement(std::move(*g));
            },
            e);
        if (!s) {
            return std::nullopt;
        }
        r.elements.push_back(std::move(*s));
    }
    return r;
}

std::optional<Text> scaled(double f, const Text& text)
{
    Text t = text;
    t.position = Point2d(text.position.x() * f, text.position.y() * f);
    // A not-a-number coordinate counts as 0 here: neither < 0 nor > 0.
    const auto zero = [](double v) { return !(v < 0 || v > 0); };
    if (zero(text.up.x()) && zero(text.up.y())) {
        // Without an up vector, the direction turned a quarter counter-clockwise takes its place:
        // (1, 0) gives (0, 1).
        t.up = Vector2d(-text.direction.y(), text.direction.x());
    }
    return t;
}

} // namespace nkgeo::d2
