// Dialog configurations read from script values: every content is read in full
// (nested records, lists, enums by name, references through the referencer),
// and any fault anywhere refuses the whole configuration.
#include "fromqvariant.h"
#include "widgetconfigloader.h"
#include "widgetcontentforms.h"

#include <kelo/scripting/apireferencer.h>
#include <kelo/scripting/conversionexception.h>

#include <QJsonDocument>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

using kelo::backend::ApiReferencer;
using kelo::backend::detail::ConversionException;
using kelo::backend::detail::widgetConfigFromQVariant;
using namespace kelo::api::ui;

namespace {

// Turns JSON text into the nested maps and lists that the loader walks, so no script engine is
// needed. Line breaks in the raw strings of the cases must fall between JSON tokens, since JSON
// allows none inside a string.
QVariant json(const std::string& text)
{
    QJsonParseError error {};
    const auto document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    // A typing error in a test's JSON would otherwise look like a configuration the loader
    // refused, and a refusal test would pass for the wrong reason. The check does not leave the
    // function, because ASSERT macros work only in functions that return void.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.toVariant();
}

// A referencer holding one assembly; the object is never looked into, so an
// int stands in for it.
class WidgetConfigLoaderTest : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so the object and the referencer are
    // ready here. GoogleTest builds a new fixture for each test, which gives every test its own
    // referencer and its own id.
    WidgetConfigLoaderTest() { assemblyId = referencer.reference(assemblyObject); }

    // Writes the reference record under which a script names the registered assembly. The id is
    // known only once the fixture exists, so case tables that contain this text are built inside
    // the tests, not as constants at file level.
    std::string assembly() const
    {
        return R"({"_type": "St10shared_ptrIKN5nkgeo2d38AssemblyEE", "_referenceId": )" + std::to_string(assemblyId)
            + "}";
    }

    // Reduces a load to its outcome: the configuration, or nothing when the loader threw a
    // ConversionException. Any other exception passes through and fails the test, so a refusal
    // counts only when it comes as the expected type. The reason is dropped here; the test that
    // looks at the error calls the loader directly.
    std::optional<WidgetConfig> load(const std::string& text)
    {
        try {
            return widgetConfigFromQVariant(&referencer, json(text));
        } catch (const ConversionException&) {
            return std::nullopt;
        }
    }

    std::shared_ptr<int> owner = std::make_shared<int>(0);
    // The aliasing constructor shares the ownership of "owner" but holds the address under the
    // assembly type. The last release therefore deletes an int as an int. The pointer is not null,
    // and "owner" has to be declared first because it is used here.
    std::shared_ptr<const nkgeo::d3::Assembly> assemblyObject { owner,
        reinterpret_cast<const nkgeo::d3::Assembly*>(owner.get()) };
    ApiReferencer referencer;
    // Overwritten in the constructor with the id the referencer gives out; assembly() writes it
    // into the JSON.
    ApiReferencer::Id assemblyId = 0;
};

// One row for each form widget kind. The values are odd on purpose of the checks below: the spin
// box has min 10 above max 0 and -1 decimals, and the drop-down starts at "x" although its only
// entry is "a". RecordsHoldWhatTheScriptGave relies on the order of the rows and on these values,
// so a change here needs one there.
const std::string formRows = R"({"rows": [
    {"key": "k", "name": "n", "config": {"type": "spinBox", "content": {"initialValue": 5, "min": 10, "max": 0, "decimals": -1}}},
    {"key": "d", "name": "D", "config": {"type": "dropDown", "content": {"initialValue": "x", "entries": [{"id": "a", "text": "A"}]}}},
    {"key": "c", "name": "C", "config": {"type": "checkBox", "content": {"initialValue": true}}},
    {"key": "l", "name": "L", "config": {"type": "lineEdit", "content": {"initialValue": "t"}}},
    {"key": "t", "name": "T", "config": {"type": "textEdit", "content": {"initialValue": ""}}},
    {"key": "b", "name": "B", "config": {"type": "label", "content": {"initialValue": "b"}}}]})";

// One selection entry with a single face, addressed by its path in the assembly and a descriptor,
// and with an empty data map. It fills the nested lists that the other selector cases leave empty.
const std::string selection
    = R"({"selection": [{"entities": [{"assemblyPath": {"indices": [0]}, "descriptor": {"type": "face", "content": {"value": 3}}}], "data": {}}]})";

// One die combination for a bend, as the die selection offers it.
const std::string dieChoice = R"({"baseClass": {"roundDeduction": 1.5, "innerRadius": 2}, "upperDieGroupId": "u",
    "lowerDieGroupId": "l", "thickness": 2, "type": "database", "sharpDeduction": 3})";

// A drawing of one empty layer.
const std::string drawing
    = R"({"layers": [{"name": "0", "number": 0}], "layeredPaths": [], "layerToLayeredPathDescriptors": [[]]})";

// A complete row of the process table. RecordsHoldWhatTheScriptGave puts a second row after it and
// reads "p", "Laser" and the sheetCutting type back from this one.
const std::string processRow = R"({"identifier": "p", "parentIdentifier": "", "type": "sheetCutting", "name": "Laser",
    "costCenter": "", "active": true, "childrenActive": true, "description": ""})";

// Pins the order of the variant's alternatives as well as the loading. The other tests fetch
// contents by position, such as std::get<3> for the calculation parameters, so moving an
// alternative shows up here first.
TEST_F(WidgetConfigLoaderTest, AWellFormedContentOfEveryTypeLoadsAsItsAlternative)
{
    // Each text goes with the variant index it must give, and 0 to 13 all occur. Several types
    // appear twice, once with empty lists and once with filled ones. Some cases also mark what is
    // tolerated: an unknown key beside "content", a camera orientation that is null or absent, a
    // sheet filter with or without its version, and a tapping selection whose value "w" is not
    // among the candidate's values.
    const std::vector<std::pair<std::string, std::size_t>> cases {
        { R"({"type": "assemblyView", "content": {"assembly": )" + assembly() + "}}", 0 },
        { R"({"type": "attachmentEditor", "content": {"initialValue": {"attachments": [{"name": "a", "data": "xy"}]}}})",
            1 },
        { R"({"type": "bendingToolEditor", "content": {"input": [{"bendDescriptor": 3, "angle": 1.57,
            "constructedInnerRadius": 2, "bendDieChoices": []}], "initialValue": {"dieChoiceMap": []}}})",
            2 },
        { R"({"type": "bendingToolEditor", "content": {"input": [{"bendDescriptor": 3, "angle": 1.57,
            "constructedInnerRadius": 2, "bendDieChoices": [)"
                + dieChoice + R"(]}], "initialValue": {"dieChoiceMap": [{"bendDescriptor": 3, "bendDieChoice": )"
                + dieChoice + "}]}}}",
            2 },
        { R"({"type": "calcParamEditor", "content": {"initialValue": {"userDefinedScalePrices": []}}})", 3 },
        { R"({"type": "fileDialog", "content": {"type": "openFiles", "title": "", "defaultPath": "", "filter": ""}})",
            4 },
        { R"({"type": "formEditor", "content": {"rows": []}})", 5 },
        { R"({"type": "formEditor", "content": )" + formRows + "}", 5 },
        { R"({"type": "geometrySelector", "content": {"flags": {"edge": true, "face": false}, "assembly": )"
                + assembly() + R"(, "formEditorConfig": )" + formRows + R"(, "initialValue": )" + selection + "}}",
            6 },
        { R"({"type": "geometryColorSelector", "content": {"flags": {"edge": false, "face": false}, "assembly": )"
                + assembly()
                + R"(, "formEditorConfig": {"rows": []}, "colorDataKey": "c", "initialValue": {"selection": []}}})",
            7 },
        { R"({"type": "joiningSequenceEditor", "content": {"articleName": "a", "assemblyMap": [{"id": "x", "assembly": )"
                + assembly() + R"(}], "initialValue": {"joining": {"joiningSteps": []}}}})",
            8 },
        { R"({"type": "joiningSequenceEditor", "content": {"articleName": "a", "assemblyMap": [{"id": "x", "assembly": )"
                + assembly() + R"(}], "initialValue": {"joining": {"joiningSteps": [{"entries": [{"assembly": "x",
            "identifier": "plate"}], "comment": "weld"}, {"entries": [], "cameraOrientation": null, "comment": ""}]}}}})",
            8 },
        { R"({"type": "layeredImportDialog", "content": {"title": "t", "layered": )" + drawing
                + R"(, "thickness": 1.5, "name": "n",
            "material": "m"}})",
            9 },
        { R"({"type": "messageBox", "content": {"type": "question", "title": "", "text": ""}, "other": 1})", 10 },
        { R"({"type": "processSelector", "content": {"processTable": [)" + processRow
                + R"(], "supportedWorkStepTypes": ["sheetCutting", "tube"], "initialValue": {"processId": "p", "forced": false}}})",
            11 },
        { R"({"type": "sheetFilterEditor", "content": {"sheets": ["s1", "s2"], "initialValue": {"filter": {"ids": []}}}})",
            12 },
        { R"({"type": "sheetFilterEditor", "content": {"sheets": [], "initialValue": {"filter":
            {"serialization_version": 0, "ids": ["s1"]}}}})",
            12 },
        { R"({"type": "sheetTappingEditor", "content": {"base64Scene": "", "candidates": [{"id": "c", "name": "C", "values":
            [{"id": "v", "name": "V"}]}], "initialValue": {"selection": [{"candidateId": "c", "valueId": "w"}]}}})",
            13 },
    };
    for (const auto& [text, index] : cases) {
        const auto config = load(text);
        // Stops the test at the first text that is refused, because the next check dereferences
        // the optional.
        ASSERT_TRUE(config.has_value()) << text;
        EXPECT_EQ(config->index(), index) << text;
    }
}

// The counterpart of the test above: these texts must give no configuration at all, however deep
// the fault lies. A field added as required should get a case here, and one that becomes optional
// has to lose its case.
TEST_F(WidgetConfigLoaderTest, AnyFaultRefusesTheWholeConfiguration)
{
    // A content that is good by itself, so the cases that use it fail because of what surrounds
    // it: a list at the root, or a type that is missing, in another case, followed by a blank, or
    // given as a number.
    const std::string messageBox = R"({"type": "info", "title": "t", "text": "x"})";
    // The label says what is wrong and is printed when a text loads after all. The cases go from
    // the outer record inwards: type and content, then required fields and value kinds,
    // references, and records nested in lists. Names are matched exactly, so "Question",
    // "Database", "Face" and "sheetcutting" are all refused. References fail for an id that was
    // not given out, for another type text and for the id -1. A good selector with one broken form
    // row fails too, which shows that inner faults reach the top.
    const std::vector<std::pair<const char*, std::string>> cases {
        { "root is a list", "[" + std::string(R"({"type": "messageBox", "content": )") + messageBox + "}]" },
        { "no type", R"({"content": )" + messageBox + "}" },
        { "type of other case", R"({"type": "MessageBox", "content": )" + messageBox + "}" },
        { "type with a trailing blank", R"({"type": "messageBox ", "content": )" + messageBox + "}" },
        { "type as the enum value", R"({"type": 10, "content": )" + messageBox + "}" },
        { "no content", R"({"type": "assemblyView"})" },
        { "bad type and no content", R"({"type": "dialog"})" },
        { "content is a number", R"({"type": "messageBox", "content": 3})" },
        { "file dialog content in a message box",
            R"({"type": "messageBox", "content": {"type": "openFile", "title": "", "defaultPath": "", "filter": ""}})" },
        { "message box kind of other case",
            R"({"type": "messageBox", "content": {"type": "Question", "title": "", "text": ""}})" },
        { "message box without text", R"({"type": "messageBox", "content": {"type": "info", "title": "t"}})" },
        { "title is an object", R"({"type": "messageBox", "content": {"type": "info", "title": {}, "text": ""}})" },
        { "calculation parameters without scale prices",
            R"({"type": "calcParamEditor", "content": {"initialValue": {"materialCostsPerPiece": 1, "setupTime": 2, "unitTimePerPiece": 3}}})" },
        { "setup time is a list",
            R"({"type": "calcParamEditor", "content": {"initialValue": {"setupTime": [], "userDefinedScalePrices": []}}})" },
        { "scale price without price",
            R"({"type": "calcParamEditor", "content": {"initialValue": {"userDefinedScalePrices": [{"scaleValue": 1}]}}})" },
        { "form row without decimals",
            R"({"type": "formEditor", "content": {"rows": [{"key": "k", "name": "n", "config":
            {"type": "spinBox", "content": {"initialValue": 1, "min": 0, "max": 10}}}]}})" },
        { "form widget kind unknown", R"({"type": "formEditor", "content": {"rows": [{"key": "k", "name": "n", "config":
            {"type": "slider", "content": {}}}]}})" },
        { "form row config is a list",
            R"({"type": "formEditor", "content": {"rows": [{"key": "k", "name": "n", "config":
            [{"type": "checkBox", "content": {"initialValue": true}}]}]}})" },
        { "form row without key", R"({"type": "formEditor", "content": {"rows": [{"name": "n", "config":
            {"type": "checkBox", "content": {"initialValue": true}}}]}})" },
        { "drop-down entry without text",
            R"({"type": "formEditor", "content": {"rows": [{"key": "k", "name": "n", "config":
            {"type": "dropDown", "content": {"initialValue": "a", "entries": [{"id": "a"}]}}}]}})" },
        { "sheet tapping without scene or candidates",
            R"({"type": "sheetTappingEditor", "content": {"initialValue": {"selection": []}}})" },
        { "tapping selection without value",
            R"({"type": "sheetTappingEditor", "content": {"base64Scene": "", "candidates": [], "initialValue": {"selection": [{"candidateId": "c"}]}}})" },
        // An attachment's content is the text of the file (its Base64 form).
        { "attachment content is a map",
            R"({"type": "attachmentEditor", "content": {"initialValue": {"attachments": [{"name": "a", "data": {}}]}}})" },
        { "attachment content is a list",
            R"({"type": "attachmentEditor", "content": {"initialValue": {"attachments": [{"name": "a", "data": ["AA=="]}]}}})" },
        { "attachment without content",
            R"({"type": "attachmentEditor", "content": {"initialValue": {"attachments": [{"name": "a"}]}}})" },
        { "sheet filter without ids",
            R"({"type": "sheetFilterEditor", "content": {"sheets": [], "initialValue": {"filter": {}}}})" },
        { "sheet filter version that is no number", R"({"type": "sheetFilterEditor", "content": {"sheets": [],
            "initialValue": {"filter": {"serialization_version": "x", "ids": []}}}})" },
        { "sheet filter version below zero", R"({"type": "sheetFilterEditor", "content": {"sheets": [],
            "initialValue": {"filter": {"serialization_version": -1, "ids": []}}}})" },
        { "assembly of an unknown id", R"({"type": "assemblyView", "content": {"assembly": {"_type":
            "St10shared_ptrIKN5nkgeo2d38AssemblyEE", "_referenceId": 99}}})" },
        { "assembly reference of another type", R"({"type": "assemblyView", "content": {"assembly": {"_type":
            "St10shared_ptrIKN5nkgeo2d34BrepEE", "_referenceId": 0}}})" },
        { "null assembly", R"({"type": "assemblyView", "content": {"assembly": {"_type":
            "St10shared_ptrIKN5nkgeo2d38AssemblyEE", "_referenceId": -1}}})" },
        { "assembly is a text", R"({"type": "assemblyView", "content": {"assembly": "a"}})" },
        { "bending input without radius", R"({"type": "bendingToolEditor", "content": {"input": [{"bendDescriptor": 3,
            "angle": 1, "bendDieChoices": []}], "initialValue": {"dieChoiceMap": []}}})" },
        { "die choice map entry without choice", R"({"type": "bendingToolEditor", "content": {"input": [],
            "initialValue": {"dieChoiceMap": [{"bendDescriptor": 3}]}}})" },
        { "bending tool editor without initial value", R"({"type": "bendingToolEditor", "content": {"input": []}})" },
        { "offered die choice without its deduction",
            R"({"type": "bendingToolEditor", "content": {"input": [{"bendDescriptor": 3, "angle": 1,
            "constructedInnerRadius": 2, "bendDieChoices": [{"upperDieGroupId": "u", "lowerDieGroupId": "l",
            "thickness": 2, "type": "database"}]}], "initialValue": {"dieChoiceMap": []}}})" },
        { "offered die choices that are no list",
            R"({"type": "bendingToolEditor", "content": {"input": [{"bendDescriptor": 3, "angle": 1,
            "constructedInnerRadius": 2, "bendDieChoices": {}}], "initialValue": {"dieChoiceMap": []}}})" },
        { "die choice map entry with an empty choice", R"({"type": "bendingToolEditor", "content": {"input": [],
            "initialValue": {"dieChoiceMap": [{"bendDescriptor": 3, "bendDieChoice": {}}]}}})" },
        { "die choice of a kind in other case",
            R"({"type": "bendingToolEditor", "content": {"input": [],
            "initialValue": {"dieChoiceMap": [{"bendDescriptor": 3, "bendDieChoice": )"
                + std::string(R"({"baseClass": {"roundDeduction": 1, "innerRadius": 2}, "upperDieGroupId": "u",
            "lowerDieGroupId": "l", "thickness": 2, "type": "Database", "sharpDeduction": 0})")
                + "}]}}}" },
        { "selector flags without face",
            R"({"type": "geometrySelector", "content": {"flags": {"edge": true}, "assembly": )" + assembly()
                + R"(, "formEditorConfig": {"rows": []}, "initialValue": {"selection": []}}})" },
        { "selector flags as a list",
            R"({"type": "geometrySelector", "content": {"flags": [{"edge": true, "face": true}],
            "assembly": )"
                + assembly() + R"(, "formEditorConfig": {"rows": []}, "initialValue": {"selection": []}}})" },
        { "selector flag that is no bool",
            R"({"type": "geometrySelector", "content": {"flags": {"edge": {}, "face": true},
            "assembly": )"
                + assembly() + R"(, "formEditorConfig": {"rows": []}, "initialValue": {"selection": []}}})" },
        { "selector with a bad form row",
            R"({"type": "geometrySelector", "content": {"flags": {"edge": true, "face": true},
            "assembly": )"
                + assembly()
                + R"(, "formEditorConfig": {"rows": [{"key": "k"}]}, "initialValue": {"selection": []}}})" },
        { "selection data is no map",
            R"({"type": "geometrySelector", "content": {"flags": {"edge": true, "face": true},
            "assembly": )"
                + assembly()
                + R"(, "formEditorConfig": {"rows": []}, "initialValue": {"selection": [{"entities": [], "data": 1}]}}})" },
        { "selected entity of a kind in other case",
            R"({"type": "geometrySelector", "content": {"flags": {"edge": true, "face": true},
            "assembly": )"
                + assembly()
                + R"(, "formEditorConfig": {"rows": []}, "initialValue": {"selection": [{"entities": [{"assemblyPath":
            {"indices": [0]}, "descriptor": {"type": "Face", "content": {"value": 3}}}], "data": {}}]}}})" },
        { "selected entity without its path",
            R"({"type": "geometryColorSelector", "content": {"flags": {"edge": true, "face": true},
            "assembly": )"
                + assembly()
                + R"(, "formEditorConfig": {"rows": []}, "colorDataKey": "c", "initialValue": {"selection": [{"entities":
            [{"descriptor": {"type": "edge", "content": {"value": 3}}}], "data": {}}]}}})" },
        { "selected entities that are no list",
            R"({"type": "geometrySelector", "content": {"flags": {"edge": true, "face": true},
            "assembly": )"
                + assembly()
                + R"(, "formEditorConfig": {"rows": []}, "initialValue": {"selection": [{"entities": {}, "data": {}}]}}})" },
        { "selection entry without entities",
            R"({"type": "geometrySelector", "content": {"flags": {"edge": true, "face": true},
            "assembly": )"
                + assembly()
                + R"(, "formEditorConfig": {"rows": []}, "initialValue": {"selection": [{"data": {}}]}}})" },
        { "colour selector without colour key",
            R"({"type": "geometryColorSelector", "content": {"flags": {"edge": true,
            "face": true}, "assembly": )"
                + assembly() + R"(, "formEditorConfig": {"rows": []}, "initialValue": {"selection": []}}})" },
        { "joining editor without assembly map", R"({"type": "joiningSequenceEditor", "content": {"articleName": "a",
            "initialValue": {"joining": {}}}})" },
        { "assembly map entry with a bad reference",
            R"({"type": "joiningSequenceEditor", "content": {"articleName": "a",
            "assemblyMap": [{"id": "x", "assembly": {"_type": "St10shared_ptrIKN5nkgeo2d38AssemblyEE", "_referenceId": 99}}],
            "initialValue": {"joining": {}}}})" },
        { "joining without its steps",
            R"({"type": "joiningSequenceEditor", "content": {"articleName": "a", "assemblyMap": [],
            "initialValue": {"joining": {}}}})" },
        { "joining step without comment",
            R"({"type": "joiningSequenceEditor", "content": {"articleName": "a", "assemblyMap": [],
            "initialValue": {"joining": {"joiningSteps": [{"entries": []}]}}}})" },
        { "joining entry without identifier",
            R"({"type": "joiningSequenceEditor", "content": {"articleName": "a", "assemblyMap": [],
            "initialValue": {"joining": {"joiningSteps": [{"entries": [{"assembly": "x"}], "comment": ""}]}}}})" },
        { "joining entry naming its part by a handle",
            R"({"type": "joiningSequenceEditor", "content": {"articleName": "a", "assemblyMap": [],
            "initialValue": {"joining": {"joiningSteps": [{"entries": [{"assembly": )"
                + assembly() + R"(, "identifier": "p"}], "comment": ""}]}}}})" },
        { "joining editor without joining", R"({"type": "joiningSequenceEditor", "content": {"articleName": "a",
            "assemblyMap": [], "initialValue": {}}})" },
        { "layered import without title", R"({"type": "layeredImportDialog", "content": {"layered": {}, "thickness": 1,
            "name": "n", "material": "m"}})" },
        { "layered import without drawing", R"({"type": "layeredImportDialog", "content": {"title": "t", "thickness": 1,
            "name": "n", "material": "m"}})" },
        { "layered drawing without its paths", R"({"type": "layeredImportDialog", "content": {"title": "t",
            "layered": {"layers": [], "layerToLayeredPathDescriptors": []}, "thickness": 1, "name": "n", "material": "m"}})" },
        { "layered drawing that is a text", R"({"type": "layeredImportDialog", "content": {"title": "t",
            "layered": "drawing", "thickness": 1, "name": "n", "material": "m"}})" },
        { "layered import without material", R"({"type": "layeredImportDialog", "content": {"title": "t", "layered": {},
            "thickness": 1, "name": "n"}})" },
        { "process row without name", R"({"type": "processSelector", "content": {"processTable": [{"identifier": "p",
            "parentIdentifier": "", "type": "sheetCutting", "costCenter": "", "active": true, "childrenActive": true,
            "description": ""}], "supportedWorkStepTypes": [], "initialValue": {"processId": "p", "forced": false}}})" },
        { "process row of an unknown process type",
            R"({"type": "processSelector", "content": {"processTable": [{"identifier": "p",
            "parentIdentifier": "", "type": "welding by hand", "name": "n", "costCenter": "", "active": true,
            "childrenActive": true, "description": ""}], "supportedWorkStepTypes": [], "initialValue": {"processId": "p",
            "forced": false}}})" },
        { "unknown work-step type",
            R"({"type": "processSelector", "content": {"processTable": [], "supportedWorkStepTypes":
            ["sheetcutting"], "initialValue": {"processId": "p", "forced": false}}})" },
        { "process selection without forced", R"({"type": "processSelector", "content": {"processTable": [],
            "supportedWorkStepTypes": [], "initialValue": {"processId": "p"}}})" },
    };
    for (const auto& [what, text] : cases) {
        // EXPECT lets the loop go on, so one run lists every text that was wrongly accepted.
        EXPECT_FALSE(load(text).has_value()) << what;
    }
}

// The fault is the missing content of a message box, yet the error carries the type name of the
// whole configuration variant. A caller thus learns which conversion failed as a whole, not which
// inner record.
TEST_F(WidgetConfigLoaderTest, TheErrorNamesTheConfigurationVariant)
{
    try {
        // Called without load(), which would swallow the exception and the name it carries.
        widgetConfigFromQVariant(&referencer, json(R"({"type": "messageBox"})"));
        // Reached only when the loader returned without throwing. An exception of another type
        // passes the handler below and fails the test as well.
        FAIL() << "no error";
    } catch (const ConversionException& e) {
        // Making a std::string of the type name compares the characters and not the addresses of
        // two C strings.
        EXPECT_EQ(e.typeName(), std::string(typeid(WidgetConfigVariant).name()));
    }
}

// Loading without an error does not prove that the values landed in the right fields, so this test
// reads them back for a few contents: calculation parameters, form rows, a file dialog, an
// assembly view, a process selector and a layered import.
TEST_F(WidgetConfigLoaderTest, RecordsHoldWhatTheScriptGave)
{
    // Wraps an initial value into a full calculation parameter configuration and gives back the
    // record read from it.
    const auto calcAt = [&](const std::string& initialValue) {
        const auto config = load(R"({"type": "calcParamEditor", "content": {"initialValue": )" + initialValue + "}}");
        EXPECT_TRUE(config.has_value()) << initialValue;
        // A refused text has already been reported by the check above. The empty record then keeps
        // the lambda from dereferencing an empty optional, and the checks of the caller run on
        // that record.
        return config ? std::get<3>(*config).initialValue : WidgetResultContent<WidgetType::calcParamEditor> {};
    };
    // Absent and null are empty; 0 is a value.
    const auto calc = calcAt(
        R"({"materialCostsPerPiece": null, "setupTime": 0, "userDefinedScalePrices": [{"scaleValue": 10, "price": 2.5}]})");
    // materialCostsPerPiece is given as null and unitTimePerPiece is left out; both end as an
    // empty optional. setupTime is given as 0 and must stay distinguishable from them, hence the
    // comparison with an optional that holds 0.0.
    EXPECT_FALSE(calc.materialCostsPerPiece.has_value());
    EXPECT_EQ(calc.setupTime, std::optional<double>(0.0));
    EXPECT_FALSE(calc.unitTimePerPiece.has_value());
    // The size is asserted because the next lines index the list. 10 and 2.5 have exact binary
    // forms, so plain equality is enough for them.
    ASSERT_EQ(calc.userDefinedScalePrices.size(), 1u);
    EXPECT_EQ(calc.userDefinedScalePrices[0].scaleValue, 10);
    EXPECT_EQ(calc.userDefinedScalePrices[0].price, 2.5);

    const auto form = load(R"({"type": "formEditor", "content": )" + formRows + "}");
    ASSERT_TRUE(form.has_value());
    // A reference into "form", as are "spin" and "dropDown" further down, so "form" has to stay
    // alive and unchanged until the last of these checks.
    const auto& rows = std::get<5>(*form).rows;
    ASSERT_EQ(rows.size(), 6u);
    // The variant index of each row of formRows, in row order: spinBox 1, dropDown 2, checkBox 0,
    // lineEdit 3, textEdit 4, label 5. The order of the rows differs from that of the
    // alternatives, so an index taken from the row position would be noticed. The size check above
    // keeps kinds[i] in range.
    const std::vector<std::size_t> kinds { 1, 2, 0, 3, 4, 5 };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].config.index(), kinds[i]) << i;
    }
    // No relation between the spin box numbers is imposed.
    const auto& spin = std::get<1>(rows[0].config);
    EXPECT_EQ(rows[0].key, QString("k"));
    EXPECT_EQ(rows[0].name, QString("n"));
    EXPECT_EQ(spin.initialValue, 5.0);
    EXPECT_EQ(spin.min, 10.0);
    EXPECT_EQ(spin.max, 0.0);
    EXPECT_EQ(spin.decimals, -1);
    const auto& dropDown = std::get<2>(rows[1].config);
    // The initial value "x" matches no entry and is still kept as given; the loader does not
    // replace it by the first entry.
    EXPECT_EQ(dropDown.initialValue, QString("x"));
    ASSERT_EQ(dropDown.entries.size(), 1u);
    EXPECT_EQ(dropDown.entries[0].id, QString("a"));
    EXPECT_EQ(dropDown.entries[0].text, QString("A"));
    // std::get throws when the row holds another alternative, so this also fails on a wrong widget
    // kind.
    EXPECT_TRUE(std::get<0>(rows[2].config).initialValue);
    EXPECT_EQ(std::get<3>(rows[3].config).initialValue, QString("t"));

    // The dialog kind is read by its name into the enum. This is a different kind from the
    // "openFiles" of the test of all types, and the texts are not empty, so a field left at its
    // default would show.
    const auto dialog
        = load(R"({"type": "fileDialog", "content": {"type": "directory", "title": "T", "defaultPath": "/p",
        "filter": "*.x"}})");
    ASSERT_TRUE(dialog.has_value());
    EXPECT_EQ(std::get<4>(*dialog).type, FileDialogType::directory);
    EXPECT_EQ(std::get<4>(*dialog).defaultPath, QString("/p"));

    // The assembly is the registered object itself, not a copy of it.
    const auto view = load(R"({"type": "assemblyView", "content": {"assembly": )" + assembly() + "}}");
    ASSERT_TRUE(view.has_value());
    // Comparing two shared pointers compares the addresses they hold, so a copied object would
    // fail this check.
    EXPECT_EQ(std::get<0>(*view).assembly, assemblyObject);

    // The second row differs from the first in each field, and its parent is the first row's
    // identifier. A loader that mixed up rows, or left a field unread, would therefore give a
    // visible difference.
    const auto process = load(R"({"type": "processSelector", "content": {"processTable": [)" + processRow
        + R"(, {"identifier": "q", "parentIdentifier": "p", "type": "sheetBending", "name": "Press brake",
        "costCenter": "cc", "active": false, "childrenActive": true, "description": "d"}],
        "supportedWorkStepTypes": ["tube", "sheetCutting"], "initialValue": {"processId": "q", "forced": true}}})");
    ASSERT_TRUE(process.has_value());
    const auto& selector = std::get<11>(*process);
    ASSERT_EQ(selector.processTable.size(), 2u);
    EXPECT_EQ(selector.processTable[0].identifier, QString("p"));
    EXPECT_EQ(selector.processTable[0].type, kelo::ProcessType::sheetCutting);
    EXPECT_EQ(selector.processTable[0].name, QString("Laser"));
    const auto& bending = selector.processTable[1];
    EXPECT_EQ(bending.parentIdentifier, QString("p"));
    EXPECT_EQ(bending.type, kelo::ProcessType::sheetBending);
    EXPECT_EQ(bending.costCenter, QString("cc"));
    // "active" is false while "childrenActive" is true, so swapping the two flags would fail one
    // of these checks.
    EXPECT_FALSE(bending.active);
    EXPECT_TRUE(bending.childrenActive);
    EXPECT_EQ(bending.description, QString("d"));
    // The list keeps the script's order, with tube ahead of sheetCutting. The extra parentheses
    // are needed because the preprocessor would otherwise split the macro's arguments at the comma
    // inside the braces.
    EXPECT_EQ(selector.supportedWorkStepTypes,
        (nkstd::vector<kelo::cam::WorkStepType> {
            kelo::cam::WorkStepType::tube, kelo::cam::WorkStepType::sheetCutting }));
    // The preselected process is the second row, and "forced" is true here where the test of all
    // types has false.
    EXPECT_EQ(selector.initialValue.processId, QString("q"));
    EXPECT_TRUE(selector.initialValue.forced);

    // A content the program cannot hold natively yet is kept as the script gave it.
    const std::string layered
        = R"({"title": "t", "layered": )" + drawing + R"(, "thickness": 1.5, "name": "n", "material": "m"})";
    const auto import = load(R"({"type": "layeredImportDialog", "content": )" + layered + "}");
    ASSERT_TRUE(import.has_value());
    // Both sides come from the same text through the same JSON conversion, so number types agree,
    // and the map comparison goes down into the nested drawing. A key that was dropped, added or
    // changed on the way would fail it.
    EXPECT_EQ(std::get<9>(*import).content, json(layered).toMap());
}

// Edge counts 1 and face counts 2, and the flags are their sum: both set gives 1 + 2 = 3, neither
// gives 0. All four combinations are tried, so a swapped pair of bits cannot go unnoticed. Loading
// with no kind set is not an error.
TEST_F(WidgetConfigLoaderTest, SelectorFlagsAreTheBitsOfTheKindsSet)
{
    using Form = kelo::backend::detail::WidgetContentForm<WidgetType::geometrySelector>;
    const std::vector<std::pair<const char*, std::uint32_t>> cases {
        { R"("edge": true, "face": false)", 1 },
        { R"("edge": false, "face": true)", 2 },
        { R"("edge": true, "face": true)", 3 },
        { R"("edge": false, "face": false)", 0 },
    };
    for (const auto& [flags, bits] : cases) {
        // Reads the selector's content form directly, without the surrounding type and content
        // keys, because the bits are a field of that form. The referencer is passed since the
        // content names an assembly. The flags text is only the inside of the braces; they are
        // added here. A refusal throws and ends the test.
        const auto form = kelo::backend::detail::fromQVariant<Form>(&referencer,
            json(std::string(R"({"flags": {)") + flags + R"(}, "assembly": )" + assembly()
                + R"(, "formEditorConfig": {"rows": []}, "initialValue": {"selection": []}})"));
        EXPECT_EQ(form.flags.bits, bits) << flags;
        // Shows that the reference was resolved in the same pass as the flags.
        EXPECT_TRUE(form.assembly) << flags;
    }
}

} // namespace
