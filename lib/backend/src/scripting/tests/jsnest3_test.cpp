// cam.nest3 through a real engine: the packed boxes read back with
// util.getFutureResult and checked by plain box arithmetic in the script, and
// bad input refused as a script error.
#include "jsassembly.h"
#include "jsgeometryutil.h"
#include "jsnest3.h"
#include "scriptengineconstruction.h"
#include "scriptenginetesting.h"
#include "toqvariant.h"

#include <kelo/scripting/jsbase.h>
#include <kelo/scripting/jsutil.h>
#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/logcapture.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d2/polygon.h>
#include <nkqtbase/future.h>
#include <nkqtbase/pooltask.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

// Helpers placed before each script. check() judges a packing by arithmetic of its own: weight,
// then bounds, then overlap, then the number of copies, and returns the first problem it meets.
// Two boxes are apart if they are separated along at least one axis; eps allows touching faces to
// differ by 0.01. worldBox() turns all eight corners, since a rotation can swap which corner is
// lowest, and reads the matrix column by column. check() uses nothing but the multiplicity of a
// part, so a test can pass it a reduced list.
const char* prelude = R"(
var a3 = kelo.geo.assembly;
var u = kelo.geo.util;
var n3 = kelo.cam.nest3;
var P = function (x, y) { return { entries: [x, y] }; };
var L = function (a, b, c, d) { return { type: "line", content: { from: P(a, b), to: P(c, d) } }; };
var rect = function (x0, y0, x1, y1) { return [L(x0, y0, x1, y0), L(x1, y0, x1, y1), L(x1, y1, x0, y1), L(x0, y1, x0, y0)]; };
var block = function (x, y, z) { return a3.fromIop(u.createIop(rect(0, 0, x, y)), z, "block"); };
var bin = function (x, y, z, maxWeight) {
    return { box: { lower: { entries: [0, 0, 0] }, upper: { entries: [x, y, z] } }, maxWeight: maxWeight };
};
var pack = function (b, parts) { return kelo.util.getFutureResult(n3.asyncNest(b, parts, 100)); };
// The world box of a placed copy: its body's box through its world frame.
var worldBox = function (node) {
    var b = u.boundingBox3d(node), cs = a3.worldCoordinateSystem(node);
    var m = cs.unitaryMatrix.entries, o = cs.origin.entries;
    var lo = [Infinity, Infinity, Infinity], hi = [-Infinity, -Infinity, -Infinity];
    for (var c = 0; c < 8; ++c) {
        var p = [c & 1 ? b.upper.entries[0] : b.lower.entries[0], c & 2 ? b.upper.entries[1] : b.lower.entries[1],
            c & 4 ? b.upper.entries[2] : b.lower.entries[2]];
        for (var r = 0; r < 3; ++r) {
            var v = m[r] * p[0] + m[3 + r] * p[1] + m[6 + r] * p[2] + o[r];
            lo[r] = Math.min(lo[r], v);
            hi[r] = Math.max(hi[r], v);
        }
    }
    return { lo: lo, hi: hi };
};
// "ok <containers>" or what is wrong.
var check = function (b, parts, result) {
    var eps = 0.01, copies = 0, placed = 0;
    parts.forEach(function (p) { copies += p.multiplicity; });
    for (var i = 0; i < result.length; ++i) {
        if (result[i].weight > b.maxWeight) return "container " + i + " too heavy";
        var boxes = a3.subAssemblies(result[i].assembly).map(worldBox);
        placed += boxes.length;
        for (var j = 0; j < boxes.length; ++j) {
            for (var k = 0; k < 3; ++k) {
                if (boxes[j].lo[k] < b.box.lower.entries[k] - eps || boxes[j].hi[k] > b.box.upper.entries[k] + eps)
                    return "copy " + j + " of container " + i + " outside";
            }
            for (var l = 0; l < j; ++l) {
                var apart = false;
                for (var k = 0; k < 3; ++k) {
                    apart = apart || boxes[j].hi[k] <= boxes[l].lo[k] + eps || boxes[l].hi[k] <= boxes[j].lo[k] + eps;
                }
                if (!apart) return "copies " + j + " and " + l + " of container " + i + " overlap";
            }
        }
    }
    return placed === copies ? "ok " + result.length : "placed " + placed + " of " + copies;
};
var checked = function (b, parts) { return check(b, parts, pack(b, parts)); };
)";

// The helpers split the scripts by their expected outcome: text() is for bodies that must succeed
// and gives their result as a string, error() is for bodies that must fail and gives the message.
// Both go through run(), which puts the prelude first. The engine lives for one test, so calls
// within a test share it and can show that it still works after an error.
class JsNest3Test : public ::testing::Test {
protected:
    ScriptResult run(const std::string& body)
    {
        return kelo::testing::runAfterPrelude(engine, prelude, QString::fromStdString(body));
    }
    std::string text(const std::string& body)
    {
        return kelo::testing::returned(run(body), QString::fromStdString(body)).toString().toStdString();
    }
    std::string error(const std::string& body)
    {
        return kelo::testing::failure(run(body), QString::fromStdString(body));
    }

    MainScriptEngine engine { false, false, {}, std::nullopt };
};

TEST_F(JsNest3Test, PackedBoxesAreInsideApartAndWithinTheWeight)
{
    struct Case {
        std::string what;
        std::string script;
        // The exact text the script must return. Left empty, it stands for a valid packing in
        // whatever number of containers.
        std::string expected;
    };
    // The expected counts follow from size and weight. Three cubes of 433 take 1299 of 1300, so 27
    // fill one container; at 10 per container the same 27 need 10 + 10 + 7, three of them. A 100
    // cube holds eight cubes of 50, so nine need two. The joined rows expect the least number
    // possible by volume: 720 blocks fit into 400 x 600 x 300, so 2000 need three, and 960 fit
    // into 1200 x 800 x 1000, so 3000 need four.
    const Case cases[] = {
        { "1300 mm cube",
            "return checked(bin(1300, 1300, 1300, 100), [{ assembly: block(433, 433, 433), "
            "multiplicity: 27, mass: 1 }]);",
            "ok 1" },
        { "by weight",
            "return checked(bin(1300, 1300, 1300, 10), [{ assembly: block(433, 433, 433), "
            "multiplicity: 27, mass: 1 }]);",
            "ok 3" },
        { "mixed, turned",
            "return checked(bin(600, 400, 300, 50), [{ assembly: block(590, 30, 40), multiplicity: 12, "
            "mass: 1 }, { assembly: block(100, 200, 150), multiplicity: 7, mass: 2 }, "
            "{ assembly: block(20, 30, 10), multiplicity: 40, mass: 0.25 }]);",
            "" },
        { "massless into a packaging that carries nothing",
            "return checked(bin(100, 100, 100, 0), [{ assembly: block(50, 50, 50), multiplicity: 9, mass: 0 }]);",
            "ok 2" },
        // Part-filled containers of chunks packed apart are joined; these
        // packagings' canonical frames reverse an axis.
        { "joined, 400 x 600 x 300",
            "return checked(bin(400, 600, 300, 1000), [{ assembly: block(100, 100, 10), multiplicity: 2000, "
            "mass: 0.01 }]);",
            "ok 3" },
        { "joined, 1200 x 800 x 1000",
            "return checked(bin(1200, 800, 1000, 1000), [{ assembly: block(200, 100, 50), multiplicity: 3000, "
            "mass: 0.01 }]);",
            "ok 4" },
        { "no parts", "return JSON.stringify(pack(bin(10, 10, 10, 1), []));", "[]" },
        { "heavier than the limit",
            "return JSON.stringify(pack(bin(100, 100, 100, 10), [{ assembly: block(5, 5, 5), "
            "multiplicity: 1, mass: 10.5 }]));",
            "[]" },
        { "heavier than a packaging that carries nothing",
            "return JSON.stringify(pack(bin(100, 100, 100, 0), [{ assembly: block(5, 5, 5), multiplicity: 1, "
            "mass: 1 }]));",
            "[]" },
        { "a 2000 mm part does not fit a 1300 mm packaging",
            "return JSON.stringify(pack(bin(1300, 1300, 1300, 100), [{ assembly: block(2000, 10, 10), "
            "multiplicity: 1, mass: 1 }]));",
            "[]" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string result = text(c.script);
        // For the mixed parts the number of containers depends on how the packer arranges them, so
        // the test accepts any count as long as check() found the packing valid.
        if (c.expected.empty()) {
            EXPECT_EQ(result.substr(0, 3), "ok ");
        } else {
            EXPECT_EQ(result, c.expected);
        }
    }
}

// A part heavier than the bin takes leaves the script an empty list; the
// log says which part and why, at the level a run shows by default.
TEST_F(JsNest3Test, APartHeavierThanTheBinTakesIsNamedInTheLog)
{
    struct Case {
        const char* what;
        std::string parts;
        std::vector<std::string> lines;
    };
    // Parts are numbered from 0 in the order of the script's list, and the name is printed when it
    // is not empty. In the last case the middle part is within the limit and gets no line, and the
    // part with multiplicity 3 is reported once, not once per copy.
    const Case cases[] = {
        { "named, second",
            "[{ assembly: block(5, 5, 5), multiplicity: 2, mass: 1 }, { assembly: block(5, 5, 5), multiplicity: 1, "
            "mass: 10.5 }]",
            { "cam.nest3.asyncNest(): part 1 (\"block\") weighs 10.5, more than the bin's maxWeight 10: nothing is "
              "packed" } },
        { "without a name, first",
            "[{ assembly: a3.fromIop(u.createIop(rect(0, 0, 5, 5)), 5, \"\"), multiplicity: 1, mass: 12 }, "
            "{ assembly: block(5, 5, 5), multiplicity: 1, "
            "mass: 1 }]",
            { "cam.nest3.asyncNest(): part 0 weighs 12, more than the bin's maxWeight 10: nothing is packed" } },
        { "two of three",
            "[{ assembly: block(5, 5, 5), multiplicity: 1, mass: 11 }, { assembly: block(5, 5, 5), multiplicity: 1, "
            "mass: 1 }, { assembly: block(5, 5, 5), multiplicity: 3, mass: 20 }]",
            { "cam.nest3.asyncNest(): part 0 (\"block\") weighs 11, more than the bin's maxWeight 10: nothing is "
              "packed",
                "cam.nest3.asyncNest(): part 2 (\"block\") weighs 20, more than the bin's maxWeight 10: nothing is "
                "packed" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The capture is created inside the loop, before the script runs, so a case sees its own
        // messages and none from the case before.
        const kelo::testing::LogCapture log;
        EXPECT_EQ(text("return JSON.stringify(pack(bin(100, 100, 100, 10), " + c.parts + "));"), "[]");
        // Compares the whole list, so a missing line, an additional warning or another order fails
        // as well.
        EXPECT_EQ(log.messages(spdlog::level::warn), c.lines);
    }
}

TEST_F(JsNest3Test, BadInputIsAScriptError)
{
    // A valid part, used in the rows where the bin or the last argument is what must be refused.
    // It also serves for the packing after the loop.
    const std::string part = "{ assembly: block(5, 5, 5), multiplicity: 1, mass: 1 }";
    // The second row takes its _type from a real block, so the handle has the right type and has
    // to be refused for its reference of -1 alone. None of these rows reads the future: the error
    // must come out of the asyncNest call itself.
    const std::string cases[] = {
        "n3.asyncNest(bin(10, 10, 10, 5), [{ assembly: { _referenceId: -1 }, multiplicity: 1, mass: 1 }], 100);",
        "n3.asyncNest(bin(10, 10, 10, 5), [{ assembly: { _type: block(1, 1, 1)._type, _referenceId: -1 },"
        " multiplicity: 1, mass: 1 }], 100);",
        "n3.asyncNest(bin(10, 10, 10, 5), [{ assembly: block(5, 5, 5), multiplicity: -1, mass: 1 }], 100);",
        "n3.asyncNest(bin(10, 10, 10, 5), [{ assembly: block(5, 5, 5), multiplicity: 1, mass: NaN }], 100);",
        "n3.asyncNest(bin(10, 10, 10, 5), [{ assembly: block(5, 5, 5), multiplicity: 1, mass: -2 }], 100);",
        "n3.asyncNest(bin(10, 10, 10, NaN), [" + part + "], 100);",
        "n3.asyncNest(bin(0, 10, 10, 5), [" + part + "], 100);",
        "n3.asyncNest(bin(NaN, 10, 10, 5), [" + part + "], 100);",
        "n3.asyncNest(bin(10, 10, 10, 5), [" + part + "], -1);",
        "n3.asyncNest(5, [" + part + "], 100);",
        "n3.asyncNest(bin(10, 10, 10, 5), 7, 100);",
    };
    for (const std::string& c : cases) {
        SCOPED_TRACE(c);
        // The message must name the method, which shows that the refusal came from there and not
        // from a helper such as block().
        EXPECT_NE(error(c).find("asyncNest"), std::string::npos);
    }
    // The engine goes on after the errors.
    EXPECT_EQ(text("return checked(bin(10, 10, 10, 5), [" + part + "]);"), "ok 1");
}

// A refused bin says what is wrong with it and which value it was.
TEST_F(JsNest3Test, ARefusedBinNamesItsReasonAndValue)
{
    const std::string part = "{ assembly: block(5, 5, 5), multiplicity: 1, mass: 1 }";
    // bin() puts the lower corner at 0, which is why 0 is the first number in the messages and the
    // row's value the second. The limit applies to both signs, as the row with -3e9 shows, and it
    // includes 1e9 itself, which is packed after the loop.
    const struct {
        std::string call;
        const char* says;
    } cases[] = {
        { "n3.asyncNest(bin(2e9, 10, 10, 5), [" + part + "], 100);",
            "The bin's corners must lie within 1e9 of the origin: along x they are 0 and 2000000000" },
        { "n3.asyncNest(bin(10, -3e9, 10, 5), [" + part + "], 100);",
            "The bin's corners must lie within 1e9 of the origin: along y they are 0 and -3000000000" },
        { "n3.asyncNest(bin(10, 10, NaN, 5), [" + part + "], 100);",
            "The bin's corners must be finite numbers: along z they are 0 and nan" },
        { "n3.asyncNest(bin(10, 10, Infinity, 5), [" + part + "], 100);",
            "The bin's corners must be finite numbers: along z they are 0 and inf" },
        // Half a part is no count: it would be packed as three.
        { "n3.asyncNest(bin(10, 10, 10, 5), [{ assembly: block(5, 5, 5), multiplicity: 2.5, mass: 1 }], 100);",
            "field \"[0].multiplicity\" is 2.5, which is not a whole number" },
        { "n3.asyncNest(bin(10, 10, 10, 5), [{ assembly: block(5, 5, 5), multiplicity: '2', mass: true }], 100);",
            "field \"[0].mass\" is a boolean" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // The message after << is evaluated only when the check fails, so the script runs a second
        // time just for the report.
        EXPECT_NE(error(c.call).find(c.says), std::string::npos) << error(c.call);
    }
    // A bin of 1e9 along an axis is packed.
    EXPECT_EQ(text("return checked(bin(1e9, 10, 10, 5), [" + part + "]);"), "ok 1");
}

// Prisms with their shadows are nested on their profiles first: four L
// prisms of 80 x 80 x 50 take a 100 x 100 x 60 packaging each as boxes, and
// fewer when their profiles interlock; a null shadow handle is refused.
TEST_F(JsNest3Test, PrismsWithShadowsAreStackedOnTheirProfiles)
{
    // The L is 80 x 80 with arms 10 wide, so its profile covers 1500 of the 6400 of its box. As
    // boxes, two of them side by side would need 160 of the 100 available, and with a height of 50
    // in 60 there is no second layer: four copies take four containers. count() gives containers
    // and copies as "4/4".
    const std::string prism = R"(
var V = function (x, y, z) { return { entries: [x, y, z] }; };
var camera = { eye: V(0, 0, 100), center: V(0, 0, 0), up: V(0, 1, 0) };
var ell = a3.fromIop(u.createIop([L(0, 0, 80, 0), L(80, 0, 80, 10), L(80, 10, 10, 10), L(10, 10, 10, 80),
    L(10, 80, 0, 80), L(0, 80, 0, 0)]), 50, "ell");
var count = function (result) {
    var n = 0;
    result.forEach(function (r) { n += a3.subAssemblies(r.assembly).length; });
    return result.length + "/" + n;
};
var b = bin(100, 100, 60, 100);
var plain = count(pack(b, [{ assembly: ell, multiplicity: 4, mass: 1 }]));
var stacked = pack(b, [{ assembly: ell, multiplicity: 4, mass: 1, prismBodyCamera: camera,
    prismBodyShadow: u.asyncShadow(ell, camera) }]);
)";
    // The stacked packing must use fewer than four containers and still hold all four copies. The
    // exact number is left open, because it depends on how the profiles are laid out.
    EXPECT_EQ(
        text(prism + "return plain + ' ' + (stacked.length < 4) + ' ' + count(stacked).split('/')[1];"), "4/4 true 4");
    // The handle borrows its _type from a real shadow future, so its type is right and the
    // reference of -1 is what is left to refuse. The error has to name the member it was found in.
    const std::string nulled = error(prism
        + "pack(b, [{ assembly: ell, multiplicity: 4, mass: 1, prismBodyCamera: camera,"
          " prismBodyShadow: { _type: u.asyncShadow(ell, camera)._type, _referenceId: -1 } }]);");
    EXPECT_NE(nulled.find("prismBodyShadow"), std::string::npos) << nulled;
}

// The prism members of a part are optional, each on its own: null or absent
// is none; a shadow handle of another type is refused.
TEST_F(JsNest3Test, PrismMembersAreOptionalButOfTheirType)
{
    // one() copies the extra members onto a plain part, packs two copies and returns the number of
    // containers. Two blocks of 10 x 20 x 30 fit into one bin of 100, so 1 means the part was
    // accepted and packed.
    const std::string setup = R"(
var V = function (x, y, z) { return { entries: [x, y, z] }; };
var camera = { eye: V(0, 0, 100), center: V(0, 0, 0), up: V(0, 1, 0) };
var b = block(10, 20, 30);
var one = function (extra) {
    var p = { assembly: b, multiplicity: 2, mass: 1 };
    Object.keys(extra).forEach(function (k) { p[k] = extra[k]; });
    return pack(bin(100, 100, 100, 10), [p]).length;
};
)";
    // Covers both members null, the camera without a shadow and the shadow without a camera. An
    // incomplete pair is no error.
    EXPECT_EQ(text(setup
                  + "return [one({ prismBodyShadow: null, prismBodyCamera: null }), one({ prismBodyCamera: camera }),"
                    " one({ prismBodyShadow: u.asyncShadow(b, camera) })].join(' ');"),
        "1 1 1");
    // Here the shadow is a real handle, but to an assembly. The conversion must refuse it by its
    // type and name the type of the part in the message.
    const std::string wrong = error(setup + "one({ prismBodyShadow: b, prismBodyCamera: camera });");
    EXPECT_NE(wrong.find("Nest3Part"), std::string::npos) << wrong;
}

// A threaded engine packs in a pool task; the script reads the same packing
// through the future, whose task holds its own copies of the assemblies.
TEST(JsNest3Threaded, FuturesOfPoolTasksAreRead)
{
    MainScriptEngine engine { true, false, {}, std::nullopt };
    // The script sets the assembly of its first part to null right after starting the task. If the
    // task still read the script's list, the 27 cubes would be lost. check() is given
    // multiplicities only, so it looks for 27 + 30 = 57 copies in the result.
    const auto result = runText(engine, "t",
        QStringLiteral("(function () {") + QString::fromLatin1(prelude)
            + QStringLiteral(
                "var b = bin(1300, 1300, 1300, 100);"
                "var parts = [{ assembly: block(433, 433, 433), multiplicity: 27, mass: 1 },"
                " { assembly: block(100, 50, 20), multiplicity: 30, mass: 0.5 }];"
                "var f = n3.asyncNest(b, parts, 100); parts[0].assembly = null;"
                "return check(b, [{ multiplicity: 27 }, { multiplicity: 30 }], kelo.util.getFutureResult(f));"
                "})()"));
    ASSERT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
    // Any number of containers will do; a problem found by check() would not start with "ok ".
    EXPECT_EQ(result.returnValue.toString().toStdString().substr(0, 3), "ok ");
}

// The pool task of a threaded engine waits for the shadow tasks of its
// prisms, which are pool tasks as well.
TEST(JsNest3Threaded, ShadowFuturesOfPoolTasksAreWaitedFor)
{
    MainScriptEngine engine { true, false, {}, std::nullopt };
    // The eight parts differ in width, 10 to 17, and each has its own shadow task, which may still
    // be pending when the packing starts. If the waiting packing kept those tasks from running,
    // getFutureResult would not come back.
    const auto result = runText(engine, "t",
        QStringLiteral("(function () {") + QString::fromLatin1(prelude)
            + QStringLiteral("var V = function (x, y, z) { return { entries: [x, y, z] }; };"
                             "var camera = { eye: V(0, 0, 100), center: V(0, 0, 0), up: V(0, 1, 0) };"
                             "var parts = [];"
                             "for (var i = 0; i < 8; ++i) {"
                             "  var b = block(10 + i, 20, 30);"
                             "  parts.push({ assembly: b, multiplicity: 3, mass: 1, prismBodyCamera: camera,"
                             "    prismBodyShadow: u.asyncShadow(b, camera) });"
                             "}"
                             "var r = kelo.util.getFutureResult(n3.asyncNest(bin(200, 200, 100, 100), parts, 100));"
                             "var n = 0; r.forEach(function (c) { n += a3.subAssemblies(c.assembly).length; });"
                             "return r.length + ' ' + n;"
                             "})()"));
    ASSERT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
    // Eight parts with three copies each are 24 copies, all in one container.
    EXPECT_EQ(result.returnValue.toString().toStdString(), "1 24");
}

} // namespace

namespace kelo::backend {

// Hands a script a prism shadow whose pool task failed.
class JsFailingShadow : public JsBase<JsFailingShadow> {
    Q_OBJECT

public:
    // Scripts reach the object under this path below kelo, as kelo.test.failingShadow.
    static constexpr std::string_view scriptPath = "test.failingShadow";

    JsFailingShadow(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
        : JsBase(referencer, profile, parent)
    {
    }

    Q_INVOKABLE QVariant make()
    {
        return invoke("make", [&] {
            // The exception is thrown inside the task, so make() itself succeeds and the script
            // gets a normal handle; the failure appears when the future is read. The lambda needs
            // its explicit return type, because a body that only throws would be deduced as void
            // and the future would not be one of a polygon.
            auto task = nkqtbase::runOnGlobalPool(
                []() -> nkgeo::d2::Polygon { throw NKexception("the outline of the body has no loop"); });
            return detail::toQVariantWithReferencer(
                *referencer(), nkqtbase::Future<nkgeo::d2::Polygon>::ofTask(std::move(task)));
        });
    }

signals:
    // moc does not process class templates, so JsBase cannot declare a signal and the class
    // declares it itself.
    void throwErrorSignal(const QString& message);
};

// Instantiates an engine for exactly this list of classes. The test below must name the same
// classes in the same order, since any other list is a different type. The first four provide what
// the prelude calls: geo.assembly, geo.util, cam.nest3 and util.
template class ScriptEngine<JsAssembly, JsGeometryUtil, JsNest3, JsUtil, JsFailingShadow>;

} // namespace kelo::backend

namespace {

// A prism whose shadow task failed is not packed as a plain box instead: the
// packing fails, and the script reading its future is told why.
TEST(JsNest3Threaded, AShadowTaskThatFailedFailsThePacking)
{
    // The engine is threaded, so the packing runs as a pool task and meets the failed shadow
    // there, not in the script's call.
    kelo::backend::ScriptEngine<kelo::backend::JsAssembly, kelo::backend::JsGeometryUtil, kelo::backend::JsNest3,
        kelo::backend::JsUtil, kelo::backend::JsFailingShadow>
        engine { true, false, {}, std::nullopt };
    const auto result = runText(engine, "t",
        QStringLiteral("(function () {") + QString::fromLatin1(prelude)
            + QStringLiteral("var V = function (x, y, z) { return { entries: [x, y, z] }; };"
                             "var camera = { eye: V(0, 0, 100), center: V(0, 0, 0), up: V(0, 1, 0) };"
                             "var parts = [{ assembly: block(10, 20, 30), multiplicity: 2, mass: 1,"
                             "  prismBodyCamera: camera, prismBodyShadow: kelo.test.failingShadow.make() }];"
                             "return kelo.util.getFutureResult(n3.asyncNest(bin(100, 100, 100, 10), parts, 100));"
                             "})()"));
    // If the packing succeeded after all, the returned value is printed, which shows what was
    // packed in place of the error.
    ASSERT_EQ(result.type, ScriptResult::Type::Error) << result.returnValue.toString().toStdString();
    // The text is the one thrown in make(). It has passed from the shadow's future through the
    // packing task and its future to the script, and must arrive with its wording intact.
    EXPECT_TRUE(result.error.contains("the outline of the body has no loop")) << result.error.toStdString();
}

} // namespace

#include "jsnest3_test.moc"
