// The one table of class versions against the code: every versioned binding
// the program has is listed there with the number it writes, and records write
// and read back at that number.
#include "benddiechoiceforms.h"
#include "graphinput.h"
#include "legacyattachment.h"
#include "vertexarguments.h"

#include <kelo/base/cam/sourceworkstep.h>
#include <kelo/base/cam/stored/benddeductionstored.h>
#include <kelo/base/cam/stored/twodimrepresentationstored.h>
#include <kelo/base/cam/stored/workstepstored.h>
#include <kelo/base/cam/workstepresult.h>
#include <kelo/base/data/usertables/rowserialization.h>
#include <kelo/base/data/usertables/tablekeys.h>
#include <kelo/base/data/usertables/tabletype.h>
#include <kelo/base/data/usertables/tabletypelist.h>
#include <kelo/base/documentgraph/projectfile.h>
#include <kelo/base/documentgraph/stored/graphnodestored.h>
#include <kelo/base/documentgraph/stored/workstepspecificstored.h>
#include <nkcad/bendgraph/bendgraphstored.h>
#include <nkcad/bendgraph/deductionbendgraphstored.h>
#include <nkcad/sheet/beading.h>
#include <nkcad/sheet/circulartube.h>
#include <nkcad/sheet/legacyfeature.h>
#include <nkcad/sheet/part.h>
#include <nkcad/sheet/pocket.h>
#include <nkcad/sheet/protrusion.h>
#include <nkcad/sheet/sheet.h>
#include <nkcore/classversions.h>
#include <nkcore/nkgraph/stored/arc.h>
#include <nkcore/nkgraph/stored/edge.h>
#include <nkgeo/d2/stored/layered.h>
#include <nkgeo/d2/stored/segment.h>
#include <nkgeo/d3/assemblystored.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepshareddata.h>
#include <nkgeo/d3/graph/edgeblock.h>
#include <nkgeo/d3/graph/facegraph.h>
#include <nkgeo/d3/graph/nodeblock.h>
#include <nkgeo/d3/polybrep.h>
#include <nkgeo/stored/values.h>
#include <nkqtbase/archiveconfigurations.h>
#include <nkqtbase/qvariantinputarchive.h>
#include <nkqtbase/qvariantoutputarchive.h>

#include <QVariant>

#include <cereal/archives/portable_binary.hpp>
#include <gtest/gtest.h>
#include <nkcam/laser/slatpositions.h>
#include <nkcam/manufacturer/trumpf/laser/programitem.h>
#include <nkcam/manufacturer/trumpf/laser/vendorpolygondata.h>
#include <nknest/preprocessing.h>
#include <nknest/records.h>
#include <nknest/storedrecords.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace {

// What the program declares for one registered type, and, where the type's
// default value has a stored form, the bytes of writing it.
struct Declared {
    std::uint32_t version;
    std::function<void()> roundTrip;
};

// The faults found, one a line.
std::string lines(const std::vector<std::string>& faults)
{
    std::string all;
    for (const std::string& fault : faults) {
        all += fault + "\n";
    }
    return all;
}

template <class T> std::uint32_t declaredVersion()
{
    return cereal::detail::Version<T>::version;
}

// The endianness byte, then the class version before the first record (after
// the pointer's id for a record held through a shared pointer).
std::uint32_t versionWritten(const std::string& bytes, std::size_t at = 1)
{
    if (bytes.size() < at + 4) {
        throw std::runtime_error("archive too short for a class version");
    }
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return v;
}

template <class T> std::string written(const T& value)
{
    std::ostringstream out;
    {
        cereal::PortableBinaryOutputArchive archive(out);
        archive(value);
    }
    return out.str();
}

// The bytes read back whole into a T, which writes them again.
template <class T> void expectReadBackTheSame(const std::string& first, const char* name)
{
    T back {};
    std::istringstream in(first);
    {
        cereal::PortableBinaryInputArchive archive(in);
        archive(back);
    }
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof()) << name << ": bytes left";
    EXPECT_EQ(written(back), first) << name;
}

// A default value written, read back and written again gives the same bytes,
// at the registered version.
template <class T> Declared stored(const char* name)
{
    return Declared { declaredVersion<T>(), [name] {
                         const std::string first = written(T {});
                         EXPECT_EQ(versionWritten(first), nkcore::classVersionOf(name)) << name;
                         expectReadBackTheSame<T>(first, name);
                     } };
}

// The same for a record the program holds through shared pointers only.
template <class T> Declared storedShared(const char* name, std::function<std::shared_ptr<const T>()> make)
{
    return Declared { declaredVersion<T>(), [name, make] {
                         const std::string first = written(make());
                         EXPECT_EQ(versionWritten(first, 5), nkcore::classVersionOf(name)) << name;
                         expectReadBackTheSame<std::shared_ptr<const T>>(first, name);
                     } };
}

// A script-facing form: the default value in the one value-archive
// configuration that writes class versions carries the registered one, and
// reads back into the same tree.
template <class T> Declared valued(const char* name)
{
    return Declared { declaredVersion<T>(), [name] {
                         using Out = nkqtbase::PlainTrue<nkqtbase::QVariantOutputArchive>;
                         using In = nkqtbase::PlainTrue<nkqtbase::QVariantInputArchive>;
                         const auto tree = [](const T& value) {
                             QVariant result;
                             {
                                 Out archive(result);
                                 archive(value);
                             }
                             return result;
                         };
                         const QVariant first = tree(T {});
                         EXPECT_EQ(first.toMap().value("serialization_version"),
                             QVariant(static_cast<uint>(nkcore::classVersionOf(name))))
                             << name;
                         T back {};
                         {
                             In archive(first);
                             archive(back);
                         }
                         EXPECT_EQ(tree(back), first) << name;
                     } };
}

// A record private to one unit of the project-file reader travels inside a
// record the test can name: that carrier, holding it, is written, read back
// and written again to the same bytes with nothing left over. Where the
// record's first occurrence stands at a fixed place, `at` names it and its
// class version is checked there.
template <class C>
Declared carried(const char* name, std::function<C()> make, std::optional<std::size_t> at = std::nullopt)
{
    return Declared { nkcore::classVersionOf(name), [name, make, at] {
                         const std::string first = written(make());
                         if (at) {
                             EXPECT_EQ(versionWritten(first, *at), nkcore::classVersionOf(name)) << name;
                         }
                         expectReadBackTheSame<C>(first, name);
                     } };
}

// Work-step-specific data is written through free functions, one record per
// alternative of its variant.
// `at` is where the record's class version stands.
Declared specificData(const char* name, std::function<kelo::WorkStepSpecificData()> make, std::size_t at = 5)
{
    return Declared { nkcore::classVersionOf(name), [name, make, at] {
                         const auto write = [](const kelo::WorkStepSpecificData& data) {
                             std::ostringstream out;
                             {
                                 cereal::PortableBinaryOutputArchive archive(out);
                                 kelo::saveWorkStepSpecificData(archive, data);
                             }
                             return out.str();
                         };
                         const kelo::WorkStepSpecificData value = make();
                         const std::string first = write(value);
                         EXPECT_EQ(versionWritten(first, at), nkcore::classVersionOf(name)) << name;
                         kelo::WorkStepSpecificData back;
                         std::istringstream in(first);
                         {
                             cereal::PortableBinaryInputArchive archive(in);
                             kelo::loadWorkStepSpecificData(archive, back);
                         }
                         EXPECT_EQ(in.peek(), std::char_traits<char>::eof()) << name << ": bytes left";
                         EXPECT_EQ(back.index(), value.index()) << name;
                         EXPECT_EQ(write(back), first) << name;
                     } };
}

template <std::size_t I> kelo::WorkStepSpecificData alternative()
{
    kelo::WorkStepSpecificData data;
    data.template emplace<I>();
    return data;
}

kelo::WorkStepSpecificData sheetContent()
{
    auto data = alternative<2>();
    std::get<2>(data).sheetFilter.ids = { QStringLiteral("sheet-1"), QStringLiteral("sheet-2") };
    return data;
}

kelo::WorkStepSpecificData joiningContent()
{
    auto data = alternative<4>();
    auto assembly = nkgeo::d3::Assembly::create();
    assembly->name = "joined";
    kelo::cam::joining::JoiningStep step;
    step.entries = { assembly, assembly };
    step.comment = QStringLiteral("first");
    std::get<4>(data).joining.joiningSteps = { step, {} };
    return data;
}

kelo::WorkStepSpecificData bendingContent()
{
    auto data = alternative<6>();
    std::get<6>(data).dieChoiceMap.resize(2);
    std::get<6>(data).dieChoiceMap[1].bendDescriptor = 3;
    return data;
}

// No parts and no boundaries: the first nesting's version stands after the
// result's, the two list versions and three counts (byte 37), its part's
// after the target and the part count (byte 53).
kelo::cam::NestingResult oneNesting()
{
    kelo::cam::NestingResult result;
    kelo::cam::nestingdata::api::Nesting nesting;
    nesting.targetBoundaryIndex = 0;
    nesting.nestedParts.push_back({ 3, nkgeo::CoordinateSystem2d { nkgeo::Vector2d(1, 2), { 0, 1, -1, 0 } } });
    nesting.multiplicity = 2;
    result.nestings = { nesting, {} };
    return result;
}

kelo::GraphNodeContent withImportAttributes()
{
    kelo::GraphNodeContent content;
    content.importAttributes = kelo::ImportGraphNodeAttributes { 4 };
    return content;
}

// The graph, its arcs and their sources are written only within a project
// file: two nodes and an arc with one source, written, read and written again.
Declared inAProjectFile(const char* name)
{
    return Declared { nkcore::classVersionOf(name), [name] {
                         kelo::DocumentGraph graph;
                         graph.addVertex(kelo::createGraphNode());
                         graph.addVertex(kelo::createGraphNode());
                         graph.addArc(0, 1, kelo::ArcData { { kelo::cam::IndividualSource {} } });
                         const QByteArray first = kelo::serializeDocumentGraph(graph);
                         const auto read = kelo::loadDocument(first.toStdString());
                         ASSERT_TRUE(read.graph) << name;
                         ASSERT_EQ(read.graph->numEdges(), 1u) << name;
                         EXPECT_EQ((*read.graph)[*read.graph->arc(0, 1)].individualSources.size(), 1u) << name;
                         EXPECT_EQ(kelo::serializeDocumentGraph(*read.graph), first) << name;
                     } };
}

template <class T> Declared declared()
{
    return Declared { declaredVersion<T>(), nullptr };
}

#define KELO_STORED(...)                                                                                               \
    {                                                                                                                  \
#__VA_ARGS__, stored < __VA_ARGS__>(#__VA_ARGS__)                                                              \
    }
#define KELO_DECLARED(...)                                                                                             \
    {                                                                                                                  \
#__VA_ARGS__, declared < __VA_ARGS__>()                                                                        \
    }
#define KELO_VALUED(...)                                                                                               \
    {                                                                                                                  \
#__VA_ARGS__, valued < __VA_ARGS__>(#__VA_ARGS__)                                                              \
    }
#define KELO_ROW(name) KELO_VALUED(kelo::rowapi::Row<kelo::rowapi::Type::name>),

// Every registered type this test program can name: stored ones and script
// forms round-trip from their default value; records only read from scripts
// and wrappers of a reference to another record are only compared with the
// table. The rest are records
// private to one unit of the project-file reader; those take their number
// from the table where they are declared, which the source walk below checks.
std::map<std::string, Declared> reachable()
{
    return {
        KELO_STORED(nkgraph::Edge),
        KELO_STORED(nkgraph::Arc),
        KELO_STORED(nkgeo::CoordinateSystem2d),
        KELO_STORED(nkgeo::CoordinateSystem3d),
        KELO_STORED(nkgeo::d2::Segment),
        KELO_STORED(nkgeo::d2::Layer),
        KELO_STORED(nkgeo::d2::Layered),
        KELO_STORED(nkgeo::d3::graph::EdgeBlock),
        KELO_STORED(nkgeo::d3::graph::NodeBlock),
        KELO_STORED(nkgeo::d3::Brep),
        KELO_STORED(nkgeo::d3::detail::LegacyAvc),
        KELO_STORED(nkgeo::d3::BrepSharedData),
        KELO_STORED(nkgeo::d3::PolyBrep),
        KELO_STORED(nkgeo::d3::PolyTriangle),
        { "nkgeo::d3::Assembly",
            storedShared<nkgeo::d3::Assembly>("nkgeo::d3::Assembly",
                [] {
                    auto node = nkgeo::d3::Assembly::create();
                    node->name = "node";
                    return std::shared_ptr<const nkgeo::d3::Assembly>(node);
                }) },
        KELO_STORED(nkgeo::d3::graph::FaceGraph),
        { "nkcad::Part",
            storedShared<nkcad::Part>("nkcad::Part",
                [] {
                    const auto body = std::make_shared<const nkgeo::d3::Brep>();
                    return std::make_shared<const nkcad::Part>(*body, nkstd::vector<nkcad::PartElement> {});
                }) },
        KELO_STORED(nkcad::Sheet),
        KELO_STORED(nkcad::Beading),
        KELO_STORED(nkcad::Pocket),
        KELO_STORED(nkcad::Protrusion),
        KELO_STORED(nkcad::Countersinking),
        KELO_STORED(nkcad::CircularTube),
        KELO_STORED(nkcad::LegacySheet),
        KELO_STORED(nkcad::ProjectedFeature),
        KELO_DECLARED(nkcad::bendgraph::detail::VersionedArea),
        KELO_STORED(nkcad::bendgraph::VertexData),
        KELO_STORED(nkcad::bendgraph::BendDataStandard),
        KELO_STORED(nkcad::bendgraph::VertexBendData),
        KELO_STORED(nkcad::bendgraph::Bend),
        KELO_STORED(nkcad::bendgraph::BendGraphData),
        KELO_STORED(nkcad::bendgraph::BendGraph),
        KELO_STORED(nkcad::bendgraph::LegacyBendGraph),
        KELO_STORED(nkcad::bendgraph::DeductionBendGraph),
        KELO_STORED(kelo::GraphNode),
        KELO_STORED(kelo::GraphNodeContent),
        KELO_STORED(kelo::cam::WorkStep),
        KELO_STORED(kelo::cam::CreateWorkStepOptions),
        KELO_STORED(kelo::cam::TwoDimRepresentation),
        KELO_STORED(kelo::cam::NestingResult),
        KELO_DECLARED(kelo::cam::stored::StoredBendDeduction),
        KELO_ROWAPI_TABLE_TYPES(KELO_ROW) KELO_DECLARED(kelo::backend::InputContent<kelo::InputType::undefined>),
        KELO_DECLARED(kelo::backend::InputContent<kelo::InputType::documentGraph>),
        KELO_DECLARED(kelo::backend::InputContent<kelo::InputType::assembly>),
        KELO_DECLARED(kelo::backend::InputContent<kelo::InputType::layered>),
        KELO_DECLARED(kelo::backend::InputContent<kelo::InputType::twoDimRep>),
        KELO_DECLARED(kelo::backend::ScriptArticleAttributes),
        KELO_VALUED(kelo::cam::BendDeduction),
        KELO_VALUED(kelo::BendDieChoice),
        KELO_VALUED(kelo::DieChoiceMapEntry),
        KELO_DECLARED(kelo::legacy::Attachment),
        KELO_DECLARED(kelo::cam::WorkStepReply),
        KELO_DECLARED(kelo::cam::WorkStepSource),
        KELO_DECLARED(nknest::nesting::Input),
        KELO_DECLARED(nknest::api::GlobalSettings),
        KELO_DECLARED(nknest::api::InputIop),
        KELO_DECLARED(nknest::api::PreprocessedIop),
        KELO_DECLARED(nknest::api::PreprocessedIopImpl),
        KELO_DECLARED(nknest::api::PreprocessedData),
        KELO_DECLARED(nknest::api::NestedPart),
        KELO_DECLARED(nknest::api::Nesting),
        KELO_DECLARED(nkcam::manufacturer::trumpf::laser::polygonHandling::VendorPolygonData),
        KELO_DECLARED(nkcam::laser::ExactSlatPosition),
        KELO_DECLARED(nkcam::laser::SlatPositionsConfigurationContent<nkcam::laser::SlatPositionsType::exactPositions>),
        KELO_DECLARED(nkcam::laser::SlatPositionsConfigurationContent<nkcam::laser::SlatPositionsType::regularGrid>),
        KELO_DECLARED(nkcam::manufacturer::trumpf::laser::Wait),
        KELO_DECLARED(nkcam::manufacturer::trumpf::laser::Movement),
        { "kelo::cam::storedrep::StoredNesting",
            carried<kelo::cam::NestingResult>("kelo::cam::storedrep::StoredNesting", oneNesting, 37) },
        { "kelo::cam::storedrep::StoredNestedPart",
            carried<kelo::cam::NestingResult>("kelo::cam::storedrep::StoredNestedPart", oneNesting, 53) },
        { "kelo::storedgraph::StoredGraph", inAProjectFile("kelo::storedgraph::StoredGraph") },
        { "kelo::storedgraph::StoredArcData", inAProjectFile("kelo::storedgraph::StoredArcData") },
        { "kelo::storedgraph::StoredIndividualSource", inAProjectFile("kelo::storedgraph::StoredIndividualSource") },
        { "kelo::storednode::StoredAttributes",
            carried<kelo::GraphNodeContent>("kelo::storednode::StoredAttributes", withImportAttributes) },
        { "kelo::storednode::StoredImportAttributes",
            carried<kelo::GraphNodeContent>("kelo::storednode::StoredImportAttributes", withImportAttributes) },
        { "kelo::storedwssd::StoredContent<1>", specificData("kelo::storedwssd::StoredContent<1>", alternative<1>) },
        { "kelo::storedwssd::StoredContent<2>", specificData("kelo::storedwssd::StoredContent<2>", sheetContent) },
        { "kelo::storedwssd::StoredContent<3>", specificData("kelo::storedwssd::StoredContent<3>", alternative<3>) },
        { "kelo::storedwssd::StoredContent<4>", specificData("kelo::storedwssd::StoredContent<4>", joiningContent) },
        { "kelo::storedwssd::StoredContent<5>", specificData("kelo::storedwssd::StoredContent<5>", alternative<5>) },
        { "kelo::storedwssd::StoredContent<6>", specificData("kelo::storedwssd::StoredContent<6>", bendingContent) },
        { "kelo::storedwssd::StoredSheetFilter", specificData("kelo::storedwssd::StoredSheetFilter", sheetContent, 9) },
        { "kelo::storedwssd::StoredJoining", specificData("kelo::storedwssd::StoredJoining", joiningContent, 9) },
        { "kelo::storedwssd::StoredJoiningStepEntry",
            specificData("kelo::storedwssd::StoredJoiningStepEntry", joiningContent, 33) },
        { "kelo::storedwssd::StoredDieChoiceMapEntry",
            specificData("kelo::storedwssd::StoredDieChoiceMapEntry", bendingContent, 17) },
        { "kelo::storedwssd::StoredContent<7>", specificData("kelo::storedwssd::StoredContent<7>", alternative<7>) },
        { "kelo::storedwssd::StoredContent<8>", specificData("kelo::storedwssd::StoredContent<8>", alternative<8>) },
        { "kelo::storedwssd::StoredContent<9>", specificData("kelo::storedwssd::StoredContent<9>", alternative<9>) },
        { "kelo::storedwssd::StoredContent<10>", specificData("kelo::storedwssd::StoredContent<10>", alternative<10>) },
        { "kelo::storedwssd::StoredContent<11>", specificData("kelo::storedwssd::StoredContent<11>", alternative<11>) },
    };
}

TEST(ClassVersions, EveryEntryIsWhatTheCodeWritesAndReads)
{
    const auto types = reachable();
    std::set<std::string> names;
    for (const auto& entry : nkcore::classVersions) {
        EXPECT_TRUE(names.insert(std::string(entry.type)).second) << "listed twice: " << entry.type;
        const auto found = types.find(std::string(entry.type));
        if (found == types.end()) {
            continue;
        }
        EXPECT_EQ(found->second.version, entry.version) << entry.type;
        if (found->second.roundTrip) {
            found->second.roundTrip();
        }
    }
    for (const auto& [name, unused] : types) {
        EXPECT_TRUE(names.count(name)) << "not in the table: " << name;
    }
}

// The class versions the stored and exchanged forms carry: project files,
// table blobs, cached geometry, bend graphs, legacy part models and script
// values. These numbers are part of the formats, so they are written down
// here a second time: a number that moves in the table makes old files read
// in the wrong layout. A type the test can name must also be in the
// serialisation library's registry with that number before any archive asks
// for it; one nobody declared would get 0 when first written. Records private
// to the project-file reader are checked in the table, where the source walk
// above finds their one declaration.
struct FormatVersion {
    std::string type;
    std::uint32_t version;
    // The hash the registry is keyed by; nullopt for a private record.
    std::optional<std::size_t> key;
};

template <class T> FormatVersion named(const char* type, std::uint32_t version)
{
    return { type, version, std::type_index(typeid(T)).hash_code() };
}

FormatVersion privateRecord(const char* type, std::uint32_t version)
{
    return { type, version, std::nullopt };
}

#define KELO_FORMAT(version, ...) named<__VA_ARGS__>(#__VA_ARGS__, version)

std::vector<FormatVersion> formatVersions()
{
    using kelo::cam::WorkStepType;
    std::vector<FormatVersion> all {
        // Project file, document graph, nodes and work steps.
        KELO_FORMAT(1, kelo::FileHeader),
        KELO_FORMAT(0, kelo::GraphNode),
        KELO_FORMAT(9, kelo::GraphNodeContent),
        privateRecord("kelo::storednode::StoredAttributes", 0),
        privateRecord("kelo::storednode::StoredInitialAttributes", 2),
        privateRecord("kelo::storednode::StoredImportAttributes", 0),
        KELO_FORMAT(1, kelo::ArticleAttributes),
        privateRecord("kelo::storedgraph::StoredArcData", 0),
        privateRecord("kelo::storedgraph::StoredGraphData", 3),
        privateRecord("kelo::storedwssd::StoredSheetFilter", 0),
        privateRecord("kelo::storedwssd::StoredBendDieChoice", 2),
        KELO_FORMAT(2, kelo::BendDieChoice),
        privateRecord("kelo::storedwssd::StoredDieChoiceMapEntry", 0),
        KELO_FORMAT(0, kelo::DieChoiceMapEntry),
        // Work-step-specific contents of sheet, joining and sheet-bending nodes.
        privateRecord("kelo::storedwssd::StoredContent<2>", 0),
        privateRecord("kelo::storedwssd::StoredContent<4>", 0),
        privateRecord("kelo::storedwssd::StoredContent<6>", 0),
        KELO_FORMAT(3, kelo::cam::WorkStep),
        KELO_FORMAT(1, kelo::cam::WorkStepReply),
        KELO_FORMAT(0, kelo::cam::WorkStepSource),
        privateRecord("kelo::storedgraph::StoredIndividualSource", 0),
        privateRecord("kelo::cam::storedcontent::StoredContent<kelo::cam::WorkStepType::sheet>", 5),
        privateRecord("kelo::cam::storedcontent::StoredContent<kelo::cam::WorkStepType::tubeCutting>", 0),
        privateRecord("kelo::cam::storedcontent::StoredContent<kelo::cam::WorkStepType::sheetBending>", 2),
        privateRecord("kelo::cam::storedcontent::StoredContent<kelo::cam::WorkStepType::packaging>", 1),
        KELO_FORMAT(6, kelo::cam::TwoDimRepresentation),
        KELO_FORMAT(3, kelo::cam::CreateWorkStepOptions),
        KELO_FORMAT(1, kelo::cam::BendDeduction),
        KELO_FORMAT(1, kelo::cam::stored::StoredBendDeduction),
        KELO_FORMAT(1, kelo::cam::NestingResult),
        privateRecord("kelo::cam::storedstep::StoredInternalDetails", 2),
        privateRecord("kelo::storedwssd::StoredJoining", 0),
        privateRecord("kelo::storedwssd::StoredJoiningStep", 2),
        privateRecord("kelo::storedwssd::StoredJoiningStepEntry", 0),
        // Reply-state maps: over the work-step types, and one per type
        // (undefined, sheet, sheet cutting, joining, tube cutting, sheet
        // bending, user-defined, user-defined base, packaging, transform,
        // tube) whose version is its number of indicators.
        privateRecord("kelo::storednode::StoredReplyStateMap", 11),
        // Geometry.
        KELO_FORMAT(1, nkgeo::CoordinateSystem2d),
        KELO_FORMAT(1, nkgeo::CoordinateSystem3d),
        KELO_FORMAT(1, nkgeo::d2::Segment),
        KELO_FORMAT(0, nkcad::bendgraph::detail::VersionedArea),
        KELO_FORMAT(1, nkgeo::d3::Assembly),
        KELO_FORMAT(4, nkgeo::d3::Brep),
        KELO_FORMAT(0, nkgeo::d3::BrepSharedData),
        KELO_FORMAT(3, nkgeo::d3::PolyBrep),
        KELO_FORMAT(1, nkgeo::d3::PolyTriangle),
        // Sheet-metal parts and bend graphs.
        KELO_FORMAT(1, nkcad::Part),
        KELO_FORMAT(0, nkcad::Sheet),
        KELO_FORMAT(1, nkcad::bendgraph::BendGraphData),
        KELO_FORMAT(2, nkcad::bendgraph::DeductionBendGraph),
        // Laser programs.
        KELO_FORMAT(1, nkcam::manufacturer::trumpf::laser::polygonHandling::VendorPolygonData),
        KELO_FORMAT(0, nkcam::laser::ExactSlatPosition),
        KELO_FORMAT(
            1, nkcam::laser::SlatPositionsConfigurationContent<nkcam::laser::SlatPositionsType::exactPositions>),
        KELO_FORMAT(0, nkcam::laser::SlatPositionsConfigurationContent<nkcam::laser::SlatPositionsType::regularGrid>),
        KELO_FORMAT(1, nkcam::manufacturer::trumpf::laser::Wait),
        KELO_FORMAT(3, nkcam::manufacturer::trumpf::laser::Movement),
        // Nesting.
        KELO_FORMAT(1, nknest::Boundary),
        KELO_FORMAT(2, nknest::MultiBoundary),
        KELO_FORMAT(1, nknest::Part),
        KELO_FORMAT(3, nknest::MultiPart),
        KELO_FORMAT(0, nknest::nesting::Input),
        KELO_FORMAT(0, nknest::api::GlobalSettings),
        KELO_FORMAT(1, nknest::api::InputIop),
        KELO_FORMAT(0, nknest::api::PreprocessedIop),
        KELO_FORMAT(0, nknest::api::PreprocessedIopImpl),
        KELO_FORMAT(0, nknest::api::PreprocessedData),
        KELO_FORMAT(0, nknest::api::NestedPart),
        KELO_FORMAT(0, nknest::api::Nesting),
        // Graph templates.
        KELO_FORMAT(1, nkgraph::Arc),
        KELO_FORMAT(1, nkgraph::Edge),
    };
    const std::uint32_t indicators[] = { 1, 2, 4, 1, 2, 5, 1, 1, 3, 1, 1 };
    for (std::size_t i = 0; i < std::size(indicators); ++i) {
        all.push_back(privateRecord(
            ("kelo::storednode::StoredIndicatorMap<kelo::storednode::IndicatorMapAt<" + std::to_string(i) + ">>")
                .c_str(),
            indicators[i]));
    }
    // User-table rows: the version of each table type, 0 unless listed.
    const std::map<std::string, std::uint32_t> rows { { "sheet", 3 }, { "laserSheetCuttingMaxThickness", 2 },
        { "packaging", 2 }, { "transportationCosts", 2 }, { "sheetModulus", 2 }, { "upperDieGroup", 2 },
        { "lowerDieGroup", 2 }, { "sheetMaterialDensity", 1 }, { "sheetCuttingMaterialMapping", 1 },
        { "sheetBendingMaterialMapping", 1 }, { "bendTime", 1 }, { "bendTimeParameters", 1 },
        { "bendRateParameters", 1 }, { "bendLineConstraint", 1 }, { "laserSheetCuttingSpeed", 1 },
        { "laserSheetCuttingPierceTime", 1 }, { "laserSheetCuttingRate", 1 }, { "laserSheetCuttingMinArea", 1 },
        { "process", 1 }, { "bendDeduction", 1 }, { "automaticMechanicalDeburringMaterial", 1 },
        { "dimensionConstraints", 1 }, { "screwThread", 1 } };
#define KELO_ROW_FORMAT(name)                                                                                          \
    all.push_back(named<kelo::rowapi::Row<kelo::rowapi::Type::name>>(                                                  \
        "kelo::rowapi::Row<kelo::rowapi::Type::" #name ">", rows.count(#name) ? rows.at(#name) : 0));
    KELO_ROWAPI_TABLE_TYPES(KELO_ROW_FORMAT)
#undef KELO_ROW_FORMAT
    return all;
}

TEST(ClassVersions, EveryRecordOfTheFormatsIsRegisteredAtItsNumber)
{
    const auto& registry = cereal::detail::StaticObject<cereal::detail::Versions>::getInstance().mapping;
    const auto formats = formatVersions();
    std::vector<std::string> faults;
    std::set<std::string> seen;
    for (const auto& f : formats) {
        if (!seen.insert(f.type).second) {
            faults.push_back(f.type + " is listed twice");
        }
        const auto* entry = nkcore::findClassVersion(f.type);
        if (!entry) {
            faults.push_back(f.type + " is not in the table");
        } else if (entry->version != f.version) {
            faults.push_back(f.type + " has " + std::to_string(entry->version) + " in the table, the format "
                + std::to_string(f.version));
        }
        if (!f.key) {
            continue;
        }
        const auto found = registry.find(*f.key);
        if (found == registry.end()) {
            faults.push_back(f.type + " is not registered");
        } else if (found->second != f.version) {
            faults.push_back(f.type + " is registered with " + std::to_string(found->second));
        }
    }
    EXPECT_TRUE(faults.empty()) << lines(faults);
}

TEST(ClassVersions, RowVersionsAreTheTableVersions)
{
    for (int t = 0; t < static_cast<int>(nkenum::count<kelo::rowapi::Type>()); ++t) {
        const auto type = static_cast<kelo::rowapi::Type>(t);
        const std::string name = "kelo::rowapi::Row<kelo::rowapi::Type::" + std::string(toString(type)) + ">";
        const auto* entry = nkcore::findClassVersion(name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(kelo::rowapi::tableVersion(type), entry->version) << name;
    }
}

TEST(ClassVersions, UnknownNamesAreRefused)
{
    EXPECT_EQ(nkcore::findClassVersion("nkgeo::d3::NoSuchRecord"), nullptr);
    EXPECT_THROW(nkcore::classVersionOf("nkgeo::d3::NoSuchRecord"), std::out_of_range);
    static_assert(nkcore::classVersionOf("nkgeo::d3::Brep") == 4);
}

// The source walk: every class-version declaration in the project's code, in
// each form the code uses, names a type of the table (with the table's number
// where the declaration spells one), and every entry of the table is declared
// exactly once.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string collapsed(std::string text)
{
    // Declarations split over lines by the formatter, continuation marks included.
    text = std::regex_replace(text, std::regex(R"(\\\n)"), " ");
    text = std::regex_replace(text, std::regex(R"(\s+)"), " ");
    return text;
}

TEST(ClassVersions, EveryVersionedBindingInTheCodeIsInTheTable)
{
    const std::filesystem::path root(KELO_SOURCE_DIR);
    ASSERT_TRUE(std::filesystem::is_directory(root / "subprojects")) << root;
    std::map<std::string, int> declarations;
    std::vector<std::string> faults;
    const std::regex literal(R"(CEREAL_CLASS_VERSION\( ?([^,()]+?) ?, ?(\d+) ?\))");
    const std::regex fromTable(R"(NK_CLASS_VERSION\( ?([^()]+?(?:<[^()]*>)?) ?\))");
    const std::regex anyCereal(R"(CEREAL_CLASS_VERSION\()");
    const std::regex indicatorMap(R"(KELO_INDICATOR_MAP_VERSION\((\d+)\))");
    const std::regex rowType(R"(\s*X\((\w+)\)\s*\\?\s*)");
    for (const char* top : { "subprojects", "lib", "cli" }) {
        for (const auto& file : std::filesystem::recursive_directory_iterator(root / top)) {
            const auto& path = file.path();
            const auto ext = path.extension();
            if (!file.is_regular_file() || (ext != ".h" && ext != ".cpp")) {
                continue;
            }
            const std::string relative = std::filesystem::relative(path, root).generic_string();
            if (relative.find("/tests/") != std::string::npos || path.filename() == "classversions.h") {
                continue;
            }
            const std::string text = collapsed(readFile(path));
            std::size_t known = 0;
            for (auto m = std::sregex_iterator(text.begin(), text.end(), literal); m != std::sregex_iterator(); ++m) {
                const std::string type = (*m)[1];
                const auto* entry = nkcore::findClassVersion(type);
                if (!entry) {
                    faults.push_back(relative + ": " + type + " is not in the table");
                } else if (entry->version != std::stoul((*m)[2])) {
                    faults.push_back(relative + ": " + type + " declares " + std::string((*m)[2]) + ", the table "
                        + std::to_string(entry->version));
                }
                ++declarations[type];
                ++known;
            }
            for (auto m = std::sregex_iterator(text.begin(), text.end(), fromTable); m != std::sregex_iterator(); ++m) {
                const std::string type = (*m)[1];
                if (type == "TYPE" || type.find("IndicatorMapAt<i>") != std::string::npos) {
                    continue; // the macro's own definition and the indicator family below
                }
                if (!nkcore::findClassVersion(type)) {
                    faults.push_back(relative + ": " + type + " is not in the table");
                }
                ++declarations[type];
            }
            for (auto m = std::sregex_iterator(text.begin(), text.end(), indicatorMap); m != std::sregex_iterator();
                 ++m) {
                ++declarations["kelo::storednode::StoredIndicatorMap<kelo::storednode::IndicatorMapAt<"
                    + std::string((*m)[1]) + ">>"];
            }
            // The rows are declared once for the whole list of table types.
            const auto all = std::distance(std::sregex_iterator(text.begin(), text.end(), anyCereal), {});
            if (text.find("KELO_ROWAPI_TABLE_TYPES(KELO_ROWAPI_REGISTER_VERSION)") != std::string::npos) {
                ++known;
                std::istringstream list(readFile(root / "lib/base/include/kelo/base/data/usertables/tabletypelist.h"));
                std::smatch m;
                for (std::string line; std::getline(list, line);) {
                    if (std::regex_match(line, m, rowType)) {
                        ++declarations["kelo::rowapi::Row<kelo::rowapi::Type::" + std::string(m[1]) + ">"];
                    }
                }
            }
            if (static_cast<std::size_t>(all) != known) {
                faults.push_back(relative + ": a class version declared in a form this walk does not know");
            }
        }
    }
    for (const auto& entry : nkcore::classVersions) {
        const auto found = declarations.find(std::string(entry.type));
        const int count = found == declarations.end() ? 0 : found->second;
        if (count != 1) {
            faults.push_back(std::string(entry.type) + " is declared " + std::to_string(count) + " times");
        }
    }
    for (const auto& [type, count] : declarations) {
        if (!nkcore::findClassVersion(type)) {
            faults.push_back(type + " is declared but not in the table");
        }
    }
    EXPECT_TRUE(faults.empty()) << lines(faults);
}

// Splits an argument list at its top-level commas.
std::vector<std::string> arguments(const std::string& list)
{
    std::vector<std::string> result(1);
    int depth = 0;
    for (const char c : list) {
        if (c == '<' || c == '(' || c == '[') {
            ++depth;
        } else if (c == '>' || c == ')' || c == ']') {
            --depth;
        }
        if (c == ',' && depth == 0) {
            result.emplace_back();
        } else {
            result.back() += c;
        }
    }
    return result;
}

// The record a parameter refers to, as written there, without qualifiers of
// the parameter, template arguments or its name: "const Box<T, N>& box"
// gives "Box", "Scene::Object<T>& o" gives "Scene::Object".
std::string recordOf(const std::string& parameter)
{
    std::string type;
    int depth = 0;
    for (const char c : parameter.substr(0, parameter.find('&'))) {
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            --depth;
        } else if (depth == 0) {
            type += c;
        }
    }
    type = std::regex_replace(type, std::regex(R"(\bconst\b|\s+)"), "");
    return type.rfind("::", 0) == 0 ? type.substr(2) : type;
}

// One serialisation function that takes a class version: the names its
// record may have, from the innermost enclosing namespace outwards (the
// names C++ would look the record up by), and the file.
struct VersionedBinding {
    std::vector<std::string> names;
    std::string file;
};

std::vector<VersionedBinding> versionedBindings(const std::string& text, const std::string& file)
{
    // Position of each function, with its record if the signature names it.
    std::map<std::size_t, std::string> functions;
    const std::regex function(R"(\b(\w+::)?(serialize|save|load)\s*\()");
    for (auto m = std::sregex_iterator(text.begin(), text.end(), function); m != std::sregex_iterator(); ++m) {
        const auto open = static_cast<std::size_t>(m->position() + m->length());
        std::size_t end = open;
        for (int depth = 1; end < text.size() && depth > 0; ++end) {
            depth += text[end] == '(' ? 1 : text[end] == ')' ? -1 : 0;
        }
        const auto args = arguments(text.substr(open, end - open - 1));
        if (args.size() < 2 || args.size() > 3 || args.front().find("Archive") == std::string::npos
            || args.back().find("uint32_t") == std::string::npos) {
            continue;
        }
        const std::string owner = (*m)[1];
        functions[static_cast<std::size_t>(m->position())] = args.size() == 3 ? recordOf(args[1])
            : owner.empty()                                                   ? std::string()
                                                                              : owner.substr(0, owner.size() - 2);
    }
    // Walks the braces for the namespaces and classes around each function;
    // a member function without a qualified name belongs to the innermost class.
    struct Scope {
        enum { space, record, other } kind;
        std::string name;
    };
    std::vector<Scope> scopes;
    std::vector<VersionedBinding> found;
    std::size_t statement = 0;
    const std::regex namespaceHead(R"(\bnamespace\s*([\w:]*)\s*$)");
    const std::regex classHead(R"(\b(?:struct|class)\s+(\w+)[^(]*$)");
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (const auto at = functions.find(i); at != functions.end()) {
            std::string record = at->second;
            if (record.empty()) {
                record = !scopes.empty() && scopes.back().kind == Scope::record ? scopes.back().name
                                                                                : "(a member outside any class)";
            }
            std::vector<std::string> spaces;
            for (const auto& s : scopes) {
                if (s.kind == Scope::space && !s.name.empty()) {
                    spaces.push_back(s.name);
                }
            }
            VersionedBinding binding { {}, file };
            for (std::size_t n = spaces.size() + 1; n-- > 0;) {
                std::string name;
                for (std::size_t k = 0; k < n; ++k) {
                    name += spaces[k] + "::";
                }
                binding.names.push_back(name + record);
            }
            found.push_back(std::move(binding));
        }
        if (text[i] == '{') {
            const std::string head = text.substr(statement, i - statement);
            std::smatch c;
            if (std::regex_search(head, c, namespaceHead)) {
                scopes.push_back({ Scope::space, c[1] });
            } else if (std::regex_search(head, c, classHead) && head.find("enum class") == std::string::npos) {
                scopes.push_back({ Scope::record, c[1] });
            } else {
                scopes.push_back({ Scope::other, {} });
            }
            statement = i + 1;
        } else if (text[i] == '}') {
            if (!scopes.empty()) {
                scopes.pop_back();
            }
            statement = i + 1;
        } else if (text[i] == ';') {
            statement = i + 1;
        }
    }
    return found;
}

// Records whose serialisation takes a class version but which carry no
// declaration, so every archive writes 0 for them: value templates of the
// geometry library, the legacy part features (only the sheet is declared),
// outlines, mesh, scene and graph pieces, and argument forms that scripts
// only pass in. A new versioned binding must either be in the table or be
// added here on purpose.
const std::set<std::string> writtenAtZeroWithoutADeclaration {
    "nkgeo::Point",
    "nkgeo::Vector",
    "nkgeo::Matrix",
    "nkgeo::Box",
    "nkgeo::d3::CameraOrientation",
    "nkgeo::Bitmap",
    "nkgeo::d2::Polygon",
    "nkgeo::d2::InnerOuterPolygon",
    "nkgeo::d3::PolyVertex",
    "nkgeo::d3::PolyNormal",
    "nkgeo::d3::PolyEdge",
    "nkgeo::d3::AreaVolumeCentroid",
    "nkgeo::d2::Scene::Object",
    "nkgeo::d2::Text",
    "nkgeo::d2::scene::SceneData",
    "nkgeo::d2::scene::Style",
    "nkgeo::d2::scene::ObjectData",
    "nkgraph::GraphT",
    "nkgraph::detail::StoredArcEnds",
    "nkgraph::detail::StoredEdgeEnds",
    "nkcad::LegacyFeature",
    "nkcad::LegacyBeading",
    "nkcad::LegacyProtrusion",
    "kelo::backend::ConnectionProperties",
    "kelo::backend::Query",
    "kelo::backend::SceneStyle",
    "kelo::backend::ScriptJoining",
    "kelo::backend::ScriptJoiningStep",
    "kelo::backend::ScriptJoiningEntry",
};

bool anyOf(const std::vector<std::string>& names, const std::set<std::string>& set)
{
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return set.count(n) != 0; });
}

// The second half of the source walk: it does not look for declarations but
// for what needs one, so a record whose serialisation takes a version and
// that nobody declared (it then writes 0 unseen) is found as well.
TEST(ClassVersions, EveryBindingThatTakesAVersionIsInTheTable)
{
    const std::filesystem::path root(KELO_SOURCE_DIR);
    ASSERT_TRUE(std::filesystem::is_directory(root / "subprojects")) << root;
    std::set<std::string> registered;
    for (const auto& entry : nkcore::classVersions) {
        registered.insert(recordOf(std::string(entry.type)));
    }
    // The coordinate systems are listed by their two instances.
    registered.insert("nkgeo::CoordinateSystem");
    std::vector<VersionedBinding> bindings;
    for (const char* top : { "subprojects", "lib", "cli" }) {
        for (const auto& file : std::filesystem::recursive_directory_iterator(root / top)) {
            const auto& path = file.path();
            const auto ext = path.extension();
            if (!file.is_regular_file() || (ext != ".h" && ext != ".cpp")) {
                continue;
            }
            const std::string relative = std::filesystem::relative(path, root).generic_string();
            if (relative.find("/tests/") != std::string::npos) {
                continue;
            }
            const std::string text = std::regex_replace(readFile(path), std::regex(R"(//[^\n]*)"), "");
            for (auto& binding : versionedBindings(collapsed(text), relative)) {
                bindings.push_back(std::move(binding));
            }
        }
    }
    // The walk sees what it has to: records in .cpp units and headers, free
    // and member functions, templates.
    std::set<std::string> seen;
    for (const auto& b : bindings) {
        seen.insert(b.names.front());
    }
    for (const char* known : { "kelo::cam::storedrep::StoredNesting", "kelo::cam::storedrep::StoredNestedPart",
             "kelo::storednode::StoredAttributes", "kelo::storednode::StoredImportAttributes",
             "kelo::storedwssd::StoredContent", "kelo::cam::storedcontent::StoredContent", "nkgeo::d3::Brep",
             "kelo::rowapi::Row", "nkgeo::Point" }) {
        EXPECT_TRUE(seen.count(known)) << "the walk missed " << known;
    }
    std::vector<std::string> faults;
    for (const auto& b : bindings) {
        if (!anyOf(b.names, registered) && !anyOf(b.names, writtenAtZeroWithoutADeclaration)) {
            faults.push_back(b.names.front() + " takes a class version but has no entry (" + b.file + ")");
        }
    }
    for (const auto& record : writtenAtZeroWithoutADeclaration) {
        if (registered.count(record)) {
            faults.push_back(record + " is in the table and also listed as undeclared");
        }
        if (!seen.count(record)) {
            faults.push_back(record + " is listed as undeclared but no binding of it was found");
        }
    }
    EXPECT_TRUE(faults.empty()) << lines(faults);
}

} // namespace

namespace {

// An archive that claims a version one above the table's for its first
// record, followed by zero bytes a reader could take for content. `before`
// comes first: what an enclosing record or a pointer writes ahead of it.
std::string newerThanTheTable(std::string_view type, std::string_view before = {})
{
    std::string bytes(1, '\x01');
    bytes.append(before);
    std::uint32_t v = nkcore::classVersionOf(type) + 1;
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<char>(v & 0xFFu));
        v >>= 8;
    }
    bytes.append(64, '\0');
    return bytes;
}

template <class T> std::function<std::string()> readNewer(const char* name, std::string before = {})
{
    return [name, before]() -> std::string {
        std::istringstream in(newerThanTheTable(name, before));
        cereal::PortableBinaryInputArchive archive(in);
        T value {};
        try {
            archive(value);
        } catch (const NKexception& e) {
            return e.what();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    };
}

// The little-endian bytes of unsigned numbers of the given widths.
std::string numbers(std::initializer_list<std::pair<std::uint64_t, int>> values)
{
    std::string bytes;
    for (auto [value, width] : values) {
        for (int i = 0; i < width; ++i) {
            bytes.push_back(static_cast<char>(value & 0xFFu));
            value >>= 8;
        }
    }
    return bytes;
}

// Work-step-specific data: the variant index, then what `before` adds.
std::function<std::string()> readNewerSpecificData(const char* name, std::string before)
{
    return [name, before]() -> std::string {
        std::istringstream in(newerThanTheTable(name, before));
        cereal::PortableBinaryInputArchive archive(in);
        kelo::WorkStepSpecificData value;
        try {
            kelo::loadWorkStepSpecificData(archive, value);
        } catch (const NKexception& e) {
            return e.what();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    };
}

#define KELO_NEWER(...)                                                                                                \
    {                                                                                                                  \
#__VA_ARGS__, readNewer < __VA_ARGS__>(#__VA_ARGS__)                                                           \
    }

TEST(ClassVersions, StoredRecordsOfANewerVersionAreRefused)
{
    const std::map<std::string, std::function<std::string()>> readers {
        KELO_NEWER(nkgeo::d3::Brep),
        KELO_NEWER(nkgeo::d3::PolyBrep),
        KELO_NEWER(nkcad::bendgraph::VertexData),
        KELO_NEWER(nkcad::bendgraph::BendDataStandard),
        KELO_NEWER(nkcad::bendgraph::VertexBendData),
        KELO_NEWER(nkcad::bendgraph::BendGraphData),
        KELO_NEWER(nkcad::bendgraph::BendGraph),
        KELO_NEWER(nkcad::bendgraph::LegacyBendGraph),
        KELO_NEWER(nkcad::bendgraph::Bend),
        KELO_NEWER(nkcad::ProjectedFeature),
        KELO_NEWER(nkcad::bendgraph::DeductionBendGraph),
        KELO_NEWER(kelo::GraphNodeContent),
        KELO_NEWER(kelo::GraphNode),
        KELO_NEWER(nkgeo::d3::graph::EdgeBlock),
        KELO_NEWER(nkgeo::d3::graph::NodeBlock),
        KELO_NEWER(nkgeo::d3::graph::FaceGraph),
        KELO_NEWER(nkgeo::d3::BrepSharedData),
        KELO_NEWER(nkgeo::d3::PolyTriangle),
        KELO_NEWER(nkgraph::Edge),
        KELO_NEWER(nkgraph::Arc),
        KELO_NEWER(nkcad::Sheet),
        KELO_NEWER(nkcad::Beading),
        KELO_NEWER(nkcad::Pocket),
        KELO_NEWER(nkcad::Protrusion),
        KELO_NEWER(nkcad::Countersinking),
        KELO_NEWER(nkcad::CircularTube),
        KELO_NEWER(nkcad::LegacySheet),
        KELO_NEWER(nkcad::Part),
        KELO_NEWER(kelo::cam::WorkStep),
        KELO_NEWER(kelo::cam::CreateWorkStepOptions),
        KELO_NEWER(kelo::cam::TwoDimRepresentation),
        KELO_NEWER(kelo::cam::NestingResult),
        KELO_NEWER(nkgeo::CoordinateSystem2d),
        KELO_NEWER(nkgeo::CoordinateSystem3d),
        KELO_NEWER(nkgeo::d2::Segment),
        KELO_NEWER(nkgeo::d2::Layered),
        // A layer inside a drawing of the current version holding one layer.
        { "nkgeo::d2::Layer",
            readNewer<nkgeo::d2::Layered>("nkgeo::d2::Layer", std::string("\0\0\0\0\x01\0\0\0\0\0\0\0", 12)) },
        // Assemblies are read through their shared pointer: its id first.
        { "nkgeo::d3::Assembly",
            readNewer<std::shared_ptr<nkgeo::d3::Assembly>>("nkgeo::d3::Assembly", std::string("\x01\0\0\x80", 4)) },
        // Nestings and their parts, inside an empty result's part and
        // boundary lists: result, parts and boundaries at their versions,
        // two empty lists, one nesting.
        { "kelo::cam::storedrep::StoredNesting",
            readNewer<kelo::cam::NestingResult>("kelo::cam::storedrep::StoredNesting",
                numbers({ { 1, 4 }, { 3, 4 }, { 0, 8 }, { 2, 4 }, { 0, 8 }, { 1, 8 } })) },
        { "kelo::cam::storedrep::StoredNestedPart",
            readNewer<kelo::cam::NestingResult>("kelo::cam::storedrep::StoredNestedPart",
                numbers(
                    { { 1, 4 }, { 3, 4 }, { 0, 8 }, { 2, 4 }, { 0, 8 }, { 1, 8 }, { 0, 4 }, { 0, 4 }, { 1, 8 } })) },
        { "kelo::storedwssd::StoredContent<2>",
            readNewerSpecificData("kelo::storedwssd::StoredContent<2>", numbers({ { 2, 4 } })) },
        { "kelo::storedwssd::StoredContent<9>",
            readNewerSpecificData("kelo::storedwssd::StoredContent<9>", numbers({ { 9, 4 } })) },
        { "kelo::storedwssd::StoredSheetFilter",
            readNewerSpecificData("kelo::storedwssd::StoredSheetFilter", numbers({ { 2, 4 }, { 0, 4 } })) },
        { "kelo::storedwssd::StoredJoining",
            readNewerSpecificData("kelo::storedwssd::StoredJoining", numbers({ { 4, 4 }, { 0, 4 } })) },
        { "kelo::storedwssd::StoredDieChoiceMapEntry",
            readNewerSpecificData(
                "kelo::storedwssd::StoredDieChoiceMapEntry", numbers({ { 6, 4 }, { 0, 4 }, { 1, 8 } })) },
    };
    for (const auto& [name, read] : readers) {
        const std::string message = read();
        // The refusal names the stored version (a few records word it their own way).
        std::string lower = message;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        const std::string stored = std::to_string(nkcore::classVersionOf(name) + 1);
        EXPECT_TRUE(lower.find("unsupported") != std::string::npos && lower.find("version") != std::string::npos
            && message.find(stored) != std::string::npos)
            << name << ": \"" << message << "\"";
    }
}

} // namespace
