// geo.util through a real engine: argument and method errors, scenes and their
// stored bytes, polygons, measures, layered drawings, coordinate systems and tours.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/logcapture.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

// Script helpers: points, line and arc segments, rectangles as segment lists,
// polygons and regions built from them.
const char* prelude = R"(
var u = kelo.geo.util;
var P = function (x, y) { return { entries: [x, y] }; };
var V3 = function (x, y, z) { return { entries: [x, y, z] }; };
var L = function (a, b, c, d) { return { type: "line", content: { from: P(a, b), to: P(c, d) } }; };
var A = function (a, b, c, d, cx, cy, ccw) {
    return { type: "arc", content: { from: P(a, b), to: P(c, d), center: P(cx, cy), ccw: ccw } };
};
var rect = function (x0, y0, x1, y1) { return [L(x0, y0, x1, y0), L(x1, y0, x1, y1), L(x1, y1, x0, y1), L(x0, y1, x0, y0)]; };
var iop = function (segments) { return u.createIop(segments); };
var poly = function (segments) { return u.outerPolygon(u.createIop(segments)); };
var circle = function (cx, cy, r) { return poly([A(cx + r, cy, cx + r, cy, cx, cy, true)]); };
var empty = function () { return u.createScene({ material: "", thickness: 0, identifier: "", comment: "", globalMaterial: "" }); };
var CS = function (o, m) { return { origin: V3(o[0], o[1], o[2]), unitaryMatrix: { entries: m } }; };
var I3 = [1, 0, 0, 0, 1, 0, 0, 0, 1];
)";

// True as soon as one message captured at exactly this level contains the text. A substring is
// enough, so a caller can look for a method name and leave the rest of the wording open.
bool logged(const kelo::testing::LogCapture& log, spdlog::level::level_enum level, const std::string& text)
{
    for (const auto& message : log.messages(level)) {
        if (message.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Gives each test its own engine, since gtest builds a new fixture object for each TEST_F. The
// helpers differ in what they expect of a script: json() wants a returned value, error() wants a
// failure, and run() hands back the raw result for tests that need the bytes.
class JsGeometryUtilTest : public ::testing::Test {
protected:
    // The prelude runs ahead of the body, so u, P, L, rect, poly and the other helpers are there
    // in every script of this fixture. A body may itself be a string of definitions followed by a
    // call, as several tests build it.
    ScriptResult run(const QString& body) { return kelo::testing::runAfterPrelude(engine, prelude, body); }
    // The JSON text of what `body` returns.
    std::string json(const QString& body) { return kelo::testing::returned(run(body), body).toString().toStdString(); }
    // The script error's text after the engine's location prefix.
    std::string error(const QString& body)
    {
        // failure() takes the error out of the result and withoutLocation() then strips the
        // position. Without that step the expected texts would depend on where in the script the
        // call stands.
        return kelo::testing::withoutLocation(kelo::testing::failure(run(body), body));
    }
    double number(const QString& body) { return run(body).returnValue.toDouble(); }

    // The refusal that the u.dump case expects depends on this set-up: with these arguments the
    // engine isn't in debug mode.
    MainScriptEngine engine { false, false, {}, std::nullopt };
};

// Two kinds of failure are told apart by their text. "Error converting script argument" comes from
// turning script values into native types, before the method does its work; "geo.util.name():"
// comes from the method itself. So 'pdf' fails the conversion because it is no known file type
// name, while 'png' and 'step' are known names that renderScene() then refuses.
TEST_F(JsGeometryUtilTest, FailuresEndAsScriptErrors)
{
    // One script body and the whole error text it must give, without the location prefix.
    struct Case {
        const char* body;
        const char* error;
    };
    // Some cases sit close to a limit. The second line in the first pathLength case is 0.00001
    // long and counts as invalid. An axis at 45 degrees to the x-axis, (0.707, 0.707, 0), is
    // already refused as not independent. The matrix [1, 0.001, 0.01, 1] fails as its two vectors
    // have a dot product of 0.011 instead of 0. u.dump(7) reports the wrong argument rather than
    // the missing debug mode, so conversion comes first.
    const Case cases[] = {
        { "u.createScene({ material: 'm' });",
            "Error converting script argument of type SceneSceneData (argument 1 \"sceneData\", field \"thickness\" "
            "is undefined) for function \"createScene\"" },
        { "u.renderScene(empty(), 'pdf', {});",
            "Error converting script argument of type FileType (argument 2 \"fileType\" is \"pdf\", which is not one "
            "of "
            "its names: \"svg\", \"dxf\", \"step\", \"png\", \"geo\") for function \"renderScene\"" },
        { "u.renderScene(empty(), 'png', {});", "geo.util.renderScene():  Unsupported file type: png" },
        { "u.renderScene(empty(), 'step', {});", "geo.util.renderScene():  Unsupported file type: step" },
        { "u.renderScene(empty(), 'geo', {});",
            "geo.util.renderScene():  The scene holds no closed outline: a GEO drawing needs at least one part" },
        { "u.renderScene(u.addSegmentsToScene(empty(), [L(0, 0, 10, 0), L(10, 0, 10, 5)], {}), 'geo', {});",
            "geo.util.renderScene():  The scene holds no closed outline: a GEO drawing needs at least one part" },
        { "u.circumference({ path: [] });",
            "Error converting script argument of type Polygon (argument 1 \"geometricObject\" is an object) for "
            "function \"circumference\"" },
        { "var p = u.polygonSegments(poly(rect(0, 0, 1, 1))); return u.volume({ path: [] });",
            "Error converting script argument of type Polygon|InnerOuterPolygon|Assembly (argument 1 \"object\" is an "
            "object) for function \"volume\"" },
        { "u.pathLength([L(0, 0, 3, 4), L(1, 1, 1, 1.00001)]);",
            "geo.util.pathLength():  At least one segment is invalid" },
        { "u.pathLength([L(0, 0, NaN, 4)]);", "geo.util.pathLength():  At least one segment is invalid" },
        { "u.pathLength([{ type: 'spline', content: {} }]);",
            "Error converting script argument of type readonly Readonly<Segment>[] (argument 1 \"path\", field \"[0]\" "
            "is an object) for function \"pathLength\"" },
        { "u.circleRadius(poly(rect(0, 0, 1, 1)));", "geo.util.circleRadius():  Polygon is not a circle" },
        { "u.circleCenter(poly(rect(0, 0, 1, 1)));", "geo.util.circleCenter():  Polygon is not a circle" },
        { "u.createCoordinateSystem(V3(0, 0, 0), V3(1, 0, 0), V3(1, 1, 0));",
            "geo.util.createCoordinateSystem():  x-axis and y-axis not linearly independent" },
        { "u.createCoordinateSystem(V3(0, 0, 0), V3(1, 0, 0), V3(-1, 1, 0));",
            "geo.util.createCoordinateSystem():  x-axis and y-axis not linearly independent" },
        { "u.createCoordinateSystem(V3(0, 0, 0), V3(1, 0, 0), V3(Math.SQRT1_2, Math.SQRT1_2, 0));",
            "geo.util.createCoordinateSystem():  x-axis and y-axis not linearly independent" },
        { "u.createCoordinateSystem(V3(0, 0, 0), V3(NaN, 0, 0), V3(0, 1, 0));",
            "geo.util.createCoordinateSystem():  x-axis and y-axis not linearly independent" },
        { "u.invertCoordinateSystem(CS([0, 0, 0], [1, 0, 0, 0, 0, 0, 0, 0, 1]));",
            "geo.util.invertCoordinateSystem():  Rotation matrix determinant is 0." },
        { "u.transformIop(iop(rect(0, 0, 1, 1)), { origin: { entries: [0, 0] }, unitaryMatrix: { entries: [1, 0.001, "
          "0.01, 1] } });",
            "geo.util.transformIop():  Coordinate system is not orthonormal" },
        { "u.dump(iop(rect(0, 0, 1, 1)));", "geo.util.dump(): This function can only be used in debug mode." },
        { "u.dump(7);",
            "Error converting script argument of type InnerOuterPolygon (argument 1 \"innerOuterPolygon\" is a number) "
            "for function \"dump\"" },
        { "u.serializeScene({ _type: 'St10shared_ptrIKN5nkgeo2d25SceneEE', _referenceId: -1 });",
            "Error converting script argument of type Scene (argument 1 \"scene\" is an object) for function "
            "\"serializeScene\"" },
    };
    for (const auto& c : cases) {
        // All cases share one assertion, so the trace is what tells which script failed.
        SCOPED_TRACE(c.body);
        // The whole text is compared, not a part of it: a change to a type name, an argument
        // position or the quoting in a message has to be made in the table too.
        EXPECT_EQ(error(QString::fromUtf8(c.body)), c.error);
    }
}

TEST_F(JsGeometryUtilTest, InconsistentDrawingsEndAsScriptErrors)
{
    // Path positions beyond the drawing's paths come from the script; each use fails the call, nothing else:
    // the drawing is refused as an argument, named with what is wrong with it where only a drawing fits.
    const std::string broken = "var d = { layers: [{ name: 'a', number: 0 }], layeredPaths: [], "
                               "layerToLayeredPathDescriptors: [[7]] };";
    // Read from the descriptor list [[7]] above: layer 0, first entry, gives [0][0] with the value
    // 7, while layeredPaths is empty and so has no valid position at all.
    const std::string refused = "is a drawing whose layerToLayeredPathDescriptors[0][0] is 7, with 0 layeredPaths)";
    // boundingBox2d takes several kinds of object, so its message can only say that the argument
    // is an object. The other three take a drawing and nothing else, and their messages name the
    // bad entry.
    const std::pair<const char*, std::string> cases[] = {
        { "u.boundingBox2d(d);", "(argument 1 \"geometricObject\" is an object) for function \"boundingBox2d\"" },
        { "u.layerPaths(d, 0);", "(argument 1 \"layered\" " + refused + " for function \"layerPaths\"" },
        { "u.extractInnerOuterPolygon(d);",
            "(argument 1 \"layered\" " + refused + " for function \"extractInnerOuterPolygon\"" },
        { "u.layersToScene(d, [0], {});", "(argument 1 \"layered\" " + refused + " for function \"layersToScene\"" },
    };
    for (const auto& [call, expected] : cases) {
        SCOPED_TRACE(call);
        const std::string text = error(QString::fromStdString(broken + call));
        // The message is checked in two parts, its start here and its end below. The type name
        // between them is left open, so it may differ from method to method.
        EXPECT_EQ(text.rfind("Error converting script argument of type ", 0), 0u) << text;
        EXPECT_NE(text.find(expected), std::string::npos) << text;
    }
}

// A layer descriptor is the layer's position in the layers array, not its number. With three
// layers, 0 to 2 are valid; 3 and -1 test both ends of that range.
TEST_F(JsGeometryUtilTest, LayerDescriptorErrors)
{
    // Layers 1 and 2 share the number 8, to show which one a lookup by number picks. Only layer 0
    // has a path, and that path has no segments, which separates "no paths" from "no segments".
    // Both branches of the conditional give an empty list.
    const QString layered = QStringLiteral(
        "var d = { layers: [{ name: 'CUT', number: 0 }, { name: 'MARK', number: 8 }, { name: 'M2', number: 8 }], "
        "layeredPaths: [{ first: 0, second: u.polygonSegments ? [] : [] }], "
        "layerToLayeredPathDescriptors: [[0], [], []] };");
    EXPECT_EQ(error(layered + "u.layerPaths(d, 3);"), "geo.util.layerPaths():  layer descriptor invalid");
    EXPECT_EQ(error(layered + "u.layerPaths(d, -1);"), "geo.util.layerPaths():  layer descriptor invalid");
    // The text names isLayerEmptyImpl although the script calls isLayerEmpty; the expected string
    // has to keep that name.
    EXPECT_EQ(
        error(layered + "u.isLayerEmpty(d, 3);"), "geo.util.isLayerEmptyImpl():  Invalid layer descriptor submitted");
    // Descriptor 0 is valid and 3 is not: one bad entry in the list fails the whole call, so no
    // scene with just the good layers comes back.
    EXPECT_EQ(error(layered + "u.layersToScene(d, [0, 3], {});"),
        "geo.util.layersToScene():  At least one invalid layer descriptor submitted");
    EXPECT_EQ(error(layered + "u.addLayersToScene(empty(), d, [-1], {});"),
        "geo.util.addLayersToScene():  At least one invalid layer descriptor submitted");
    // Number 8 gives descriptor 1, the first of the two layers that carry it, and number 5 gives
    // undefined instead of an error. Layer 0 counts as not empty although its path has no
    // segments, because what counts is whether the layer lists a path; layerPaths() then returns
    // that one empty path as [[]].
    EXPECT_EQ(json(layered
                  + "return JSON.stringify([u.layers(d), u.layerDescriptorWithNumber(d, 8), "
                    "u.layerDescriptorWithNumber(d, 5) === undefined, u.isLayerEmpty(d, 0), "
                    "u.isLayerEmpty(d, 1), u.layerPaths(d, 0)]);"),
        "[[{\"descriptor\":0,\"name\":\"CUT\",\"number\":0},{\"descriptor\":1,\"name\":\"MARK\",\"number\":8},"
        "{\"descriptor\":2,\"name\":\"M2\",\"number\":8}],1,true,false,true,[[]]]");
}

TEST_F(JsGeometryUtilTest, ScenesAreCopiedAndObjectsCanonical)
{
    // Ids follow the counter, the scene passed in keeps its segments, short lines are dropped.
    EXPECT_EQ(json("var s0 = empty();"
                   "var s1 = u.addSegmentsToScene(s0, [L(5, 0, 0, 0), L(0, 0, 0.00005, 0), L(0, 0, 0.0002, 0)], {});"
                   "var s2 = u.addSegmentsToScene(s1, [A(1, 0, 0, 1, 1, 1, false)], { strokeWidth: 1.0000005 });"
                   "return JSON.stringify([u.sceneSegments(s0).length, u.sceneSegments(s1).length, "
                   "u.sceneSegments(s2), u.sceneSegmentsWithStyle(s2, { strokeWidth: 1 }).length, "
                   "u.sceneSegmentsWithStyle(s2, { strokeWidth: 1.000002 }).length, "
                   "u.sceneSegmentsWithStyle(s2, { zValue: 5, strokeStyle: 'continuous' }).length, "
                   "u.sceneSegmentsWithStyle(s2, { strokeColor: 'red' }).length]);"),
        "[0,2,[{\"content\":{\"from\":{\"entries\":[5,0]},\"to\":{\"entries\":[0,0]}},\"type\":\"line\"},"
        "{\"content\":{\"from\":{\"entries\":[0,0]},\"to\":{\"entries\":[0.0002,0]}},\"type\":\"line\"},"
        "{\"content\":{\"ccw\":false,\"center\":{\"entries\":[1,1]},\"from\":{\"entries\":[1,0]},\"to\":{\"entries\":["
        "0,1]}},\"type\":\"arc\"}],3,0,3,0]");
    // A clockwise square starting top right is stored counter-clockwise from its lower-left corner.
    EXPECT_EQ(json("var cw = { path: u.polygonSegments(poly(rect(0, 0, 1, 1))) };"
                   "var s = u.addPolygonsToScene(empty(), [poly([L(1, 1, 1, 0), L(1, 0, 0, 0), L(0, 0, 0, 1), "
                   "L(0, 1, 1, 1)])], {});"
                   "var layered = { layers: [{ name: '0', number: 0 }], layeredPaths: [{ first: 0, second: "
                   "[{ from: P(5, 0), to: P(0, 0), center: P(0, 0), radius: -1, length: 5, type: 1 }] }], "
                   "layerToLayeredPathDescriptors: [[0, 0]] };"
                   "var t = u.layersToScene(layered, [0], {});"
                   "return JSON.stringify([u.sceneSegments(s).length, u.serializeScene(t).byteLength, "
                   "new DataView(u.serializeScene(t)).getFloat64(101 + 4 + 8 + 4 + 4, true)]);"),
        // Two path objects (the layer lists the path twice), the first running from (0, 0).
        "[0,529,0]");
}

// The byte form of scenes, built here field by field.
class Bytes {
public:
    Bytes& u8(std::uint8_t v)
    {
        // The cast keeps the bit pattern, as QByteArray holds plain char.
        m_bytes.append(static_cast<char>(v));
        return *this;
    }
    // This and the three writers below pass the address of their own parameter to raw(), which
    // copies the bytes before the parameter goes away. They return the builder so that calls can
    // be chained in the order of the stored fields.
    Bytes& u32(std::uint32_t v) { return raw(&v, 4); }
    Bytes& i32(std::int32_t v) { return raw(&v, 4); }
    Bytes& u64(std::uint64_t v) { return raw(&v, 8); }
    Bytes& f64(double v) { return raw(&v, 8); }
    // A string is stored as a 64-bit length followed by its bytes, without a terminator. An empty
    // one therefore takes eight zero bytes, and "sans-serif" takes 8 + 10 = 18.
    Bytes& str(const std::string& s)
    {
        u64(s.size());
        m_bytes.append(s.data(), static_cast<int>(s.size()));
        return *this;
    }
    const QByteArray& bytes() const { return m_bytes; }

private:
    // Appends n bytes as they lie in memory. The pointer must lead to at least n readable bytes,
    // and n has to match the size of the value or all later fields shift.
    Bytes& raw(const void* p, int n)
    {
        // The machine is little-endian, like the archive.
        m_bytes.append(static_cast<const char*>(p), n);
        return *this;
    }
    QByteArray m_bytes;
};

// Writes one horizontal segment from (x0, 0) to (x1, 0) with the default style. The archive puts a
// type's version number before the first value of that type only, so `first` must be true for
// exactly the first segment of a scene. The six versions of four bytes make the first object 24
// bytes longer: 218 against 194.
void lineObject(Bytes& b, bool first, double x0, double x1, std::int32_t id)
{
    if (first) {
        // The segment type is at version 1, the object and point types at 0. Reading code has to
        // expect the same numbers, as SceneReader::version() does.
        b.u32(0).u32(1).u32(0); // object, segment and point versions
    }
    // Start point, end point, centre, radius, length and segment type. A straight line has no arc
    // data, so its centre is (0, 0) and its radius -1; type 1 marks it as a line, as in the path
    // objects the scripts write by hand.
    b.f64(x0).f64(0).f64(x1).f64(0).f64(0).f64(0).f64(-1).f64(x1 - x0).i32(1);
    if (first) {
        // This version stands in front of the style fields, so it can't be written together with
        // the three at the top: the order of the bytes is the order in which the types first
        // appear.
        b.u32(0); // style
    }
    // Stroke colour, stroke style and stroke width, the first three fields of the style. The fill
    // of the style follows after the vector's version.
    b.i32(0).i32(0).f64(1);
    if (first) {
        b.u32(0); // four-number vector
    }
    // Four numbers form the vector, the fifth belongs to the style again, and the font family
    // closes the style. Together with its length the name adds 18 bytes.
    b.f64(0.75).f64(0.75).f64(0.75).f64(1).f64(16).str("sans-serif");
    if (first) {
        b.u32(0); // object data
    }
    // The first number is the z value; the object's id comes last of all fields. Ids count up in
    // the order in which objects were added to the scene.
    b.f64(0).f64(0).f64(0).str("").str("").f64(0).i32(id);
}

// Reads a stored scene of texts, segments and groups back, one line per
// object ("id … colour … z … | T text @x,y | S x0,y0-x1,y1"); the other kinds
// must be absent.
class SceneReader {
public:
    // Takes the bytes by value and moves them in, so a temporary from a script result can be
    // passed without keeping it alive elsewhere.
    explicit SceneReader(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
    }

    // The group objects of a scene that holds nothing else.
    std::vector<std::string> groups()
    {
        // Entry 0 is the scene data, which is why the loop starts at 1. An object of another kind
        // is reported as a test failure, and the six characters of "group " are cut off the rest.
        const auto all = objects();
        std::vector<std::string> result;
        for (std::size_t k = 1; k < all.size(); ++k) {
            EXPECT_EQ(all[k].rfind("group ", 0), 0u) << all[k];
            result.push_back(all[k].substr(6));
        }
        return result;
    }

    // The scene data ("data material/thickness/identifier/comment/global
    // material"), then every object prefixed with its kind.
    std::vector<std::string> objects()
    {
        // Reading starts behind the single leading byte of the stored form. Setting the position
        // and clearing the versions already seen lets objects() be called again on the same
        // reader.
        m_at = 1;
        m_seen.clear();
        version("data");
        std::ostringstream data;
        data << "data " << str();
        data << "/" << f64();
        for (int k = 0; k < 3; ++k) {
            data << "/" << str();
        }
        std::vector<std::string> result { data.str() };
        // The order is that of the archive: one count per kind, each followed by its objects. It
        // must not be changed, for an entry in the wrong place would read a count from the middle
        // of other data.
        const char* kinds[] = { "text", "point", "segment", "path", "polygon", "iop", "group" };
        for (const std::string kind : kinds) {
            const auto count = u64();
            // A count of zero is fine for every kind. For objects of the kinds without a reader
            // here the length is unknown, so the position of whatever follows can't be found and
            // reading ends with a failure.
            if (count != 0 && kind != "text" && kind != "segment" && kind != "group") {
                ADD_FAILURE() << count << " objects of kind " << kind;
                return result;
            }
            for (std::uint64_t k = 0; k < count; ++k) {
                version("object " + kind);
                std::string elements;
                // A group stores how many elements it has, then for each a kind number and its
                // geometry. Style and id come once, for the group as a whole.
                if (kind == "group") {
                    const auto n = u64();
                    for (std::uint64_t e = 0; e < n; ++e) {
                        const auto element = i32();
                        // The element numbers 2 and 0 are the places of "segment" and "text" in
                        // the kinds list above.
                        if (element == 2) {
                            elements += segment();
                        } else if (element == 0) {
                            elements += text();
                        } else {
                            ADD_FAILURE() << "unexpected element kind " << element;
                            // The size of an unknown element can't be told, so reading on would
                            // give meaningless values.
                            return result;
                        }
                    }
                } else {
                    // The geometry has to be read into `elements` before the line is put together,
                    // because in the bytes it stands ahead of style and id, while in the text it
                    // comes after them.
                    elements = kind == "text" ? text() : segment();
                }
                result.push_back(kind + " " + styleAndData() + elements);
            }
        }
        // Every byte must have been used. This catches extra fields at the end, and also a length
        // or count that led past the end of the data.
        EXPECT_EQ(m_at, m_bytes.size());
        return result;
    }

private:
    // The version checks come first because both types may appear here for the first time; on
    // later segments they read nothing.
    std::string segment()
    {
        version("segment");
        version("point");
        // Initialisers in one declaration run from left to right, so the four reads follow the
        // order of the bytes. As arguments of one function call they would have no fixed order.
        const double x0 = f64(), y0 = f64(), x1 = f64(), y1 = f64();
        // Centre, radius and length are read only to move the position on; the segment type
        // follows. The text form shows end points alone, so an arc would look like a line.
        f64(), f64(), f64(), f64();
        i32();
        return " | S " + num(x0) + "," + num(y0) + "-" + num(x1) + "," + num(y1);
    }
    // Reads the string and then the coordinate system that places it. Of this, the origin becomes
    // the "@x,y" part and the four matrix entries are skipped, so a rotated text would look the
    // same in the result.
    std::string text()
    {
        version("text");
        const std::string text = str();
        version("cs");
        version("vector2");
        const double x = f64(), y = f64();
        version("matrix");
        f64(), f64(), f64(), f64();
        return " | T " + text + " @" + num(x) + "," + num(y);
    }
    // What follows an object's geometry: its style, object data and id.
    std::string styleAndData()
    {
        // The versions are checked at the points where the types first appear: style, then the
        // vector inside it, then the object data. Moving one of these calls would take four bytes
        // out of the wrong place.
        version("style");
        const auto colour = i32();
        const auto style = i32();
        const double width = f64();
        version("vector4");
        // The four parts of the vector and the number behind it, followed by the font family. They
        // take part in the byte comparison of the pinned test but not in the text form.
        f64(), f64(), f64(), f64(), f64();
        str();
        version("objectData");
        const double z = f64();
        // The remaining object data is passed over field by field, since the two strings vary in
        // length and the id can only be reached by reading their sizes.
        f64(), f64();
        str();
        str();
        f64();
        const auto id = i32();
        return "id " + std::to_string(id) + " colour " + std::to_string(colour) + " style " + std::to_string(style)
            + " width " + num(width) + " z " + num(z);
    }
    // Reads one fixed-size value and moves the position past it. At the end of the data it records
    // a failure and returns zero without moving, so a short archive gives a failed test instead of
    // a read beyond the buffer.
    template <class T> T take()
    {
        T v {};
        if (m_at + static_cast<int>(sizeof v) > m_bytes.size()) {
            ADD_FAILURE() << "stored scene ends early";
            return v;
        }
        // Copied rather than read through a cast pointer, because strings of any length come
        // before the numbers and leave them unaligned.
        std::memcpy(&v, m_bytes.constData() + m_at, sizeof v);
        m_at += static_cast<int>(sizeof v);
        return v;
    }
    std::uint64_t u64() { return take<std::uint64_t>(); }
    std::int32_t i32() { return take<std::int32_t>(); }
    double f64() { return take<double>(); }
    std::string str()
    {
        // The copy is limited to the bytes that are left, but the position moves by the stored
        // length. A length that is too large therefore shows up at the next take() or in the final
        // position check.
        const auto n = static_cast<int>(u64());
        std::string s(
            m_bytes.constData() + m_at, static_cast<std::size_t>(std::max(0, std::min(n, int(m_bytes.size()) - m_at))));
        m_at += n;
        return s;
    }
    // A class version stands before the first value of its type only.
    void version(const std::string& type)
    {
        // insert() tells whether the type is new. Only then are four bytes read, and the read
        // stands inside the assertion: taking the assertion out would leave the position four
        // bytes short. "segment" and "cs" are at version 1, all other types at 0.
        if (m_seen.insert(type).second) {
            EXPECT_EQ(take<std::uint32_t>(), type == "segment" || type == "cs" ? 1u : 0u) << type;
        }
    }
    // Stream output gives the short forms the expected lines use, "2" and "15.5", where
    // std::to_string would print "2.000000". It keeps six significant digits, so smaller
    // differences don't show.
    static std::string num(double v)
    {
        std::ostringstream out;
        out << v;
        return out.str();
    }

    QByteArray m_bytes;
    int m_at = 0;
    // The types whose version has been read, across the whole scene and not per object: a segment
    // inside a group counts as well as a free one.
    std::set<std::string> m_seen;
};

// Here the bytes are compared with a form written out by hand, so any change in field order,
// version or default value is noticed. The text form of SceneReader used in other tests leaves
// several fields out.
TEST_F(JsGeometryUtilTest, SerializedScenesArePinnedBytes)
{
    const auto bytesOf = [&](const QString& body) {
        const auto result = run(body);
        EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        return result.returnValue.toByteArray();
    };
    Bytes empty;
    // The leading byte, the version of the scene data, then material, thickness, identifier,
    // comment and global material, all empty or zero as in the script's empty().
    empty.u8(1).u32(0).str("").f64(0).str("").str("").str("");
    // One zero count for each of the seven object kinds.
    for (int k = 0; k < 7; ++k) {
        empty.u64(0);
    }
    // Checks the hand-written side first: 1 + 4 + 4 * 8 + 8 for the data and 7 * 8 for the counts
    // give 101. If this is off, comparing with the script's bytes would point to the wrong side.
    ASSERT_EQ(empty.bytes().size(), 101);
    EXPECT_EQ(bytesOf("return u.serializeScene(empty());"), empty.bytes());

    Bytes two;
    two.u8(1).u32(0).str("").f64(0).str("").str("").str("");
    // No texts, no points, two segments; the counts of the four kinds that follow are written
    // after the objects.
    two.u64(0).u64(0).u64(2);
    lineObject(two, true, 0, 2, 0);
    // Starts at x 2 where the first one ends, and takes id 1. No versions are written this time,
    // as the first object has already introduced its types.
    lineObject(two, false, 2, 5, 1);
    for (int k = 0; k < 4; ++k) {
        two.u64(0);
    }
    ASSERT_EQ(two.bytes().size(), 101 + 218 + 194);
    const QByteArray written = bytesOf("return u.serializeScene(u.addSegmentsToScene(empty(), [L(0, 0, 2, 0), "
                                       "L(2, 0, 5, 0)], {}));");
    // Compared as hex text so that a difference can be read in the test output.
    EXPECT_EQ(written.toHex().toStdString(), two.bytes().toHex().toStdString());
}

// Checks the combined scene through the text form of SceneReader. Scene a holds ids 0 to 2, so the
// two segments of b, 0 and 1 on their own, become 3 and 4.
TEST_F(JsGeometryUtilTest, CombinedScenesAndLabels)
{
    // Scene a: a segment, then two labels; scene b: two red segments at z 2.
    const QString scenes = QStringLiteral(
        "var data = function (m) { return { material: m, thickness: 1.5, identifier: 'id-' + m, comment: 'c', "
        "globalMaterial: 'g' }; };"
        "var a = u.addLabelsToScene(u.addSegmentsToScene(u.createScene(data('A')), [L(0, 0, 2, 0)], {}), "
        "[{ position: P(1, 2), text: 'first' }, { position: P(3, 4), text: 'zweite \\u00e4' }]);"
        "var b = u.addSegmentsToScene(u.createScene(data('B')), [L(5, 0, 6, 0), L(6, 0, 6, 1)], "
        "{ strokeColor: 'red', zValue: 2 });");
    // Each call runs the definitions of a and b afresh, so one check can't affect the scenes of
    // the next.
    const auto stored = [&](const QString& body) {
        const auto result = run(scenes + body);
        EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        return SceneReader(result.returnValue.toByteArray()).objects();
    };
    // The labels come first although the segment was added first: objects are stored by kind,
    // texts ahead of segments. The ids still show the order of adding. Labels get z 3 without
    // being told, and the text is stored as UTF-8.
    const std::vector<std::string> a {
        "data A/1.5/id-A/c/g",
        "text id 1 colour 0 style 0 width 1 z 3 | T first @1,2",
        "text id 2 colour 0 style 0 width 1 z 3 | T zweite \xC3\xA4 @3,4",
        "segment id 0 colour 0 style 0 width 1 z 0 | S 0,0-2,0",
    };
    // The colour name 'red' is stored as number 8, and the zValue of the style goes into the
    // object data.
    const std::vector<std::string> b {
        "data B/1.5/id-B/c/g",
        "segment id 0 colour 8 style 0 width 1 z 2 | S 5,0-6,0",
        "segment id 1 colour 8 style 0 width 1 z 2 | S 6,0-6,1",
    };
    EXPECT_EQ(stored("return u.serializeScene(a);"), a);
    EXPECT_EQ(stored("return u.serializeScene(b);"), b);
    // The first scene's data and objects, then the second's objects numbered on.
    EXPECT_EQ(stored("return u.serializeScene(u.combineScenes([a, b]));"),
        (std::vector<std::string> { a[0], a[1], a[2], a[3], "segment id 3 colour 8 style 0 width 1 z 2 | S 5,0-6,0",
            "segment id 4 colour 8 style 0 width 1 z 2 | S 6,0-6,1" }));
    // The inputs are the scenes they were.
    EXPECT_EQ(stored("u.combineScenes([a, b]); return u.serializeScene(a);"), a);
    EXPECT_EQ(stored("u.combineScenes([a, b]); return u.serializeScene(b);"), b);
    // A single scene comes through unchanged, with its data and its ids.
    EXPECT_EQ(stored("return u.serializeScene(u.combineScenes([a]));"), a);
    // With the order turned round the data of b wins, so it is the first place in the list that
    // decides. Only the data line is compared here.
    EXPECT_EQ(stored("return u.serializeScene(u.combineScenes([b, a]));")[0], b[0]);

    // No scenes: the null scene reference, which no method takes.
    EXPECT_EQ(json(scenes + "return JSON.stringify(u.combineScenes([])._referenceId);"), "-1");
    // The null reference is refused when the argument is converted, with the same message as a
    // hand-made reference of -1.
    EXPECT_EQ(error(scenes + "u.serializeScene(u.combineScenes([]));"),
        "Error converting script argument of type Scene (argument 1 \"scene\" is an object) for function "
        "\"serializeScene\"");
    // No labels: a copy of the scene.
    EXPECT_EQ(stored("return u.serializeScene(u.addLabelsToScene(b, []));"), b);
}

// Each bend line gives two groups when labels are asked for: its segments, then a text at the
// middle of each segment. The descriptor picks the record and appears as "#0"; the sign of the
// angle picks colour, line style and arrow, down for -90 and up for 90. For descriptor 1 the
// second segment runs from y 10 to 21, so its label stands at 15.5.
TEST_F(JsGeometryUtilTest, RegionsSortByOuterBoxAndBendLinesCarryTheirData)
{
    // The region at x 10 is passed first, yet the first stored point is (0, 0): the region with
    // the box further left has been moved to the front.
    EXPECT_EQ(
        json("var s = u.addInnerOuterPolygonsToScene(empty(), [iop(rect(10, 0, 20, 5)), iop(rect(0, 0, 5, 5))], {});"
             "var bytes = new Uint8Array(u.serializeScene(s));"
             // The first region's first point stands after the header, counts and versions.
             "var view = new DataView(bytes.buffer);"
             "return JSON.stringify([view.getFloat64(121, true), view.getFloat64(129, true)]);"),
        "[0,0]");
    kelo::testing::LogCapture log;
    // Fills the call's arguments into a script that defines data(z) and bend(descriptor, angle,
    // x). Each bend has two segments, the second one longer by the descriptor, so the bends can be
    // told apart in the stored groups. The reader fails the test if the scene holds anything but
    // groups.
    const auto bendScene = [&](const char* call) {
        const auto result = run(QStringLiteral(
            "var data = function (z) { return { zValue: z, bendAngle: 1, innerRadius: 2, upperDieGroup: 'U', "
            "lowerDieGroup: 'L', sharpDeduction: 0.5 }; };"
            "var bend = function (d, angle, x) { return { constructedInnerRadius: 1, resultingInnerRadius: 1, "
            "bendAngle: angle, bendDescriptor: d, segments: [L(x, 0, x, 10), L(x, 10, x, 20 + d)] }; };"
            "return u.serializeScene(u.addBendLinesToScene(empty(), %1));")
                                    .arg(QString::fromLatin1(call)));
        EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        return SceneReader(result.returnValue.toByteArray()).groups();
    };
    // Sorted by the first segment's start: descriptor 0 at x 10 first, carrying its own record.
    EXPECT_EQ(bendScene("true, [bend(1, 90, 30), bend(0, -90, 10)], [data(4), data(7)]"),
        (std::vector<std::string> {
            "id 0 colour 23 style 1 width 2 z 4 | S 10,0-10,10 | S 10,10-10,20",
            "id 1 colour 0 style 0 width 1 z 3 | T #0 \xE2\x86\x93 @10,5 | T #0 \xE2\x86\x93 @10,15",
            "id 2 colour 22 style 0 width 2 z 7 | S 30,0-30,10 | S 30,10-30,21",
            "id 3 colour 0 style 0 width 1 z 3 | T #1 \xE2\x86\x91 @30,5 | T #1 \xE2\x86\x91 @30,15.5",
        }));
    // With false as first argument no label groups are made: two bend lines give two groups rather
    // than four.
    EXPECT_EQ(bendScene("false, [bend(0, 90, 1), bend(1, 90, 2)], [data(1), data(2)]").size(), 2u);
    // No bend lines and no records is a valid call and leaves the scene without objects.
    EXPECT_TRUE(bendScene("true, [], []").empty());

    // A bend line without its record, or a record without its bend line, makes
    // no drawing of the part: the call fails and gives no scene.
    struct Refused {
        // The arguments behind the scene, as script text.
        const char* call;
        // What the message says after the method's name.
        const char* reason;
    };
    // The descriptor is a position in the records, so it must be smaller than their number: 5
    // fails with two records even though the two lists have equal length. A difference in length
    // is reported with both counts, in either direction.
    const Refused refused[] = {
        { "true, [bend(0, 90, 1)], []", "bendLines and objectDatas of different length (1 and 0)" },
        { "false, [], [data(1)]", "bendLines and objectDatas of different length (0 and 1)" },
        { "false, [bend(0, 90, 1), bend(1, 90, 2), bend(2, 90, 3)], [data(1), data(2)]",
            "bendLines and objectDatas of different length (3 and 2)" },
        { "false, [bend(0, 90, 1), bend(5, 90, 2)], [data(1), data(2)]",
            "illegal BendDescriptor 5 in bendLines (objectDatas has 2 records)" },
        // Whichever place in the sorted order the bend line without its record takes.
        { "false, [bend(5, 90, 1), bend(0, 90, 2)], [data(1), data(2)]",
            "illegal BendDescriptor 5 in bendLines (objectDatas has 2 records)" },
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(error(QStringLiteral("var data = function (z) { return { zValue: z, bendAngle: 1, innerRadius: 2, "
                                       "upperDieGroup: 'U', lowerDieGroup: 'L', sharpDeduction: 0.5 }; };"
                                       "var bend = function (d, angle, x) { return { constructedInnerRadius: 1, "
                                       "resultingInnerRadius: 1, bendAngle: angle, bendDescriptor: d, segments: "
                                       "[L(x, 0, x, 10)] }; };"
                                       "u.addBendLinesToScene(empty(), %1);")
                            .arg(QString::fromLatin1(c.call))),
            std::string("geo.util.addBendLinesToScene():  ") + c.reason);
    }
}

TEST_F(JsGeometryUtilTest, MeasuresOfPolygonsAndRegions)
{
    EXPECT_DOUBLE_EQ(number("return u.pathLength([]);"), 0.0);
    // The first line is 5 long (3, 4, 5) and the half circle of radius 1 adds pi. The line ends at
    // (3, 4) and the arc starts at (1, 0), so the length is a plain sum and the segments need not
    // join.
    EXPECT_DOUBLE_EQ(number("return u.pathLength([L(0, 0, 3, 4), A(1, 0, -1, 0, 0, 0, true)]);"), 5.0 + M_PI);
    EXPECT_DOUBLE_EQ(number("return u.volume(poly(rect(0, 0, 10, 20)));"), 200.0);
    // The same rectangle run the other way round, each segment reversed as well as their order.
    // The result stays positive, so the direction of the outline doesn't matter.
    EXPECT_DOUBLE_EQ(number("return u.volume(poly(rect(0, 0, 10, 20).reverse().map(function (s) { return "
                            "L(s.content.to.entries[0], s.content.to.entries[1], s.content.from.entries[0], "
                            "s.content.from.entries[1]); })));"),
        200.0);
    // The hole counts against the outline: 10 * 20 - 2 * 2 = 196.
    EXPECT_DOUBLE_EQ(number("return u.volume(iop(rect(0, 0, 10, 20).concat(rect(4, 4, 6, 6))));"), 196.0);
    const double circleArea = number("return u.volume(circle(0, 0, 10));");
    // The area of a circle comes out slightly below pi * r * r, and the next check allows at most
    // 0.01 percent less. A comparison for equality would fail here.
    EXPECT_LT(circleArea, 100.0 * M_PI);
    EXPECT_GT(circleArea, 100.0 * M_PI * 0.9999);
    EXPECT_DOUBLE_EQ(number("return u.circumference(poly(rect(0, 0, 10, 20)));"), 60.0);
    // The L shape is three unit squares with centres (0.5, 0.5), (1.5, 0.5) and (0.5, 1.5), whose
    // mean is 2.5 / 3 = 0.8333 on both axes. Two half arcs round one centre count as a circle too.
    // The box of an empty list is inside out, lower at the largest double and upper at the
    // smallest, so a caller has to test for that before using it as a size.
    EXPECT_EQ(json("return JSON.stringify([u.centroid(poly(rect(0, 0, 10, 20))), "
                   "u.centroid(poly([L(0, 0, 2, 0), L(2, 0, 2, 1), L(2, 1, 1, 1), L(1, 1, 1, 2), L(1, 2, 0, 2), "
                   "L(0, 2, 0, 0)])).entries.map(function (v) { return Math.round(v * 1e9) / 1e9; }), "
                   "u.isCircle(circle(1, 2, 5)), u.circleRadius(circle(1, 2, 5)), "
                   "u.circleCenter(circle(1, 2, 5)), u.isCircle(poly([A(1, 0, -1, 0, 0, 0, true), A(-1, 0, 1, 0, 0, 0, "
                   "true)])), u.isCircle(poly(rect(0, 0, 1, 1))), u.boundingBox2d(circle(0, 0, 1)), "
                   "u.boundingBox2d([]), u.boundingBox2d([iop(rect(0, 0, 1, 1)), iop(rect(5, -1, 6, 0))])]);"),
        "[{\"entries\":[5,10]},[0.833333333,0.833333333],true,5,{\"entries\":[1,2]},"
        "true,false,{\"lower\":{\"entries\":[-1,-1]},\"upper\":{\"entries\":[1,1]}},"
        "{\"lower\":{\"entries\":[1.7976931348623157e+308,1.7976931348623157e+308]},\"upper\":{\"entries\":[-1."
        "7976931348623157e+308,-1.7976931348623157e+308]}},"
        "{\"lower\":{\"entries\":[0,-1]},\"upper\":{\"entries\":[6,1]}}]");
}

TEST_F(JsGeometryUtilTest, ZeroAreaPolygonHasNoCentroid)
{
    // Has to exist before the script runs, since it can only hold messages logged during its
    // lifetime.
    kelo::testing::LogCapture log;
    // The path goes from (0, 0) to (1, 0) and straight back. It is closed and so accepted as a
    // polygon, but it encloses nothing, and the call returns undefined instead of failing.
    EXPECT_EQ(json("return JSON.stringify([u.centroid({ path: [{ from: P(0, 0), to: P(1, 0), center: P(0, 0), "
                   "radius: -1, length: 1, type: 1 }, { from: P(1, 0), to: P(0, 0), center: P(0, 0), radius: -1, "
                   "length: 1, type: 1 }] }) === undefined]);"),
        "[true]");
    EXPECT_TRUE(logged(log, spdlog::level::warn, "geo.util.centroid()"));
}

// The mirrored region keeps its area, 200 - pi = 196.86, and its hole still runs clockwise (ccw
// false) although a mirror turns directions round. Scaling by 2 gives 20 * 40 = 800 for the
// outline, so the check of the matrix asks for perpendicular axes of equal length rather than unit
// length.
TEST_F(JsGeometryUtilTest, PolygonsInAndOut)
{
    // An empty list and an outline with a gap of 0.001 both give undefined, not an error, so a
    // script must test the result. A plain rectangle has no inner polygons and keeps its four
    // segments.
    EXPECT_EQ(
        json("return JSON.stringify([u.createIop([]) === undefined, "
             "u.createIop([L(0, 0, 10, 0), L(10, 0, 10, 20), L(10, 20, 0, 20), L(0, 20, 0, 0.001)]) === undefined, "
             "u.innerPolygons(iop(rect(0, 0, 10, 20))).length, u.polygonSegments(u.outerPolygon(iop(rect(0, 0, "
             "10, 20)))).length]);"),
        "[true,true,0,4]");
    // A path that closes within 5e-5 loads; one with a 2e-4 gap does not.
    const QString seg = QStringLiteral("var S = function (a, b, c, d) { return { from: P(a, b), to: P(c, d), center: "
                                       "P(0, 0), radius: -1, length: 1, type: 1 }; };");
    // The third side is measured from (1, 1) to (0, 0), giving exactly the root of 2. Neither the
    // end 0.00005 away nor the length of 1 written in each segment enters the result.
    EXPECT_DOUBLE_EQ(number(seg
                         + "return u.circumference({ path: [S(0, 0, 1, 0), S(1, 0, 1, 1), S(1, 1, 0, 0.00005)] "
                           "});"),
        // The polygon joins the last end onto the first start.
        2.0 + std::sqrt(2.0));
    // The gap is found while the argument is converted, so the message is that of a wrong type and
    // doesn't mention the gap.
    EXPECT_EQ(error(seg + "u.circumference({ path: [S(0, 0, 1, 0), S(1, 0, 1, 1), S(1, 1, 0, 0.0002)] });"),
        "Error converting script argument of type Polygon (argument 1 \"geometricObject\" is an object) for function "
        "\"circumference\"");
    // A mirror turns arcs and still gives a counter-clockwise outer contour; a scaling passes.
    EXPECT_EQ(
        json("var r = iop(rect(0, 0, 10, 20).concat([A(6, 5, 6, 5, 5, 5, false)]));"
             "var m = u.transformIop(r, { origin: { entries: [0, 0] }, unitaryMatrix: { entries: [1, 0, 0, -1] } });"
             "var s = u.transformIop(r, { origin: { entries: [1, 1] }, unitaryMatrix: { entries: [2, 0, 0, 2] } });"
             "return JSON.stringify([Math.round(u.volume(m) * 100) / 100, u.boundingBox2d(m), "
             "u.polygonSegments(u.innerPolygons(m)[0])[0]."
             "content.ccw, u.volume(u.outerPolygon(s))]);"),
        "[196.86,{\"lower\":{\"entries\":[0,-20]},\"upper\":{\"entries\":[10,0]}},false,800]");
}

TEST_F(JsGeometryUtilTest, CoordinateSystemsAndMatrices)
{
    // Matrices are listed column by column: the first three numbers are where the x-axis goes,
    // here (0, 1, 0). Opposite vectors leave the axis of the half turn open; for (1, 0, 0) it is
    // the y-axis. Equal vectors give the identity.
    EXPECT_EQ(json("return JSON.stringify([u.rotationMatrix(V3(1, 0, 0), V3(0, 1, 0)), u.rotationMatrix(V3(1, 0, 0), "
                   "V3(-1, 0, 0)), u.rotationMatrix(V3(0, 0, 1), V3(0, 0, 1))]);"),
        "[{\"entries\":[0,1,0,-1,0,0,0,0,1]},{\"entries\":[-1,0,0,0,1,0,0,0,-1]},{\"entries\":[1,0,0,0,1,0,0,0,1]}]");
    // The third axis is the cross product of the two given ones: (0, 0, 1) x (0, 1, 0) = (-1, 0,
    // 0). Applying a system turns the inner origin and then moves it: (1, 0, 0) becomes (0, 1, 0),
    // and adding (10, 0, 0) gives (10, 1, 0). The 4x4 matrix is also by columns, with the origin
    // in the last one.
    EXPECT_EQ(json("return JSON.stringify([u.createCoordinateSystem(V3(0, 0, 0), V3(0, 0, 1), V3(0, 1, 0)), "
                   "u.invertCoordinateSystem(CS([1, 2, 3], I3)), "
                   "u.applyCoordinateSystem(CS([10, 0, 0], [0, 1, 0, -1, 0, 0, 0, 0, 1]), CS([1, 0, 0], I3)), "
                   "u.toProjectiveTransformationMatrix(CS([1, 2, 3], I3))]);"),
        "[{\"origin\":{\"entries\":[0,0,0]},\"unitaryMatrix\":{\"entries\":[0,0,1,0,1,0,-1,0,0]}},"
        "{\"origin\":{\"entries\":[-1,-2,-3]},\"unitaryMatrix\":{\"entries\":[1,0,0,0,1,0,0,0,1]}},"
        "{\"origin\":{\"entries\":[10,1,0]},\"unitaryMatrix\":{\"entries\":[0,1,0,-1,0,0,0,0,1]}},"
        "{\"entries\":[1,0,0,0,0,1,0,0,0,0,1,0,1,2,3,1]}]");
    // Axes are taken as given: a y-axis a little off the perpendicular, or
    // of length 2, stays as it is.
    EXPECT_EQ(json("return JSON.stringify([u.createCoordinateSystem(V3(1, 2, 3), V3(1, 0, 0), V3(0.000001, 1, 0)), "
                   "u.createCoordinateSystem(V3(0, 0, 0), V3(1, 0, 0), V3(0, 2, 0))]);"),
        "[{\"origin\":{\"entries\":[1,2,3]},\"unitaryMatrix\":{\"entries\":[1,0,0,0.000001,1,0,0,0,1]}},"
        "{\"origin\":{\"entries\":[0,0,0]},\"unitaryMatrix\":{\"entries\":[1,0,0,0,2,0,0,0,2]}}]");
    // With unit, orthogonal axes the inverse undoes the system.
    EXPECT_EQ(json("var c = Math.cos(0.3), s = Math.sin(0.3);"
                   "var cs = u.createCoordinateSystem(V3(4, 5, 6), V3(c, s, 0), V3(0, 0, 1));"
                   "var id = u.applyCoordinateSystem(u.invertCoordinateSystem(cs), cs);"
                   "return JSON.stringify(id.origin.entries.concat(id.unitaryMatrix.entries).map(function (v) { "
                   "return Math.round(v * 1e12) / 1e12; }));"),
        "[0,0,0,1,0,0,0,1,0,0,0,1]");
}

TEST_F(JsGeometryUtilTest, PathSetsUpToSymmetries)
{
    // r() gives an upright rectangle moved by (dx, dy). turned() rotates the corners about the
    // origin and joins each to the next, the last one back to the first by way of % 4.
    const QString shapes = QStringLiteral("var r = function (w, h, dx, dy) { return rect(dx, dy, dx + w, dy + h); };"
                                          "var turned = function (a, w, h) { var c = Math.cos(a), s = Math.sin(a);"
                                          "  var p = [[0, 0], [w, 0], [w, h], [0, h]].map(function (q) { return [c * "
                                          "q[0] - s * q[1], s * q[0] + c * q[1]]; });"
                                          "  return [0, 1, 2, 3].map(function (k) { var a = p[k], b = p[(k + 1) % 4]; "
                                          "return L(a[0], a[1], b[0], b[1]); }); };");
    // A quarter turn together with a move is accepted, a turn by 45 degrees isn't. A height
    // difference of 0.1 fails at tolerance 0.01 and passes at 0.2. The paths may come in any
    // order, but both sets need the same number of them, and two empty sets match.
    EXPECT_EQ(json(shapes
                  + "return JSON.stringify([u.pathsIsomorphic([r(10, 20, 0, 0)], [r(20, 10, 50, 7)], 0.01), "
                    "u.pathsIsomorphic([r(10, 20, 0, 0)], [r(10, 20.1, 0, 0)], 0.01), "
                    "u.pathsIsomorphic([r(10, 20, 0, 0)], [r(10, 20.1, 0, 0)], 0.2), "
                    "u.pathsIsomorphic([r(10, 20, 0, 0)], [turned(Math.PI / 4, 10, 20)], 0.01), "
                    "u.pathsIsomorphic([r(1, 2, 0, 0), r(3, 4, 0, 0)], [r(4, 3, 9, 9), r(2, 1, 5, 5)], 0.01), "
                    "u.pathsIsomorphic([r(1, 2, 0, 0), r(3, 4, 0, 0)], [r(1, 2, 0, 0), r(3, 4, 0, 0), r(1, 1, "
                    "0, 0)], 0.01), u.pathsIsomorphic([], [], 0.01)]);"),
        "[true,false,true,false,true,false,true]");
    // Paths are checked before the sets are compared: the other set is empty here, and still the
    // answer is an error naming the bad side rather than false.
    EXPECT_EQ(error("u.pathsIsomorphic([[L(0, 0, 1, 0), L(1, 0.001, 1, 1)]], [], 0.01);"),
        "geo.util.pathsIsomorphic(): First path invalid");
    EXPECT_EQ(error("u.pathsIsomorphic([], [[L(0, 0, 1, 0), L(1, 0, 1, 0)]], 0.01);"),
        "geo.util.pathsIsomorphic(): Second path invalid");
}

// Only the vertices of each path are tested against the other's segments: an
// arc in place of a side, through the same corners, matches the side unless it
// moves the lower left corner of the path's box.
TEST_F(JsGeometryUtilTest, PathSetsCompareVerticesAgainstSegments)
{
    // The arc on top rises to y 15 and leaves the lower left corner of the box at (0, 0), so both
    // directions match. The arc below reaches y -5, which moves that corner to (0, -5) and shifts
    // the paths against each other. With tolerance 0 even a square doesn't match itself, so
    // callers need a positive value.
    EXPECT_EQ(
        json("var square = [rect(0, 0, 10, 10)];"
             "var arcTop = [[L(0, 10, 0, 0), L(0, 0, 10, 0), L(10, 0, 10, 10), A(10, 10, 0, 10, 5, 10, true)]];"
             "var arcBelow = [[L(0, 10, 0, 0), A(0, 0, 10, 0, 5, 0, true), L(10, 0, 10, 10), L(10, 10, 0, 10)]];"
             "return JSON.stringify([u.pathsIsomorphic(square, arcTop, 0.1), u.pathsIsomorphic(arcTop, square, 0.1), "
             "u.pathsIsomorphic(square, arcBelow, 0.1), u.pathsIsomorphic(square, square, 0)]);"),
        "[true,true,false,false]");
}

TEST_F(JsGeometryUtilTest, RenderingAndReadingEdgeCases)
{
    // A view port with its corners swapped is treated as if none were given, while a proper one
    // changes the SVG. The DXF has the same size with and without one. An empty scene still gives
    // an SVG root element of the fixed size. Unreadable input gives undefined from
    // createLayered(), but createLayeredExtraData() returns a record with empty fields.
    EXPECT_EQ(
        json("var text = function (buffer) { return kelo.util.arrayBufferToString(buffer); };"
             "var s = u.addSegmentsToScene(empty(), [L(0, 0, 10, 0), L(0, 0, 0, 5)], {});"
             "var whole = text(u.renderScene(s, 'svg', {}));"
             "var port = text(u.renderScene(s, 'svg', { viewPort: { lower: P(0, 0), upper: P(1, 1) } }));"
             "var inverted = text(u.renderScene(s, 'svg', { viewPort: { lower: P(1, 1), upper: P(0, 0) } }));"
             "return JSON.stringify([u.renderScene(u.addInnerOuterPolygonsToScene(empty(), [iop(rect(0, 0, 10, 5))], "
             "{}), 'geo', "
             "{}).byteLength > 0, "
             "text(u.renderScene(empty(), 'svg', {})), whole.indexOf('width=\"1600.00\" height=\"1200.00\"') > 0, "
             "whole === inverted, whole === port, "
             "u.renderScene(s, 'dxf', {}).byteLength === u.renderScene(s, 'dxf', { viewPort: { lower: P(0, 0), "
             "upper: P(1, 1) } }).byteLength, "
             "u.createLayered(new ArrayBuffer(0)) === undefined, u.createLayered(kelo.util.stringToArrayBuffer("
             "'neither DXF nor GEO')) === undefined, u.createLayeredExtraData(new ArrayBuffer(0))]);"),
        "[true,\"<svg xmlns=\\\"http://www.w3.org/2000/svg\\\" xmlns:xlink=\\\"http://www.w3.org/1999/xlink\\\" "
        "width=\\\"1600.00\\\" height=\\\"1200.00\\\" viewBox=\\\"0.00 0.00 1600.00 1200.00\\\">\\n</svg>\\n\","
        "true,true,false,true,true,true,{\"material\":\"\",\"name\":\"\",\"thickness\":0}]");
}

// A GEO export holds to the rule of the program's own GEO reader: a thickness
// it refuses ends the call with its message and gives no bytes; every one it
// takes is exported and reads back.
TEST_F(JsGeometryUtilTest, AGeoExportOfAThicknessTheReaderRefusesFails)
{
    // Returns a script expression, not a scene, so it can be put inside a larger call. The
    // thickness goes in as script text, which is how NaN and Infinity get there.
    const auto scene = [](const char* thickness) {
        return QStringLiteral("u.addInnerOuterPolygonsToScene(u.createScene({ material: '', thickness: %1, "
                              "identifier: '', comment: '', globalMaterial: '' }), [iop(rect(0, 0, 10, 5))], {})")
            .arg(QLatin1String(thickness));
    };
    // The script's literal and the way the message prints the value: 1e300 comes back as 1e+300,
    // Infinity as inf.
    const std::pair<const char*, const char*> refused[]
        = { { "NaN", "nan" }, { "Infinity", "inf" }, { "1000.5", "1000.5" }, { "1e300", "1e+300" } };
    for (const auto& [thickness, found] : refused) {
        SCOPED_TRACE(thickness);
        EXPECT_EQ(error(QStringLiteral("u.renderScene(%1, 'geo', {});").arg(scene(thickness))),
            std::string("geo.util.renderScene():  Expected sheet thickness from 0 to 1000, but found '") + found
                + "'.");
    }
    // Both ends of the range are allowed: 0 and 1000 pass, while 1000.5 above does not.
    for (const char* thickness : { "0", "2.5", "1000" }) {
        SCOPED_TRACE(thickness);
        // The number makes the full trip, from the script into the GEO bytes and back through the
        // reader, so writer and reader must agree on it.
        EXPECT_EQ(number(QStringLiteral("return u.createLayeredExtraData(u.renderScene(%1, 'geo', {})).thickness;")
                             .arg(scene(thickness))),
            QString(thickness).toDouble());
    }
}

// A drawing says that it is in millimetres: a reader that is not told takes
// the unit from its own settings, and a flat drawn in inches is 25.4 times too
// large.
TEST_F(JsGeometryUtilTest, DxfDrawingsAreInMillimetres)
{
    // In a DXF each group code stands on its own line before its value: 9 names the variable, 70
    // announces an integer, and 4 is the value for millimetres. The text is cut at the first
    // ENDSEC, so the comparison also shows that the header section comes first and holds no other
    // variable.
    EXPECT_EQ(json("var s = u.addSegmentsToScene(empty(), [L(0, 0, 10, 0)], {});"
                   "var text = kelo.util.arrayBufferToString(u.renderScene(s, 'dxf', {}));"
                   "var header = text.substring(0, text.indexOf('0\\r\\nENDSEC'));"
                   "return JSON.stringify(header);"),
        "\"0\\r\\nSECTION\\r\\n2\\r\\nHEADER\\r\\n9\\r\\n$INSUNITS\\r\\n70\\r\\n4\\r\\n\"");
}

TEST_F(JsGeometryUtilTest, TourThroughScript)
{
    // The result lists positions in the input, not points, so a single point gives [0]. For the
    // four corners of a square several orders are equally short, which is why only the length is
    // compared.
    EXPECT_EQ(json("return JSON.stringify([u.tsp([]), u.tsp([P(3, 4)]), "
                   "u.tsp([P(0, 0), P(1, 1), P(1, 0), P(0, 1)]).length]);"),
        "[[],[0],4]");
}

} // namespace
