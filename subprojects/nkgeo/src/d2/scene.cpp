/*
 * Computes the boxes, the drawing order and the concatenation of scenes, whose objects sit in one
 * list per geometry kind. Boxes come from a single recursive template that picks its rule by
 * geometry type, with text measured by an estimated width instead of real glyphs. The drawing
 * order sorts the kinds separately by depth value and id and then merges them, with precedes as
 * the one ordering rule for both steps.
 */
#include <nkgeo/d2/scene.h>

#include <algorithm>
#include <cmath>

namespace nkgeo::d2 {

namespace {

// The font size matters only to text. Inside a group it is passed down unchanged, so the texts of
// a group are all measured with the font size of the object that holds the group.
template <class T> Box2d geometryBox(const T& geometry, double fontSize)
{
    if constexpr (std::is_same_v<T, Text>) {
        return geometry.boundingBox(fontSize, sceneTextHeightFactor);
    } else if constexpr (std::is_same_v<T, Point2d>) {
        Box2d b;
        extend(b, geometry);
        return b;
    } else if constexpr (std::is_same_v<T, Segment>) {
        return geometry.boundingBox();
    } else if constexpr (std::is_same_v<T, Path>) {
        Box2d b;
        for (const auto& s : geometry) {
            extend(b, s.boundingBox());
        }
        return b;
    } else if constexpr (std::is_same_v<T, Polygon>) {
        return geometry.boundingBox();
    } else if constexpr (std::is_same_v<T, InnerOuterPolygon>) {
        return geometry.outerPolygon.boundingBox();
    } else {
        Box2d b;
        for (const auto& element : geometry.elements) {
            extend(b, std::visit([&](const auto& g) { return geometryBox(g, fontSize); }, element));
        }
        return b;
    }
}

} // namespace

// A strict order as std::sort needs it: not-a-number compares false with everything, so it gets
// its own rule and goes after the numbers. Equal z values, or two that are not numbers, fall back
// to the id. So (5.0, id 9) precedes (NaN, id 1), and (1.0, id 7) precedes (1.0, id 9).
bool precedes(double zA, std::int32_t idA, double zB, std::int32_t idB)
{
    const bool nanA = std::isnan(zA);
    const bool nanB = std::isnan(zB);
    if (nanA != nanB) {
        return nanB;
    }
    if (!nanA && zA != zB) {
        return zA < zB;
    }
    return idA < idB;
}

std::array<Point2d, 4> Text::outline(double size, double factor) const
{
    const double h = size * factor;
    // Three quarters of the height per byte of the string: "abcd" with size 10 and factor 1.2
    // gives h = 12 and w = 36. A character stored in several bytes counts several times.
    const double w = 0.75 * static_cast<double>(text.size()) * h;
    const Point2d c1 = position + direction * w;
    return { position, c1, c1 + up * h, position + up * h };
}

namespace {

// The closed chain of four segments around the text's box.
Path textBoxPath(const Text& text, double size, double factor)
{
    const auto c = text.outline(size, factor);
    return Path { Segment(c[0], c[1]), Segment(c[1], c[2]), Segment(c[2], c[3]), Segment(c[3], c[0]) };
}

} // namespace

Path Text::outlinePath(double size, double factor) const
{
    return textBoxPath(*this, size, factor);
}

Box2d Text::boundingBox(double size, double factor) const
{
    Box2d b;
    for (const auto& s : outlinePath(size, factor)) {
        extend(b, s.boundingBox());
    }
    return b;
}

std::uint64_t Scene::objectCount() const
{
    return std::apply([](const auto&... lists) { return (std::uint64_t { 0 } + ... + lists.size()); }, m_objects);
}

// Returns pairs of kind number and index into that kind's list, in drawing order. The indices hold
// only as long as the lists stay unchanged.
std::vector<std::pair<std::uint8_t, std::uint32_t>> Scene::objectOrder() const
{
    struct Ref {
        double z;
        std::int32_t id;
        std::uint32_t index;
    };
    std::array<std::vector<Ref>, kindCount> sorted;
    std::size_t kind = 0;
    std::apply(
        [&](const auto&... lists) {
            (
                [&](const auto& list) {
                    auto& refs = sorted[kind++];
                    refs.reserve(list.size());
                    for (std::size_t i = 0; i < list.size(); ++i) {
                        refs.push_back({ list[i].objectData.zValue, list[i].id, static_cast<std::uint32_t>(i) });
                    }
                    std::sort(refs.begin(), refs.end(),
                        [](const Ref& a, const Ref& b) { return precedes(a.z, a.id, b.z, b.id); });
                }(lists),
                ...);
        },
        m_objects);
    std::vector<std::pair<std::uint8_t, std::uint32_t>> order;
    order.reserve(objectCount());
    std::array<std::size_t, kindCount> read {};
    // Each round takes one entry, so while n > 0 some list still has an unread head and pick ends
    // up valid. With z values {3} in kind 0 and {1, 5} in kind 1 the kinds come out as 1, 0, 1.
    for (std::size_t n = objectCount(); n > 0; --n) {
        std::size_t pick = kindCount;
        for (std::size_t k = 0; k < kindCount; ++k) {
            if (read[k] == sorted[k].size()) {
                continue;
            }
            const Ref& candidate = sorted[k][read[k]];
            if (pick == kindCount) {
                pick = k;
                continue;
            }
            const Ref& best = sorted[pick][read[pick]];
            // Only a strictly smaller head replaces the pick, so on equal z and id the lower kind
            // goes first.
            if (precedes(candidate.z, candidate.id, best.z, best.id)) {
                pick = k;
            }
        }
        order.emplace_back(static_cast<std::uint8_t>(pick), sorted[pick][read[pick]].index);
        ++read[pick];
    }
    return order;
}

Box2d Scene::boundingBox() const
{
    Box2d b;
    visitObjects([&](const auto& object) { extend(b, geometryBox(object.geometry, object.style.fontSize)); });
    return b;
}

Scene& Scene::append(const Scene& other)
{
    other.visitObjects([&](const auto& object) {
        auto copy = object;
        // Copies get fresh ids from this scene's counter, since ids from the other scene could
        // clash with those in use here. The other scene's sceneData is not taken over.
        copy.id = idCounter++;
        objects<std::decay_t<decltype(object.geometry)>>().push_back(std::move(copy));
    });
    return *this;
}

Box2d boundingBox(const Scene::Object<Text>& object)
{
    return geometryBox(object.geometry, object.style.fontSize);
}

Box2d boundingBox(const Scene::Object<Group>& object)
{
    return geometryBox(object.geometry, object.style.fontSize);
}

} // namespace nkgeo::d2
