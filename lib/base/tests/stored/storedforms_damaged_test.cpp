// Every stored form of the project file that holds bend graphs, joinings,
// nestings, commands or node contents, read from seeded random damage of a valid archive:
// each copy is refused with a serialisation error or reads into a value that
// can be used (written again, its derived graph asked for); never a crash, an
// error of another kind or an allocation sized by a damaged count.
#include "../bendgraph_helpers.h"
#include "storedtesting.h"

#include <kelo/base/cam/stored/legacybendgraphconversions.h>
#include <kelo/base/cam/stored/workstepdatastored.h>
#include <kelo/base/cam/stored/workstepstored.h>
#include <kelo/base/documentgraph/graphnode.h>
#include <kelo/base/documentgraph/stored/graphnodestored.h>
#include <kelo/base/documentgraph/stored/workstepspecificstored.h>
#include <kelo/testing/damagedbytes.h>
#include <nkcad/bendgraph/bendgraphstored.h>
#include <nkcad/bendgraph/deductionbendgraphstored.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d3/assemblystored.h>
#include <nkgeo/stored/portableinput.h>

#include <cereal/archives/portable_binary.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kelo::cam {
namespace {

using nkcad::bendgraph::BendGraph;
using nkcad::bendgraph::DeductionBendGraph;
using nkcad::bendgraph::LegacyBendGraph;
using testing::writeArchive;

// Joins four corners into one closed loop, each segment starting where the one before ends and the
// last returning to the first corner. With x0 < x1 and y0 < y1 the loop runs counter-clockwise:
// rectangle(0, 0, 10, 5) visits (0,0), (10,0), (10,5), (0,5) and comes back to (0,0).
nkgeo::d2::Polygon rectangle(double x0, double y0, double x1, double y1)
{
    using nkgeo::Point2d;
    using nkgeo::d2::Segment;
    const Point2d a(x0, y0), b(x1, y0), c(x1, y1), d(x0, y1);
    return nkgeo::d2::Polygon(nkgeo::d2::Path { Segment(a, b), Segment(b, c), Segment(c, d), Segment(d, a) });
}

// Reads `bytes` with the checks the project reader makes around its archive.
// A damaged copy may read as a shorter value, leaving bytes unread.
void readChecked(const std::string& bytes, const std::function<void(cereal::PortableBinaryInputArchive&)>& read)
{
    // Both objects are named locals so that they live until the read has finished; as unnamed
    // temporaries they would be gone before the archive is even opened.
    const nkgeo::stored::SharedPointerTypeCheck typeCheck;
    const LegacyBendGraphConversions conversions;
    std::istringstream in(bytes);
    cereal::PortableBinaryInputArchive archive(in);
    // Exceptions pass straight through to the caller, which sorts them by type. There is no check
    // for leftover bytes as in readArchive, whose std::logic_error would turn a harmless short
    // read into an error of another kind.
    read(archive);
}

// The bytes are thrown away: what counts is that a value read from damaged input can still be
// walked and serialised without an exception.
template <class T> void writeAgain(const T& value)
{
    (void)writeArchive([&](auto& ar) { ar(value); });
}

// One case of the test. `read` takes any bytes, valid or damaged, and throws if they are refused.
// It runs after forms() has returned, so it must not capture that function's locals by reference;
// the readers below capture nothing.
struct Form {
    const char* name;
    std::string valid;
    std::function<void(const std::string&)> read;
};

BendGraph flangesWithMaps()
{
    auto graph = bendtest::twoFlanges();
    // Two entries, 4 to 0 and 7 to 1, so that the archive holds a filled map whose keys and values
    // can be damaged.
    graph.graphData().surfaceToBendVertex = std::make_shared<std::map<nkgraph::Vertex, nkgraph::Vertex>>(
        std::map<nkgraph::Vertex, nkgraph::Vertex> { { 4, 0 }, { 7, 1 } });
    return graph;
}

// Builds the cases in a fixed order. The test numbers its seeds by position, so a new form belongs
// at the end; inserted earlier, it would change the damage done to every form after it. The bend
// graph, the deduction graph and the joining data are used again in the node contents.
std::vector<Form> forms()
{
    std::vector<Form> all;

    const auto graph = std::make_shared<const BendGraph>(flangesWithMaps());
    all.push_back({ "bend graph", writeArchive([&](auto& ar) { ar(graph); }), [](const std::string& bytes) {
                       std::shared_ptr<const BendGraph> back;
                       readChecked(bytes, [&](auto& ar) { ar(back); });
                       // `back` may be null here, as cereal stores a shared pointer as an id and 0
                       // stands for null. Writing a null pointer is valid, so no check is needed.
                       writeAgain(back);
                   } });

    const std::shared_ptr<LegacyBendGraph> legacy = bendtest::legacyTwoFlanges();
    all.push_back({ "legacy bend graph", writeArchive([&](auto& ar) { ar(legacy); }), [](const std::string& bytes) {
                       std::shared_ptr<LegacyBendGraph> back;
                       readChecked(bytes, [&](auto& ar) { ar(back); });
                   } });

    const auto deduction = std::make_shared<const DeductionBendGraph>(bendtest::twoFlanges(), true);
    all.push_back(
        { "deduction bend graph", writeArchive([&](auto& ar) { ar(deduction); }), [](const std::string& bytes) {
             std::shared_ptr<const DeductionBendGraph> back;
             readChecked(bytes, [&](auto& ar) { ar(back); });
             // A damaged pointer id can read as null without an error, and the derivation below
             // dereferences the pointer.
             if (back) {
                 // The derivation runs on what was read.
                 (void)back->deductedBendGraph();
                 writeAgain(back);
             }
         } });

    auto part = nkgeo::d3::Assembly::create();
    part->name = "p";
    WorkStepSpecificContent<WorkStepType::joining> joining;
    // The first step lists the same part twice and has a camera; the second has no parts and no
    // camera. Together they cover a repeated shared object, an empty list and an absent optional.
    joining.joining.joiningSteps.push_back(
        { { part, part }, nkgeo::d3::CameraOrientation<double>::make({ 1, 2, 3 }, { 0, 0, 1 }, { 0, 1, 0 }), "first" });
    joining.joining.joiningSteps.push_back({ {}, std::nullopt, "second" });
    const WorkStepSpecificData joiningData(joining);
    all.push_back({ "joining", writeArchive([&](auto& ar) { saveWorkStepSpecificData(ar, joiningData); }),
        [](const std::string& bytes) {
            WorkStepSpecificData back;
            readChecked(bytes, [&](auto& ar) { loadWorkStepSpecificData(ar, back); });
            (void)writeArchive([&](auto& ar) { saveWorkStepSpecificData(ar, back); });
        } });

    auto rep = std::make_shared<TwoDimRepresentation>();
    rep->innerOuterPolygons.push_back({ rectangle(0, 0, 10, 5), {} });
    rep->nestingResult.parts.push_back({ { rectangle(0, 0, 1, 1), {} }, 1, 0, 0 });
    rep->nestingResult.boundaries.push_back({ rectangle(0, 0, 100, 100), 10000, 0 });
    // Filled completely before the push_back below, which stores a copy; later changes to
    // `nesting` would not reach the representation.
    nestingdata::api::Nesting nesting;
    nesting.nestedParts.emplace_back();
    nesting.nestedParts.emplace_back();
    nesting.multiplicity = 2;
    rep->nestingResult.nestings.push_back(nesting);
    const std::shared_ptr<const TwoDimRepresentation> nested = rep;
    all.push_back({ "sheet nesting", writeArchive([&](auto& ar) { ar(nested); }), [](const std::string& bytes) {
                       std::shared_ptr<const TwoDimRepresentation> back;
                       readChecked(bytes, [&](auto& ar) { ar(back); });
                       writeAgain(back);
                   } });

    WorkStepDataContent<WorkStepType::tube> tube;
    tube.tubeNestingResult = TubeNestingResult { 120, { { { {}, {} }, 3 } } };
    WorkStepDataContent<WorkStepType::transform> transform;
    // Makes a face reference from an assembly path and a face number. The calls below use both a
    // nested path, { 1, 2 }, and an empty one.
    const auto face = [](std::vector<std::uint32_t> path, std::uint32_t f) {
        return GeometryEntity { nkgeo::d3::AssemblyPath { std::move(path) }, nkgeo::d3::FaceDescriptor(f) };
    };
    transform.commands.push_back(
        CommandContent<CommandType::setColor> { { face({ 1, 2 }, 7), face({}, 9) }, { 1, 0, 0.5 } });
    WorkStepDataContent<WorkStepType::tubeCutting> cutting;
    cutting.layered.layers = { { "outline", 8 }, { "marking", 2 } };
    cutting.layered.layeredPaths = { { 0, rectangle(0, 0, 20, 10).segments },
        { 1, { nkgeo::d2::Segment(nkgeo::Point2d(0, 5), nkgeo::Point2d(20, 5)) } } };
    // Called after layers and paths are both set and before `cutting` goes into the records, which
    // take it as it is at that point.
    cutting.layered.rebuildDescriptors();
    const std::vector<WorkStepData> records { WorkStepData(tube), WorkStepData(transform), WorkStepData(cutting) };
    // The three records follow each other with no count in front, so the reader has to know how
    // many there are.
    all.push_back({ "tube nesting, commands and a drawing", writeArchive([&](auto& ar) {
                       for (const auto& r : records) {
                           saveWorkStepData(ar, r);
                       }
                   }),
        [](const std::string& bytes) {
            // Must equal the number of records written above. All three are loaded from one
            // stream, so damage that changes the length of an early record also shifts where the
            // later ones begin.
            std::vector<WorkStepData> back(3);
            readChecked(bytes, [&](auto& ar) {
                for (auto& r : back) {
                    loadWorkStepData(ar, r);
                }
            });
            (void)writeArchive([&](auto& ar) {
                for (const auto& r : back) {
                    saveWorkStepData(ar, r);
                }
            });
        } });
    // Node contents: a bending node whose work step holds the bend graphs, and
    // a joining node sharing its article attributes.
    const auto article = std::make_shared<ArticleAttributes>(ArticleAttributes { { { "a", 1 } } });
    auto bending = createGraphNode();
    bending->workStep.type = WorkStepType::sheetBending;
    bending->workStep.internalDetails.bendGraph = graph;
    bending->workStep.internalDetails.deductionBendGraph = deduction;
    bending->workStep.internalDetails.createWorkStepOptions = { true, true, WorkStepType::sheetBending };
    bending->articleAttributes = article;
    bending->initialAttributes = InitialGraphNodeAttributes { { true, true } };
    bending->userData = { { "x", 1 } };
    // Taken by reference so that the changes land in the node itself; emplace() has to come first,
    // because set() works on the contained value.
    auto& laser = bending->replyStateIndicators[0].member<WorkStepType::sheetCutting>();
    laser.emplace();
    laser->set(laser::ReplyStateIndicator::undetectedFeatures, { { 1, 2, 3 } });
    auto joiningNode = createGraphNode();
    joiningNode->workStep.type = WorkStepType::joining;
    joiningNode->workStepSpecificData = joiningData;
    joiningNode->articleAttributes = article;
    // Both nodes go through one archive, so the attributes they share can be met a second time
    // while reading. The element type is the same pointer to const that the reader uses.
    const std::vector<std::shared_ptr<const GraphNode>> nodes { bending, joiningNode };
    all.push_back({ "node contents", writeArchive([&](auto& ar) {
                       for (const auto& node : nodes) {
                           ar(node);
                       }
                   }),
        [](const std::string& bytes) {
            // One empty pointer for each node written above; a damaged id may leave either of them
            // null, which can still be written again.
            std::vector<std::shared_ptr<const GraphNode>> back(2);
            readChecked(bytes, [&](auto& ar) {
                for (auto& node : back) {
                    ar(node);
                }
            });
            (void)writeArchive([&](auto& ar) {
                for (const auto& node : back) {
                    ar(node);
                }
            });
        } });
    return all;
}

TEST(StoredFormsDamaged, SeededDamageIsRefusedOrReadsAUsableValue)
{
    // Counts up by one per form, so the bend graph gets seed 1 and the node contents, seventh in
    // the list, seed 7. A failure can be repeated with the same damage.
    unsigned seed = 1;
    for (const auto& form : forms()) {
        // Without this check a reader that refused everything would pass, since refusing damaged
        // bytes is an accepted result. A failure here ends the test before the remaining forms are
        // tried.
        ASSERT_NO_THROW(form.read(form.valid)) << form.name << ": the undamaged archive";
        const std::string faults
            = kelo::testing::faultsOfDamagedReads<NKexception, cereal::Exception>(form.valid, seed++, form.read);
        // EXPECT rather than ASSERT, so that faults in one form do not hide those in the forms
        // after it.
        EXPECT_TRUE(faults.empty()) << form.name << ":\n" << faults;
    }
}

} // namespace
} // namespace kelo::cam
