/*
 * Gives each kind of topology id its own tag type, so that ids of different kinds are distinct
 * types; the tags stay incomplete because they serve only as template arguments.
 */
#pragma once
// Strong ids of the topology of a body.

#include <nkcore/nkstrongtype.h>

namespace nkgeo::d3 {

struct FaceDescriptorTag;
struct FaceUseDescriptorTag;
struct EdgeUseDescriptorTag;
struct LoopUseDescriptorTag;

using FaceDescriptor = NKStrongTypeBaseMinimal<unsigned int, FaceDescriptorTag>;
using FaceUseDescriptor = NKStrongTypeBaseMinimal<unsigned int, FaceUseDescriptorTag>;
using EdgeUseDescriptor = NKStrongTypeBaseMinimal<unsigned int, EdgeUseDescriptorTag>;
using LoopUseDescriptor = NKStrongTypeBaseMinimal<unsigned int, LoopUseDescriptorTag>;

} // namespace nkgeo::d3
