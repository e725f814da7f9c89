#include <kelo/base/cam/stored/twodimrepresentationstored.h>
#include <nkcore/classversions.h>
#include <nkcore/nkexception.h>
#include <nkcore/nkgraph/stored/edge.h>
#include <nkgeo/d2/stored/polygon.h>
#include <nkgeo/stored/sequence.h>
#include <nkgeo/stored/values.h>
#include <nkgeo/stored/writtenversions.h>

#include <cereal/archives/portable_binary.hpp>

#include <cmath>

namespace kelo::cam {

using cereal::PortableBinaryInputArchive;
using cereal::PortableBinaryOutputArchive;
using nkgeo::stored::loadCount;
using nkgeo::stored::serializeEach;

namespace storedrep {

struct StoredMultiPart {
    kelo::cam::nestingdata::MultiPart& value;
};
struct StoredPart {
    kelo::cam::nestingdata::Part& value;
};
struct StoredMultiBoundary {
    kelo::cam::nestingdata::MultiBoundary& value;
};
struct StoredBoundary {
    kelo::cam::nestingdata::Boundary& value;
};
struct StoredNesting {
    kelo::cam::nestingdata::api::Nesting& value;
};
struct StoredNestedPart {
    kelo::cam::nestingdata::api::NestedPart& value;
};
// Read only.
struct LegacyNestingResult {
    std::vector<kelo::cam::nestingdata::api::Nesting>& value;
};
// Not empty: the archive would skip an empty record unread.
struct LegacyTwoDimRepBendLine {
    nkgeo::d2::Segment segment;
};

} // namespace storedrep
} // namespace kelo::cam

NK_CLASS_VERSION(kelo::cam::storedrep::StoredMultiPart)
NK_CLASS_VERSION(kelo::cam::storedrep::StoredPart)
NK_CLASS_VERSION(kelo::cam::storedrep::StoredMultiBoundary)
NK_CLASS_VERSION(kelo::cam::storedrep::StoredBoundary)
NK_CLASS_VERSION(kelo::cam::storedrep::StoredNesting)
NK_CLASS_VERSION(kelo::cam::storedrep::StoredNestedPart)
NK_CLASS_VERSION(kelo::cam::storedrep::LegacyNestingResult)
NK_CLASS_VERSION(kelo::cam::storedrep::LegacyTwoDimRepBendLine)

namespace kelo::cam::storedrep {

template <class Archive, class T> void serializeValues(Archive& ar, std::vector<T>& list)
{
    serializeEach(ar, list, [&](T& value) { nkgeo::stored::archiveRecord(ar, value); });
}

template <class Archive> void serialize(Archive& ar, StoredPart& s, std::uint32_t version)
{
    ar(s.value.iop, s.value.area, s.value.inputIndex);
    if (version >= 1) {
        ar(s.value.tag);
    } else {
        s.value.tag = 0;
    }
}

// Older forms kept parallel lists; a list shorter than the outlines is damaged data.
void requireParallel(std::size_t outlines, std::size_t values)
{
    if (values != outlines) {
        throw NKCerealException("Nesting parts: the stored lists differ in length");
    }
}

template <class Archive> void serialize(Archive& ar, StoredMultiPart& s, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        if (version < 3) {
            std::vector<nkgeo::d2::InnerOuterPolygon> outlines;
            serializeValues(ar, outlines);
            kelo::cam::nestingdata::MultiPart parts(outlines.size());
            if (version == 2) {
                std::vector<std::int32_t> indices;
                std::vector<double> areas;
                serializeValues(ar, indices);
                serializeValues(ar, areas);
                requireParallel(outlines.size(), indices.size());
                requireParallel(outlines.size(), areas.size());
                for (std::size_t i = 0; i < parts.size(); ++i) {
                    parts[i].inputIndex = indices[i];
                    parts[i].area = areas[i];
                }
            } else if (version == 1) {
                std::vector<std::uint64_t> indices;
                serializeValues(ar, indices);
                requireParallel(outlines.size(), indices.size());
                for (std::size_t i = 0; i < parts.size(); ++i) {
                    parts[i].inputIndex = static_cast<std::int32_t>(static_cast<std::uint32_t>(indices[i]));
                }
            } else {
                for (std::size_t i = 0; i < parts.size(); ++i) {
                    parts[i].inputIndex = static_cast<std::int32_t>(i);
                }
            }
            for (std::size_t i = 0; i < parts.size(); ++i) {
                parts[i].iop = std::move(outlines[i]);
                if (version != 2) {
                    parts[i].area = parts[i].iop.area();
                }
            }
            s.value = std::move(parts);
            return;
        }
    }
    serializeEach(ar, s.value, [&](kelo::cam::nestingdata::Part& part) {
        StoredPart stored { part };
        ar(stored);
    });
}

template <class Archive> void serialize(Archive& ar, StoredBoundary& s, std::uint32_t version)
{
    ar(s.value.polygon, s.value.area);
    if (version >= 1) {
        ar(s.value.tag);
    } else {
        s.value.tag = 0;
    }
}

template <class Archive> void serialize(Archive& ar, StoredMultiBoundary& s, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        if (version < 2) {
            std::vector<nkgeo::d2::Polygon> polygons;
            serializeValues(ar, polygons);
            kelo::cam::nestingdata::MultiBoundary boundaries(polygons.size());
            std::vector<double> areas;
            if (version == 1) {
                serializeValues(ar, areas);
                requireParallel(polygons.size(), areas.size());
            }
            for (std::size_t i = 0; i < boundaries.size(); ++i) {
                boundaries[i].area = version == 1 ? areas[i] : std::abs(polygons[i].signedArea());
                boundaries[i].polygon = std::move(polygons[i]);
            }
            s.value = std::move(boundaries);
            return;
        }
    }
    serializeEach(ar, s.value, [&](kelo::cam::nestingdata::Boundary& boundary) {
        StoredBoundary stored { boundary };
        ar(stored);
    });
}

template <class Archive> void serialize(Archive& ar, StoredNestedPart& s, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        nkcore::refuseNewerClassVersion("kelo::cam::storedrep::StoredNestedPart", version);
    }
    ar(s.value.partIndex, s.value.transformation);
}

template <class Archive> void serialize(Archive& ar, StoredNesting& s, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        nkcore::refuseNewerClassVersion("kelo::cam::storedrep::StoredNesting", version);
    }
    ar(s.value.targetBoundaryIndex);
    serializeEach(ar, s.value.nestedParts, [&](kelo::cam::nestingdata::api::NestedPart& part) {
        StoredNestedPart stored { part };
        ar(stored);
    });
    ar(s.value.multiplicity);
}

template <class Archive>
void serializeNestings(Archive& ar, std::vector<kelo::cam::nestingdata::api::Nesting>& nestings)
{
    serializeEach(ar, nestings, [&](kelo::cam::nestingdata::api::Nesting& nesting) {
        StoredNesting stored { nesting };
        ar(stored);
    });
}

template <class Archive> void serialize(Archive& ar, LegacyNestingResult& s, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        nkcore::refuseNewerClassVersion("kelo::cam::storedrep::LegacyNestingResult", version);
    }
    serializeNestings(ar, s.value);
}

template <class Archive> void serialize(Archive& ar, LegacyTwoDimRepBendLine& line, std::uint32_t version)
{
    ar(line.segment);
    if (version >= 2) {
        std::int32_t bend = 0;
        ar(bend);
    } else {
        nkgraph::Edge first;
        nkgraph::Edge second;
        ar(first, second);
    }
    if (version >= 1) {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        ar(a, b);
    }
}

// Reads a dropped list; true when it held anything.
bool skipBendLines(PortableBinaryInputArchive& ar)
{
    const auto count = loadCount(ar);
    for (cereal::size_type i = 0; i < count; ++i) {
        LegacyTwoDimRepBendLine line;
        ar(line);
    }
    return count != 0;
}

bool skipContours(PortableBinaryInputArchive& ar)
{
    const auto count = loadCount(ar);
    for (cereal::size_type i = 0; i < count; ++i) {
        nkgeo::d2::InnerOuterPolygon contour;
        ar(contour);
    }
    return count != 0;
}

template <class Archive> void serializeResult(Archive& ar, NestingResult& result, std::uint32_t version)
{
    StoredMultiPart parts { result.parts };
    StoredMultiBoundary boundaries { result.boundaries };
    nkgeo::stored::archiveRecord(ar, parts);
    nkgeo::stored::archiveRecord(ar, boundaries);
    if constexpr (Archive::is_loading::value) {
        if (version == 0) {
            LegacyNestingResult legacy { result.nestings };
            ar(legacy);
            return;
        }
    }
    serializeNestings(ar, result.nestings);
}

} // namespace kelo::cam::storedrep

namespace kelo::cam {

using namespace storedrep;

void save(PortableBinaryOutputArchive& ar, const NestingResult& result, std::uint32_t version)
{
    // The shared helpers serve both directions; saving leaves the result
    // unchanged, so it is written in place, not copied.
    serializeResult(ar, const_cast<NestingResult&>(result), version);
}

void load(PortableBinaryInputArchive& ar, NestingResult& result, std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("kelo::cam::NestingResult", version);
    NestingResult read;
    serializeResult(ar, read, version);
    result = std::move(read);
}

void save(PortableBinaryOutputArchive& ar, const TwoDimRepresentation& rep, std::uint32_t)
{
    // The shared helpers serve both directions; saving leaves the
    // representation unchanged, so it is written in place, not copied.
    auto& copy = const_cast<TwoDimRepresentation&>(rep);
    serializeValues(ar, copy.innerOuterPolygons);
    serializeEach(ar, copy.bendLines, [&](nkgeo::d2::Path& path) { nkgeo::d2::save(ar, path); });
    serializeEach(
        ar, copy.bendZones, [&](std::vector<nkgeo::d2::InnerOuterPolygon>& zone) { serializeValues(ar, zone); });
    nkgeo::stored::saveRecord(ar, copy.nestingResult);
    nkgeo::stored::saveRecord(ar, copy.transformation);
    ar(copy.engravings);
}

void load(PortableBinaryInputArchive& ar, TwoDimRepresentation& rep, std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("kelo::cam::TwoDimRepresentation", version);
    TwoDimRepresentation read;
    serializeValues(ar, read.innerOuterPolygons);
    if (version >= 6) {
        serializeEach(ar, read.bendLines, [&](nkgeo::d2::Path& path) { nkgeo::d2::load(ar, path); });
        serializeEach(
            ar, read.bendZones, [&](std::vector<nkgeo::d2::InnerOuterPolygon>& zone) { serializeValues(ar, zone); });
        ar(read.nestingResult, read.transformation, read.engravings);
        rep = std::move(read);
        return;
    }
    bool dropped = skipBendLines(ar);
    if (version == 0) {
        // The first of the two older contour lists never counts as dropped geometry.
        skipContours(ar);
    }
    dropped = skipContours(ar) || dropped;
    if (version >= 3) {
        ar(read.nestingResult);
    }
    if (version >= 4) {
        ar(read.transformation);
    }
    if (version >= 5) {
        ar(read.engravings);
    }
    read.legacyGeometryDropped = dropped;
    rep = std::move(read);
}

} // namespace kelo::cam
