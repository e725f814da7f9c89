// cam.util from a script: what is no representation is refused; the LST
// program of a nesting reads back with every placed contour pierced.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/dxfscriptbuilders.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/asl/nctextreader.h>

#include <string>
#include <variant>
#include <vector>

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

namespace {

// A null handle or a value that is no representation is refused with a
// script error.
TEST(JsCamUtil, ArgumentsThatAreNoRepresentationAreScriptErrors)
{
    // One engine serves all the calls, so each later call also shows that the refusal before it
    // left the engine usable.
    MainScriptEngine engine { false, false, {}, std::nullopt };
    for (const char* call :
        { "boundingBox2({ _referenceId: -1 })", "twoDimRepVolume(7)", "extractInnerOuterPolygons({ _referenceId: -1 })",
            "extractNesting({ _referenceId: -1 })", "createLst({ _referenceId: -1 }, {})" }) {
        SCOPED_TRACE(call);
        const ScriptResult result = runText(engine, "u", QStringLiteral("kelo.cam.util.") + call + ";");
        EXPECT_EQ(result.type, ScriptResult::Type::Error);
        // Only the common beginning is checked, because the message goes on with the argument
        // type, which differs between the functions.
        EXPECT_TRUE(result.error.contains("Error converting script argument of type")) << result.error.toStdString();
    }
}

// A 40 x 20 rectangle on layer "0"; with `open` its last side is missing.
const QString drawing = QString::fromLatin1(kelo::testing::dxfScriptBuilders)
    + QStringLiteral("function seg(a, b, c, d) { return group(0, 'LINE') + group(8, '0') + group(10, a) + group(20, b)"
                     " + group(11, c) + group(21, d); }\n"
                     "function rect(open) { return group(0, 'SECTION') + group(2, 'ENTITIES') + seg(0, 0, 40, 0)"
                     " + seg(40, 0, 40, 20) + seg(40, 20, 0, 20) + (open ? '' : seg(0, 20, 0, 0)) + group(0, 'ENDSEC')"
                     " + group(0, 'EOF'); }\n"
                     "var u = kelo.cam.util;\n"
                     "var zero = kelo.geo.util.layerDescriptorWithNumber(layered(rect(false)), 0);\n");

TEST(JsCamUtil, TwoDimRepFromLayeredBuildsAPartFromTheCuttingLayers)
{
    MainScriptEngine engine { false, false, {}, std::nullopt };
    // Joins five results into one string: the type of the good part, its box, its volume, and the
    // types for the open outline and for an empty list of cutting layers.
    const ScriptResult made = runText(engine, "l",
        drawing
            + "var r = u.twoDimRepFromLayered(layered(rect(false)), [zero], [], 0.01);\n"
              "var b = u.boundingBox2(r.content.twoDimRep);\n"
              "var open = u.twoDimRepFromLayered(layered(rect(true)), [zero], [], 0.01);\n"
              "var none = u.twoDimRepFromLayered(layered(rect(false)), [], [], 0.01);\n"
              "[r.type, b.lower.entries.concat(b.upper.entries).join(), u.twoDimRepVolume(r.content.twoDimRep),"
              " open.type, none.type].join(' ');");
    ASSERT_EQ(made.type, ScriptResult::Type::Success) << made.error.toStdString();
    // The box runs from 0,0 to 40,20 and the volume of this flat part is its area, 40 · 20 = 800.
    // An outline that does not close and a missing cutting layer are ordinary results of type
    // partInvalid, not script errors, so the script runs through to the end.
    EXPECT_EQ(made.returnValue.toString(), QString("success 0,0,40,20 800 partInvalid partInvalid"));

    struct Case {
        const char* arguments;
        const char* error;
    };
    // The descriptors are plain numbers: zero + 100 and -1 belong to no layer of the drawing. The
    // first row is wrong in both lists and expects the cutting message, which fixes the order of
    // the checks. A tolerance of NaN or below 0 is refused by the function itself, while an object
    // already fails the conversion.
    const Case cases[] = {
        // The cutting layers are checked first.
        { "[zero + 100], [-1], 0.01",
            "cam.util.twoDimRepFromLayered():  At least one invalid cutting layer descriptor "
            "submitted" },
        { "[-1], [], 0.01",
            "cam.util.twoDimRepFromLayered():  At least one invalid cutting layer descriptor submitted" },
        { "[zero], [zero + 100], 0.01",
            "cam.util.twoDimRepFromLayered():  At least one invalid engraving layer descriptor submitted" },
        { "[zero], [], NaN", "cam.util.twoDimRepFromLayered():  Tolerance invalid" },
        { "[zero], [], -0.1", "cam.util.twoDimRepFromLayered():  Tolerance invalid" },
        { "[zero], [], {}", "for function \"twoDimRepFromLayered\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // The drawing script is repeated for each case, so a case does not depend on what an
        // earlier run left behind. Its var and function declarations may be declared again.
        const ScriptResult result = runText(engine, "e",
            drawing + "u.twoDimRepFromLayered(layered(rect(false)), " + QString::fromLatin1(c.arguments) + ");");
        EXPECT_EQ(result.type, ScriptResult::Type::Error);
        // Compares the end of the message, which lets the last row give just the tail of a
        // conversion error.
        EXPECT_TRUE(result.error.endsWith(QString::fromLatin1(c.error))) << result.error.toStdString();
    }
}

namespace asl = nkcam::manufacturer::trumpf::asl;

// Squares of 10 x 10 with one hole, nested on a 100 x 100 sheet.
const QString lstPrelude = QStringLiteral(
    "var pt = function (x, y) { return { entries: [x, y] }; };\n"
    "var loop = function (c) { return { path: c.map(function (p, i) { var q = c[(i + 1) % c.length];\n"
    "  return { type: 1, from: pt(p[0], p[1]), to: pt(q[0], q[1]), center: pt(0, 0), radius: -1,\n"
    "    length: Math.hypot(q[0] - p[0], q[1] - p[1]) }; }) }; };\n"
    "var square = { outerPolygon: loop([[0, 0], [10, 0], [10, 10], [0, 10]]),\n"
    "  innerPolygons: [loop([[4, 4], [4, 6], [6, 6], [6, 4]])] };\n"
    "var sheet = loop([[0, 0], [100, 0], [100, 100], [0, 100]]);\n"
    "var nested = function (count) { return kelo.util.getFutureResult(kelo.cam.nest2.asyncNest({ parts: [{\n"
    "  iop: square, minCount: count, maxCount: count, fixedRotations: [] }], targetBoundary: sheet,\n"
    "  nestingDistance: 2 }, { timeout: 500, numRelevantNestings: 0 })); };\n"
    "var params = { programName: 'Job 7', lttIdentifier: 'ST020MD0-O2S0-30-2', sheetThickness: 2,\n"
    "  sheetMaterial: 'St37', measureSheet: true, loadingSystem: 'paletteChange', evaporate: 'none',\n"
    "  measuringCorner: 'lowerRight', sheetMetalStop: 'lowerRight' };\n"
    "var changed = function (key, value) { var p = JSON.parse(JSON.stringify(params)); p[key] = value;\n"
    "  if (value === undefined) { delete p[key]; } return p; };\n");

// The NC texts of the sheet programs, in order.
std::vector<std::string> sheetNcTexts(const std::string& text)
{
    // Walks through the LST text block by block: from BEGIN_PROGRAMM to the next START_TEXT, then
    // to the STOP_TEXT after it.
    std::vector<std::string> texts;
    std::size_t at = 0;
    while ((at = text.find("BEGIN_PROGRAMM", at)) != std::string::npos) {
        const std::size_t start = text.find("START_TEXT", at);
        // If START_TEXT was not found, start is npos; find then returns npos as well, and the
        // check below catches both.
        const std::size_t stop = text.find("STOP_TEXT", start);
        // An incomplete block ends the search. What was collected so far is returned, and the
        // caller notices the shortfall when it compares the number of programs.
        if (start == std::string::npos || stop == std::string::npos) {
            break;
        }
        // The piece includes the STOP_TEXT line with its line break, hence the added length of 11
        // characters. substr stops at the end of the text if the break is absent.
        texts.push_back(text.substr(start, stop + std::string("STOP_TEXT\r\n").size() - start));
        // Moves past the block just read. Without this step the next search would find the same
        // BEGIN_PROGRAMM again and the loop would not end.
        at = stop;
    }
    return texts;
}

// Counts the TC_LASER_ON calls whose first argument is 1 or 2; other values switch the laser on
// without being counted. The test uses this number as the count of pierced contours.
std::size_t pierces(const asl::ActionList& actions)
{
    std::size_t count = 0;
    for (const asl::Action& action : actions) {
        for (const auto& [opcode, argument] : action) {
            if (opcode == asl::Opcode::TC_LASER_ON) {
                // std::get and at throw if the argument is no list, the list is empty or its first
                // entry is no int, so a malformed call fails the test rather than being skipped.
                const int technology = std::get<int>(std::get<asl::ArgumentList>(argument).at(0));
                count += technology == 1 || technology == 2 ? 1 : 0;
            }
        }
    }
    return count;
}

TEST(JsCamUtil, CreateLstWritesOneSheetProgramPerNestingWithEveryContourPierced)
{
    MainScriptEngine engine { false, false, {}, std::nullopt };
    // The LST text and the number of placed squares per nesting come from the same rep within one
    // script. A second call of nested could give a different arrangement, and the counts would no
    // longer belong to the text.
    const ScriptResult made = runText(engine, "lst",
        lstPrelude
            + "var rep = nested(5);\n"
              "JSON.stringify({ lst: kelo.cam.util.createLst(rep, params), nestings: kelo.cam.nest2\n"
              "  .nestingDescriptors(rep).map(function (d) { return kelo.cam.nest2.nesting(rep, d).length; }) });");
    // Stops here on a script error, since the parsing below needs the returned JSON.
    ASSERT_EQ(made.type, ScriptResult::Type::Success) << made.error.toStdString();
    const QJsonObject answer = QJsonDocument::fromJson(made.returnValue.toString().toUtf8()).object();
    const std::string text = answer.value("lst").toString().toStdString();
    ASSERT_FALSE(text.empty());
    // The program name keeps only letters and digits.
    EXPECT_NE(text.find("'JOB7'"), std::string::npos);
    EXPECT_NE(text.find("ST020MD0-O2S0-30-2"), std::string::npos);
    const QJsonArray placed = answer.value("nestings").toArray();
    const std::vector<std::string> programs = sheetNcTexts(text);
    // One sheet program per nesting. This must be an ASSERT because the loop below uses the same
    // index for both lists.
    ASSERT_EQ(programs.size(), static_cast<std::size_t>(placed.size()));
    for (std::size_t i = 0; i < programs.size(); ++i) {
        SCOPED_TRACE(i);
        // Reads the written text back into actions, so the check covers what a reader of the NC
        // program finds and not just that some text was produced. A nesting with five squares must
        // give ten pierces.
        const asl::ActionList actions = asl::readNcText(programs[i]);
        // Outline and hole of every placed square.
        EXPECT_EQ(pierces(actions), 2u * static_cast<std::size_t>(placed[static_cast<int>(i)].toInt()));
    }
}

// The proposed identifiers of the LST export, on sheets the built-in tables
// hold: each gives a program.
TEST(JsCamUtil, CreateLstWritesTheProposedIdentifiersOnTabulatedSheets)
{
    MainScriptEngine engine { false, false, {}, std::nullopt };
    struct Case {
        const char* material;
        const char* identifier;
        double thickness;
    };
    // Material, identifier and thickness have to fit together, because the tables are searched by
    // material, gas and thickness. The settings have no key for the gas; it comes with the
    // identifier. The thickness of 25 is the largest one accepted, as the refusals in the next
    // test show.
    const Case cases[] = {
        { "St37", "ST020MD0-N2H0-30-2", 2 },
        { "St37", "ST020MD0-O2S0-30-2", 2 },
        { "St37", "ST250MD0-O2B0-30-2", 25 },
        { "1.4301", "SS025MD0-N2S0-30-2", 2.5 },
        { "AlMg3", "AL120MD0-N2S0-30-2", 12 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        // changed works on a copy of params and sets one key; the other two are then assigned on
        // that copy. std::to_string writes 2.5 as 2.500000, which is a valid number in the script.
        const ScriptResult made = runText(engine, "lst",
            lstPrelude
                + QString::fromStdString("var p = changed('sheetMaterial', '" + std::string(c.material)
                    + "'); p.lttIdentifier = '" + c.identifier + "'; p.sheetThickness = " + std::to_string(c.thickness)
                    + "; kelo.cam.util.createLst(nested(2), p);"));
        // Ends the whole test at the first identifier that is refused; the trace tells which one
        // it was.
        ASSERT_EQ(made.type, ScriptResult::Type::Success) << made.error.toStdString();
        // The identifier must appear in the program exactly as it was given.
        EXPECT_NE(made.returnValue.toString().toStdString().find(c.identifier), std::string::npos);
    }
}

TEST(JsCamUtil, CreateLstRefusesWhatIsNoNestingAndUnknownSettings)
{
    MainScriptEngine engine { false, false, {}, std::nullopt };
    struct Case {
        const char* call;
        const char* error;
    };
    // The first row passes a valid part that is no nesting. Passing undefined to changed deletes
    // the key, so those rows stand for a missing setting, while 'forklift' and 'middle' stand for
    // unknown values. In the last row 'St37' is reported as 1.0038: the material name is resolved
    // before the tables are searched.
    const Case cases[] = {
        { "u.createLst(u.twoDimRepFromLayered(layered(rect(false)), [zero], [], 0.01).content.twoDimRep, params)",
            "cam.util.createLst() must be called for nestings" },
        { "u.createLst(nested(1), changed('loadingSystem', 'forklift'))", "argument of type LstCreationParameters" },
        { "u.createLst(nested(1), changed('sheetMetalStop', 'middle'))", "argument of type LstCreationParameters" },
        { "u.createLst(nested(1), changed('evaporate', undefined))", "argument of type LstCreationParameters" },
        { "u.createLst(nested(1), changed('programName', undefined))", "argument of type LstCreationParameters" },
        // A quote in the identifier would end the LST text early.
        { "u.createLst(nested(1), changed('lttIdentifier', \"A'B\"))",
            "cam.util.createLst(): The LST program could not be written: the LTT identifier cannot be written into an "
            "LST program" },
        // Thicknesses the technology tables do not know, and sheets whose
        // material, gas and thickness the built-in tables hold nothing for:
        // refused, and the script is told why.
        { "u.createLst(nested(1), changed('sheetThickness', 1e300))",
            "cam.util.createLst(): The LST program could not be written: invalid sheet thickness 1e+300mm: the "
            "technology tables know sheets above 0 up to 25mm" },
        { "u.createLst(nested(1), changed('sheetThickness', 25.5))", "invalid sheet thickness 25.5mm" },
        { "u.createLst(nested(1), changed('sheetThickness', -2))", "invalid sheet thickness -2mm" },
        { "u.createLst(nested(1), changed('sheetThickness', 0))", "invalid sheet thickness 0mm" },
        { "(function () { var p = changed('sheetMaterial', '1.4301'); p.lttIdentifier = 'SS020MD0-O2S0-30-2';"
          " return u.createLst(nested(1), p); })()",
            "cam.util.createLst(): The LST program could not be written: the built-in technology tables hold no "
            "cutting speed and pierce time for material 1.4301 cut with O2 at 2mm (LTT identifier "
            "\"SS020MD0-O2S0-30-2\")" },
        { "(function () { var p = changed('sheetThickness', 12); p.lttIdentifier = 'ST120MD0-N2S0-30-2';"
          " return u.createLst(nested(1), p); })()",
            "hold no cutting speed and pierce time for material 1.0038 cut with N2 at 12mm" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Both scripts are needed: u, zero, rect and layered come from drawing, nested, changed
        // and params from lstPrelude.
        const ScriptResult result = runText(engine, "e", drawing + lstPrelude + c.call + ";");
        // Without an error there is no message to compare, so the test ends at such a case.
        ASSERT_EQ(result.type, ScriptResult::Type::Error);
        // contains, because some rows give the full message and others just the part that matters,
        // such as the thickness or the parameter type.
        EXPECT_TRUE(result.error.contains(QString::fromLatin1(c.error))) << result.error.toStdString();
    }
}

} // namespace
