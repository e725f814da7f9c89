#pragma once
// The stored form of flat representations (version 6 written; 0 to 5 read,
// older bend lines and contour lists dropped) and of nesting results
// (version 1; version 0 wrapped the nestings). Overlapping areas are not
// stored.

#include <kelo/base/cam/twodimrepresentation.h>
#include <nkcore/classversions.h>

#include <cereal/cereal.hpp>

#include <cstdint>

namespace cereal {
class PortableBinaryOutputArchive;
class PortableBinaryInputArchive;
} // namespace cereal

namespace kelo::cam {

void save(cereal::PortableBinaryOutputArchive& archive, const TwoDimRepresentation& rep, std::uint32_t version);
void load(cereal::PortableBinaryInputArchive& archive, TwoDimRepresentation& rep, std::uint32_t version);

void save(cereal::PortableBinaryOutputArchive& archive, const NestingResult& result, std::uint32_t version);
void load(cereal::PortableBinaryInputArchive& archive, NestingResult& result, std::uint32_t version);

} // namespace kelo::cam

NK_CLASS_VERSION(kelo::cam::TwoDimRepresentation)
NK_CLASS_VERSION(kelo::cam::NestingResult)
