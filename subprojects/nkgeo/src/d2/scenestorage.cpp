// The portable binary stored form of scenes.
#include <nkgeo/d2/scene.h>
#include <nkgeo/d2/stored/polygon.h>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/types/variant.hpp>

#include <string>

namespace nkgeo::d2 {

namespace stored {

// Strings arrive in pieces so that a corrupt length cannot demand more memory than the stream holds.
constexpr std::size_t stringChunk = 1 << 16;

// Writes the byte count first, which loadString needs to know where the string ends.
void saveString(cereal::PortableBinaryOutputArchive& ar, const std::string& s)
{
    nkgeo::stored::saveCount(ar, s.size());
    ar(cereal::binary_data(s.data(), s.size()));
}

// Fills a local string and moves it over at the end, so s keeps its old value if the archive
// throws on a short stream. A count of 150000 is read in pieces of 65536, 65536 and 18928 bytes.
void loadString(cereal::PortableBinaryInputArchive& ar, std::string& s)
{
    const cereal::size_type n = nkgeo::stored::loadCount(ar);
    std::string loaded;
    while (loaded.size() < n) {
        const std::size_t done = loaded.size();
        const std::size_t piece = static_cast<std::size_t>(std::min<cereal::size_type>(n - done, stringChunk));
        loaded.resize(done + piece);
        ar(cereal::binary_data(loaded.data() + done, piece));
    }
    s = std::move(loaded);
}

// One call for both directions lets the serialize functions below list their fields once, so that
// saving and loading cannot drift apart in order.
template <class Archive> void string(Archive& ar, std::string& s)
{
    if constexpr (Archive::is_loading::value) {
        loadString(ar, s);
    } else {
        saveString(ar, s);
    }
}

} // namespace stored

namespace scene {

// The order of these calls is the stored layout; moving, adding or dropping a field makes existing
// data unreadable. The same holds for the other serialize functions here.
template <class Archive> void serialize(Archive& ar, SceneData& d, std::uint32_t /*version*/)
{
    stored::string(ar, d.material);
    ar(d.thickness);
    stored::string(ar, d.identifier);
    stored::string(ar, d.comment);
    stored::string(ar, d.globalMaterial);
}

template <class Archive> void serialize(Archive& ar, Style& s, std::uint32_t /*version*/)
{
    // The enums travel as 32-bit integers, which fixes their stored size. When saving, the two
    // assignments at the end merely put back the values just read.
    auto color = static_cast<std::int32_t>(s.strokeColor);
    auto stroke = static_cast<std::int32_t>(s.strokeStyle);
    ar(color, stroke, s.strokeWidth, s.fillColor, s.fontSize);
    stored::string(ar, s.fontFamily);
    s.strokeColor = static_cast<Color>(color);
    s.strokeStyle = static_cast<StrokeStyle>(stroke);
}

template <class Archive> void serialize(Archive& ar, ObjectData& d, std::uint32_t /*version*/)
{
    ar(d.zValue, d.bendAngle, d.innerRadius);
    stored::string(ar, d.upperDieGroup);
    stored::string(ar, d.lowerDieGroup);
    ar(d.sharpDeduction);
}

} // namespace scene

template <class Archive> void serialize(Archive& ar, Text& t, std::uint32_t /*version*/)
{
    stored::string(ar, t.text);
    // The text's placement is stored as a coordinate system: position is the origin, and direction
    // and up fill the four matrix entries in the order dx, dy, ux, uy. Loading takes them out in
    // that same order. When loading, the values put in here are overwritten by the archive.
    CoordinateSystem2d placement { t.position.toVector(), { t.direction.x(), t.direction.y(), t.up.x(), t.up.y() } };
    ar(placement);
    if constexpr (Archive::is_loading::value) {
        const auto& e = placement.rotationMatrix.entries;
        t.position = Point2d::fromVector(placement.origin);
        t.direction = Vector2d(e[0], e[1]);
        t.up = Vector2d(e[2], e[3]);
    }
}

// Takes no version argument, unlike its neighbours, so cereal writes no class version for a group;
// adding the argument would change the stored layout. An element may itself lead back here through
// the variant.
template <class Archive> void serialize(Archive& ar, Group& g)
{
    if constexpr (Archive::is_loading::value) {
        std::vector<GroupElement> elements;
        nkgeo::stored::loadEach(elements, nkgeo::stored::loadCount(ar), [&] {
            // The element is created first and then filled in place, so elements holds only as
            // many entries as were actually reached in the stream.
            elements.emplace_back();
            ar(elements.back());
        });
        g.elements = std::move(elements);
    } else {
        nkgeo::stored::saveCount(ar, g.elements.size());
        for (auto& e : g.elements) {
            ar(e);
        }
    }
}

template <class Archive, class T> void serialize(Archive& ar, Scene::Object<T>& object, std::uint32_t /*version*/)
{
    ar(object.geometry, object.style, object.objectData, object.id);
}

namespace {

// After the scene data comes one block per kind, a count followed by the objects. The blocks carry
// no tag, so their place in Scene::Kinds alone tells what they hold, and reordering that tuple
// changes the format. The comma fold runs the kinds strictly from left to right.
template <class Archive> void serializeScene(Archive& ar, Scene& scene)
{
    ar(scene.sceneData);
    const auto kinds = [&]<std::size_t... K>(std::index_sequence<K...>)
    {
        (
            [&] {
                using T = std::tuple_element_t<K, Scene::Kinds>;
                auto& list = scene.objects<T>();
                if constexpr (Archive::is_loading::value) {
                    std::vector<Scene::Object<T>> loaded;
                    nkgeo::stored::loadEach(loaded, nkgeo::stored::loadCount(ar), [&] {
                        loaded.emplace_back();
                        ar(loaded.back());
                    });
                    // A kind's list is replaced only once its whole block has been read.
                    list = std::move(loaded);
                } else {
                    nkgeo::stored::saveCount(ar, list.size());
                    for (auto& object : list) {
                        ar(object);
                    }
                }
            }(),
            ...);
    };
    kinds(std::make_index_sequence<Scene::kindCount>());
}

} // namespace

void Scene::serialize(cereal::PortableBinaryOutputArchive& archive)
{
    serializeScene(archive, *this);
}

void Scene::serialize(cereal::PortableBinaryInputArchive& archive)
{
    serializeScene(archive, *this);
}

} // namespace nkgeo::d2
