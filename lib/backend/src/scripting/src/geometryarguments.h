#pragma once
// The script forms of 2D geometry and scene values that geo.util takes and
// gives back: segments as {"type", "content"}, scene styles with optional
// members, labels, render settings, bend lines and the layer records.

#include <nkgeo/d2/scenerecords.h>
#include <nkgeo/stored/values.h>
#include <nkqtbase/qvariantinputarchive.h>
#include <nkqtbase/qvariantoutputarchive.h>
#include <nkserialization/coordinatesystem.h>
#include <nkserialization/d2/layered.h>
#include <nkserialization/d2/polygon.h>
#include <nkserialization/d2/segment.h>
#include <nkserialization/list.h>

#include <QString>

#include <cereal/cereal.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelo::backend {

// The number of a bend of a part, as bend-line data and flange lengths name
// it: a signed 32-bit number, counted from 0.
using BendDescriptor = std::int32_t;
// Names no bend: the descriptor of a bend that cannot be described.
inline constexpr BendDescriptor noBendDescriptor = -1;

// A segment as scripts write it: "line" {from, to} or "arc" {from, to, center, ccw}.
struct SegmentContent {
    enum class Kind { line, arc };
    Kind kind = Kind::line;
    nkgeo::Point2d from;
    nkgeo::Point2d to;
    nkgeo::Point2d center;
    bool ccw = false;
};

struct LineContentRef {
    SegmentContent& s;
    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("from", s.from), cereal::make_nvp("to", s.to));
    }
};

struct ArcContentRef {
    SegmentContent& s;
    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("from", s.from), cereal::make_nvp("to", s.to), cereal::make_nvp("center", s.center),
            cereal::make_nvp("ccw", s.ccw));
    }
};

template <class Archive> void save(Archive& ar, const SegmentContent& segment)
{
    auto& s = const_cast<SegmentContent&>(segment);
    if (s.kind == SegmentContent::Kind::line) {
        ar(cereal::make_nvp("type", std::string("line")), cereal::make_nvp("content", LineContentRef { s }));
    } else {
        ar(cereal::make_nvp("type", std::string("arc")), cereal::make_nvp("content", ArcContentRef { s }));
    }
}

template <class Archive> void load(Archive& ar, SegmentContent& s)
{
    std::string type;
    ar(cereal::make_nvp("type", type));
    if (type == "line") {
        s.kind = SegmentContent::Kind::line;
        LineContentRef content { s };
        ar(cereal::make_nvp("content", content));
    } else if (type == "arc") {
        s.kind = SegmentContent::Kind::arc;
        ArcContentRef content { s };
        ar(cereal::make_nvp("content", content));
    } else {
        throw NKCerealException("Bad string for enum conversion: " + type);
    }
}

// A list read as a record of its own, so that lists can nest: a path of
// script segments, and a list of such paths.
template <class T> struct NestedList {
    std::vector<T> items;

    template <class Archive> void load(Archive& ar)
    {
        cereal::size_type n = 0;
        ar(cereal::make_size_tag(n));
        items.resize(static_cast<std::size_t>(n));
        for (auto& item : items) {
            ar(item);
        }
    }
};
using ScriptPath = NestedList<SegmentContent>;
using ScriptPaths = NestedList<ScriptPath>;

// The style a scene method gives the objects it adds; unset members take the scene defaults.
struct SceneStyle {
    std::optional<double> strokeWidth;
    std::optional<nkgeo::d2::scene::Color> strokeColor;
    std::optional<nkgeo::Vector4d> fillColor;
    std::optional<nkgeo::d2::scene::StrokeStyle> strokeStyle;
    std::optional<double> zValue;

    template <class Archive> void serialize(Archive& ar, std::uint32_t /*version*/)
    {
        ar(cereal::make_nvp("strokeWidth", strokeWidth), cereal::make_nvp("strokeColor", strokeColor),
            cereal::make_nvp("fillColor", fillColor), cereal::make_nvp("strokeStyle", strokeStyle),
            cereal::make_nvp("zValue", zValue));
    }
};

struct SceneLabel {
    nkgeo::Point2d position;
    QString text;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("position", position), cereal::make_nvp("text", text));
    }
};

struct RenderSceneSettings {
    std::optional<nkgeo::Box2d> viewPort;

    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("viewPort", viewPort)); }
};

struct BendLineData {
    double constructedInnerRadius = 0.0;
    double resultingInnerRadius = 0.0;
    double bendAngle = 0.0;
    // Bend number; the same type whether scripts hand it in or get it back.
    BendDescriptor bendDescriptor = noBendDescriptor;
    std::vector<SegmentContent> segments;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("constructedInnerRadius", constructedInnerRadius),
            cereal::make_nvp("resultingInnerRadius", resultingInnerRadius), cereal::make_nvp("bendAngle", bendAngle),
            cereal::make_nvp("bendDescriptor", bendDescriptor),
            cereal::make_nvp("segments", nkserialization::listOf(segments)));
    }
};

// A layer as scripts list it.
struct LayerEntry {
    std::uint32_t descriptor = 0;
    std::int32_t number = 0;
    QString name;

    template <class Archive> void save(Archive& ar) const
    {
        ar(cereal::make_nvp("descriptor", descriptor), cereal::make_nvp("number", number),
            cereal::make_nvp("name", name));
    }
};

struct LayeredExtraData {
    double thickness = 0.0;
    QString name;
    QString material;

    template <class Archive> void save(Archive& ar) const
    {
        ar(cereal::make_nvp("thickness", thickness), cereal::make_nvp("name", name),
            cereal::make_nvp("material", material));
    }
};

} // namespace kelo::backend

namespace nkgeo::d2::scene {

template <class R, template <class> class U, template <class> class F, template <class> class N, bool V, bool X>
void serialize(nkqtbase::QVariantInputArchive<R, U, F, N, V, X>& ar, SceneData& d, std::uint32_t /*version*/)
{
    ar(cereal::make_nvp("material", d.material), cereal::make_nvp("thickness", d.thickness),
        cereal::make_nvp("identifier", d.identifier), cereal::make_nvp("comment", d.comment),
        cereal::make_nvp("globalMaterial", d.globalMaterial));
}

template <class R, template <class> class U, template <class> class F, template <class> class N, bool V, bool X>
void serialize(nkqtbase::QVariantInputArchive<R, U, F, N, V, X>& ar, ObjectData& d, std::uint32_t /*version*/)
{
    ar(cereal::make_nvp("zValue", d.zValue), cereal::make_nvp("bendAngle", d.bendAngle),
        cereal::make_nvp("innerRadius", d.innerRadius), cereal::make_nvp("upperDieGroup", d.upperDieGroup),
        cereal::make_nvp("lowerDieGroup", d.lowerDieGroup), cereal::make_nvp("sharpDeduction", d.sharpDeduction));
}

} // namespace nkgeo::d2::scene
