// Bent sheet-metal models read from STEP go through detection, the bending
// step and a die choice from the default bend-deduction table: bend lines,
// angles, radii and the flat length after the deductions agree with the
// parameters the models were made with.
#include <kelo/base/cam/applybenddeductions.h>
#include <kelo/base/cam/benddiechoice.h>
#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/cam/workstepdispatch.h>
#include <kelo/base/data/usertables/defaults/defaultbenddeductions.h>
#include <kelo/testing/fixtures.h>
#include <kelo/testing/sweep.h>
#include <nkcad/bendgraph/bendgraph.h>
#include <nkcad/bendgraph/bendlength.h>
#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkcad/sheet/part.h>
#include <nkgeo/d2/area.h>
#include <nkgeo/d2/areaequality.h>
#include <nkgeo/d2/areapolygons.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/prebrep.h>
#include <nkgeo/d3/stepimport.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <vector>

namespace {

using kelo::cam::WorkStep;
using kelo::cam::WorkStepType;
using Row = kelo::rowapi::Row<kelo::rowapi::Type::bendDeduction>;
constexpr double pi = std::numbers::pi;
constexpr double degree = pi / 180;

constexpr auto material = "1.0038";

// The table thickness of the material nearest the sheet's.
double tableThickness(double thickness)
{
    const auto table = kelo::defaultBendDeductionTable();
    double best = 0;
    for (const auto& row : std::get<kelo::rowapi::Rows<kelo::rowapi::Type::bendDeduction>>(table)) {
        if (row.sheetBendingMaterialId == QLatin1String(material)
            && std::abs(row.thickness - thickness) < std::abs(best - thickness)) {
            best = row.thickness;
        }
    }
    return best;
}

// The default table's rows of the material at the table thickness nearest the sheet's.
std::vector<Row> tableRows(double thickness)
{
    const double nearest = tableThickness(thickness);
    const auto table = kelo::defaultBendDeductionTable();
    std::vector<Row> result;
    for (const auto& row : std::get<kelo::rowapi::Rows<kelo::rowapi::Type::bendDeduction>>(table)) {
        if (row.sheetBendingMaterialId == QLatin1String(material) && row.thickness == nearest) {
            result.push_back(row);
        }
    }
    return result;
}

// The die choice for one bend: among the table's die pairs, the one whose row
// nearest the bend angle has the inner radius nearest the part's; that row.
Row chooseDie(const std::vector<Row>& rows, double angleDeg, double innerRadius)
{
    std::map<std::pair<QString, QString>, Row> nearestByPair;
    for (const auto& row : rows) {
        const auto key = std::pair { row.upperDieGroupId, row.lowerDieGroupId };
        auto [it, added] = nearestByPair.try_emplace(key, row);
        if (!added && std::abs(row.bendAngle - angleDeg) < std::abs(it->second.bendAngle - angleDeg)) {
            it->second = row;
        }
    }
    const Row* best = nullptr;
    for (const auto& [key, row] : nearestByPair) {
        if (!best || std::abs(row.innerRadius - innerRadius) < std::abs(best->innerRadius - innerRadius)) {
            best = &row;
        }
    }
    return best ? *best : Row {};
}

struct Model {
    double thickness = 0;
    double innerRadius = 0;
    double width = 0;
    std::vector<double> flangeLengths;
    std::vector<double> anglesDeg;
};

std::optional<Model> readModel(const std::string& name)
{
    const auto text = kelo::testing::readFixture("generated/" + name + ".json");
    if (text.empty()) {
        return std::nullopt;
    }
    const auto json = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
    Model m;
    m.thickness = json["t"].toDouble();
    m.innerRadius = json["r"].toDouble();
    m.width = json["width"].toDouble();
    for (const auto f : json["flanges"].toArray()) {
        m.flangeLengths.push_back(f.toObject()["length_outer"].toDouble());
    }
    for (const auto b : json["bends"].toArray()) {
        m.anglesDeg.push_back(b.toObject()["angle_deg"].toDouble());
    }
    return m;
}

struct Bent {
    std::shared_ptr<nkgeo::d3::Assembly> assembly;
    kelo::cam::WorkStepResult result;
};

std::optional<Bent> bend(const std::string& relative, std::optional<kelo::cam::CreateWorkStepOptions> options = {})
{
    const auto text = kelo::testing::readFixture(relative);
    if (text.empty()) {
        return std::nullopt;
    }
    Bent b;
    b.assembly = nkgeo::d3::readStep(text);
    if (!b.assembly) {
        return b;
    }
    // The bodies are made as the importer makes them, then put into the tree.
    for (const auto& pre : b.assembly->collectPreBreps()) {
        pre->brep();
    }
    nkgeo::d3::finalize(*b.assembly, nullptr);
    WorkStep source;
    source.part = kelo::cam::detectPart(*b.assembly, { WorkStepType::sheetBending });
    source.inputAssembly = b.assembly;
    b.result = kelo::cam::createWorkStep(source, WorkStepType::sheetBending, options);
    return b;
}

double pathLength(const nkgeo::d2::Path& path)
{
    double length = 0;
    for (const auto& s : path) {
        length += s.length;
    }
    return length;
}

// The die choice of every bend, in bend order.
std::vector<kelo::cam::BendDeduction> dieChoices(
    const nkcad::bendgraph::BendGraph& graph, double thickness, std::vector<Row>* chosen = nullptr)
{
    const auto rows = tableRows(thickness);
    std::vector<kelo::cam::BendDeduction> deductions;
    for (const auto& edge : graph.edges()) {
        const auto& data = nkcad::bendgraph::standardData(graph[edge]);
        const double angle = std::abs(data.angle);
        const Row row = chooseDie(rows, angle / degree, data.radius - thickness);
        const double r = row.innerRadius + thickness;
        deductions.push_back({ nkcad::roundDeduction(angle, r, row.sharpDeduction), row.innerRadius });
        if (chosen) {
            chosen->push_back(row);
        }
    }
    return deductions;
}

kelo::cam::WorkStepResult chooseDies(const WorkStep& step, std::vector<Row>* chosen = nullptr)
{
    WorkStep withDies = step;
    withDies.content = kelo::cam::WorkStepDataContent<WorkStepType::sheetBending> { dieChoices(
        *step.internalDetails.bendGraph, step.part->sheet().thickness, chosen) };
    return kelo::cam::updateBendDieChoice(withDies);
}

std::shared_ptr<const nkgeo::d3::Brep> firstBody(const nkgeo::d3::Assembly& assembly)
{
    for (const auto& node : assembly.recursiveSubAssemblies()) {
        if (node->brep()) {
            return node->brep();
        }
    }
    return nullptr;
}

// The display copy has the sheet's faces coloured by class; the input keeps its own colours.
void expectColouredSheet(const nkgeo::d3::Assembly& display, const nkgeo::d3::Assembly& input)
{
    const auto shown = firstBody(display);
    const auto original = firstBody(input);
    ASSERT_TRUE(shown && original);
    ASSERT_NE(shown, original);
    const nkgeo::Vector3d teal { 0.0, 0.5, 0.5 };
    const nkgeo::Vector3d green { 0.3, 0.6, 0.3 };
    const nkgeo::Vector3d grey { 0.5, 0.5, 0.5 };
    int teals = 0;
    int greens = 0;
    for (std::uint32_t f = 0; f < shown->faceCount(); ++f) {
        const auto colour = shown->faceColor(nkgeo::d3::FaceDescriptor(f));
        EXPECT_TRUE(colour == teal || colour == green || colour == grey);
        teals += colour == teal ? 1 : 0;
        greens += colour == green ? 1 : 0;
        EXPECT_NE(original->faceColor(nkgeo::d3::FaceDescriptor(f)), teal);
    }
    EXPECT_GT(teals, 0);
    EXPECT_GT(greens, 0);
}

TEST(SheetBendingFixtures, GeneratedProfilesAgreeWithTheirParameters)
{
    for (const std::string name : { "L90", "L45", "L135", "L120_thin", "U90", "Z90", "hat4", "mixed4", "box_120x80",
             "web_at_t_4p7", "web_above_t_4p7", "L90_slot_web_at_t_3" }) {
        SCOPED_TRACE(name);
        const auto model = readModel(name);
        const auto bent = bend("generated/" + name + ".step");
        if (!model || !bent) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/" + name + (!model ? ".json" : ".step"));
        }
        const auto& r = bent->result;
        ASSERT_EQ(r.status, 1);
        const WorkStep& step = r.workStep;
        EXPECT_EQ(step.type, WorkStepType::sheetBending);
        EXPECT_EQ(step.content.index(), 0u);
        EXPECT_FALSE(step.assembly);
        ASSERT_TRUE(step.internalDetails.bendGraph && step.internalDetails.deductionBendGraph && step.twoDimRep);

        // One bend per bend of the model, with its angle and radius.
        const auto& graph = *step.internalDetails.bendGraph;
        ASSERT_EQ(graph.numEdges(), model->anglesDeg.size());
        std::vector<double> angles;
        std::vector<double> expectedAngles;
        for (const auto& edge : graph.edges()) {
            const auto& data = nkcad::bendgraph::standardData(graph[edge]);
            angles.push_back(std::abs(data.angle) / degree);
            EXPECT_NEAR(data.radius, model->innerRadius + model->thickness, 1e-4);
        }
        for (const double a : model->anglesDeg) {
            expectedAngles.push_back(std::abs(a));
        }
        std::sort(angles.begin(), angles.end());
        std::sort(expectedAngles.begin(), expectedAngles.end());
        for (std::size_t i = 0; i < angles.size(); ++i) {
            EXPECT_NEAR(angles[i], expectedAngles[i], 1e-4);
        }

        // One bend line per bend; on a profile it runs across the whole width.
        const auto& rep = *step.twoDimRep;
        ASSERT_EQ(rep.bendLines.size(), graph.numEdges());
        ASSERT_EQ(rep.bendZones.size(), graph.numEdges());
        ASSERT_EQ(rep.innerOuterPolygons.size(), 1u);
        const bool profile = name != std::string("box_120x80");
        for (const auto& line : rep.bendLines) {
            ASSERT_FALSE(line.empty());
            if (profile) {
                EXPECT_NEAR(pathLength(line), model->width, 1e-3);
            }
        }

        // The dies of the default table: the flat part keeps the outer mould
        // lines and each zone becomes the outer arc plus the round deduction.
        const auto chosen = chooseDies(step);
        ASSERT_EQ(chosen.status, 1);
        ASSERT_TRUE(chosen.workStep.assembly);
        expectColouredSheet(*chosen.workStep.assembly, *bent->assembly);
        ASSERT_EQ(chosen.workStep.twoDimRep->innerOuterPolygons.size(), 1u);
        EXPECT_EQ(chosen.workStep.internalDetails.bendGraph, step.internalDetails.bendGraph);
        EXPECT_NE(chosen.workStep.internalDetails.deductionBendGraph, step.internalDetails.deductionBendGraph);
        if (profile) {
            const auto deductions = dieChoices(graph, model->thickness);
            double expected = 0;
            for (const double l : model->flangeLengths) {
                expected += l;
            }
            std::size_t i = 0;
            for (const auto& edge : graph.edges()) {
                const double a = std::abs(nkcad::bendgraph::standardData(graph[edge]).angle);
                const double radius = deductions[i].innerRadius + model->thickness;
                expected -= 2 * radius * std::tan(a / 2) - a * radius - deductions[i].roundDeduction;
                ++i;
            }
            const auto box = chosen.workStep.twoDimRep->innerOuterPolygons.front().outerPolygon.boundingBox();
            EXPECT_NEAR(box.upper[0] - box.lower[0], expected, 0.02);
            EXPECT_NEAR(box.upper[1] - box.lower[1], model->width, 0.02);
        }
    }
}

// Two areas are one region: as large, each holding all of the other but less
// than 1e-9 mm2, in as many pieces with as many holes. Where a cut is made
// along a line instead of by the Booleans the edges may be split elsewhere.
::testing::AssertionResult sameRegion(const nkgeo::d2::Area& a, const nkgeo::d2::Area& b)
{
    const auto outside = [](const nkgeo::d2::Area& x, const nkgeo::d2::Area& y) {
        return nkgeo::d2::subtractAll(nkgeo::d2::Area(x), { nkgeo::d2::Area(y) }).area();
    };
    const auto holes = [](const std::vector<nkgeo::d2::InnerOuterPolygon>& pieces) {
        std::vector<std::size_t> counts;
        for (const auto& piece : pieces) {
            counts.push_back(piece.innerPolygons.size());
        }
        std::sort(counts.begin(), counts.end());
        return counts;
    };
    const double measures[] = { std::abs(a.area() - b.area()), outside(a, b), outside(b, a) };
    const auto piecesA = nkgeo::d2::innerOuterPolygons(a, 1e-4, 1e-4, 1e-4);
    const auto piecesB = nkgeo::d2::innerOuterPolygons(b, 1e-4, 1e-4, 1e-4);
    if (measures[0] < 1e-9 && measures[1] < 1e-9 && measures[2] < 1e-9 && holes(piecesA) == holes(piecesB)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "measures " << a.area() << " and " << b.area() << ", " << measures[1]
                                         << " and " << measures[2] << " outside the other, " << piecesA.size()
                                         << " and " << piecesB.size() << " pieces";
}

// The die choice reshapes the bends side by side: the graph it gives has the
// flanges and bends of a loop over the bends in order, each flange with the
// changes of all its bends. Its flanges are, edge by edge, those of a loop that
// makes each flange's changes in bend order as the program makes them, and,
// as regions, those of a loop that makes every change by the Booleans.
void expectBendsReshapedInOrder(
    const nkcad::bendgraph::BendGraph& unfolded, const kelo::cam::WorkStepResult& chosen, double thickness)
{
    const auto& deduction = chosen.workStep.internalDetails.deductionBendGraph;
    ASSERT_TRUE(deduction);
    const auto& withDies = *deduction->bendGraph();
    const auto deductions = dieChoices(unfolded, thickness);
    nkcad::bendgraph::BendGraph inOrder(unfolded);
    std::vector<nkgraph::Edge> edges;
    for (const auto& edge : inOrder.edges()) {
        edges.push_back(edge);
    }
    std::map<nkgraph::Vertex, std::vector<kelo::cam::FlangeChange>> changesOf;
    for (std::size_t i = 0; i < deductions.size(); ++i) {
        auto applied = kelo::cam::applyBendDeductions(i, deductions[i], unfolded, inOrder, thickness, thickness / 2);
        inOrder[edges[i]] = std::move(applied.bend);
        inOrder[applied.u].area = std::move(applied.areaU);
        inOrder[applied.v].area = std::move(applied.areaV);
        auto deducted = kelo::cam::deductBend(i, deductions[i], unfolded, thickness, thickness / 2);
        for (auto& [vertex, change] :
            { std::pair { deducted.u, &deducted.changeU }, std::pair { deducted.v, &deducted.changeV } }) {
            if (*change) {
                changesOf[vertex].push_back(std::move(**change));
            }
        }
    }
    ASSERT_EQ(withDies.numVertices(), inOrder.numVertices());
    for (nkgraph::Vertex v = 0; v < inOrder.numVertices(); ++v) {
        EXPECT_TRUE(sameRegion(withDies[v].area, inOrder[v].area)) << "flange " << v;
        nkgeo::d2::Area inTurn = unfolded[v].area;
        if (const auto found = changesOf.find(v); found != changesOf.end()) {
            std::size_t made = 0;
            kelo::cam::applyInTurn(inTurn, std::move(found->second), made);
        }
        EXPECT_TRUE(nkgeo::d2::isEqual(withDies[v].area, inTurn)) << "flange " << v;
    }
    std::size_t i = 0;
    for (const auto& edge : withDies.edges()) {
        ASSERT_LT(i, edges.size());
        const auto& got = nkcad::bendgraph::standardData(withDies[edge]);
        const auto& expected = nkcad::bendgraph::standardData(inOrder[edges[i]]);
        EXPECT_EQ(got.radius, expected.radius) << "bend " << i;
        EXPECT_EQ(got.angle, expected.angle) << "bend " << i;
        EXPECT_EQ(got.extraLength, expected.extraLength) << "bend " << i;
        // A stretched zone lies on a spline surface, which the exact
        // comparison does not compare: its edges must meet.
        EXPECT_TRUE(nkgeo::d2::isEqual(got.area, expected.area, 1e-12)) << "bend " << i;
        ++i;
    }
}

TEST(SheetBendingFixtures, RealPartsAreBentAndTakeTheirDies)
{
    struct Case {
        const char* file;
        double thickness;
        double innerRadius;
        // A second radius some bends of the model have.
        double otherRadius = 0;
        // The roads: bent as offered, bent only when asked for by name (the
        // front panel), bends of two radii (the cover).
        kelo::testing::SweepCase mark = kelo::testing::SweepCase::releaseOnly;
    };
    using kelo::testing::representative;
    const Case cases[] = {
        { "step/sm_hat_bracket_t2.step", 2.0, 2.4, 0, representative },
        { "step/sm_support_bracket_t1p2.step", 1.2, 1.5 },
        { "step/sm_lidar_support_t1p2.step", 1.2, 1.5 },
        { "step/sm_wheel_bracket_inner_t2.step", 2.0, 2.4 },
        { "step/sm_front_panel_t2.step", 2.0, 2.4, 0, representative },
        { "step/sm_center_bracket_t2.step", 2.0, 1.5 },
        { "step/sm_wheel_bracket_outer_t2.step", 2.0, 2.4 },
        { "step/sm_side_panel_t0p8.step", 0.8, 1.2 },
        { "step/sm_cover_t0p8.step", 0.8, 1.2, 0.05, representative },
        { "step/sm_base_tray_t2.step", 2.0, 2.4 },
    };
    for (const auto& c : cases) {
        if (!kelo::testing::runsInThisBuild(c.mark)) {
            continue;
        }
        SCOPED_TRACE(c.file);
        auto bent = bend(c.file);
        if (!bent) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(c.file);
        }
        if (bent->result.status == 0) {
            // Faces no feature claims, or countersinks, keep the part from
            // being offered for bending; asked for by name it is bent, and
            // faces no feature claims are reported (countersinks are the part's own).
            const auto& map = bent->result.replyStateIndicators.member<WorkStepType::sheetBending>();
            const bool leftOver = map && map->has(kelo::cam::bend::ReplyStateIndicator::undetectedFeatures);
            kelo::cam::CreateWorkStepOptions byName;
            byName.workStepType = WorkStepType::sheetBending;
            bent = bend(c.file, byName);
            ASSERT_EQ(bent->result.status, leftOver ? 2 : 1);
        }
        const auto& r = bent->result;
        ASSERT_GE(r.status, 1);
        const auto& graph = *r.workStep.internalDetails.bendGraph;
        EXPECT_GT(graph.numEdges(), 0u);
        EXPECT_EQ(r.workStep.twoDimRep->bendLines.size(), graph.numEdges());
        for (const auto& edge : graph.edges()) {
            const auto& data = nkcad::bendgraph::standardData(graph[edge]);
            const double inner = data.radius - c.thickness;
            EXPECT_TRUE(std::abs(inner - c.innerRadius) < 1e-3 || std::abs(inner - c.otherRadius) < 1e-3) << inner;
        }
        std::size_t withLine = 0;
        for (const auto& line : r.workStep.twoDimRep->bendLines) {
            withLine += line.empty() ? 0 : 1;
        }
        EXPECT_EQ(withLine, graph.numEdges());
        std::vector<Row> rows;
        const auto chosen = chooseDies(r.workStep, &rows);
        EXPECT_GE(chosen.status, 1);
        expectBendsReshapedInOrder(graph, chosen, r.workStep.part->sheet().thickness);

        for (const auto& row : rows) {
            EXPECT_EQ(row.thickness, tableThickness(c.thickness));
        }
    }
}

} // namespace
