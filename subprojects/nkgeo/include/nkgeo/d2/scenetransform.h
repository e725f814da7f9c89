#pragma once
// Whole-scene translation and scaling: only geometry changes, styles and object data are copied.

#include <nkgeo/d2/scene.h>

#include <optional>

namespace nkgeo::d2 {

// The result lists each kind's objects in object order, keeps the ids and starts with idCounter 0.
Scene translate(const Vector2d& v, const Scene& scene);
// A factor of 1 or not-a-number gives a plain copy; otherwise no scene when any object vanishes.
std::optional<Scene> scaled(double f, const Scene& scene);
std::optional<Group> scaled(double f, const Group& group);
// Always present; an `up` of (0, 0) becomes `direction` turned by +90 degrees.
std::optional<Text> scaled(double f, const Text& text);

} // namespace nkgeo::d2
