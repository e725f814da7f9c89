/*
 * Writes part and boundary records with cereal, in their current form and in layouts of lower
 * class versions, and reads the bytes back as the current nknest types. The old layouts are local
 * structs that have a save method alone, so they can be written but not read. Writing one type and
 * reading another works because the portable binary archive stores class versions and values but
 * no type names. The class version in front of a record is therefore the reader's one hint at the
 * layout that follows.
 */
#include <nkgeo/nest/polygonfrompoints.h>

#include <cereal/archives/portable_binary.hpp>
#include <gtest/gtest.h>
#include <nknest/storedrecords.h>

#include <cmath>
#include <sstream>

namespace {

nkgeo::d2::Polygon square(double x, double size)
{
    return nkgeo::d2::polygonFromPoints({ { x, 0 }, { x + size, 0 }, { x + size, size }, { x, size } }, 1.0);
}

// The area is 10 * 10 - 3 * 3 = 91, which the tests expect both where an area is stored and where
// it has to be computed. The hole starts at y = 0 and so shares a piece of the outer square's
// lower edge.
nkgeo::d2::InnerOuterPolygon framed(double x)
{
    nkgeo::d2::InnerOuterPolygon iop;
    iop.outerPolygon = square(x, 10);
    iop.innerPolygons.push_back(nkgeo::d2::oriented(square(x + 2, 3), -1));
    return iop;
}

// The layouts older program versions wrote, each under the class version given.
template <int Version, class Index> struct OldParts {
    std::vector<nkgeo::d2::InnerOuterPolygon> polygons;
    std::vector<Index> indices;
    std::vector<double> areas;
    // The version cereal passes in is ignored and the template argument decides the layout, so
    // Version and the number given to CEREAL_CLASS_VERSION must agree. Each list carries its own
    // count, and nothing here makes the lists equally long.
    template <class Archive> void save(Archive& ar, std::uint32_t) const
    {
        nkgeo::stored::saveCount(ar, polygons.size());
        for (const auto& p : polygons) {
            ar(p);
        }
        if (Version >= 1) {
            nkgeo::stored::saveCount(ar, indices.size());
            for (auto i : indices) {
                ar(i);
            }
        }
        if (Version == 2) {
            nkgeo::stored::saveCount(ar, areas.size());
            for (double a : areas) {
                ar(a);
            }
        }
    }
};

struct OldBoundaries {
    std::vector<nkgeo::d2::Polygon> polygons;
    template <class Archive> void save(Archive& ar, std::uint32_t) const
    {
        nkgeo::stored::saveCount(ar, polygons.size());
        for (const auto& p : polygons) {
            ar(p);
        }
    }
};

// A part record of class version 0: no mass.
struct OldPart {
    nkgeo::d2::InnerOuterPolygon iop;
    double area = 0;
    std::int32_t inputIndex = 0;
    template <class Archive> void save(Archive& ar, std::uint32_t) const { ar(iop, area, inputIndex); }
};
// The container is registered with version 3 and its part records with version 0, so the reader
// has to follow the two versions independently.
struct PartsOfOldPart {
    std::vector<OldPart> parts;
    template <class Archive> void save(Archive& ar, std::uint32_t) const
    {
        nkgeo::stored::saveCount(ar, parts.size());
        for (const auto& p : parts) {
            ar(p);
        }
    }
};

template <class T> std::string write(const T& value)
{
    // The inner scope destroys the archive before the string is taken, because cereal promises
    // complete output only after the archive's destruction.
    std::ostringstream out;
    {
        cereal::PortableBinaryOutputArchive ar(out);
        ar(value);
    }
    return out.str();
}

template <class T> T read(const std::string& bytes)
{
    std::istringstream in(bytes);
    cereal::PortableBinaryInputArchive ar(in);
    T value;
    ar(value);
    return value;
}

} // namespace

// CEREAL_CLASS_VERSION is a macro, and the comma in OldParts<0, std::uint64_t> would split its
// first argument, so each layout gets a plain name. The index width belongs to the layout too: 64
// bits in version 1, 32 bits in version 2.
struct OldPartsV0 : OldParts<0, std::uint64_t> { };
struct OldPartsV1 : OldParts<1, std::uint64_t> { };
struct OldPartsV2 : OldParts<2, std::int32_t> { };
struct OldPartsV2Short : OldParts<2, std::int32_t> { };
CEREAL_CLASS_VERSION(OldPartsV0, 0)
CEREAL_CLASS_VERSION(OldPartsV1, 1)
CEREAL_CLASS_VERSION(OldPartsV2, 2)
CEREAL_CLASS_VERSION(OldPartsV2Short, 2)
CEREAL_CLASS_VERSION(OldBoundaries, 0)
CEREAL_CLASS_VERSION(OldPart, 0)
CEREAL_CLASS_VERSION(PartsOfOldPart, 3)

TEST(StoredRecords, CurrentFormsReadBackEqual)
{
    nknest::MultiPart parts;
    parts.parts.push_back({ framed(0), 91.0, 2.5, 7 });
    parts.parts.push_back({ framed(20), 91.0, 0.0, -1 });
    nknest::MultiBoundary boundaries;
    boundaries.boundaries.push_back({ square(0, 100), 10000.0, 40.0 });

    const auto back = read<nknest::MultiPart>(write(parts));
    ASSERT_EQ(back.parts.size(), 2u);
    // Doubles are stored bit for bit, so exact equality is right here. The input indices 7 and -1
    // differ from the positions 0 and 1, which shows that they come from the bytes.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back.parts[i].iop, parts.parts[i].iop);
        EXPECT_EQ(back.parts[i].area, parts.parts[i].area);
        EXPECT_EQ(back.parts[i].mass, parts.parts[i].mass);
        EXPECT_EQ(back.parts[i].inputIndex, parts.parts[i].inputIndex);
    }
    const auto b = read<nknest::MultiBoundary>(write(boundaries));
    ASSERT_EQ(b.boundaries.size(), 1u);
    EXPECT_EQ(b.boundaries[0].polygon, boundaries.boundaries[0].polygon);
    EXPECT_EQ(b.boundaries[0].maxWeight, 40.0);
    EXPECT_TRUE(read<nknest::MultiPart>(write(nknest::MultiPart {})).parts.empty());
}

TEST(StoredRecords, OlderVersionsAreBroughtToTheCurrentRecords)
{
    OldPartsV0 v0;
    // Version 0 holds polygons alone: the index must come from the position and the area from the
    // geometry, hence the tolerance.
    v0.polygons = { framed(0), framed(20), framed(40) };
    const auto parts0 = read<nknest::MultiPart>(write(v0));
    ASSERT_EQ(parts0.parts.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(parts0.parts[i].inputIndex, static_cast<std::int32_t>(i));
        EXPECT_NEAR(parts0.parts[i].area, 91.0, 1e-9);
        EXPECT_EQ(parts0.parts[i].mass, 0.0);
    }

    // A 64-bit index keeps its low half: 2^32 + 1 is index 1.
    OldPartsV1 v1;
    v1.polygons = { framed(0) };
    v1.indices = { (std::uint64_t { 1 } << 32) + 1 };
    EXPECT_EQ(read<nknest::MultiPart>(write(v1)).parts.at(0).inputIndex, 1);

    OldPartsV2 v2;
    v2.polygons = { framed(0), framed(20) };
    // These values contradict position and geometry on purpose of the check: a reader that
    // renumbered the parts would give 1 instead of 6, and one that recomputed the area 91 instead
    // of 2.5.
    v2.indices = { 5, 6 };
    v2.areas = { 1.5, 2.5 };
    const auto parts2 = read<nknest::MultiPart>(write(v2));
    ASSERT_EQ(parts2.parts.size(), 2u);
    EXPECT_EQ(parts2.parts[1].inputIndex, 6);
    EXPECT_EQ(parts2.parts[1].area, 2.5);

    // An index list shorter than the polygon list is a damaged archive.
    OldPartsV2Short shortList;
    shortList.polygons = { framed(0), framed(20) };
    shortList.indices = { 5 };
    shortList.areas = { 1.5, 2.5 };
    EXPECT_THROW(read<nknest::MultiPart>(write(shortList)), NKCerealException);

    // Part records of class version 0 carry no mass.
    PartsOfOldPart noMass;
    noMass.parts = { { framed(0), 91.0, 3 }, { framed(20), 91.0, 4 } };
    const auto parts3 = read<nknest::MultiPart>(write(noMass));
    ASSERT_EQ(parts3.parts.size(), 2u);
    EXPECT_EQ(parts3.parts[1].inputIndex, 4);
    EXPECT_EQ(parts3.parts[1].mass, 0.0);

    OldBoundaries b0;
    // The area 30 * 30 = 900 is not in the bytes and has to be computed, while the absent weight
    // limit reads as 0.
    b0.polygons = { square(0, 30) };
    const auto boundaries = read<nknest::MultiBoundary>(write(b0));
    ASSERT_EQ(boundaries.boundaries.size(), 1u);
    EXPECT_NEAR(boundaries.boundaries[0].area, 900.0, 1e-9);
    EXPECT_EQ(boundaries.boundaries[0].maxWeight, 0.0);
}
