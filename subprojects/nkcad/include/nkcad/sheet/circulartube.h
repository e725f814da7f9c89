#pragma once
// A detected circular tube: its body and the face uses of its outer cylinder,
// its inner cylinder and the faces joining them (end faces, walls of cut-outs).
// A tube of rectangular section is held the same way: its outer and inner
// surfaces are rings of walls and corners, led by a corner of each
// (nkcad/tube/rectangulartube.h), so that the axis and wall queries hold.

#include <nkcore/classversions.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/point.h>
#include <nkgeo/stored/sequence.h>
#include <nkgeo/vector.h>

#include <cereal/cereal.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/vector.hpp>

#include <cstdint>
#include <memory>
#include <utility>

namespace nkcad {

class CircularTube {
public:
    using FaceUses = nkstd::vector<nkgeo::d3::FaceUseDescriptor>;

    // For loading only.
    CircularTube() = default;
    // Throws std::bad_weak_ptr when no shared handle owns the body.
    CircularTube(const nkgeo::d3::Brep& brep, FaceUses outer, FaceUses inner, FaceUses connecting)
        : m_brep(brep.shared_from_this())
        , m_outer(std::move(outer))
        , m_inner(std::move(inner))
        , m_connecting(std::move(connecting))
    {
    }

    const std::shared_ptr<const nkgeo::d3::Brep>& brep() const { return m_brep; }
    const FaceUses& outerFaceUses() const { return m_outer; }
    const FaceUses& innerFaceUses() const { return m_inner; }
    const FaceUses& connectingFaceUses() const { return m_connecting; }
    // Outer, inner, then connecting face uses, repeats kept.
    FaceUses faceUses() const;

    // The queries fit the faces of the first outer (and first inner) face use.
    // They throw std::bad_variant_access when that face is no cylinder at the
    // tolerance named, and std::out_of_range when the list they read is empty.
    // Tolerance 1.0:
    double outerRadius() const;
    // Unit length.
    nkgeo::Vector3d axisDirection() const;
    // Tolerance 1e-4: outer radius less inner radius.
    double wallThickness() const;
    // Tolerance 1e-4: a point on the axis and that point plus the unit axis direction.
    std::pair<nkgeo::Point3d, nkgeo::Point3d> axis() const;

    template <class Archive> void serialize(Archive& archive, const std::uint32_t version)
    {
        nkcore::refuseNewerClassVersion("nkcad::CircularTube", version);
        archive(cereal::make_nvp("brep", m_brep), cereal::make_nvp("outerFaceUses", nkgeo::stored::sequence(m_outer)),
            cereal::make_nvp("innerFaceUses", nkgeo::stored::sequence(m_inner)),
            cereal::make_nvp("connectingFaceUses", nkgeo::stored::sequence(m_connecting)));
    }

private:
    std::shared_ptr<const nkgeo::d3::Brep> m_brep;
    FaceUses m_outer;
    FaceUses m_inner;
    FaceUses m_connecting;
};

// The tube element's queries under the names the tube updates use.
inline const CircularTube::FaceUses& tubeOuterFaceUses(const CircularTube& tube)
{
    return tube.outerFaceUses();
}
inline double tubeOuterRadius(const CircularTube& tube)
{
    return tube.outerRadius();
}
inline double tubeWallThickness(const CircularTube& tube)
{
    return tube.wallThickness();
}

} // namespace nkcad

CEREAL_CLASS_VERSION(nkcad::CircularTube, 0)
