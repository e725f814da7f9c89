// Drawings from outside that would take the memory, the time or produce numbers that are no
// coordinates: refused with a reason, within the run's deadline.
#include "fixtures.h"

#include <kelo/testing/fixtures.h>
#include <kelo/testing/logcapture.h>
#include <kelo/testing/timefactor.h>
#include <nkcore/deadline.h>
#include <nkgeo/d2/dxf/parse.h>
#include <nkgeo/d2/dxf/tolayered.h>

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

using namespace nkgeo::d2::dxf;
using nkgeo::d2::Layered;

namespace {

// The text of an ASCII drawing, group by group.
class DxfText {
public:
    DxfText& group(int code, const std::string& value)
    {
        // The value is written as given; a line end inside it would shift the pairing of codes and
        // values for the rest of the text.
        m_text += std::to_string(code) + "\n" + value + "\n";
        return *this;
    }
    // Sections and blocks are not closed automatically: the caller has to pair section() with
    // end() and block() with endBlock().
    DxfText& section(const std::string& name) { return group(0, "SECTION").group(2, name); }
    DxfText& end() { return group(0, "ENDSEC"); }
    DxfText& block(const std::string& name)
    {
        return group(0, "BLOCK").group(8, "0").group(2, name).group(70, "0").group(10, "0").group(20, "0");
    }
    DxfText& endBlock() { return group(0, "ENDBLK"); }
    DxfText& line(double x1, double y1, double x2, double y2)
    {
        return group(0, "LINE")
            .group(8, "0")
            .group(10, num(x1))
            .group(20, num(y1))
            .group(11, num(x2))
            .group(21, num(y2));
    }
    // Asks for thousands of millions of samples: each one gets the per-curve maximum.
    DxfText& hugeEllipse(double x)
    {
        // Half axes of 100000 and 50000 (ratio 0.5) over the full turn from 0 to 2 pi; x moves the
        // centre.
        return group(0, "ELLIPSE")
            .group(8, "0")
            .group(10, num(x))
            .group(20, "0")
            .group(11, "100000")
            .group(21, "0")
            .group(40, "0.5")
            .group(41, "0")
            .group(42, "6.283185307179586");
    }
    DxfText& insert(const std::string& name, double x, double y)
    {
        return group(0, "INSERT").group(8, "0").group(2, name).group(10, num(x)).group(20, num(y));
    }
    // The end marker goes onto a copy, so text() can be called repeatedly and groups can still be
    // added afterwards.
    std::string text() const { return m_text + "0\nEOF\n"; }

private:
    static std::string num(double v)
    {
        // The stream's default of six significant digits applies: 1e6 is written "1e+06" and
        // 131072 exactly, but 1048576 would become "1.04858e+06". Coordinates used in these tests
        // must fit into that.
        std::ostringstream out;
        out << v;
        return out.str();
    }
    std::string m_text;
};

// Well under a second in an idle release build; the bound leaves room for
// slower builds and a loaded machine.
constexpr double maxSeconds = 4.0 * kelo::testing::timeFactor;

// If the text does not even parse, converted is false and refusal stays empty; this tells a parse
// failure from a conversion refused with a reason.
struct Outcome {
    bool converted = false;
    std::string refusal;
    std::size_t paths = 0;
    double seconds = 0;
};

// Runs reading and conversion as one timed step, so the bound on seconds covers both. Without
// limits from the caller the defaults apply.
Outcome convert(const std::string& text, const Limits& limits = {})
{
    const auto start = std::chrono::steady_clock::now();
    const auto parsed = parse(text);
    Outcome o;
    if (parsed) {
        Layered out;
        o.converted = toLayered(*parsed, out, limits, &o.refusal);
        o.paths = out.layeredPaths.size();
    }
    // The layered result has already left its scope here, so the time for releasing it is
    // included.
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return o;
}

// A block of ellipses inserted 10 x 10 times, and 200 ellipses side by side: each would take
// gigabytes as points; refused before that, in well under a second each.
TEST(DxfHostileDrawings, CurveBombsAreRefusedByTheSegmentLimit)
{
    kelo::testing::LogCapture quiet;
    DxfText inserted;
    // Two ellipses in the block and 100 INSERTs make 200 ellipses, as many as the second drawing
    // lists directly.
    inserted.section("BLOCKS").block("E").hugeEllipse(0).hugeEllipse(1).endBlock().end().section("ENTITIES");
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            inserted.insert("E", i * 1000.0, j * 1000.0);
        }
    }
    inserted.end();
    // The text stays tiny, so its size gives no hint of what it expands to.
    EXPECT_LT(inserted.text().size(), 4000u);
    DxfText side;
    side.section("ENTITIES");
    for (int i = 0; i < 200; ++i) {
        side.hugeEllipse(i * 1e6);
    }
    side.end();
    for (const auto& text : { inserted.text(), side.text() }) {
        const auto o = convert(text);
        EXPECT_FALSE(o.converted);
        EXPECT_NE(o.refusal.find("more than 250000 segments"), std::string::npos) << o.refusal;
        EXPECT_LT(o.seconds, maxSeconds);
    }
    // The same drawings within raised limits: the limit is what refused them.
    Limits raised;
    // At up to 1000 points a curve, the 200 ellipses come to about 200000 segments, far below the
    // raised limit and cheap enough to convert here.
    raised.maxDrawingSegments = 50000000;
    raised.maxCurvePoints = 1000;
    EXPECT_TRUE(convert(inserted.text(), raised).converted);
}

// Nested INSERTs double the paths on every level: 2^17 paths convert, 2^18 exceed the path limit.
TEST(DxfHostileDrawings, NestedInsertsAreBoundedByThePathLimit)
{
    kelo::testing::LogCapture quiet;
    // Block Bi holds B(i-1) twice, the second copy moved up by 2^(i-1). B1 has lines at y = 0 and
    // 1, B2 at 0, 1, 2 and 3, so no two lines coincide while the text grows by a few groups a
    // level.
    auto doubling = [](int levels) {
        DxfText t;
        t.section("BLOCKS").block("B0").line(0, 0, 1, 0).endBlock();
        for (int i = 1; i <= levels; ++i) {
            t.block("B" + std::to_string(i))
                .insert("B" + std::to_string(i - 1), 0, 0)
                .insert("B" + std::to_string(i - 1), 0, 1 << (i - 1))
                .endBlock();
        }
        t.end().section("ENTITIES").insert("B" + std::to_string(levels), 0, 0).end();
        return t.text();
    };
    const auto accepted = convert(doubling(17));
    EXPECT_LT(doubling(17).size(), 3000u);
    ASSERT_TRUE(accepted.converted) << accepted.refusal;
    // 2^17 = 131072 lies below the limit of 200000, 2^18 = 262144 above it; one level more is what
    // tips the result.
    EXPECT_EQ(accepted.paths, 131072u);
    EXPECT_LT(accepted.seconds, maxSeconds);
    const auto refused = convert(doubling(18));
    EXPECT_FALSE(refused.converted);
    EXPECT_NE(refused.refusal.find("more than 200000 paths"), std::string::npos) << refused.refusal;
}

TEST(DxfHostileDrawings, NumbersThatAreNotFiniteAreRefused)
{
    kelo::testing::LogCapture quiet;
    // Wraps the body in a drawing that also defines block L, a single line, for the INSERT cases
    // to place. The body and the header must consist of complete groups ending in a line end; an
    // empty header leaves the HEADER section out.
    auto entities = [](const std::string& body, const std::string& header = "") {
        return (header.empty() ? std::string() : "0\nSECTION\n2\nHEADER\n" + header + "0\nENDSEC\n")
            + "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nL\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n"
              "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
            + body + "0\nENDSEC\n0\nEOF\n";
    };
    struct Case {
        const char* what;
        std::string text;
    };
    // The bad numbers sit in different places: coordinates, bulge, radius, angle, scales and
    // poles. The y scale case has a valid x scale of 2, so group 42 must be checked by itself. The
    // last case holds finite numbers only: 1e300 parsecs are about 3e319 mm, beyond the largest
    // double of about 1.8e308, so the overflow appears only on scaling.
    const Case cases[] = {
        { "NaN line end", entities("0\nLINE\n8\n0\n10\nnan\n20\n0\n11\n1\n21\n0\n") },
        { "NaN bulge", entities("0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n10\n0\n20\n0\n42\nnan\n10\n10\n20\n0\n") },
        { "infinite radius", entities("0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\ninf\n") },
        { "infinite arc angle", entities("0\nARC\n8\n0\n10\n0\n20\n0\n40\n5\n50\n-inf\n51\n90\n") },
        { "NaN insert point", entities("0\nINSERT\n8\n0\n2\nL\n10\nnan\n20\n0\n") },
        { "infinite insert rotation", entities("0\nINSERT\n8\n0\n2\nL\n10\n0\n20\n0\n50\ninf\n") },
        { "NaN insert x scale", entities("0\nINSERT\n8\n0\n2\nL\n10\n0\n20\n0\n41\nnan\n") },
        { "NaN insert y scale", entities("0\nINSERT\n8\n0\n2\nL\n10\n0\n20\n0\n41\n2\n42\nnan\n") },
        { "infinite insert scale", entities("0\nINSERT\n8\n0\n2\nL\n10\n0\n20\n0\n41\n1e999\n") },
        { "NaN spline pole",
            entities("0\nSPLINE\n8\n0\n70\n8\n71\n1\n72\n4\n73\n2\n40\n0\n40\n0\n40\n1\n40\n1\n10\n0\n20\n0\n10\nnan\n"
                     "20\n1\n") },
        { "huge coordinates in parsecs",
            entities("0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1e300\n21\n0\n", "9\n$INSUNITS\n70\n20\n") },
    };
    for (const auto& c : cases) {
        const auto o = convert(c.text);
        EXPECT_FALSE(o.converted) << c.what;
        EXPECT_NE(o.refusal.find("not finite"), std::string::npos) << c.what << ": " << o.refusal;
    }
    // The same drawing with finite numbers converts; an INSERT scale of 0 counts as 1.
    EXPECT_TRUE(
        convert(entities("0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n10\n0\n20\n0\n42\n0.5\n10\n10\n20\n0\n")).converted);
    EXPECT_TRUE(convert(entities("0\nINSERT\n8\n0\n2\nL\n10\n0\n20\n0\n41\n0\n")).converted);
    // The message names the entity type and the group code, so the exact text is part of what
    // callers get.
    EXPECT_EQ(convert(entities("0\nINSERT\n8\n0\n2\nL\n10\n0\n20\n0\n41\n2\n42\nnan\n")).refusal,
        "The drawing holds a number that is not finite (INSERT entity, group code 42)");
}

TEST(DxfHostileDrawings, ReadingAndConvertingStopAtTheRunsDeadline)
{
    DxfText t;
    t.section("ENTITIES");
    for (int i = 0; i < 20000; ++i) {
        t.line(i, 0, i, 1);
    }
    const std::string text = t.end().text();
    const auto parsed = parse(text);
    ASSERT_TRUE(parsed);
    auto stop = std::make_shared<nkcore::RunStop>();
    // The guard needs a name: an unnamed temporary would end with its statement and the stop would
    // no longer apply to the calls below.
    const nkcore::ScopedRunStop run(stop);
    Layered out;
    // Converts while the run is registered but not stopped, which shows that the exceptions below
    // come from the request and not from the registration.
    EXPECT_TRUE(toLayered(*parsed, out));
    stop->requestStop("time limit of 1 s exceeded");
    // The stop stays in force after the first exception, so the next call ends too. It is reported
    // by throwing, unlike a refused drawing, where toLayered returns false.
    EXPECT_THROW(parse(text), nkcore::DeadlineExceeded);
    EXPECT_THROW(toLayered(*parsed, out), nkcore::DeadlineExceeded);
}

// Every fixture converts within the default limits with room to spare.
TEST(DxfHostileDrawings, FixturesFitWellWithinTheLimits)
{
    const auto files = fixtures::dxfFixtures();
    if (files.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("dxf");
    }
    Limits tight;
    // A twentieth of the defaults: 250000 / 20 = 12500 segments and 200000 / 20 = 10000 paths.
    tight.maxDrawingSegments = Limits {}.maxDrawingSegments / 20;
    tight.maxDrawingPaths = Limits {}.maxDrawingPaths / 20;
    for (const auto& file : files) {
        const auto parsed = parse(fixtures::readFile(file));
        ASSERT_TRUE(parsed) << file;
        Layered plain;
        Layered out;
        std::string refusal;
        // The two results are compared with each other rather than with true: the tighter limits
        // must not change the outcome, whatever it is for this file.
        EXPECT_EQ(toLayered(*parsed, out, tight, &refusal), toLayered(*parsed, plain)) << file << ": " << refusal;
        EXPECT_TRUE(refusal.empty()) << file << ": " << refusal;
        // Equal paths show that a limit does not quietly coarsen the curves of a drawing it
        // accepts.
        EXPECT_EQ(out.layeredPaths, plain.layeredPaths) << file;
    }
}

} // namespace
