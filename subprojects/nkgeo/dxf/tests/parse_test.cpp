/*
 * Checks how the text of a drawing becomes a ParsedDxf and how values are looked up in its groups.
 * Most inputs are short texts written by dxf(), whose parsed sections are compared with the
 * expected groups; the fixtures add real drawings with known entity counts. The last test feeds
 * damaged and random bytes through parse and on into toLayered, where returning at all is the
 * result that matters.
 */
#include "fixtures.h"
#include "groupgetters.h"

#include <kelo/testing/fixtures.h>
#include <nkgeo/d2/dxf/getters.h>
#include <nkgeo/d2/dxf/parse.h>
#include <nkgeo/d2/dxf/tolayered.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace nkgeo::d2::dxf;

namespace {

// A DXF text from (code, value line) pairs.
std::string dxf(std::initializer_list<std::pair<int, const char*>> groups)
{
    // Values are passed as text, so a test can write one of the wrong type. The line end after the
    // last value is needed, as the group reader drops a group without it.
    std::string text;
    for (const auto& [code, value] : groups) {
        text += std::to_string(code) + "\n" + value + "\n";
    }
    return text;
}

TEST(DxfParse, SectionsTablesBlocksAndObjects)
{
    // One text with the irregular cases in it: table heads with groups before the first entry, a
    // LAYER entry without content, a block defined twice, a group ahead of the first object, and
    // sections behind the EOF marker.
    const auto text = dxf({ { 0, "SECTION" }, { 2, "HEADER" }, { 9, "$ACADVER" }, { 1, "AC1015" }, { 9, "$INSUNITS" },
        { 70, "4" }, { 0, "ENDSEC" }, { 0, "SECTION" }, { 2, "TABLES" }, { 0, "TABLE" }, { 2, "DIMSTYLE" },
        { 0, "DIMSTYLE" }, { 2, "X" }, { 0, "ENDTAB" }, { 0, "TABLE" }, { 2, "LAYER" }, { 70, "1" }, { 0, "LAYER" },
        { 2, "OLD" }, { 0, "ENDTAB" }, { 0, "TABLE" }, { 2, "LAYER" }, { 5, "2" }, { 0, "LAYER" }, { 2, "A" },
        { 0, "LAYER" }, { 0, "LAYER" }, { 2, "B" }, { 0, "ENDTAB" }, { 0, "TABLE" }, { 2, "LAYER" }, { 0, "ENDTAB" },
        { 0, "ENDSEC" }, { 0, "SECTION" }, { 2, "BLOCKS" }, { 0, "BLOCK" }, { 8, "L1" }, { 2, "B1" }, { 10, "1.5" },
        { 20, "2.5" }, { 0, "LINE" }, { 10, "0" }, { 0, "ENDBLK" }, { 8, "L1" }, { 0, "BLOCK" }, { 2, "B2" },
        { 0, "ENDBLK" }, { 0, "BLOCK" }, { 2, "B2" }, { 10, "7" }, { 0, "CIRCLE" }, { 0, "ENDBLK" }, { 0, "ENDSEC" },
        { 0, "SECTION" }, { 2, "ENTITIES" }, { 0, "POLYLINE" }, { 66, "1" }, { 0, "VERTEX" }, { 10, "1" },
        { 0, "VERTEX" }, { 10, "2" }, { 0, "VERTEX" }, { 10, "3" }, { 0, "SEQEND" }, { 0, "LINE" }, { 0, "ENDSEC" },
        { 0, "SECTION" }, { 2, "OBJECTS" }, { 5, "dropped" }, { 0, "LAYOUT" }, { 1, "Model" }, { 0, "DICTIONARY" },
        { 0, "ENDSEC" }, { 0, "EOF" }, { 0, "SECTION" }, { 2, "ENTITIES" }, { 0, "ARC" }, { 0, "ENDSEC" },
        { 0, "SECTION" }, { 2, "ENTITIES" }, { 0, "LOST" } });
    const auto parsed = parse(text);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->headerVariables.size(), 2u);
    EXPECT_EQ(parsed->headerVariables[0], (HeaderVariable { "$ACADVER", { { 1, std::string("AC1015") } } }));
    EXPECT_EQ(parsed->headerVariables[1], (HeaderVariable { "$INSUNITS", { { 70, 4 } } }));

    // DIMSTYLE is not kept, the second LAYER table replaces the first and the empty third leaves it.
    ASSERT_EQ(parsed->tables.size(), 1u);
    const auto& layers = parsed->tables.at(TableName::LAYER);
    // Three LAYER entries are in the table, but the bare one between A and B holds no groups and
    // is dropped. The entries are stored without their leading group 0, unlike entities and
    // objects.
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0], (GroupVector { { 2, std::string("A") } }));
    EXPECT_EQ(layers[1], (GroupVector { { 2, std::string("B") } }));

    ASSERT_EQ(parsed->blocks.size(), 2u);
    const auto& b1 = parsed->blocks.at("B1");
    EXPECT_EQ(b1.layer, "L1");
    EXPECT_EQ(b1.basePoint, (std::array<double, 2> { 1.5, 2.5 }));
    ASSERT_EQ(b1.entities.size(), 1u);
    EXPECT_EQ(b1.entities[0], (GroupVector { { 0, std::string("LINE") }, { 10, 0.0 } }));
    const auto& b2 = parsed->blocks.at("B2");
    // The second definition of B2 replaces the first one, which had no entities. Its base point
    // has no group 20, so y counts as 0.
    EXPECT_EQ(b2.basePoint, (std::array<double, 2> { 7.0, 0.0 }));
    ASSERT_EQ(b2.entities.size(), 1u);
    EXPECT_EQ(b2.entities[0], (GroupVector { { 0, std::string("CIRCLE") } }));

    // The vertices stay inside their polyline; the section after EOF is read, the unterminated one is not.
    ASSERT_EQ(parsed->entities.size(), 3u);
    // POLYLINE and its group 66 make 2, three vertices of two groups 6, and SEQEND 1: 9 groups in
    // one entity.
    EXPECT_EQ(parsed->entities[0].size(), 9u);
    EXPECT_EQ(parsed->entities[0].front(), (Group { 0, std::string("POLYLINE") }));
    EXPECT_EQ(parsed->entities[0].back(), (Group { 0, std::string("SEQEND") }));
    EXPECT_EQ(parsed->entities[1], (GroupVector { { 0, std::string("LINE") } }));
    EXPECT_EQ(parsed->entities[2], (GroupVector { { 0, std::string("ARC") } }));

    // LAYOUT and DICTIONARY; group 5 stands before the first group 0, belongs to no object and is
    // left out.
    ASSERT_EQ(parsed->objects.size(), 2u);
    EXPECT_EQ(parsed->objects[0], (GroupVector { { 0, std::string("LAYOUT") }, { 1, std::string("Model") } }));
}

TEST(DxfParse, ABlockWithoutNameFailsTheWholeDrawing)
{
    // Blocks are kept by name, so one without group 2 has no key; parse then returns no drawing
    // instead of leaving the block out.
    EXPECT_FALSE(parse(
        dxf({ { 0, "SECTION" }, { 2, "BLOCKS" }, { 0, "BLOCK" }, { 8, "0" }, { 0, "ENDBLK" }, { 0, "ENDSEC" } })));
}

TEST(DxfParse, UnrecognisedSectionNamesAreSkipped)
{
    // The name ends in a blank. Text values keep their blanks and section names must match
    // exactly, so the section is passed over while the parse itself succeeds.
    const auto parsed = parse(dxf({ { 0, "SECTION" }, { 2, "ENTITIES " }, { 0, "LINE" }, { 0, "ENDSEC" } }));
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->entities.empty());
    const auto bom
        = parse("\xEF\xBB\xBF" + dxf({ { 0, "SECTION" }, { 2, "ENTITIES" }, { 0, "LINE" }, { 0, "ENDSEC" } }));
    ASSERT_TRUE(bom);
    // The three bytes in front spoil the first code line, so no group is read. The outcome is an
    // empty drawing and not a failure: a successful parse does not prove that something was found.
    EXPECT_EQ(*bom, ParsedDxf {});
}

TEST(DxfGetters, FirstGroupOfTheCodeDecides)
{
    // Code 70 occurs twice, first as text and then as an integer. The lookup stops at the first
    // one and reports the wrong type instead of searching on for a group that would fit.
    const GroupVector groups { { 8, std::string("L") }, { 10, 1.0 }, { 70, std::string("x") }, { 70, 3 } };
    EXPECT_EQ(getString(8, groups.begin(), groups.end()), "L");
    EXPECT_EQ(getDouble(10, groups.begin(), groups.end()), 1.0);
    EXPECT_THROW(getInt(70, groups.begin(), groups.end()), WrongTypeException);
    EXPECT_THROW(getInt(71, groups.begin(), groups.end()), IdNotFoundException);
    // The overloads with a fallback do not throw: a missing code (20) and a value of another type
    // (text under 8) both give the fallback.
    EXPECT_EQ(getDouble(20, groups, -1.0), -1.0);
    EXPECT_EQ(getDouble(8, groups, -1.0), -1.0);
    EXPECT_EQ(getString(8, groups, "f"), "L");
    EXPECT_EQ(getString(9, groups, "f"), "f");
}

TEST(DxfParse, FixturesSplitIntoTheirEntities)
{
    const auto files = fixtures::dxfFixtures();
    if (files.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("dxf");
    }
    // Entity counts of the model space as an independent reader counts them.
    const std::map<std::string, std::size_t> counts { { "flat_hat_bracket_t2.dxf", 27 },
        { "flat_support_bracket_t1p2.dxf", 64 }, { "flat_front_panel_t2.dxf", 78 },
        { "flat_center_bracket_t2.dxf", 270 }, { "flat_side_panel_t0p8.dxf", 140 }, { "gear_outline.dxf", 364 },
        { "profile_1001_inch.dxf", 77 }, { "spline_ellipse.dxf", 3 }, { "rational_periodic_spline.dxf", 1 },
        { "vslot_2020_profile.dxf", 49 } };
    for (const auto& file : files) {
        const auto parsed = parse(fixtures::readFile(file));
        ASSERT_TRUE(parsed) << file;
        EXPECT_FALSE(parsed->headerVariables.empty()) << file;
        EXPECT_TRUE(parsed->tables.count(TableName::LAYER)) << file;
        const auto it = counts.find(file.filename().string());
        // A fixture without an entry here still has to parse and have header variables and a layer
        // table, so new files may be added without a count.
        if (it != counts.end()) {
            EXPECT_EQ(parsed->entities.size(), it->second) << file;
        }
    }
}

// Outside input: no damage may crash the reader or make it run away.
TEST(DxfParse, DamagedInputNeverCrashes)
{
    std::vector<std::string> inputs;
    for (const auto& file : fixtures::dxfFixtures()) {
        inputs.push_back(fixtures::readFile(file));
    }
    if (inputs.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("dxf");
    }
    // Damaged by hand before any mutation: the table has no ENDTAB and a count of -1, the block no
    // ENDBLK, and its base point is text.
    inputs.push_back(dxf({ { 0, "SECTION" }, { 2, "TABLES" }, { 0, "TABLE" }, { 2, "LAYER" }, { 70, "-1" },
        { 0, "LAYER" }, { 2, "A" }, { 0, "ENDSEC" }, { 0, "SECTION" }, { 2, "BLOCKS" }, { 0, "BLOCK" }, { 2, "B" },
        { 10, "x" }, { 0, "ENDSEC" } }));
    // The fixed seed repeats the same damage on a given standard library; the results of
    // uniform_int_distribution may differ between libraries.
    std::mt19937 random(30);
    // Takes the text by value, so the 40 rounds start from the undamaged input. Empty text is
    // returned at once, because size() - 1 would wrap round to a huge index.
    auto mutate = [&random](std::string text) {
        if (text.empty()) {
            return text;
        }
        std::uniform_int_distribution<std::size_t> at(0, text.size() - 1);
        switch (random() % 4) {
        case 0:
            text.resize(at(random));
            break;
        case 1:
            for (int i = 0; i < 8; ++i) {
                text[at(random)] ^= static_cast<char>(1 << (random() % 8));
            }
            break;
        case 2:
            for (int i = 0; i < 8; ++i) {
                // The string holds exactly 8 characters that matter to the reader, such as line
                // ends, signs and digits; the 8 in the modulus has to follow its length.
                text[at(random)] = "0\n\r .-e9"[random() % 8];
            }
            break;
        default: {
            const auto from = at(random);
            // Copies up to 200 bytes to another place, often in mid-line, so that codes and values
            // change roles from there on.
            text.insert(at(random), text.substr(from, std::min<std::size_t>(200, text.size() - from)));
            break;
        }
        }
        return text;
    };
    std::size_t parsedCount = 0;
    for (const auto& input : inputs) {
        for (int round = 0; round < 40; ++round) {
            if (const auto parsed = parse(mutate(input))) {
                ++parsedCount;
                nkgeo::d2::Layered layered;
                // The result is ignored on purpose: a refusal is as good as a conversion, as long
                // as the call returns.
                toLayered(*parsed, layered);
            }
        }
    }
    for (int round = 0; round < 200; ++round) {
        std::string bytes(random() % 4096, '\0');
        for (auto& c : bytes) {
            // A quarter of the bytes comes from zeros, line ends and blanks, so a line end turns
            // up about every eighth byte. With evenly random bytes it would be about one in 128
            // and few groups would form.
            c = static_cast<char>(random() % 4 == 0 ? "0\n\r "[random() % 4] : random());
        }
        if (const auto parsed = parse(bytes)) {
            nkgeo::d2::Layered layered;
            toLayered(*parsed, layered);
        }
    }
    // If no mutated text had parsed, toLayered would not have been tried on damaged drawings in
    // the first loop.
    EXPECT_GT(parsedCount, 0u);
}

} // namespace
