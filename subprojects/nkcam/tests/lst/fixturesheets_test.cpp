// LST programs for sheets nested by hand from the drawn flat patterns of the
// fixture models: the grammar reader finds every block, identifier and row of
// the written programs, and every contour is cut once, holes before outlines.
#include "../flatpatterns.h"
#include "lstgrammarreader.h"
#include "lstsheets.h"

#include <kelo/testing/fixtures.h>

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/lst/createlst.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace kelo::cam;

using nkcam::testing::flatPattern;

// Sheets are nested from the fixture parts first, then the same nesting is written twice with
// different services and read back through LstGrammarReader. The part relations are compared
// separately at the end, because they depend on the nesting alone and not on the written text.
TEST(LstFixtureSheets, WrittenProgramsHoldEveryBlockAndContour)
{
    const char* files[] = { "flat_hat_bracket_t2.dxf", "flat_support_bracket_t1p2.dxf", "flat_front_panel_t2.dxf",
        "flat_side_panel_t0p8.dxf", "flat_center_bracket_t2.dxf" };
    LstNesting n;
    n.sheet = lsttest::rectangle(0, 0, 3000, 1500);
    for (const char* file : files) {
        const auto part = flatPattern(file);
        if (!part) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(file);
        }
        // The position in n.parts equals the position in files, which the placements' part index k
        // and the messages using files[k] rely on.
        n.parts.push_back(*part);
    }
    // One sheet layout per flat: as many copies side by side as fit in a row,
    // at most three rows; and one layout with one copy of each.
    NestingLayout mixed;
    double mixedX = 10.0;
    for (std::uint32_t k = 0; k < n.parts.size(); ++k) {
        const nkgeo::Box2d& box = n.parts[k].outerPolygon.boundingBox();
        // w and h are the pitch of the grid: the part's bounding box plus a gap of 10 to the next
        // copy.
        const double w = box.upper.x() - box.lower.x() + 10.0;
        const double h = box.upper.y() - box.lower.y() + 10.0;
        NestingLayout layout;
        layout.multiplicity = static_cast<std::int32_t>(k + 1);
        // Both loops test the far edge of the cell before using it. With h = 700 the rows end at
        // 710 and 1410, and the third at 2110 is refused, so two rows remain. Columns stop at the
        // sheet width or after six.
        for (int row = 0; row < 3 && 10.0 + (row + 1) * h < 1500.0; ++row) {
            for (int column = 0; 10.0 + (column + 1) * w < 3000.0 && column < 6; ++column) {
                // Subtracting box.lower cancels the drawing's own origin: with lower.x() = -5 the
                // first column is shifted by 15, which puts the left edge at 10.
                layout.placements.push_back(
                    { k, lsttest::at(10.0 + column * w - box.lower.x(), 10.0 + row * h - box.lower.y()) });
            }
        }
        ASSERT_FALSE(layout.placements.empty()) << files[k];
        n.layouts.push_back(layout);
        // A part that would pass the right edge is skipped and mixedX stays put, so a narrower
        // part later in the list can still take that space.
        if (mixedX + w < 3000.0 && h < 1480.0) {
            mixed.placements.push_back({ k, lsttest::at(mixedX - box.lower.x(), 10.0 - box.lower.y()) });
            mixedX += w;
        }
    }
    n.layouts.push_back(mixed);

    sheet::LstCreationParameters p;
    p.programName = "fixture sheets";
    p.lttIdentifier = "TASC-1";
    p.sheetThickness = 2.0;
    p.sheetMaterial = "1.4301";
    for (const bool real : { false, true }) {
        SCOPED_TRACE(real ? "real part handler and NC text" : "stand-ins");
        lsttest::Services services;
        services.real = real;
        const std::string text = createLst(n, p, services.services());
        ASSERT_FALSE(text.empty());
        const lsttest::ReadResult read = lsttest::LstGrammarReader::read(text);
        ASSERT_EQ(read.error, "");
        // The first program has one row per layout and the others follow in layout order, hence i
        // + 1 below. Five parts give five layouts plus the mixed one, so seven programs.
        ASSERT_EQ(read.programs.size(), n.layouts.size() + 1);
        ASSERT_EQ(read.programs[0].sections.size(), 1u);
        EXPECT_EQ(read.programs[0].sections[0].rows.size(), n.layouts.size());

        // Block names in their required order, each with its identifier count; the single row must
        // hold as many values. PROGRAMM has to stay last, since its text is fetched through
        // sections.back().
        const std::vector<std::pair<std::string, std::size_t>> blocks { { "EINRICHTEPLAN_INFO", 28 },
            { "LTT_CALLS", 1 }, { "MICROJOINT", 13 }, { "SHEET_LOAD", 30 }, { "SHEET_TECH", 9 }, { "PROGRAMM", 4 } };
        for (std::size_t i = 0; i < n.layouts.size(); ++i) {
            SCOPED_TRACE(i);
            const lsttest::ReadProgram& program = read.programs[i + 1];
            ASSERT_EQ(program.sections.size(), blocks.size());
            for (std::size_t b = 0; b < blocks.size(); ++b) {
                const lsttest::ReadSection& s = program.sections[b];
                EXPECT_EQ(s.name, blocks[b].first);
                EXPECT_EQ(s.identifiers.size(), blocks[b].second) << s.name;
                ASSERT_EQ(s.rows.size(), 1u) << s.name;
                EXPECT_EQ(s.rows[0].values.size(), blocks[b].second) << s.name;
            }
            std::size_t contours = 0;
            for (const NestingPlacement& placement : n.layouts[i].placements) {
                contours += 1 + n.parts[placement.partIndex].innerPolygons.size();
            }
            const std::string& nc = program.sections.back().rows[0].text.value();
            // The reader ends each text line with CR LF, so counting '\n' counts lines: one per
            // contour and one more.
            EXPECT_EQ(static_cast<std::size_t>(std::count(nc.begin(), nc.end(), '\n')), contours + 1);

            // Every contour once; the holes of a placement before its outline.
            const auto& cuts = services.cuts->at(i);
            ASSERT_EQ(cuts.size(), contours);
            // -1 marks a contour not cut yet. Equal sizes, no repeats and the range check of at()
            // together prove that none is left out.
            std::vector<int> cutAt(contours, -1);
            for (std::size_t k = 0; k < cuts.size(); ++k) {
                ASSERT_EQ(cutAt.at(cuts[k].contour), -1);
                cutAt[cuts[k].contour] = static_cast<int>(k);
            }
            // Contours are numbered placement by placement, outline first and then its holes:
            // placements with 2 and 0 holes take 0, 1, 2 and 3.
            std::size_t first = 0;
            for (const NestingPlacement& placement : n.layouts[i].placements) {
                const std::size_t holes = n.parts[placement.partIndex].innerPolygons.size();
                for (std::size_t h = 1; h <= holes; ++h) {
                    EXPECT_LT(cutAt[first + h], cutAt[first]);
                }
                first += 1 + holes;
            }
        }
    }

    // The part handler finds the structure the placements give: every
    // outline a part, every hole its child, nothing nested in another part.
    for (const NestingLayout& layout : n.layouts) {
        const PartHandlerInput input = partHandlerInput(layout, n);
        const auto handled = handleParts(input, nkcam::manufacturer::trumpf::Program {}, {});
        ASSERT_TRUE(handled);
        const CutOrderContours expected = lsttest::relations(input);
        EXPECT_EQ(handled->parts, expected.parts);
        EXPECT_EQ(handled->children, expected.children);
        EXPECT_EQ(handled->enclosedParts, expected.enclosedParts);
        EXPECT_EQ(handled->startPoints, expected.startPoints);
    }
}

} // namespace
