#pragma once
// The bend graph of a sheet-metal part: one vertex per flange (its flat region
// and feature outlines in the flange's own 2D frame), one edge per bend (the
// developed bend zone in its zone frame and the two frames that place that
// zone in its two flanges).
//
// Zone frame: x runs across the bend from the edge of the flange of
// vertexBendData[0] (x = 0) to the edge of the flange of vertexBendData[1]
// (x = flat width), y runs along the bend line. Every frame held here has
// orthonormal axes, so frames are inverted by transposition.

#include <nkcad/bendgraph/projectedfeature.h>
#include <nkcore/nkgraph/graph.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/area.h>

#include <array>
#include <limits>
#include <map>
#include <memory>
#include <variant>

namespace nkcad {
class Part;
}

namespace nkcad::bendgraph {

using Frame2d = nkgeo::CoordinateSystem2d;

// "No vertex": the side of a bend not yet attached to a flange.
inline constexpr nkgraph::Vertex noVertex = std::numeric_limits<nkgraph::Vertex>::max();

struct VertexData {
    nkgeo::d2::Area area;
    nkstd::vector<ProjectedFeature> projectedFeatures;

    VertexData() = default;
    VertexData(nkgeo::d2::Area a, nkstd::vector<ProjectedFeature> features)
        : area(std::move(a))
        , projectedFeatures(std::move(features))
    {
    }
    // The graph copies its vertex data; areas copy deeply.
    VertexData(const VertexData& other)
        : area(other.area)
        , projectedFeatures(other.projectedFeatures)
    {
    }
    VertexData(VertexData&&) noexcept = default;
    VertexData& operator=(const VertexData& other)
    {
        if (this != &other) {
            area = nkgeo::d2::Area(other.area);
            projectedFeatures = other.projectedFeatures;
        }
        return *this;
    }
    VertexData& operator=(VertexData&&) noexcept = default;
};

struct BendDataStandard {
    // Outer radius: inner radius plus sheet thickness.
    double radius = 0.0;
    // Positive when the unfolded surface lies on the inside of the bend.
    double angle = 0.0;
    // The developed zone in the zone frame.
    nkgeo::d2::Area area;
    // Flat width beyond the developed width; set by the bend deductions.
    double extraLength = 0.0;

    BendDataStandard() = default;
    BendDataStandard(double r, double a, nkgeo::d2::Area zone, double extra)
        : radius(r)
        , angle(a)
        , area(std::move(zone))
        , extraLength(extra)
    {
    }
    BendDataStandard(const BendDataStandard& other)
        : radius(other.radius)
        , angle(other.angle)
        , area(other.area)
        , extraLength(other.extraLength)
    {
    }
    BendDataStandard(BendDataStandard&&) noexcept = default;
    BendDataStandard& operator=(const BendDataStandard& other)
    {
        if (this != &other) {
            radius = other.radius;
            angle = other.angle;
            area = nkgeo::d2::Area(other.area);
            extraLength = other.extraLength;
        }
        return *this;
    }
    BendDataStandard& operator=(BendDataStandard&&) noexcept = default;
};

struct VertexBendData {
    nkgraph::Vertex vertex = noVertex;
    // Places the zone frame in this flange's 2D coordinates.
    Frame2d bendFrame;
};

struct Bend {
    std::variant<BendDataStandard> data;
    // Entry 0 names the edge's source, entry 1 its target.
    std::array<VertexBendData, 2> vertexBendData;
};

struct BendGraphData {
    std::shared_ptr<const nkcad::Part> part;
    std::shared_ptr<std::map<nkgraph::Vertex, nkstd::vector<nkgraph::Vertex>>> bendToSurfaceVertices;
    std::shared_ptr<std::map<nkgraph::Vertex, nkgraph::Vertex>> surfaceToBendVertex;
    // A 3D frame of the unfolded side, from the part's first surface.
    nkgeo::CoordinateSystem3d coordinateSystem;
};

class BendGraph : public nkgraph::Graph<VertexData, Bend, BendGraphData> {
public:
    using Base = nkgraph::Graph<VertexData, Bend, BendGraphData>;
    using Base::Base;

    // A further edge even when the two flanges are joined already: two bends
    // between the same two flanges both belong to the flat pattern.
    nkgraph::Edge addParallelEdge(nkgraph::Vertex u, nkgraph::Vertex v, Bend bend)
    {
        return Base::Container::handle(nkgraph::detail::appendEdge(mutableBoostGraph(), u, v, std::move(bend)));
    }

    template <class Archive> void save(Archive& archive, std::uint32_t version) const;
    template <class Archive> void load(Archive& archive, std::uint32_t version);
};

// Only read from old documents: flanges without feature outlines.
class LegacyBendGraph : public nkgraph::Graph<nkgeo::d2::Area, Bend, BendGraphData> {
public:
    using Base = nkgraph::Graph<nkgeo::d2::Area, Bend, BendGraphData>;
    using Base::Base;

    template <class Archive> void save(Archive& archive, std::uint32_t version) const;
    template <class Archive> void load(Archive& archive, std::uint32_t version);
};

// Frame operations of the bend graph's conventions.
// B applied first, then A.
Frame2d compose(const Frame2d& a, const Frame2d& b);
// The inverse of a frame with orthonormal axes.
Frame2d inverse(const Frame2d& frame);
Frame2d makeFrame2d(double ox, double oy, double xx, double xy, double yx, double yy);
// Origin (w, 0), axes (-1, 0) and (0, -1): the zone frame seen from its far side.
Frame2d flipFrame(double width);

// The bend's standard data; std::bad_variant_access for a valueless variant.
const BendDataStandard& standardData(const Bend& bend);
BendDataStandard& standardData(Bend& bend);
// The side naming the vertex (entry 0 tested first), or null.
const VertexBendData* sideOf(const Bend& bend, nkgraph::Vertex vertex);
// radius - thickness for a positive angle, radius otherwise.
double unfoldedRadius(const BendDataStandard& bend, double thickness);
// |angle| * unfolded radius.
double developedWidth(const BendDataStandard& bend, double thickness);
// Developed width plus extraLength.
double flatWidth(const BendDataStandard& bend, double thickness);
// The bend frame seen from flange v, origin on v's edge, x pointing into the
// zone. nkcad::Exception when no side of the bend names v.
Frame2d bendFrameFrom(const Bend& bend, nkgraph::Vertex v, double thickness);

} // namespace nkcad::bendgraph
