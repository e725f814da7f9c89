// Areas, face graphs and plane frames inside portable binary archives, read
// from hand-built bytes where the layout matters.
#include <kelo/testing/archivebytes.h>
#include <kelo/testing/damagedbytes.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d2/areaequality.h>
#include <nkgeo/d2/areastored.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d3/assemblystored.h>
#include <nkgeo/d3/bodybuilder.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/graph/facegraph.h>
#include <nkgeo/stored/values.h>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/archives/xml.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

namespace {

using namespace nkgeo;
using nkgeo::d3::FaceUseDescriptor;
using nkgeo::d3::graph::FaceGraph;

using Bytes = kelo::testing::ArchiveBytes;

// Pins the stored byte layout of areas, face graphs, coordinate systems and bodies, so that
// archives written earlier stay readable. A test either saves values and compares the result with
// bytes assembled by hand, or feeds such bytes to loadFrom and checks the values or the error that
// comes back. One call of saved or loadFrom uses a single archive for its whole argument list,
// which matters because cereal stores a class version once per archive. Several tests change a
// valid archive first, and they assert that it holds the expected text before they alter it.
template <class... T> std::string saved(const T&... values)
{
    return kelo::testing::portableBinary(values...);
}

// The values are read in argument order into objects the caller already owns, so a test can fill
// them beforehand and see whether loading replaces the old content.
template <class... T> void loadFrom(const std::string& bytes, T&... values)
{
    std::istringstream is(bytes);
    cereal::PortableBinaryInputArchive ar(is);
    ar(values...);
}

// The path runs a, b, c, d counter-clockwise, or a, d, c, b when clockwise is set. The second form
// serves for holes, whose boundary runs against the outer one.
d2::Polygon rectangle(double x0, double y0, double x1, double y1, bool clockwise = false)
{
    const Point2d a(x0, y0), b(x1, y0), c(x1, y1), d(x0, y1);
    d2::Path p = clockwise ? d2::Path { d2::Segment(a, d), d2::Segment(d, c), d2::Segment(c, b), d2::Segment(b, a) }
                           : d2::Path { d2::Segment(a, b), d2::Segment(b, c), d2::Segment(c, d), d2::Segment(d, a) };
    return d2::Polygon(p);
}

// The area's text with the digits the stored form asks for.
std::string bodyText(const d2::Area& area)
{
    std::ostringstream os;
    os.precision(19);
    area.save(os);
    return os.str();
}

TEST(AreaStoredForm, OneStringHoldsTheBodyAndAnEmptyAreaStoresAnEmptyString)
{
    // A 4 x 4 square less a 2 x 2 hole leaves 16 - 4 = 12, the area checked after loading.
    const d2::Area holed
        = d2::createArea(d2::InnerOuterPolygon { rectangle(0, 0, 4, 4), { rectangle(1, 1, 3, 3, true) } });
    const d2::Area none;
    const auto bytes = saved(holed, none);
    EXPECT_EQ(bytes, Bytes().text(bodyText(holed)).u64(0).str());

    // Both targets start as unit squares. A reader that left its target alone on an empty string
    // would keep the square's region and fail the last check.
    d2::Area back = d2::createArea(Box2d { Point2d(0, 0), Point2d(1, 1) });
    d2::Area emptyBack = d2::createArea(Box2d { Point2d(0, 0), Point2d(1, 1) });
    loadFrom(bytes, back, emptyBack);
    EXPECT_TRUE(d2::isEqual(back, holed, 1e-9));
    EXPECT_NEAR(back.area(), 12.0, 1e-9);
    EXPECT_FALSE(emptyBack.hasRegion());
}

TEST(AreaStoredForm, ReaderErrorsAndShortInputFail)
{
    const std::string one = bodyText(d2::createArea(Box2d { Point2d(0, 0), Point2d(1, 1) }));
    // ADD_FAILURE is reached when loading returns normally. An exception of another type than
    // NKexception is not caught here and fails the test by itself.
    const auto expectMessage = [](const std::string& bytes, const std::string& message) {
        d2::Area area;
        try {
            loadFrom(bytes, area);
            ADD_FAILURE() << "no error for " << message;
        } catch (const NKexception& e) {
            EXPECT_EQ(e.what(), message);
        }
    };
    // The length prefix covers both bodies, so the string itself is read in full and the refusal
    // comes from the body reader, which finds two bodies where one is expected.
    expectMessage(Bytes().text(one + one).str(), "Stream contains invalid number of breps");
    expectMessage(Bytes().text("OCCT-BREP 1\nno body").str(), "Broken istream");

    // A count beyond the bytes left fails at the end of the input, before taking its size in memory.
    d2::Area area;
    EXPECT_THROW(loadFrom(Bytes().u64(std::uint64_t(1) << 60).str(), area), cereal::Exception);
    // The cut keeps the start of the archive with its length prefix, which still announces the
    // full text, so the input ends in the middle of the string.
    EXPECT_THROW(loadFrom(Bytes().text(one).str().substr(0, 40), area), cereal::Exception);
}

// Two vertices holding face uses 7 and 8, no edge, then the stored map.
Bytes faceGraphBytes()
{
    // The map is left to the caller, who appends a 64-bit entry count and then a 32-bit face use
    // and a 64-bit vertex for each entry.
    Bytes b;
    b.u32(0).u32(0); // face graph and base graph class versions
    b.u32(2).u32(0); // vertex and edge counts
    b.u32(0).u64(1).u32(7); // node block version, vertex 0
    b.u64(1).u32(8); // vertex 1
    return b;
}

TEST(FaceGraphStoredForm, RepeatedFaceUseKeepsTheFirstEntryAndForeignVerticesAreRefused)
{
    FaceGraph graph;
    // The three entries are 7 to 0, 7 to 1 and 8 to 1. The second one repeats face use 7 and is
    // dropped, so 7 stays with vertex 0.
    loadFrom(faceGraphBytes().u64(3).u32(7).u64(0).u32(7).u64(1).u32(8).u64(1).str(), graph);
    ASSERT_EQ(graph.numVertices(), 2u);
    const std::map<FaceUseDescriptor, nkgraph::Vertex> expected { { FaceUseDescriptor(7), 0 },
        { FaceUseDescriptor(8), 1 } };
    EXPECT_EQ(graph.faceUseToVertex(), expected);

    FaceGraph bad;
    try {
        // The single entry sends face use 9 to vertex 2, while the graph has just the vertices 0
        // and 1.
        loadFrom(faceGraphBytes().u64(1).u32(9).u64(2).str(), bad);
        FAIL();
    } catch (const NKCerealException& e) {
        EXPECT_EQ(e.what(), "deserializing incorrect graph");
    }
    EXPECT_TRUE(bad.faceUseToVertex().empty());
}

// Every prefix and every flipped byte of a valid face graph either reads or
// fails with an error; a vertex count far beyond the bytes left fails at the
// end of the input instead of taking its size in memory first.
TEST(FaceGraphStoredForm, DamagedBytesFailWithAnErrorAndCountsAreBoundedByTheBytesLeft)
{
    const std::string valid = faceGraphBytes().u64(2).u32(7).u64(0).u32(8).u64(1).str();
    {
        // The undamaged bytes must load first. Otherwise the damaged variants below could all fail
        // for a reason that has nothing to do with the damage.
        FaceGraph graph;
        loadFrom(valid, graph);
        ASSERT_EQ(graph.numVertices(), 2u);
    }
    const auto read = [](const std::string& bytes) {
        FaceGraph graph;
        loadFrom(bytes, graph);
        // A read that succeeds must leave a graph whose map names its own vertices.
        for (const auto& [face, v] : graph.faceUseToVertex()) {
            EXPECT_LT(v, graph.numVertices());
        }
    };
    EXPECT_EQ((kelo::testing::faultsOfEveryDamage<NKexception, cereal::Exception>(
                  valid, { 0x01, 0x10, 0x80, 0xFF }, read, 1)),
        "");
    Bytes huge;
    huge.u32(0).u32(0).u32(0xFFFFFFFFu).u32(0);
    FaceGraph graph;
    EXPECT_ANY_THROW(loadFrom(huge.str(), graph));
}

// Archives with names write the matrix as "unitaryMatrix"; the version-0 form
// named it "rotationMatrix", and each version reads only its own name.
TEST(CoordinateSystemStoredForm, NamedArchivesNameTheMatrixByTheVersion)
{
    // The entries are small whole numbers, which survive the way through decimal text exactly, so
    // the comparisons below need no tolerance.
    const CoordinateSystem3d turned { Vector3d(1, 2, 3), { 0, 1, 0, -1, 0, 0, 0, 0, 1 } };
    std::ostringstream os;
    {
        // The XML archive writes its document to the stream when it is destroyed, so it has to go
        // out of scope before os.str() is read.
        cereal::XMLOutputArchive ar(os);
        ar(cereal::make_nvp("frame", turned));
    }
    const std::string current = os.str();
    ASSERT_NE(current.find("<unitaryMatrix"), std::string::npos) << current;
    EXPECT_EQ(current.find("rotationMatrix"), std::string::npos);
    const auto read = [](const std::string& xml) {
        std::istringstream is(xml);
        cereal::XMLInputArchive ar(is);
        CoordinateSystem3d frame;
        ar(cereal::make_nvp("frame", frame));
        return frame;
    };
    EXPECT_EQ(read(current).rotationMatrix.entries, turned.rotationMatrix.entries);

    const auto rename = [](std::string xml, const std::string& from, const std::string& to) {
        // The search goes on behind the inserted text, so a replacement that contains the searched
        // word cannot be matched again. Opening and closing tags are both renamed.
        for (auto at = xml.find(from); at != std::string::npos; at = xml.find(from, at + to.size())) {
            xml.replace(at, from.size(), to);
        }
        return xml;
    };
    const std::string versionOne = "<cereal_class_version>1</cereal_class_version>";
    // Without this text the rename to version 0 would change nothing, and the checks below would
    // be reading version 1.
    ASSERT_NE(current.find(versionOne), std::string::npos) << current;
    const std::string versionZero = rename(current, versionOne, "<cereal_class_version>0</cereal_class_version>");
    const std::string old = rename(versionZero, "unitaryMatrix", "rotationMatrix");
    const auto back = read(old);
    EXPECT_EQ(back.origin.entries, turned.origin.entries);
    EXPECT_EQ(back.rotationMatrix.entries, turned.rotationMatrix.entries);
    EXPECT_THROW(read(versionZero), cereal::Exception) << "version 0 under the new name";
    EXPECT_THROW(read(rename(current, "unitaryMatrix", "rotationMatrix")), cereal::Exception)
        << "version 1 under the old name";
}

TEST(CoordinateSystemStoredForm, OnlyTheFirstOfTwoCarriesTheThreeClassVersions)
{
    const CoordinateSystem2d a { Vector2d(1, 2), { 0, 1, -1, 0 } };
    const CoordinateSystem2d b { Vector2d(-3, 4), { 1, 0, 0, 1 } };
    const auto bytes = saved(a, b);
    // The first frame takes its own version 1, version 0 before the origin and version 0 before
    // the matrix. The second adds its six numbers alone, which makes three version words and
    // twelve doubles.
    EXPECT_EQ(bytes,
        Bytes()
            .u32(1)
            .u32(0)
            .f64(1)
            .f64(2)
            .u32(0)
            .f64(0)
            .f64(1)
            .f64(-1)
            .f64(0)
            .f64(-3)
            .f64(4)
            .f64(1)
            .f64(0)
            .f64(0)
            .f64(1)
            .str());
    CoordinateSystem2d backA;
    CoordinateSystem2d backB;
    loadFrom(bytes, backA, backB);
    EXPECT_EQ(backA.origin.entries, a.origin.entries);
    EXPECT_EQ(backB.rotationMatrix.entries, b.rotationMatrix.entries);
}

TEST(BrepSharedDataStoredForm, AnyNonZeroByteOfAnAbsentResultReadsAsAbsent)
{
    auto builder = d3::BodyBuilder::box(1, 2, 3, {});
    const std::shared_ptr<const d3::Brep> body = d3::BodyBuilder::toBrep(builder);
    // The body is written with the same 19 digits as in the archive, so that its text can be found
    // there and the position behind it computed.
    std::ostringstream text;
    text.precision(19);
    body->sharedData()->save(text);
    std::string bytes = saved(body);
    const auto at = bytes.find(text.str());
    ASSERT_NE(at, std::string::npos);
    // One byte for each of four results follows the body text directly, and the value 1 marks a
    // result as absent.
    const auto flags = at + text.str().size();
    ASSERT_EQ(bytes.substr(flags, 4), std::string(4, '\x01')) << "no result computed yet";
    for (std::size_t i = 0; i < 4; ++i) {
        // The bytes become 0x81 to 0x84, which are neither 0 nor 1, so a reader that compares with
        // 1 would take them for stored results.
        bytes[flags + i] = static_cast<char>(0x81 + i);
    }
    std::shared_ptr<const d3::Brep> back;
    loadFrom(bytes, back);
    ASSERT_TRUE(back);
    // No volume is stored, so the value is computed from the loaded 1 x 2 x 3 box.
    EXPECT_NEAR(back->sharedData()->areaVolumeCentroid.get().volume, 6, 1e-9) << "computed from the body";
}

} // namespace
