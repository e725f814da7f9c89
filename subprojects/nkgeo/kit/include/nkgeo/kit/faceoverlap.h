#pragma once
// Where one face, moved onto the plane of another, covers it.

#include <nkgeo/kit/indexedbody.h>
#include <nkgeo/vector.h>

#include <cstdint>
#include <optional>

namespace nkgeo::kit {

// The number of edges that bound the common part of the plane face faceA,
// moved by the translation (its offset along its normal, for a translation
// along the normal), and the face faceB: 0 where they do not overlap, or meet
// only along an edge or in a point. None when faceA does not lie on a plane
// (its surface has no offset here) or the kit fails.
std::optional<std::size_t> commonEdgeCountAfterOffset(
    const IndexedBody& body, std::uint32_t faceA, std::uint32_t faceB, const Vector3d& translation);

} // namespace nkgeo::kit
