// Real drawings through a script module: each fixture DXF is read with geo.util,
// its contour, holes and bend lines become a scene, and the scene's DXF, SVG and
// GEO renderings are opened by their peers. The measures the script reports are
// checked against values computed here from the contour's own segments.
#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/ezdxf.h>
#include <kelo/testing/fixtures.h>
#include <kelo/testing/sweep.h>

#include <QByteArray>
#include <QRegularExpression>
#include <QVariantMap>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
namespace fs = std::filesystem;

fs::path fixturesDir()
{
    return kelo::testing::fixturesRoot();
}

// Binary mode keeps line endings as stored. A file that cannot be opened gives an empty string
// rather than an error.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Millimetres per drawing unit after the header's $INSUNITS (the reader converts to millimetres).
double millimetresPerUnit(const std::string& dxf)
{
    std::istringstream in(dxf);
    std::string line;
    // A DXF header puts each item on its own line, so the line naming the variable is followed by
    // a group code line and then the value line. The code line is read only to step past it.
    while (std::getline(in, line)) {
        if (line.find("$INSUNITS") != std::string::npos) {
            std::string code;
            std::string value;
            std::getline(in, code);
            std::getline(in, value);
            // atoi skips the padding before the number and stops at a trailing carriage return, so
            // "     1" selects 25.4. Codes without a case, and a header that never names the
            // variable, leave lengths unscaled at 1.0.
            switch (std::atoi(value.c_str())) {
            case 1:
                return 25.4;
            case 2:
                return 304.8;
            case 5:
                return 10.0;
            case 6:
                return 1000.0;
            default:
                return 1.0;
            }
        }
    }
    return 1.0;
}

// The DXF peer: Debian's ezdxf.
std::optional<std::vector<kelo::testing::EzdxfFile>> ezdxf(const std::vector<fs::path>& files)
{
    auto run = kelo::testing::runEzdxf(files);
    if (!run) {
        // An empty optional means that the peer could not be run at all, which the test turns into
        // a skip. A run that ends with a non-zero status is a recorded failure instead, and its
        // results are still handed on.
        return std::nullopt;
    }
    EXPECT_EQ(run->exitStatus, 0) << run->output;
    return std::move(run->files);
}

struct Point {
    double x = 0;
    double y = 0;
};

Point point(const QVariant& p)
{
    // A missing entry reads as 0 here, because value() gives an invalid QVariant beyond the end of
    // the list. A point that is absent from the script's result therefore shows up as (0, 0), not
    // as an error.
    const auto entries = p.toMap().value("entries").toList();
    return { entries.value(0).toDouble(), entries.value(1).toDouble() };
}

// A segment of the script form, with its sweep computed here.
struct Piece {
    Point from;
    Point to;
    // Centre, sweep and radius stay zero for a straight piece, so read them only when arc is set.
    Point center;
    bool arc = false;
    double sweep = 0; // signed, counter-clockwise positive
    double radius = 0;
};

Piece piece(const QVariant& v)
{
    const auto map = v.toMap();
    const auto content = map.value("content").toMap();
    Piece p;
    p.from = point(content.value("from"));
    p.to = point(content.value("to"));
    // Any other type is taken as a straight line between its end points.
    if (map.value("type").toString() == "arc") {
        p.arc = true;
        p.center = point(content.value("center"));
        p.radius = std::hypot(p.from.x - p.center.x, p.from.y - p.center.y);
        const bool ccw = content.value("ccw").toBool();
        // Both angles come from atan2, so their difference lies within one turn either way and a
        // single correction of 2 pi is enough. Counter-clockwise from 170 to -170 degrees gives
        // -340, which becomes +20. The same ends clockwise keep -340.
        double s = std::atan2(p.to.y - p.center.y, p.to.x - p.center.x)
            - std::atan2(p.from.y - p.center.y, p.from.x - p.center.x);
        // Ends that coincide mean a full circle. This must be tested before the sign cases, since
        // the difference is then close to zero and rounding could give a sweep of almost nothing
        // instead of a whole turn.
        if (std::hypot(p.to.x - p.from.x, p.to.y - p.from.y) < 1e-4) {
            s = ccw ? 2 * M_PI : -2 * M_PI;
        } else if (ccw && s <= 0) {
            s += 2 * M_PI;
        } else if (!ccw && s >= 0) {
            s -= 2 * M_PI;
        }
        p.sweep = s;
    }
    return p;
}

double length(const Piece& p)
{
    return p.arc ? p.radius * std::abs(p.sweep) : std::hypot(p.to.x - p.from.x, p.to.y - p.from.y);
}

// The exact signed area of a closed chain: chords by the shoelace formula plus each arc's circular segment.
double signedArea(const std::vector<Piece>& chain)
{
    double a = 0;
    for (const auto& p : chain) {
        // The pieces must follow each other and end where they began, as no closing chord is
        // added. The result is positive for a counter-clockwise chain and negative for a clockwise
        // one.
        a += 0.5 * (p.from.x * p.to.y - p.to.x * p.from.y);
        if (p.arc) {
            // The signed sweep makes an arc add or remove its segment as it bulges outward or
            // inward. A full circle has a chord term of zero and sin(2 pi) = 0, leaving pi r². A
            // half circle of radius 1 about the origin gives pi / 2.
            a += 0.5 * p.radius * p.radius * (p.sweep - std::sin(p.sweep));
        }
    }
    return a;
}

// Points along the chain, arcs in steps of at most 0.0005 radians.
std::vector<Point> dense(const std::vector<Piece>& chain)
{
    std::vector<Point> points;
    for (const auto& p : chain) {
        if (!p.arc) {
            // Only the start of each piece is stored, because its end is the start of the next
            // one. The last point joins the first, which centroidOf relies on.
            points.push_back(p.from);
            continue;
        }
        // A full circle takes 2 pi / 0.0005, rounded up to 12567 points. Even a tiny arc keeps its
        // start and its middle.
        const int n = std::max(2, static_cast<int>(std::ceil(std::abs(p.sweep) / 0.0005)));
        const double a0 = std::atan2(p.from.y - p.center.y, p.from.x - p.center.x);
        for (int k = 0; k < n; ++k) {
            const double a = a0 + p.sweep * k / n;
            points.push_back({ p.center.x + p.radius * std::cos(a), p.center.y + p.radius * std::sin(a) });
        }
    }
    return points;
}

Point centroidOf(const std::vector<Point>& pts)
{
    double a = 0, cx = 0, cy = 0;
    for (std::size_t k = 0; k < pts.size(); ++k) {
        const auto& p = pts[k];
        // The modulo closes the polygon by pairing the last point with the first.
        const auto& q = pts[(k + 1) % pts.size()];
        const double c = p.x * q.y - q.x * p.y;
        a += c;
        cx += (p.x + q.x) * c;
        cy += (p.y + q.y) * c;
    }
    // Here a is twice the signed area, so 3a stands for the usual 6A, and the sign cancels for
    // either direction. The unit square gives a = 2 and cx = 3, hence 3 / 6 = 0.5. The outline
    // must enclose a non-zero area.
    return { cx / (3 * a), cy / (3 * a) };
}

std::vector<Piece> chain(const QVariant& segments)
{
    std::vector<Piece> result;
    for (const auto& s : segments.toList()) {
        result.push_back(piece(s));
    }
    return result;
}

// Every coordinate pair of the document's path data, in document units.
std::vector<Point> svgPoints(const QByteArray& svg, std::array<double, 4>& viewBox, bool& wellFormed)
{
    std::vector<Point> points;
    QXmlStreamReader xml(svg);
    // Pairs are recognised by form alone, whatever the path command. Both numbers need a decimal
    // point and a comma between them, so whole numbers are passed over.
    static const QRegularExpression pair(QStringLiteral("(-?\\d+\\.\\d+),(-?\\d+\\.\\d+)"));
    // atEnd() also becomes true on a parse error, so malformed input ends the loop. hasError()
    // afterwards tells the two endings apart.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.name() == QLatin1String("svg")) {
            const auto parts = xml.attributes().value("viewBox").toString().split(' ');
            // With fewer than four numbers the remaining elements keep the caller's values, so a
            // short viewBox fails the caller's comparison.
            for (int k = 0; k < 4 && k < parts.size(); ++k) {
                viewBox[static_cast<std::size_t>(k)] = parts[k].toDouble();
            }
        } else if (xml.name() == QLatin1String("path")) {
            auto it = pair.globalMatch(xml.attributes().value("d").toString());
            while (it.hasNext()) {
                const auto m = it.next();
                points.push_back({ m.captured(1).toDouble(), m.captured(2).toDouble() });
            }
        }
    }
    wellFormed = !xml.hasError();
    return points;
}

// Under the sanitizers one drawing of each road: a flat pattern with its bend
// lines, and each of the other drawings, whose units and kinds of curves
// differ.
TEST(JsGeometryFixtures, ScriptsRenderRealDrawingsThatTheirPeersOpen)
{
    const auto dir = fixturesDir();
    if (dir.empty() || !fs::is_directory(dir / "dxf")) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("dxf");
    }
    const char* const representatives[] = { "flat_hat_bracket_t2.dxf", "gear_outline.dxf", "profile_1001_inch.dxf",
        "spline_ellipse.dxf", "rational_periodic_spline.dxf", "vslot_2020_profile.dxf" };
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(dir / "dxf")) {
        if (entry.path().extension() == ".dxf"
            && kelo::testing::runsInThisBuild(entry.path().filename().string(), representatives)) {
            inputs.push_back(entry.path());
        }
    }
    // Directory iteration has no fixed order. Sorting makes runs repeatable, and the matching at
    // the end depends only on all lists being filled in this one order.
    std::sort(inputs.begin(), inputs.end());
    // The process id keeps test processes running at the same time out of each other's files.
    const auto scratch = fs::temp_directory_path() / ("kelo_geoscript_" + std::to_string(::getpid()));
    fs::create_directories(scratch);

    MainScriptEngine engine { false, false, {}, std::nullopt };
    std::vector<fs::path> written;
    std::vector<fs::path> references;
    std::vector<std::array<double, 4>> boxes;
    int withRegion = 0;
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        const std::string bytes = readFile(input);
        // Base64 is plain ASCII, so the file's bytes reach the script unchanged by any text
        // encoding.
        const ScriptResult result = engine.runScriptModule(QStringLiteral("fixture"),
            QStringLiteral(":/js/kelo_tests/geometry.js"), QStringLiteral("renderFixture"),
            { QString::fromLatin1(QByteArray(bytes.data(), static_cast<int>(bytes.size())).toBase64()) });
        ASSERT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        const auto r = result.returnValue.toMap();
        ASSERT_TRUE(r.value("accepted").toBool());

        const QByteArray svg = r.value("svg").toByteArray();
        std::array<double, 4> viewBox {};
        bool wellFormed = false;
        const auto points = svgPoints(svg, viewBox, wellFormed);
        EXPECT_TRUE(wellFormed);
        EXPECT_EQ(viewBox, (std::array<double, 4> { 0, 0, 1600, 1200 }));
        ASSERT_FALSE(points.empty());
        // The drawing is fitted into the view box, less the stroke margin.
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (const auto& p : points) {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
        EXPECT_GE(minX, -0.01);
        EXPECT_GE(minY, -0.01);
        EXPECT_LE(maxX, 1600.01);
        EXPECT_LE(maxY, 1200.01);
        // One direction is enough, since the drawing's proportions rarely match the canvas. One
        // twice as wide as high reaches about 1600 by 800 and passes on its width alone.
        EXPECT_TRUE(maxX - minX > 1500 || maxY - minY > 1100) << "the drawing fills the canvas in one direction";

        const QByteArray dxf = r.value("dxf").toByteArray();
        // Every input adds a file here, also those without a region that leave the loop below. The
        // name prefix is what later ties the file to its fixture.
        written.push_back(scratch / ("scene_" + input.filename().string()));
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the peer opens it.
        std::ofstream(written.back(), std::ios::binary).write(dxf.constData(), dxf.size());

        if (!r.value("iop").toBool()) {
            continue;
        }
        ++withRegion;
        // This list and boxes must grow in the same pass, because they share an index later. A
        // fatal assertion in between ends the whole test, so they cannot drift apart.
        references.push_back(input);
        // The flat patterns draw their bend lines as loose lines (MANIFEST: LINE/CENTERX2).
        const std::map<std::string, int> bendLines { { "flat_hat_bracket_t2.dxf", 4 },
            { "flat_support_bracket_t1p2.dxf", 4 }, { "flat_front_panel_t2.dxf", 4 },
            { "flat_center_bracket_t2.dxf", 18 }, { "flat_side_panel_t0p8.dxf", 16 } };
        if (const auto it = bendLines.find(input.filename().string()); it != bendLines.end()) {
            EXPECT_EQ(r.value("bendLines").toInt(), it->second);
        }
        const auto outer = chain(r.value("outer"));
        double perimeter = 0;
        for (const auto& p : outer) {
            perimeter += length(p);
        }
        // Absolute values make the result independent of the direction in which contours run. A 10
        // by 10 square with a hole of radius 1 gives 100 - 3.1416 = 96.8584.
        double area = std::abs(signedArea(outer));
        for (const auto& hole : r.value("inner").toList()) {
            area -= std::abs(signedArea(chain(hole)));
        }
        // Both sides are computed from exact lengths, so the tolerance only covers rounding. It
        // scales with the perimeter to suit parts of any size.
        EXPECT_NEAR(r.value("circumference").toDouble(), perimeter, 1e-9 * perimeter);
        // The script measures areas on the polyline through points about 0.1 apart.
        EXPECT_NEAR(r.value("volume").toDouble(), area, 1e-3 * area);
        // Centroid and box are taken from the outer contour alone; holes do not enter into either.
        const auto outline = dense(outer);
        const Point c = centroidOf(outline);
        const Point scriptCentroid = point(r.value("centroid"));
        EXPECT_NEAR(scriptCentroid.x, c.x, 1e-2);
        EXPECT_NEAR(scriptCentroid.y, c.y, 1e-2);
        const auto box = r.value("box").toMap();
        const Point lower = point(box.value("lower"));
        const Point upper = point(box.value("upper"));
        double bx0 = 1e300, by0 = 1e300, bx1 = -1e300, by1 = -1e300;
        for (const auto& p : outline) {
            bx0 = std::min(bx0, p.x);
            by0 = std::min(by0, p.y);
            bx1 = std::max(bx1, p.x);
            by1 = std::max(by1, p.y);
        }
        EXPECT_NEAR(lower.x, bx0, 1e-6);
        EXPECT_NEAR(lower.y, by0, 1e-6);
        EXPECT_NEAR(upper.x, bx1, 1e-6);
        EXPECT_NEAR(upper.y, by1, 1e-6);
        // The order is lower x, lower y, upper x, upper y, and is compared element by element with
        // the peer's extents.
        boxes.push_back({ lower.x, lower.y, upper.x, upper.y });

        // The GEO reader reads the drawing back with the outline's size (a GEO part lies at the
        // origin) and the scene's thickness.
        EXPECT_FALSE(r.value("geo").toByteArray().isEmpty());
        const auto back = r.value("geoBack").toMap();
        ASSERT_FALSE(back.isEmpty()) << "the GEO reader did not accept the written drawing";
        // Only width and height are compared, as the position is not kept.
        EXPECT_NEAR(point(back.value("upper")).x - point(back.value("lower")).x, upper.x - lower.x, 1e-3);
        EXPECT_NEAR(point(back.value("upper")).y - point(back.value("lower")).y, upper.y - lower.y, 1e-3);
        EXPECT_DOUBLE_EQ(r.value("geoThickness").toDouble(), 2.0);
    }
    EXPECT_GE(withRegion, kelo::testing::sanitizedBuild ? 1 : 5)
        << "the five flat patterns have one outer contour each";

    auto all = written;
    // Written files come first, so results 0 to written.size() - 1 belong to them and reference
    // number ref is found at written.size() + ref.
    all.insert(all.end(), references.begin(), references.end());
    const auto peer = ezdxf(all);
    if (!peer) {
        // The skip returns from the test, so the scratch directory has to be removed first. The
        // checks made in the loop above still count.
        fs::remove_all(scratch);
        GTEST_SKIP() << "python3-ezdxf is not installed";
    }
    ASSERT_EQ(peer->size(), all.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ((*peer)[i].auditErrors, 0) << written[i];
    }
    // Where the scene holds the contour, the written drawing and the fixture share their extents.
    std::size_t ref = 0;
    // References are a subsequence of the written files in the same order, so one forward walk
    // pairs them. With scenes a, b, c and references b, c, the first is passed over, then b and c
    // match in turn.
    for (std::size_t i = 0; i < written.size() && ref < references.size(); ++i) {
        if (written[i].filename().string() != "scene_" + references[ref].filename().string()) {
            continue;
        }
        const auto& mine = (*peer)[i].extents;
        const auto& theirs = (*peer)[written.size() + ref].extents;
        // The peer reports a fixture's extents in its own drawing units, while the scene is in
        // millimetres. An inch drawing reaching 2.5 must therefore come out at 63.5.
        const double unit = millimetresPerUnit(readFile(references[ref]));
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(mine[k], unit * theirs[k], 1e-6) << written[i];
            // The script's own box is held against the same extents, which ties the measured
            // contour to the drawing that was written.
            EXPECT_NEAR(mine[k], boxes[ref][k], 1e-6) << written[i];
        }
        ++ref;
    }
    fs::remove_all(scratch);
}

} // namespace
