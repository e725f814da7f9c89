#pragma once
// The 2D drawing: a header and drawing objects of seven kinds, each with a
// style, manufacturing data and an id. Traversals visit the objects in object
// order: ascending zValue (not-a-number after +infinity), then id, then kind.

#include <nkgeo/d2/scenerecords.h>

#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

namespace cereal {
class PortableBinaryOutputArchive;
class PortableBinaryInputArchive;
} // namespace cereal

namespace nkgeo::d2 {

class Scene {
public:
    template <class T> struct Object {
        T geometry {};
        scene::Style style;
        scene::ObjectData objectData;
        std::int32_t id = 0;

        friend bool operator==(const Object&, const Object&) = default;
    };

    // The kinds in kind order.
    using Kinds = std::tuple<Text, Point2d, Segment, Path, Polygon, InnerOuterPolygon, Group>;
    static constexpr std::size_t kindCount = std::tuple_size_v<Kinds>;

    scene::SceneData sceneData;
    std::int32_t idCounter = 0;

    Scene() = default;
    explicit Scene(scene::SceneData data)
        : sceneData(std::move(data))
    {
    }

    template <class T> void add(T geometry, scene::Style style, scene::ObjectData objectData)
    {
        const std::int32_t id = idCounter;
        idCounter = id + 1;
        objects<T>().push_back(Object<T> { std::move(geometry), std::move(style), std::move(objectData), id });
    }

    template <class T> const std::vector<Object<T>>& objects() const
    {
        return std::get<std::vector<Object<T>>>(m_objects);
    }
    template <class T> std::vector<Object<T>>& objects() { return std::get<std::vector<Object<T>>>(m_objects); }

    std::uint64_t objectCount() const;
    bool empty() const { return objectCount() == 0; }

    // (kind, position in that kind's vector) of every object, in object order.
    std::vector<std::pair<std::uint8_t, std::uint32_t>> objectOrder() const;

    // Calls visitor(const Object<T>&) once per object, in object order.
    template <class Visitor> void visitObjects(Visitor&& visitor) const
    {
        for (const auto& [kind, index] : objectOrder()) {
            visitKind(kind, index, visitor, std::make_index_sequence<kindCount>());
        }
    }

    Box2d boundingBox() const;
    // Copies of the other scene's objects, in its object order, with fresh ids from this scene's counter.
    Scene& append(const Scene& other);

    // The portable binary stored form; the archive's owner writes the byte-order byte.
    void serialize(cereal::PortableBinaryOutputArchive& archive);
    void serialize(cereal::PortableBinaryInputArchive& archive);

    friend bool operator==(const Scene&, const Scene&) = default;

private:
    template <class Visitor, std::size_t... K>
    void visitKind(std::uint8_t kind, std::uint32_t index, Visitor& visitor, std::index_sequence<K...>) const
    {
        ((kind == K ? (visitor(objects<std::tuple_element_t<K, Kinds>>()[index]), 0) : 0), ...);
    }

    std::tuple<std::vector<Object<Text>>, std::vector<Object<Point2d>>, std::vector<Object<Segment>>,
        std::vector<Object<Path>>, std::vector<Object<Polygon>>, std::vector<Object<InnerOuterPolygon>>,
        std::vector<Object<Group>>>
        m_objects;
};

// The total order of objects by (zValue, id): a not-a-number zValue comes after +infinity.
bool precedes(double zA, std::int32_t idA, double zB, std::int32_t idB);

Box2d boundingBox(const Scene::Object<Text>& object);
Box2d boundingBox(const Scene::Object<Group>& object);

} // namespace nkgeo::d2
