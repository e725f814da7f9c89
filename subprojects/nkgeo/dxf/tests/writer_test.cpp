/*
 * Tests the path from a 2D scene to DXF text in three stages. generate() is first checked on
 * hand-made documents, then SceneWriter's document is checked group by group, and last the written
 * files are read by ezdxf and compared with the drawings they came from. A writer takes its scene
 * on construction, and build() must run before its document is inspected or passed to generate().
 * The bend data lines are tested on their own before they are looked for on the entities.
 */
#include "fixtures.h"

#include <kelo/testing/ezdxf.h>
#include <kelo/testing/fixtures.h>
#include <nkgeo/d2/dxf/generate.h>
#include <nkgeo/d2/dxf/getters.h>
#include <nkgeo/d2/dxf/parse.h>
#include <nkgeo/d2/dxf/scenewriter.h>
#include <nkgeo/d2/dxf/tolayered.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

using namespace nkgeo::d2::dxf;
using nkgeo::Point2d;
using nkgeo::d2::Path;
using nkgeo::d2::Scene;
using nkgeo::d2::Segment;
namespace scene = nkgeo::d2::scene;

namespace {

// Each group takes two lines, code and value, so this count is twice the number of groups.
std::size_t lineCount(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(DxfGenerate, FrameAndTables)
{
    const std::string empty = generate(ParsedDxf {});
    // All four sections are written even when they hold nothing: four times SECTION, name and
    // ENDSEC, plus EOF, make 13 groups or 26 lines.
    EXPECT_EQ(lineCount(empty), 26u);
    EXPECT_EQ(empty.size(), 146u);
    EXPECT_TRUE(empty.ends_with("0\r\nEOF\r\n"));

    ParsedDxf doc;
    // The record holds no group 0. generate() puts the table's name there itself and writes the
    // number of records as group 70, here 1.
    doc.tables[TableName::LTYPE] = { { { 2, std::string("CONTINUOUS") } } };
    EXPECT_EQ(generate(doc),
        "0\r\nSECTION\r\n2\r\nHEADER\r\n0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nTABLES\r\n0\r\nTABLE\r\n2\r\n"
        "LTYPE\r\n70\r\n1\r\n0\r\nLTYPE\r\n2\r\nCONTINUOUS\r\n0\r\nENDTAB\r\n0\r\nENDSEC\r\n0\r\n"
        "SECTION\r\n2\r\nBLOCKS\r\n0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nENDSEC\r\n0\r\n"
        "EOF\r\n");

    ParsedDxf mixed;
    mixed.headerVariables = { { "$INSUNITS", { { 70, 4 } } } };
    mixed.tables[TableName::APPID] = {};
    mixed.tables[TableName::LTYPE] = {};
    // The layer name imitates an end of file. Each CR and LF turns into one blank, so the three
    // break characters leave the name as long as it was.
    mixed.entities = { { { 0, std::string("LINE") }, { 8, std::string("A\r\n0\nEOF") }, { 10, -0.125 }, { 20, 0.0 } } };
    const std::string text = generate(mixed);
    EXPECT_NE(text.find("9\r\n$INSUNITS\r\n70\r\n4\r\n"), std::string::npos);
    // APPID was entered first, yet LTYPE has to precede it in the file.
    EXPECT_LT(text.find("LTYPE"), text.find("APPID"));
    // A table without records is still written, with a count of 0.
    EXPECT_NE(text.find("2\r\nAPPID\r\n70\r\n0\r\n0\r\nENDTAB"), std::string::npos);
    // A line break in a name cannot add groups: it becomes a blank.
    EXPECT_NE(text.find("8\r\nA  0 EOF\r\n10\r\n-0.125\r\n20\r\n0.0\r\n"), std::string::npos);
    const auto back = parse(text);
    // Reading the text back proves the frame is intact: one entity with its four groups, although
    // the name contained a forged EOF.
    ASSERT_TRUE(back);
    ASSERT_EQ(back->entities.size(), 1u);
    EXPECT_EQ(back->entities[0].size(), 4u);
}

TEST(DxfSceneWriter, EntitiesLayersAndLineTypes)
{
    Scene empty;
    SceneWriter emptyWriter(empty);
    EXPECT_TRUE(emptyWriter.build());
    const std::string emptyText = generate(emptyWriter.document);
    // The bare frame has 26 lines, so the remaining 118 are content the writer supplies even for a
    // scene without objects.
    EXPECT_EQ(lineCount(emptyText), 144u);
    EXPECT_EQ(emptyText.size(), 740u);

    Scene s;
    const scene::ObjectData plain;
    s.add(Segment(Point2d(0, 0), Point2d(10, 0)), scene::Style { scene::Color::black }, plain);
    // Segment takes start, end and centre. This arc runs clockwise from 0 degrees the long way
    // round to 90.
    s.add(Segment(Point2d(1, 0), Point2d(0, 1), Point2d(0, 0), Segment::Type::arcCw),
        scene::Style { scene::Color::engraving, scene::StrokeStyle::dashed }, plain);
    // Start and end coincide, which makes the arc a full circle of radius 1. It is added third but
    // has the lower zValue.
    s.add(Segment(Point2d(1, 0), Point2d(1, 0), Point2d(0, 0), Segment::Type::arcCcw),
        scene::Style { scene::Color::bendLineDown }, scene::ObjectData { -1.0 });
    s.add(nkgeo::d2::Text { "t" }, scene::Style {}, plain);
    SceneWriter writer(s);
    // The text has no DXF entity here, so build() reports false but still writes the other three
    // objects.
    EXPECT_FALSE(writer.build());
    const auto& e = writer.document.entities;
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].size(), 7u); // the object with the lowest zValue comes first
    EXPECT_EQ(getString(0, e[0], ""), "CIRCLE");
    EXPECT_EQ(getString(8, e[0], ""), "GREEN");
    // The line and the arc share the same zValue and keep the order in which they were added.
    // Black strokes go to layer WHITE.
    EXPECT_EQ(e[1],
        (GroupVector { { 0, std::string("LINE") }, { 6, std::string("CONTINUOUS") }, { 8, std::string("WHITE") },
            { 10, 0.0 }, { 20, 0.0 }, { 30, 0.0 }, { 11, 10.0 }, { 21, 0.0 }, { 31, 0.0 } }));
    EXPECT_EQ(getString(0, e[2], ""), "ARC");
    EXPECT_EQ(getString(6, e[2], ""), "HIDDEN");
    EXPECT_EQ(getString(8, e[2], ""), "YELLOW");
    // DXF arcs run counterclockwise, so the clockwise arc from 0 to 90 degrees is written with its
    // ends swapped, from 90 to 0.
    EXPECT_EQ(getDouble(50, e[2], 0), 90.0);
    // The default of -1 keeps a missing group 51 from passing as the expected 0.
    EXPECT_EQ(getDouble(51, e[2], -1), 0.0);
}

TEST(DxfSceneWriter, BendLinesCarryTheirData)
{
    scene::SceneData data { "1.0038", 2.0 };
    const scene::ObjectData bend { 0.0, M_PI / 2, 2.0, "U1", "D1", 0.5 };
    // The order of the lines matters, as the cases below pick them by index. The material suffix
    // is ten times the thickness with at least two digits: 2.0 gives 20, 0.5 gives 05 and 1.25
    // gives 12.5. Material 1.0038 is written under another name, while 1.4301 and X stay as they
    // are.
    EXPECT_EQ(bendDataLines(bend, data),
        (std::vector<std::string> { "TC_MATERIAL: St37-20", "TC_THICKNESS: 2.000000", "TC_BEND_PROCESS: NORMAL",
            "TC_BEND_METHOD: 2", "TC_BEND_ANGLE: 90.000000", "TC_BEND_PREANGLE: 0.000000", "TC_BEND_RADIUS: 2.000000",
            "TC_BEND_FACTOR: 0.500000", "TC_BEND_PISTON_ID: U1", "TC_BEND_DIE_ID: D1" }));
    struct Case {
        double angle;
        double thickness;
        const char* material;
        std::array<const char*, 4> lines; // material, process, angle, preangle
    };
    // The written angle is 180 degrees minus the size of the scene's angle, with the sign kept:
    // 120 gives 60 and -90 gives -90. A fold of 180 degrees becomes a HEM with angle 0 and a
    // preangle of 30 that carries the sign, which is why -180 yields -0.000000.
    const Case cases[] = {
        { -M_PI / 2, 0.5, "1.4301",
            { "TC_MATERIAL: 1.4301-05", "TC_BEND_PROCESS: NORMAL", "TC_BEND_ANGLE: -90.000000",
                "TC_BEND_PREANGLE: 0.000000" } },
        { M_PI, 1.25, "X",
            { "TC_MATERIAL: X-12.5", "TC_BEND_PROCESS: HEM", "TC_BEND_ANGLE: 0.000000",
                "TC_BEND_PREANGLE: 30.000000" } },
        { -M_PI, 3, "X",
            { "TC_MATERIAL: X-30", "TC_BEND_PROCESS: HEM", "TC_BEND_ANGLE: -0.000000",
                "TC_BEND_PREANGLE: -30.000000" } },
        { 120 * M_PI / 180, 3, "X",
            { "TC_MATERIAL: X-30", "TC_BEND_PROCESS: NORMAL", "TC_BEND_ANGLE: 60.000000",
                "TC_BEND_PREANGLE: 0.000000" } },
    };
    for (const auto& c : cases) {
        const auto lines
            = bendDataLines(scene::ObjectData { 0.0, c.angle }, scene::SceneData { c.material, c.thickness });
        // Thickness (1) and method (3) are left out, so the four expected lines sit at indices 0,
        // 2, 4 and 5.
        EXPECT_EQ(lines[0], c.lines[0]);
        EXPECT_EQ(lines[2], c.lines[1]);
        EXPECT_EQ(lines[4], c.lines[2]);
        EXPECT_EQ(lines[5], c.lines[3]);
    }

    Scene s(data);
    const Path chain { Segment(Point2d(0, 0), Point2d(1, 0)), Segment(Point2d(1, 0), Point2d(2, 0)),
        Segment(Point2d(2, 0), Point2d(3, 0)) };
    s.add(chain, scene::Style { scene::Color::bendLine, scene::StrokeStyle::dashed }, bend);
    s.add(chain, scene::Style { scene::Color::bendLine, scene::StrokeStyle::dashed }, bend);
    SceneWriter writer(s);
    EXPECT_TRUE(writer.build());
    // Each segment becomes its own LINE: two chains of three give six entities.
    ASSERT_EQ(writer.document.entities.size(), 6u);
    for (const auto& e : writer.document.entities) {
        // Nine groups describe the line as in the test above; the other eleven are the application
        // name and the ten bend data lines. Every segment of a chain carries the full set.
        EXPECT_EQ(e.size(), 9u + 11u);
        EXPECT_EQ(e[9], (Group { 1001, std::string("TC_BEND_DATA") }));
    }
    // Six entities refer to the application name, but it is registered once.
    ASSERT_EQ(writer.document.tables.at(TableName::APPID).size(), 1u);
}

// Runs Debian's ezdxf on the files; per file its audit errors, entity counts and extents.
std::optional<std::vector<kelo::testing::EzdxfFile>> ezdxf(const std::vector<std::filesystem::path>& files)
{
    auto run = kelo::testing::runEzdxf(files);
    if (!run) {
        // No value means that ezdxf could not be run, which the caller turns into a skip. A bad
        // exit status or unknown output fails the test but still returns the files.
        return std::nullopt;
    }
    EXPECT_EQ(run->exitStatus, 0) << run->output;
    EXPECT_TRUE(run->unknownLines.empty()) << run->output;
    return std::move(run->files);
}

std::filesystem::path scratch(const std::string& name)
{
    // The process id keeps test processes that run at the same time out of each other's files.
    const auto dir
        = std::filesystem::temp_directory_path() / ("kelo_dxf_writer_" + std::to_string(static_cast<long>(::getpid())));
    std::filesystem::create_directories(dir);
    return dir / name;
}

void writeText(const std::filesystem::path& path, const std::string& text)
{
    // Binary mode keeps the CR LF pairs from generate() as they are.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The peer decides: ezdxf must open what the writer writes, audit it clean and see the same
// entities and extents as in the drawing the scene came from.
TEST(DxfSceneWriter, EzdxfReadsWhatIsWritten)
{
    // Both lists are filled in step, so references[i] belongs to files[i]. The generated scene is
    // appended to files alone and therefore has no partner.
    std::vector<std::filesystem::path> files;
    std::vector<std::filesystem::path> references;
    const auto dir = fixtures::fixturesDir();
    const char* flats[] = { "flat_hat_bracket_t2.dxf", "flat_support_bracket_t1p2.dxf", "flat_front_panel_t2.dxf",
        "flat_center_bracket_t2.dxf", "flat_side_panel_t0p8.dxf" };
    if (dir.empty()) {
        // This records a failure without leaving the test, so the generated scene is still
        // checked.
        ADD_FAILURE() << kelo::testing::fixtureAbsent();
    } else {
        for (const char* flat : flats) {
            const auto parsed = parse(fixtures::readFile(dir / "dxf" / flat));
            ASSERT_TRUE(parsed);
            nkgeo::d2::Layered layered;
            ASSERT_TRUE(toLayered(*parsed, layered));
            Scene s(scene::SceneData { "1.0038", 2.0 });
            for (std::size_t i = 0; i < layered.layeredPaths.size(); ++i) {
                // This relies on toLayered() giving one path per entity in the same order. In
                // these drawings the line type CENTERX2 marks the bend lines.
                const bool bend = getString(6, parsed->entities[i], "") == "CENTERX2";
                // The line break in the tool name shows that ezdxf can still read the file when
                // scene data contain one.
                s.add(layered.layeredPaths[i].second,
                    bend ? scene::Style { scene::Color::bendLine, scene::StrokeStyle::dashed }
                         : scene::Style { scene::Color::closedContour },
                    bend ? scene::ObjectData { 0.0, M_PI / 2, 2.0, "U\nP", "D1", 0.5 } : scene::ObjectData {});
            }
            SceneWriter writer(s);
            EXPECT_TRUE(writer.build());
            files.push_back(scratch(std::string("written_") + flat));
            writeText(files.back(), generate(writer.document));
            references.push_back(dir / "dxf" / flat);
        }
    }
    // A generated scene of every writable kind.
    Scene generated;
    nkgeo::d2::Polygon square(Path { Segment(Point2d(0, 0), Point2d(40, 0)), Segment(Point2d(40, 0), Point2d(40, 30)),
        Segment(Point2d(40, 30), Point2d(0, 30)), Segment(Point2d(0, 30), Point2d(0, 0)) });
    nkgeo::d2::InnerOuterPolygon region;
    region.outerPolygon = square;
    region.innerPolygons.push_back(
        nkgeo::d2::Polygon(Path { Segment(Point2d(15, 15), Point2d(15, 15), Point2d(10, 15), Segment::Type::arcCcw) }));
    generated.add(region, scene::Style { scene::Color::closedContour }, scene::ObjectData {});
    // Clockwise from (-5, -5) to (-5, 5) the arc bulges left to x = -10. Drawn the other way it
    // would reach x = 0 and the extents below would not match.
    generated.add(Segment(Point2d(-5, -5), Point2d(-5, 5), Point2d(-5, 0), Segment::Type::arcCw),
        scene::Style { scene::Color::engraving }, scene::ObjectData {});
    generated.add(Segment(Point2d(20, 0), Point2d(20, 30)),
        scene::Style { scene::Color::bendLineUp, scene::StrokeStyle::dashed }, scene::ObjectData { 1.0, -M_PI / 2 });
    SceneWriter generatedWriter(generated);
    EXPECT_TRUE(generatedWriter.build());
    files.push_back(scratch("generated.dxf"));
    writeText(files.back(), generate(generatedWriter.document));

    auto all = files;
    // Results are looked up by position: written files first, then references. With five drawings
    // files holds six entries, so the reference of file 2 is result 8.
    all.insert(all.end(), references.begin(), references.end());
    const auto results = ezdxf(all);
    if (!results) {
        GTEST_SKIP() << "python3-ezdxf is not installed";
    }
    ASSERT_EQ(results->size(), all.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& written = (*results)[i];
        EXPECT_EQ(written.auditErrors, 0) << files[i];
        if (i < references.size()) {
            const auto& reference = (*results)[files.size() + i];
            EXPECT_EQ(written.counts, reference.counts) << files[i];
            for (int k = 0; k < 4; ++k) {
                // Coordinates are written with eight decimals, so the extents can differ slightly
                // from those of the reference.
                EXPECT_NEAR(written.extents[k], reference.extents[k], 1e-6) << files[i];
            }
        }
    }
    const auto& last = results->at(files.size() - 1);
    // The five lines are the four sides of the outline and the bend line; the circle is the hole
    // in the region.
    EXPECT_EQ(last.counts, (std::map<std::string, int> { { "ARC", 1 }, { "CIRCLE", 1 }, { "LINE", 5 } }));
    // Smallest x and y, then largest x and y. The arc sets the two minima, the outline the two
    // maxima.
    const std::array<double, 4> box { -10, -5, 40, 30 };
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(last.extents[k], box[k], 1e-9);
    }
    // All written files share the scratch directory, so the parent of the first one covers them
    // all.
    std::filesystem::remove_all(files.front().parent_path());
}

} // namespace
