/*
 * Fixes the stored form of bodies: which bytes are written, which older layouts still load, and
 * what is refused. Bodies go through cereal archives in memory and are then compared by topology,
 * colours and computed results. Those results are computed on demand, and only finished ones are
 * stored, so a test calls get() before saving whatever it wants in the archive. After loading,
 * readyValue tells whether a result came with the archive, since get() would compute it. The last
 * tests damage whole archives and accept either an orderly refusal or bodies that can be used.
 */
#include "fixtures.h"

#include <kelo/testing/archivebytes.h>
#include <kelo/testing/damagedbytes.h>
#include <kelo/testing/fixtures.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/prebrep.h>
#include <nkgeo/d3/stepimport.h>
#include <nkgeo/kit/primitives.h>
#include <nkgeo/stored/sequence.h>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/archives/xml.hpp>
#include <cereal/types/vector.hpp>
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <sstream>

using namespace nkgeo;
using namespace nkgeo::d3;

namespace {

using Bodies = std::vector<std::shared_ptr<const Brep>>;

// The inner block destroys the archive before the text is taken, because cereal's XML archive
// writes its document only when it is destroyed.
template <class Out> std::string saved(const Bodies& bodies)
{
    std::ostringstream os;
    {
        Out out(os);
        out(cereal::make_nvp("bodies", bodies));
    }
    return os.str();
}

// Read as the program's own lists are read: a damaged count must not reserve
// storage for the count it states.
struct LoadedBodies {
    std::vector<std::shared_ptr<Brep>> bodies;
    template <class Archive> void load(Archive& ar)
    {
        // One element is appended per step and read in place, so the list grows only as far as the
        // input really delivers bodies.
        nkgeo::stored::loadEach(bodies, nkgeo::stored::loadCount(ar), [&] {
            bodies.emplace_back();
            ar(bodies.back());
        });
    }
};

// The name has to be the one used for saving, since the XML archive looks members up by name. The
// bodies are read as mutable and handed out as const.
template <class In> Bodies loaded(const std::string& text)
{
    std::istringstream is(text);
    In in(is);
    LoadedBodies list;
    in(cereal::make_nvp("bodies", list));
    return Bodies(list.bodies.begin(), list.bodies.end());
}

// Returns null both when the fixture can't be read and when the import yields nothing, so callers
// test the pointer first. An import without a single body throws from at(0) instead.
std::shared_ptr<const Brep> importedBody(const std::string& file)
{
    const std::string text = fixtures::read(file);
    if (text.empty()) {
        return nullptr;
    }
    const auto root = readStep(text);
    return root ? root->collectPreBreps().at(0)->brep() : nullptr;
}

// Sides 1, 2 and 3 give the numbers used below: 6 faces, 12 triangles and an upper z of 3.
std::shared_ptr<Brep> boxBody()
{
    return Brep::create(
        std::make_shared<BrepSharedData>(std::make_unique<BrepTopology>(kit::makeBox(Point3d(0, 0, 0), 1, 2, 3))));
}

// Keeps the stream's default precision, unlike storedText further down, which sets 19 digits to
// match what an archive holds.
std::string bodyText(const Brep& brep)
{
    std::ostringstream os;
    brep.sharedData()->save(os);
    return os.str();
}

// Archive builders of the older stored forms.
template <std::uint32_t V> struct OldBrep {
    std::string str;
    std::vector<Vector3d> colors;
    template <class Archive> void save(Archive& ar, std::uint32_t) const
    {
        // V selects the layout: 0 to 2 write the text and an empty mesh pointer, with area, volume
        // and centroid added from 1 on; higher values write a shared data object and the colours.
        // So OldBrep<5> has the layout of 3 and differs only in its version number.
        if constexpr (V <= 2) {
            ar(cereal::make_nvp("str", str), cereal::make_nvp("polyBrep", std::unique_ptr<PolyBrep>()));
            if constexpr (V >= 1) {
                ar(d3::detail::LegacyAvc { 1, 2, Point3d(3, 4, 5) });
            }
        } else {
            auto bsd = std::make_shared<d3::detail::LegacyBsd>();
            bsd->str = str;
            ar(cereal::make_nvp("BrepSharedData", bsd), cereal::make_nvp("colors", colors));
        }
    }
};

template <class T> std::shared_ptr<Brep> loadBuilt(const T& old)
{
    std::stringstream ss;
    {
        cereal::PortableBinaryOutputArchive out(ss);
        out(std::make_shared<T>(old));
    }
    cereal::PortableBinaryInputArchive in(ss);
    std::shared_ptr<Brep> brep;
    in(brep);
    return brep;
}

} // namespace

// cereal writes this number ahead of the first object of the class, and the Brep loader receives
// it as the version that selects the layout.
CEREAL_CLASS_VERSION(OldBrep<0>, 0)
CEREAL_CLASS_VERSION(OldBrep<1>, 1)
CEREAL_CLASS_VERSION(OldBrep<2>, 2)
CEREAL_CLASS_VERSION(OldBrep<3>, 3)
CEREAL_CLASS_VERSION(OldBrep<5>, 5)

TEST(BrepStoredForm, ImportedModelSurvivesWithTopologyMeshAndResults)
{
    const auto brep = importedBody("step/sm_hat_bracket_t2.step");
    if (!brep) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("step/sm_hat_bracket_t2.step");
    }
    // These three calls compute the results that must turn up in the archive. The tight box is
    // left out on purpose, to show that saving doesn't compute it.
    const PolyBrep& mesh = brep->sharedData()->polyBrep.get();
    const auto values = brep->sharedData()->areaVolumeCentroid.get();
    const auto box = brep->sharedData()->boundingBox.get();
    // The copy is a second body over the same shared data, which the pointer comparison after
    // loading depends on.
    const auto copy = makeSharedBrep(*brep);

    const std::string binary = saved<cereal::PortableBinaryOutputArchive>({ brep, copy });
    for (const Bodies& back : { loaded<cereal::PortableBinaryInputArchive>(binary),
             loaded<cereal::XMLInputArchive>(saved<cereal::XMLOutputArchive>({ brep, copy })) }) {
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[0]->sharedData(), back[1]->sharedData()) << "shared data stored once, shared again";
        const auto& data = *back[0]->sharedData();
        EXPECT_TRUE(data.topology() == brep->topology());
        // Has to be asked before any get(), which would compute a missing mesh and hide that it
        // wasn't stored.
        ASSERT_NE(readyValue(data.polyBrep), nullptr) << "loaded results count as computed";
        EXPECT_EQ(*readyValue(data.polyBrep), mesh);
        ASSERT_NE(readyValue(data.areaVolumeCentroid), nullptr);
        EXPECT_EQ(*readyValue(data.areaVolumeCentroid), values);
        EXPECT_EQ(data.boundingBox.get(), box);
        EXPECT_EQ(readyValue(data.tightBoundingBox), nullptr) << "never computed, stored as absent";
        EXPECT_EQ(back[0]->defaultFaceColors(), brep->defaultFaceColors());
    }
    // A load followed by a save keeps everything that was stored.
    const auto again = loaded<cereal::PortableBinaryInputArchive>(
        saved<cereal::PortableBinaryOutputArchive>(loaded<cereal::PortableBinaryInputArchive>(binary)));
    ASSERT_NE(readyValue(again[0]->sharedData()->polyBrep), nullptr);
    EXPECT_EQ(*readyValue(again[0]->sharedData()->polyBrep), mesh);
    EXPECT_EQ(*readyValue(again[0]->sharedData()->areaVolumeCentroid), values);
    EXPECT_EQ(*readyValue(again[0]->sharedData()->boundingBox), box);
}

using Bytes = kelo::testing::ArchiveBytes;
using kelo::testing::portableBinary;

// A point or vector: its three coordinates.
template <class P> Bytes& xyz(Bytes& b, const P& p)
{
    return b.f64(p.x()).f64(p.y()).f64(p.z());
}

// The body text as the stored form takes it: 19 significant digits.
std::string storedText(const Brep& brep)
{
    std::ostringstream os;
    os.precision(19);
    brep.sharedData()->save(os);
    return os.str();
}

// cereal sets the top bit of a shared pointer's id where the object itself follows, and writes the
// bare id for later references: shared data number 2 is 0x80000002 the first time and 2 after
// that.
constexpr std::uint32_t firstOccurrence = 0x80000000u;

// Writes the count, then one colour per face. The vector's class version stands once in an
// archive, before the first vector, so versionWritten has to be true as soon as an earlier colour
// or normal has brought it.
Bytes& colors(Bytes& b, const Brep& brep, bool versionWritten)
{
    b.u64(brep.faceCount());
    for (std::uint32_t f = 0; f < brep.faceCount(); ++f) {
        if (f == 0 && !versionWritten) {
            b.u32(0);
        }
        xyz(b, brep.faceColor(FaceDescriptor(f)));
    }
    return b;
}

// Two bodies over one shared data, saved before anything was computed: the
// first body's id and class version 4, the shared data's id, class version 0
// and text, four absent results, the colours; the second body is its id, the
// shared data's reference and its colours.
TEST(BrepStoredForm, BytesOfBodiesSharingTheirDataWithNothingComputed)
{
    const auto first = boxBody();
    const auto second = Brep::create(std::const_pointer_cast<BrepSharedData>(first->sharedData()));
    const std::shared_ptr<const Brep> a = first;
    const std::shared_ptr<const Brep> b = second;
    Bytes expected;
    // Ids are given in order of first appearance: 1 for the first body, 2 for its shared data, 3
    // for the second body.
    expected.u32(firstOccurrence | 1).u32(4).u32(firstOccurrence | 2).u32(0).text(storedText(*first));
    // One flag per result: 1 says it is absent, 0 that its value follows.
    expected.u8(1).u8(1).u8(1).u8(1);
    colors(expected, *first, false);
    // The class version 4 isn't repeated for the second body, and the bare 2 points back to the
    // data already written.
    expected.u32(firstOccurrence | 3).u32(2);
    colors(expected, *second, true);
    EXPECT_EQ(portableBinary(a, b), expected.str());

    // The bytes put together by hand are also read, so reader and writer are both held to the same
    // layout.
    std::istringstream is(expected.str());
    cereal::PortableBinaryInputArchive ar(is);
    std::shared_ptr<Brep> backA;
    std::shared_ptr<Brep> backB;
    ar(backA, backB);
    ASSERT_TRUE(backA && backB);
    EXPECT_EQ(backA->sharedData(), backB->sharedData());
    EXPECT_EQ(backA->faceCount(), 6u);
}

// With every result computed: the mesh at class version 3 in the member order
// vertices, triangles (class version 1), edges, triangle faces, box, normals,
// per-face triangles; then area, volume and centroid, both boxes, the colours.
TEST(BrepStoredForm, BytesOfABodyWithItsResults)
{
    const std::shared_ptr<const Brep> body = boxBody();
    const auto& data = *body->sharedData();
    // All four results are requested before the body is saved; one that wasn't finished would be
    // written as a single flag.
    const PolyBrep& mesh = data.polyBrep.get();
    const auto values = data.areaVolumeCentroid.get();
    const auto box = data.boundingBox.get();
    const auto tight = data.tightBoundingBox.get();
    // The class versions are written with the first element, so empty lists would leave them out
    // and test less of the layout.
    ASSERT_FALSE(mesh.polyVertices.empty());
    ASSERT_FALSE(mesh.polyEdges.empty());

    Bytes b;
    b.u32(firstOccurrence | 1).u32(4).u32(firstOccurrence | 2).u32(0).text(storedText(*body));
    b.u8(0).u32(3).u64(mesh.polyVertices.size());
    for (std::size_t i = 0; i < mesh.polyVertices.size(); ++i) {
        if (i == 0) {
            b.u32(0).u32(0); // vertex and point class versions
        }
        xyz(b, mesh.polyVertices[i].point);
    }
    b.u64(mesh.polyTriangles.size());
    for (std::size_t i = 0; i < mesh.polyTriangles.size(); ++i) {
        if (i == 0) {
            b.u32(1);
        }
        // A triangle always has three vertices and three normals, so no count precedes them; an
        // edge below varies in length and states its own.
        for (const auto v : mesh.polyTriangles[i].polyVertexDescriptorTriangle) {
            b.u32(v.value());
        }
        for (const auto n : mesh.polyTriangles[i].polyNormalDescriptorTriangle) {
            b.u32(n.value());
        }
    }
    b.u64(mesh.polyEdges.size());
    for (std::size_t i = 0; i < mesh.polyEdges.size(); ++i) {
        if (i == 0) {
            b.u32(0);
        }
        b.u64(mesh.polyEdges[i].polyVertexDescriptors.size());
        for (const auto v : mesh.polyEdges[i].polyVertexDescriptors) {
            b.u32(v.value());
        }
    }
    b.u64(mesh.polyTriangleDescriptorToFaceDescriptor.size());
    for (const auto f : mesh.polyTriangleDescriptorToFaceDescriptor) {
        b.u32(f.value());
    }
    // The zero is the box's class version. It appears only here, so the two boxes near the end
    // follow their flags directly; the point's version already came with the first vertex.
    xyz(xyz(b.u32(0), mesh.boundingBox.lower), mesh.boundingBox.upper);
    b.u64(mesh.polyNormals.size());
    for (std::size_t i = 0; i < mesh.polyNormals.size(); ++i) {
        if (i == 0) {
            // The vector's version is written here, which is why the colours at the end are
            // written with versionWritten set.
            b.u32(0).u32(0); // normal and vector class versions
        }
        xyz(b, mesh.polyNormals[i].normal);
    }
    b.u64(mesh.faceDescriptorToPolyTriangleDescriptors.size());
    for (const auto& triangles : mesh.faceDescriptorToPolyTriangleDescriptors) {
        b.u64(triangles.size());
        for (const auto t : triangles) {
            b.u32(t.value());
        }
    }
    // Flag 0 for a present result, then the class version of the three values, then the values
    // themselves.
    xyz(b.u8(0).u32(0).f64(values.area).f64(values.volume), values.centroid);
    xyz(xyz(b.u8(0), box.lower), box.upper);
    xyz(xyz(b.u8(0), tight.lower), tight.upper);
    colors(b, *body, true);
    EXPECT_EQ(portableBinary(body), b.str());
}

TEST(BrepStoredForm, PendingAndFailedResultsAreStoredAsAbsent)
{
    auto brep = boxBody();
    auto data = std::const_pointer_cast<BrepSharedData>(brep->sharedData());
    // A future holding an exception is ready but has no value. Saving must neither rethrow the
    // exception nor store the result as present, and the loaded body computes its box itself.
    std::promise<Box3d> failing;
    failing.set_exception(std::make_exception_ptr(std::runtime_error("no box")));
    data->tightBoundingBox = failing.get_future().share();
    const auto back = loaded<cereal::PortableBinaryInputArchive>(saved<cereal::PortableBinaryOutputArchive>({ brep }));
    EXPECT_EQ(readyValue(back[0]->sharedData()->polyBrep), nullptr);
    EXPECT_NEAR(back[0]->sharedData()->tightBoundingBox.get().upper.z(), 3.0, 1e-9) << "computed anew after loading";
    // Two triangles for each of the six rectangular faces.
    EXPECT_EQ(back[0]->sharedData()->polyBrep.get().polyTriangles.size(), 12u);
}

TEST(BrepStoredForm, OlderFormsLoadAndNewerOnesAreRejected)
{
    const auto box = boxBody();
    const std::string text = bodyText(*box);
    for (const auto& brep :
        { loadBuilt(OldBrep<0> { text, {} }), loadBuilt(OldBrep<1> { text, {} }), loadBuilt(OldBrep<2> { text, {} }),
            loadBuilt(OldBrep<3> { text, std::vector<Vector3d>(6, Vector3d(1, 0, 0)) }) }) {
        ASSERT_TRUE(brep);
        EXPECT_TRUE(brep->topology() == box->topology());
        EXPECT_EQ(readyValue(brep->sharedData()->areaVolumeCentroid), nullptr) << "old stored results are not used";
    }
    // The third layout carries its own colours, here red on the last face; the earlier ones have
    // none and fall back to grey 0.6.
    EXPECT_EQ(loadBuilt(OldBrep<3> { text, std::vector<Vector3d>(6, Vector3d(1, 0, 0)) })->faceColor(FaceDescriptor(5)),
        Vector3d(1, 0, 0));
    EXPECT_EQ(loadBuilt(OldBrep<0> { text, {} })->faceColor(FaceDescriptor(0)), Vector3d(0.6, 0.6, 0.6));

    // The current version is 4, so 5 is refused on its number alone, although its six colours
    // would fit.
    EXPECT_THROW(loadBuilt(OldBrep<5> { text, std::vector<Vector3d>(6) }), NKCerealException);
    EXPECT_THROW(loadBuilt(OldBrep<3> { text, std::vector<Vector3d>(5) }), NKCerealException)
        << "colours that do not fit the faces";
    // A text that isn't a body has to surface as a serialisation error, not as an empty body.
    EXPECT_THROW(loadBuilt(OldBrep<0> { "no body", {} }), NKCerealException);
    EXPECT_THROW(loadBuilt(OldBrep<3> { text + text, std::vector<Vector3d>(6) }), NKCerealException)
        << "exactly one body";
}

// Bodies the reader accepts but that cannot be indexed: the queries would read
// loops that do not exist.
TEST(BrepStoredForm, AFaceWithoutBoundaryIsRefused)
{
    // An unbounded plane: a face with a surface but not one loop.
    const std::string unbounded = "OCCT-BREP 1\ntolerance 0.0001\n"
                                  "CASCADE Topology V3, (c) Open Cascade\nLocations 0\nCurve2ds 0\nCurves 0\n"
                                  "Polygon3D 0\nPolygonOnTriangulations 0\nSurfaces 1\n"
                                  "1 0 0 0 0 0 1 1 0 0 0 1 0 \nTriangulations 0\n\nTShapes 1\nFa\n0  1e-07 1 0\n\n"
                                  "1101000\n*\n\n+1 0 \n";
    // Calls the text reader directly, where a refusal is a false return; through an archive, the
    // same text ends in an exception.
    BrepSharedData data;
    std::istringstream is(unbounded);
    EXPECT_FALSE(data.load(is));
    EXPECT_EQ(data.topology().faceCount, 0u) << "a refused text leaves the shared data unchanged";
    EXPECT_THROW(loadBuilt(OldBrep<0> { unbounded, {} }), NKCerealException);
    EXPECT_THROW(loadBuilt(OldBrep<3> { unbounded, std::vector<Vector3d>(1) }), NKCerealException);
}

// A body read from a file writes the text it was read from, whatever form that
// text had (here white space the writer would not write, as an older writer's
// digits would be): the kit's reader normalises what it reads, so text written
// anew would differ from file to file.
TEST(BrepStoredForm, ReadBodiesWriteTheTextTheyWereReadFrom)
{
    // The added white space changes the text but not the body, so a writer that produced the text
    // anew would be noticed.
    const std::string text = storedText(*boxBody()) + "\n \n";
    for (const auto& brep :
        { loadBuilt(OldBrep<0> { text, {} }), loadBuilt(OldBrep<3> { text, std::vector<Vector3d>(6) }) }) {
        ASSERT_TRUE(brep);
        EXPECT_EQ(storedText(*brep), text);
        const std::shared_ptr<const Brep> read = brep;
        const std::string file = saved<cereal::PortableBinaryOutputArchive>(Bodies { read });
        const Bodies again = loaded<cereal::PortableBinaryInputArchive>(file);
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(storedText(*again[0]), text);
        // Saving what was loaded gives the same bytes, so loading and saving repeatedly doesn't
        // alter a file.
        EXPECT_EQ(saved<cereal::PortableBinaryOutputArchive>(again), file);
    }
    // A body made here writes its own text, with the digits the stored form asks for.
    EXPECT_NE(storedText(*boxBody()).find("\ntolerance 0.0001000000000000000048\n"), std::string::npos);
}

TEST(BrepStoredForm, AMeshThatDoesNotFitItsBodyIsRejected)
{
    const auto small = boxBody();
    const auto cylinder = Brep::create(
        std::make_shared<BrepSharedData>(std::make_unique<BrepTopology>(kit::makeCylinder(Point3d(0, 0, 0), 1, 1))));
    // Computes the cylinder's mesh so that it is stored; without it, the exchanged text would
    // leave nothing to contradict.
    cylinder->sharedData()->polyBrep.get();
    std::string archive = saved<cereal::PortableBinaryOutputArchive>({ cylinder });
    // Put the box's body text in place of the cylinder's: its mesh no longer fits.
    const std::string cylinderText = storedText(*cylinder);
    std::string boxText = storedText(*small);
    // The search succeeds only because storedText writes with the same precision as the archive.
    const auto at = archive.find(cylinderText);
    ASSERT_NE(at, std::string::npos);
    // The eight bytes before the text are its length. They are cut away too and replaced by the
    // length of the box's text, so the reader stays in step and the mismatch between mesh and body
    // is the only thing wrong.
    std::string patched = archive.substr(0, at - 8);
    const std::uint64_t size = boxText.size();
    patched.append(reinterpret_cast<const char*>(&size), 8);
    patched += boxText;
    patched += archive.substr(at + cylinderText.size());
    EXPECT_THROW(loaded<cereal::PortableBinaryInputArchive>(patched), NKCerealException);
}

TEST(BrepStoredForm, TruncatedAndFlippedArchivesOfARealModelEndCleanly)
{
    const auto brep = importedBody("generated/L90.step");
    if (!brep) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/L90.step");
    }
    // Mesh and values are computed first, so the damage also falls on their part of the archive.
    brep->sharedData()->polyBrep.get();
    brep->sharedData()->areaVolumeCentroid.get();
    const std::string archive = saved<cereal::PortableBinaryOutputArchive>({ brep });
    // An exception derived from std::exception or an NKexception counts as an orderly refusal. If
    // the load succeeds, the colours, the mesh ids and the volume are used, so that a bad id that
    // slipped through would show. Anything else thrown is reported by its type name.
    const auto attempt = [](const std::string& bytes) {
        try {
            const auto back = loaded<cereal::PortableBinaryInputArchive>(bytes);
            for (const auto& b : back) {
                // A damaged id can read as a null pointer, which is a valid outcome.
                if (b) {
                    (void)b->defaultFaceColors();
                    if (const PolyBrep* mesh = readyValue(b->sharedData()->polyBrep)) {
                        mesh->checkIds();
                        (void)mesh->volume();
                    }
                }
            }
        } catch (const std::exception&) {
        } catch (const NKexception&) {
        } catch (...) {
            ADD_FAILURE() << "not a standard exception: " << abi::__cxa_current_exception_type()->name();
        }
    };
    // Tries about 150 positions whatever the size: 60000 bytes give a step of 400. The lower bound
    // of 1 keeps the loops moving when the archive has fewer than 150 bytes.
    const std::size_t step = std::max<std::size_t>(1, archive.size() / 150);
    for (std::size_t n = 0; n < archive.size(); n += step) {
        attempt(archive.substr(0, n));
    }
    for (std::size_t i = 0; i < archive.size(); i += step) {
        // The lowest, a middle and the highest bit of the byte, for small and large changes of a
        // value.
        for (int bit : { 0, 3, 7 }) {
            std::string flipped = archive;
            flipped[i] = static_cast<char>(flipped[i] ^ (1 << bit));
            attempt(flipped);
        }
    }
    // The length fields: a flipped high bit must not make the load claim the stated size.
    for (std::size_t i = 0; i + 8 <= archive.size() && i < 64; ++i) {
        std::string flipped = archive;
        // With the low byte first, byte i + 7 is the top of an eight-byte number starting at i,
        // and 0x40 there changes it by 2 to the power 62. Each of the first 64 offsets is tried,
        // so the position of the length fields needn't be known.
        flipped[i + 7] = static_cast<char>(flipped[i + 7] ^ 0x40);
        attempt(flipped);
    }
}

// Seeded damage of a body with its mesh and results, without a fixture: each
// copy is refused with a serialisation error or reads into bodies whose mesh
// names its own vertices and faces.
TEST(BrepStoredForm, SeededDamageOfABodyWithItsResultsIsRefusedOrReadsUsableBodies)
{
    const auto box = boxBody();
    box->sharedData()->polyBrep.get();
    box->sharedData()->areaVolumeCentroid.get();
    box->sharedData()->boundingBox.get();
    // The same box twice, so the archive also contains a back reference that can be damaged.
    const std::string archive = saved<cereal::PortableBinaryOutputArchive>({ box, box });
    // Catches nothing itself: exceptions pass to the caller, which is told through its template
    // arguments which types count as a refusal.
    const auto read = [](const std::string& bytes) {
        for (const auto& b : loaded<cereal::PortableBinaryInputArchive>(bytes)) {
            if (b) {
                (void)b->defaultFaceColors();
                if (const PolyBrep* mesh = readyValue(b->sharedData()->polyBrep)) {
                    mesh->checkIds();
                    (void)mesh->volume();
                }
            }
        }
    };
    // The undamaged archive has to read first; otherwise refusing every copy would look like
    // success.
    ASSERT_NO_THROW(read(archive));
    const std::string faults = kelo::testing::faultsOfDamagedReads<NKexception, cereal::Exception>(archive, 21, read);
    EXPECT_TRUE(faults.empty()) << faults;
}
