// Script arguments read into native values: the one frame every loader runs
// in, the plain types, lists, free-form objects and the connection record.
#include "apireadonlyvector.h"
#include "archiveconfigurations.h"
#include "assemblyarguments.h"
#include "connectionproperties.h"
#include "editarguments.h"
#include "fromqvariant.h"
#include "guidataloader.h"
#include "scriptbytes.h"
#include "scriptobject.h"
#include "toqvariant.h"

#include <kelo/base/cam/worksteptype.h>
#include <kelo/base/data/usertables/tabletype.h>
#include <kelo/base/documentgraph/processtype.h>
#include <kelo/base/filetype.h>
#include <kelo/scripting/conversionexception.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d2/scene.h>
#include <nkqtbase/future.h>
#include <nkqtbase/qvariantinputarchive.h>

#include <QByteArray>
#include <QJSEngine>
#include <QJSValue>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using kelo::backend::ApiReadonlyVector;
using kelo::backend::ConnectionProperties;
using kelo::backend::detail::ConversionException;
using kelo::backend::detail::demangledTypeName;
using kelo::backend::detail::fromQVariant;

// Wraps a braced list in a variant of type QVariantList, the shape of a script array once
// converted. With list({}) the result is an empty list, which is not the same as QVariant(), the
// undefined of these tests.
QVariant list(QVariantList values)
{
    return QVariant(std::move(values));
}
// Gives a variant holding a QString, decoded as UTF-8, so the cases below test string input and
// not some other character type.
QVariant text(const char* value)
{
    return QVariant(QString::fromUtf8(value));
}

// The readable type name a failed load reports, or nothing when it loads.
template <class T> std::optional<std::string> conversionFailure(const QVariant& value)
{
    // Catching nothing but ConversionException is deliberate in effect: an exception of another
    // type that escapes the frame leaves this helper too and fails the calling test. The loaded
    // value is dropped, since success is shown by the empty optional alone.
    try {
        fromQVariant<T>(nullptr, value);
    } catch (const ConversionException& e) {
        // The exception carries the compiler's raw type name. Demangled, it reads as in the
        // expectations, for instance "int" for a map given to an int, or "std::vector<double,
        // std::allocator<double> >" with the allocator spelled out.
        return demangledTypeName(e.typeName());
    }
    return std::nullopt;
}

// The message of the archive's own failure, which the frame hides from
// scripts; empty when the load succeeds.
template <class T> std::string internalFailure(const QVariant& value)
{
    // Running the archive directly, without fromQVariant around it, lets its NKexception arrive
    // with its own text. Through fromQVariant the same failure would show just the name of the
    // requested type.
    kelo::backend::Api<nkqtbase::QVariantInputArchive> ar(value, nullptr);
    // Value-initialised, so T needs a default constructor. What was read into it is not looked at;
    // this helper reports messages and leaves the values to the other tests.
    T result {};
    try {
        ar(result);
    } catch (const NKexception& e) {
        return e.what();
    }
    return {};
}

TEST(ArgumentLoading, PlainValuesConvertAsQVariantDoes)
{
    EXPECT_EQ(fromQVariant<double>(text("12.5")), 12.5);
    // A script number may arrive as a double even when it is whole, so 7.0 has to load as the
    // integer 7; 2.5 is refused in the number test below.
    EXPECT_EQ(fromQVariant<int>(QVariant(7.0)), 7);
    EXPECT_EQ(fromQVariant<int>(text("42")), 42);
    // The conversion goes one way: a number is taken for a boolean, while a boolean given for a
    // number fails.
    EXPECT_TRUE(fromQVariant<bool>(QVariant(1)));
    EXPECT_FALSE(fromQVariant<bool>(QVariant(0)));
    // Numbers and booleans become their text when a string is asked for. Maps and undefined have
    // no such text and are refused in the next test.
    EXPECT_EQ(fromQVariant<QString>(QVariant(5)), "5");
    EXPECT_EQ(fromQVariant<QString>(QVariant(true)), "true");
    EXPECT_EQ(fromQVariant<QString>(QVariant(2.5)), "2.5");
}

TEST(ArgumentLoading, FailuresNameTheNativeType)
{
    // Both sides are optional, so a value that loads against expectation shows up as an empty
    // failure compared with a type name.
    struct Case {
        std::optional<std::string> failure;
        std::optional<std::string> expected;
        const char* what;
    };
    const QVariantMap map { { "a", 1 } };
    // The conversions run while this vector is being built, before the loop compares anything. An
    // exception that conversionFailure does not catch would therefore end the test without a
    // comparison. The enumeration rows show that neither case nor surrounding space is forgiven:
    // "sheetCutting" is a name, " sheetCutting" is not.
    const std::vector<Case> cases {
        { conversionFailure<bool>(QVariant()), "bool", "undefined for a boolean" },
        { conversionFailure<bool>(QVariant(map)), "bool", "a map for a boolean" },
        { conversionFailure<double>(list({})), "double", "a list for a number" },
        { conversionFailure<int>(QVariant(map)), "int", "a map for an integer" },
        { conversionFailure<QString>(QVariant(map)), "QString", "a map for a string" },
        { conversionFailure<QString>(QVariant()), "QString", "undefined for a string" },
        { conversionFailure<kelo::ProcessType>(text("SheetCutting")), "kelo::ProcessType", "wrong case" },
        { conversionFailure<kelo::ProcessType>(QVariant(3)), "kelo::ProcessType", "a number for a name" },
        { conversionFailure<kelo::ProcessType>(text(" sheetCutting")), "kelo::ProcessType", "no trimming" },
        { conversionFailure<kelo::FileType>(text("SVG")), "kelo::FileType", "file type by name only" },
        { conversionFailure<kelo::rowapi::Type>(text("sheets")), "kelo::rowapi::Type", "no table type" },
        { conversionFailure<kelo::ScriptObject<void>>(list({ QVariant(map) })), "kelo::ScriptObject<void>",
            "a list is no object" },
        { conversionFailure<kelo::ScriptObject<void>>(text("x")), "kelo::ScriptObject<void>", "a string" },
        { conversionFailure<kelo::ScriptObject<void>>(QVariant()), "kelo::ScriptObject<void>", "undefined" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.failure, c.expected) << c.what;
    }
}

// A number argument is a number or the text of one; an integer is whole and
// within its range. What Qt's conversion would make of anything else (1 or 0
// of a boolean, 0 of other text, the nearest integer) is a value nobody gave.
TEST(ArgumentLoading, NumbersAreNumbersOrTheirText)
{
    // Blanks around the digits and an exponent are accepted in text: " -1.5e3 " is -1.5 times
    // 1000, so -1500.
    EXPECT_EQ(fromQVariant<double>(text(" -1.5e3 ")), -1500.0);
    EXPECT_EQ(fromQVariant<int>(text("-42")), -42);
    // The bounds of the range are inclusive: 4294967295 is 2^32 - 1, the largest 32-bit unsigned
    // value, and -2147483648 on the next line is the smallest 32-bit int.
    EXPECT_EQ(fromQVariant<unsigned int>(QVariant(4294967295.0)), 4294967295u);
    EXPECT_EQ(fromQVariant<int>(QVariant(-2147483648.0)), -2147483648);
    // Infinity stays a valid double. The whole-number and range rules apply to integers, so they
    // do not get in its way.
    EXPECT_TRUE(std::isinf(fromQVariant<double>(QVariant(std::numeric_limits<double>::infinity()))));
    struct Case {
        std::string message;
        std::string expected;
    };
    // Three kinds of refusal are told apart. A boolean or text that is no number has no conversion
    // at all; 2.5, the text "1.5" and nan are numbers but not whole; 3e9 is whole but above
    // 2147483647, and -1 is below the unsigned minimum of 0. The text "1.5" is thus parsed first
    // and judged as a number afterwards.
    const std::vector<Case> cases {
        { internalFailure<double>(text("abc")), "No conversion to double" },
        { internalFailure<double>(text("")), "No conversion to double" },
        { internalFailure<double>(QVariant(true)), "No conversion to double" },
        { internalFailure<int>(QVariant(false)), "No conversion to int" },
        { internalFailure<unsigned int>(text("fast")), "No conversion to unsigned int" },
        { internalFailure<int>(QVariant(2.5)), "2.5, which is not a whole number" },
        { internalFailure<int>(text("1.5")), "1.5, which is not a whole number" },
        { internalFailure<int>(QVariant(std::nan(""))), "nan, which is not a whole number" },
        { internalFailure<int>(QVariant(3e9)), "3000000000, which is out of range (from -2147483648 to 2147483647)" },
        { internalFailure<unsigned int>(QVariant(-1)), "-1, which is out of range (from 0 to 4294967295)" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.message, c.expected);
    }
    // The same failure seen through the frame carries the type name and none of the detail above.
    EXPECT_EQ(conversionFailure<double>(text("abc")), "double");
    // The boolean in second place is what fails, yet the reported type is the whole vector,
    // because the frame names the type that was asked for and not the element it was reading.
    EXPECT_EQ(conversionFailure<std::vector<double>>(list({ 1, QVariant(true) })),
        "std::vector<double, std::allocator<double> >");
}

TEST(ArgumentLoading, EnumerationsReadByExactName)
{
    // The casts pin the numeric value behind each name, so renumbering an enumeration breaks this
    // test even when its names stay the same.
    EXPECT_EQ(fromQVariant<kelo::ProcessType>(text("sheetCutting")), static_cast<kelo::ProcessType>(3));
    EXPECT_EQ(fromQVariant<kelo::ProcessType>(text("tubeCutting")), static_cast<kelo::ProcessType>(56));
    EXPECT_EQ(fromQVariant<kelo::FileType>(text("geo")), static_cast<kelo::FileType>(4));
    EXPECT_EQ(fromQVariant<kelo::rowapi::Type>(text("tubeMaterialScrapValue")), static_cast<kelo::rowapi::Type>(56));
    // Unlike a record, a name is not taken from a one-element list.
    EXPECT_EQ(conversionFailure<kelo::FileType>(list({ text("dxf") })), "kelo::FileType");
}

// These texts come from different readers inside the archive, so they also tell how far a load got
// before it stopped.
TEST(ArgumentLoading, InternalFailureMessages)
{
    struct Case {
        std::string message;
        std::string expected;
    };
    const QVariantMap map { { "a", 1 } };
    // The two ConnectionProperties rows show the reading order. The number 5 fails at
    // "cereal_class_version", which is asked for first and needs a map. An empty map gets past
    // that step, so a missing version is tolerated, and then fails at "databaseType", the first
    // key that must be present.
    const std::vector<Case> cases {
        { internalFailure<bool>(QVariant()), "No conversion to bool" },
        { internalFailure<int>(QVariant(map)), "No conversion to int" },
        { internalFailure<unsigned int>(list({ QVariant(map) })), "No conversion to unsigned int" },
        { internalFailure<double>(QVariant()), "No conversion to double" },
        { internalFailure<QString>(QVariant(map)), "No conversion to string" },
        { internalFailure<kelo::ProcessType>(text("Sheet")), "Error loading NKenum: bad string" },
        { internalFailure<kelo::ProcessType>(QVariant(map)), "Error loading NKenum: wrong type" },
        { internalFailure<QVariantMap>(list({})), "Error loading QVariantMap: wrong status" },
        { internalFailure<ConnectionProperties>(QVariant(5)),
            "Error loading NameValuePair with name \"cereal_class_version\": no map" },
        { internalFailure<ConnectionProperties>(QVariant(QVariantMap {})),
            "stackPush: No name \"databaseType\" in map" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.message, c.expected);
    }
}

// A geometry entity's descriptor, a transform command and a segment are tagged
// records: the "type" names an enumerator exactly and is read before its
// content, so a misspelt kind fails however the rest of the record looks.
TEST(ArgumentLoading, TaggedKindsAreExactNamesReadBeforeTheirContent)
{
    // Builds an entity whose path is empty and whose descriptor has the given type. Leaving out
    // the content makes a second error available, so that the message reveals which of the two is
    // met first.
    const auto entity = [](const QVariant& type, bool withContent) {
        QVariantMap descriptor { { "type", type } };
        if (withContent) {
            descriptor.insert("content", QVariantMap { { "value", 7 } });
        }
        return QVariant(QVariantMap {
            { "assemblyPath", QVariantMap { { "indices", QVariantList {} } } }, { "descriptor", descriptor } });
    };
    // Builds a command around one entity and the color entries 1, 0, 0. The entity gets its
    // content in each case, so its kind is the one thing in it that can be wrong.
    const auto command = [&entity](const QVariant& type, const QVariant& entityType, bool withContent) {
        QVariantMap map { { "type", type } };
        if (withContent) {
            map.insert("content",
                QVariantMap { { "entities", QVariantList { entity(entityType, true) } },
                    { "color", QVariantMap { { "entries", QVariantList { 1, 0, 0 } } } } });
        }
        return QVariant(map);
    };
    using kelo::backend::GeometryEntity;
    using kelo::backend::ScriptCommand;
    // An empty expected message stands for a successful load, as internalFailure returns it.
    struct Case {
        const char* what;
        std::string message;
        std::string expected;
    };
    // The pairs with and without content prove the order: "Face" without content is reported as a
    // bad name, while "face" without content gets as far as the missing "content". A number is no
    // shortcut to an enumerator: 1 is looked up as the text "1", and 0 for a command is a bad
    // string too. Commands and entities fail with different texts, so the "FACE" row also shows
    // that the command's own type had already been accepted.
    const std::vector<Case> cases {
        { "face", internalFailure<GeometryEntity>(entity(text("face"), true)), "" },
        { "edge", internalFailure<GeometryEntity>(entity(text("edge"), true)), "" },
        { "other case", internalFailure<GeometryEntity>(entity(text("Face"), true)),
            "Bad string for enum conversion: Face" },
        { "empty text", internalFailure<GeometryEntity>(entity(text(""), true)), "Bad string for enum conversion: " },
        { "number", internalFailure<GeometryEntity>(entity(QVariant(1), true)), "Bad string for enum conversion: 1" },
        { "bad kind, no content", internalFailure<GeometryEntity>(entity(text("Face"), false)),
            "Bad string for enum conversion: Face" },
        { "no content", internalFailure<GeometryEntity>(entity(text("face"), false)),
            "stackPush: No name \"content\" in map" },
        { "setColor", internalFailure<ScriptCommand>(command(text("setColor"), text("face"), true)), "" },
        { "command in other case", internalFailure<ScriptCommand>(command(text("setcolor"), text("face"), true)),
            "Error loading NKenum: bad string" },
        { "numeric command", internalFailure<ScriptCommand>(command(QVariant(0), text("face"), true)),
            "Error loading NKenum: bad string" },
        { "bad command, no content", internalFailure<ScriptCommand>(command(text("setcolor"), text("face"), false)),
            "Error loading NKenum: bad string" },
        { "command without content", internalFailure<ScriptCommand>(command(text("setColor"), text("face"), false)),
            "stackPush: No name \"content\" in map" },
        { "command with a bad entity", internalFailure<ScriptCommand>(command(text("setColor"), text("FACE"), true)),
            "Bad string for enum conversion: FACE" },
        { "segment in other case",
            internalFailure<kelo::backend::SegmentContent>(QVariant(QVariantMap { { "type", text("Line") } })),
            "Bad string for enum conversion: Line" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.message, c.expected) << c.what;
    }
}

TEST(ArgumentLoading, TheCallersValueIsLeftAsItWas)
{
    // A separate handle on the same elements is kept for the comparison after the load. A loader
    // that took elements out of the argument in place, or reordered them, would make the last
    // check fail.
    const QVariantList elements { 1, 2, 3 };
    const QVariant argument(elements);
    EXPECT_EQ(fromQVariant<ApiReadonlyVector<int>>(argument).values(), (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(argument.toList(), elements);
}

TEST(ArgumentLoading, ListArguments)
{
    using Ints = std::vector<int>;
    struct Case {
        QVariant argument;
        std::optional<Ints> expected; // nothing: the argument fails conversion
        const char* what;
    };
    // In the nested row the first element is itself a list, so it is read as the sequence and the
    // second, [3], is dropped: [[1, 2], [3]] gives 1, 2. An empty list and an empty string list
    // load as no elements, which differs from the failure expected for undefined and null.
    const std::vector<Case> cases {
        { list({ 1, 2, 3 }), Ints { 1, 2, 3 }, "a plain list" },
        { list({}), Ints {}, "an empty list" },
        { QVariant(QStringList {}), Ints {}, "an empty string list" },
        { QVariant(4), std::nullopt, "a number is no list" },
        { text("1,2"), std::nullopt, "a string is no list" },
        { QVariant(QVariantMap { { "0", 1 } }), std::nullopt, "a map is no list" },
        { QVariant(), std::nullopt, "undefined is no list" },
        { QVariant::fromValue(nullptr), std::nullopt, "null is no list" },
        { list({ list({ 1, 2 }), list({ 3 }) }), Ints { 1, 2 }, "the first inner list stands for the whole" },
        { list({ text("5"), 6.0 }), Ints { 5, 6 }, "elements convert" },
    };
    for (const Case& c : cases) {
        // Stays empty when the conversion throws, which keeps a failed load apart from one that
        // gives an empty vector.
        std::optional<Ints> loaded;
        try {
            loaded = fromQVariant<ApiReadonlyVector<int>>(c.argument).values();
        } catch (const ConversionException&) {
        }
        EXPECT_EQ(loaded, c.expected) << c.what;
    }
    // A plain vector, as records hold them, refuses the same.
    for (const QVariant& noList : { QVariant(4), text("1,2"), QVariant(QVariantMap {}), QVariant() }) {
        // The expected name is taken from typeid, so it follows the compiler's spelling of the
        // vector type.
        EXPECT_EQ(conversionFailure<Ints>(noList), demangledTypeName(typeid(Ints).name()))
            << noList.toString().toStdString();
    }
    // The counterpart to the refusals above: the same vector type does load when it is given a
    // proper list.
    EXPECT_EQ(fromQVariant<Ints>(list({ 1, 2 })), (Ints { 1, 2 }));

    using kelo::rowapi::Type;
    // Elements go through the reader of their own type, so a list of enumerators is given by
    // names, in order.
    EXPECT_EQ(fromQVariant<ApiReadonlyVector<Type>>(list({ text("sheet"), text("process") })).values(),
        (std::vector<Type> { Type::sheet, Type::process }));
    // The first element is fine and the second is a map; the load yields no partial vector and the
    // error names the container.
    EXPECT_EQ(conversionFailure<ApiReadonlyVector<int>>(list({ 1, QVariant(QVariantMap {}) })),
        "kelo::backend::ApiReadonlyVector<int>");

    using kelo::cam::WorkStepType;
    EXPECT_EQ(fromQVariant<nkstd::vector<WorkStepType>>(list({ text("sheetBending"), text("tube") })),
        (nkstd::vector<WorkStepType> { static_cast<WorkStepType>(5), static_cast<WorkStepType>(10) }));
    // One bad name fails the whole list.
    EXPECT_TRUE(conversionFailure<nkstd::vector<WorkStepType>>(list({ text("sheetBending"), text("sheetcutting") })));
    // The check is on the optional itself: it holds a type name when the load failed, so true
    // means the number was refused as a list.
    EXPECT_TRUE(conversionFailure<nkstd::vector<WorkStepType>>(QVariant(4)));
}

TEST(ArgumentLoading, FreeFormObjectsAreTakenWhole)
{
    // Mixes a list, a map inside that list and an undefined value. Equality afterwards means that
    // the nesting is kept and that the key "n" survives although its value is undefined.
    const QVariantMap nested { { "list", QVariantList { 1, QVariantMap { { "x", "y" } } } }, { "n", QVariant() } };
    EXPECT_EQ(fromQVariant<kelo::ScriptObject<void>>(QVariant(nested)).value, nested);
    EXPECT_TRUE(fromQVariant<kelo::ScriptObject<void>>(QVariant(QVariantMap {})).value.isEmpty());
}

// A script value as a method receives it: objects and arrays wrapped, read
// from `engine` while it lives.
QVariant scriptArgument(QJSEngine& engine, const char* expression)
{
    // The parentheses make the script parser read "{ a: 1 }" as an object and not as a block, and
    // "function () {}" as an expression. The result is wrapped as a QJSValue without converting
    // it, so the code under test does the converting.
    return QVariant::fromValue(engine.evaluate(QStringLiteral("(%1)").arg(QString::fromUtf8(expression))));
}

// A typed array or DataView is the bytes it views wherever it stands in an
// argument, as an ArrayBuffer is its bytes; every other value reads as the
// engine's own conversion reads it.
TEST(ArgumentLoading, ViewsAreTheirBytesAtAnyDepthOtherValuesAsTheEngineReadsThem)
{
    using kelo::backend::detail::plainScriptValue;
    QJSEngine engine;
    struct View {
        const char* view;
        const char* buffer; // the same bytes as an ArrayBuffer
        QVariant expected;
    };
    // The bytes 65 and 66 are the letters A and B, which lets the expected value be written as
    // text.
    const QVariant ab(QByteArray("AB"));
    // The 9s lie outside the viewed range, so taking the whole buffer instead of the view would
    // show. In the first row, subarray(1, 3) of [9, 65, 66, 9] covers bytes 1 and 2. The 16-bit
    // value 0x4241 is stored as 0x41, 0x42 on a little-endian machine, again "AB". In the clamped
    // array 300 becomes 255 and is cut off by subarray(1). The Float64Array of length 0 must give
    // empty bytes, not undefined.
    const std::vector<View> views {
        { "new Uint8Array([9, 65, 66, 9]).subarray(1, 3)", "new Uint8Array([65, 66]).buffer", ab },
        { "{ data: new Uint8Array(new Uint8Array([9, 9, 65, 66]).buffer, 2, 2) }",
            "{ data: new Uint8Array([65, 66]).buffer }", QVariantMap { { "data", ab } } },
        { "{ data: new DataView(new Uint8Array([9, 65, 66, 9]).buffer, 1, 2) }",
            "{ data: new Uint8Array([65, 66]).buffer }", QVariantMap { { "data", ab } } },
        { "[{ content: { data: new Int16Array([0x4241]) } }, new Float64Array(0)]",
            "[{ content: { data: new Uint8Array([65, 66]).buffer } }, new ArrayBuffer(0)]",
            QVariantList { QVariantMap { { "content", QVariantMap { { "data", ab } } } }, QByteArray("") } },
        { "{ a: [[new Uint8ClampedArray([300, 65, 66]).subarray(1)]] }", "{ a: [[new Uint8Array([65, 66]).buffer]] }",
            QVariantMap { { "a", QVariantList { QVariantList { ab } } } } },
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.view);
        const QVariant plain = plainScriptValue(scriptArgument(engine, v.view));
        EXPECT_EQ(plain, v.expected);
        // Compares with the ArrayBuffer path as well as with the literal, so the two forms cannot
        // drift apart together unnoticed.
        EXPECT_EQ(plain, plainScriptValue(scriptArgument(engine, v.buffer)));
    }

    // Sets up values on which a hand-written walk could go astray: an object and a list that
    // contain themselves, a getter that returns a new object at each read, a non-enumerable and a
    // symbol key, and an inherited property.
    engine.evaluate("var cycle = { n: 1 }; cycle.self = cycle; cycle.list = [cycle, [1]]; cycle.list.push(cycle.list);"
                    "var getter = { get g() { return { x: [1, 'y'] }; } };"
                    "var hidden = { a: 1 }; Object.defineProperty(hidden, 'b', { value: 2, enumerable: false });"
                    "hidden[Symbol('s')] = 3;"
                    "var inherited = Object.create({ up: 1 }); inherited.own = 2;");
    // None of these holds a view. The row with keys "buffer" and "array" is a plain object whose
    // property names resemble those of a view and must not be mistaken for one; "[1, , 3]" has a
    // hole, and the array with "extra" carries a property that is no index.
    for (const char* other : { "{ a: [1, 2.5, 'x', true, null, undefined, { b: [] }], c: {} }", "[1, , 3]", "cycle",
             "getter", "hidden", "inherited", "{ f: function () {}, d: new Date(0), r: /x+/g }",
             "[new Number(5), new String('ab'), new Boolean(false), new Error('e')]", "{ m: new Map([[1, 2]]) }",
             "{ buffer: new ArrayBuffer(3), array: [65, 66] }", "Object.assign([1, 2], { extra: 3 })",
             "function () { return 1; }", "new Date(86400000)" }) {
        SCOPED_TRACE(other);
        const QVariant argument = scriptArgument(engine, other);
        // The expected value is computed by the engine's own toVariant and not written out, so the
        // rule tested is agreement with the engine, whatever it makes of a cycle, a hole or a
        // function.
        EXPECT_EQ(plainScriptValue(argument), argument.value<QJSValue>().toVariant());
    }
    // Plain values pass as they are.
    EXPECT_EQ(plainScriptValue(QVariant(5)), QVariant(5));
    EXPECT_EQ(plainScriptValue(QVariant(QVariantMap { { "x", QVariantList { 1 } } })),
        QVariant(QVariantMap { { "x", QVariantList { 1 } } }));
}

// A view's bytes, for the call that reads them, are its buffer's own, as an
// ArrayBuffer's are: the engine's bytes, not a copy, and still there when the
// engine has collected the view and its buffer. Where they are kept (a plain
// value) they are copied, so that a later change of the buffer does not reach
// them.
TEST(ArgumentLoading, AViewsBytesAreHandedOverWhereTheyLieAndCopiedWhereKept)
{
    using kelo::backend::detail::bytesFromQVariant;
    using kelo::backend::detail::plainScriptValue;
    using kelo::backend::detail::viewedRange;
    QJSEngine engine;
    // Each byte holds its own index, 0 to 63, so a wrong offset or length changes the content and
    // not just the address.
    engine.evaluate("var b = new ArrayBuffer(64); new Uint8Array(b).forEach(function (_, i, a) { a[i] = i; });");
    // The engine's own conversion of an ArrayBuffer shares its bytes.
    const QByteArray whole = engine.evaluate("b").toVariant().toByteArray();
    // Fatal on purpose of safety for what follows: the pointer arithmetic below relies on 64 bytes
    // being there.
    ASSERT_EQ(whole.size(), 64);
    struct Case {
        const char* view;
        int offset;
        int length;
    };
    // Offsets and lengths are in bytes, whatever the element size. Int16Array(b).subarray(2) skips
    // two elements of two bytes each, so it starts at 4 and covers 64 - 4 = 60 bytes.
    for (const Case c : { Case { "new Uint8Array(b)", 0, 64 }, Case { "new Float64Array(b)", 0, 64 },
             Case { "new DataView(b)", 0, 64 }, Case { "new Uint8Array(b, 3, 50)", 3, 50 },
             Case { "new Int16Array(b).subarray(2)", 4, 60 }, Case { "new DataView(b, 8, 8)", 8, 8 } }) {
        SCOPED_TRACE(c.view);
        const QVariant view = scriptArgument(engine, c.view);
        const auto range = viewedRange(view);
        ASSERT_TRUE(range.has_value());
        // Compares addresses, not contents: the range has to point into the very memory that
        // "whole" shares with the engine.
        EXPECT_EQ(range->inPlace().constData(), whole.constData() + c.offset);
        EXPECT_EQ(range->inPlace(), whole.mid(c.offset, c.length));
        const QByteArray bytes = bytesFromQVariant(view);
        EXPECT_EQ(bytes, whole.mid(c.offset, c.length));
        // The address is checked just for views that cover the whole buffer. For a partial view
        // the test asks for the right bytes and leaves open whether they were copied.
        if (c.length == whole.size()) {
            EXPECT_EQ(bytes.constData(), whole.constData());
        }
    }

    // The script value is a temporary that is gone after this statement, so the range is the one
    // thing left that can keep the bytes alive through the collection below. Offset 1 and length 2
    // of 7, 8, 9 leave 8 and 9.
    const auto kept = viewedRange(scriptArgument(engine, "new Uint8Array(new Uint8Array([7, 8, 9]).buffer, 1, 2)"));
    ASSERT_TRUE(kept.has_value());
    engine.collectGarbage();
    EXPECT_EQ(kept->inPlace(), QByteArray("\x08\x09"));

    // Built from pointer and size to force a real copy. Assigning "whole" would share its bytes,
    // and those change with the fill below, so the comparison would prove nothing.
    const QByteArray before(whole.constData(), whole.size());
    // Both values must be converted before the buffer is overwritten with 99; the checks
    // afterwards then show whether the bytes were copied at conversion time.
    const QVariant plainWhole = plainScriptValue(scriptArgument(engine, "new Uint8Array(b)"));
    const QVariant plainPart = plainScriptValue(scriptArgument(engine, "new DataView(b, 1, 3)"));
    engine.evaluate("new Uint8Array(b).fill(99)");
    EXPECT_EQ(plainWhole, QVariant(before));
    EXPECT_EQ(plainPart, QVariant(QByteArray("\x01\x02\x03")));

    // So is an ArrayBuffer's, at any depth and as the argument itself, whether
    // the engine hands it over wrapped or already converted.
    engine.evaluate("var c = new ArrayBuffer(3); new Uint8Array(c).set([1, 2, 3]);");
    // This constructor reads the literal up to its terminating zero, so a zero byte among the test
    // data would cut the expected value short.
    const QVariant threeBytes(QByteArray("\x01\x02\x03"));
    // Three ways in for the same buffer: wrapped as a script value, already converted by the
    // engine, and nested in an object and a list. Each has to be copied before the fill with 7.
    const QVariant plainBuffer = plainScriptValue(scriptArgument(engine, "c"));
    const QVariant plainConverted = plainScriptValue(engine.evaluate("c").toVariant());
    const QVariant plainNested = plainScriptValue(scriptArgument(engine, "{ x: [c] }"));
    engine.evaluate("new Uint8Array(c).fill(7)");
    EXPECT_EQ(plainBuffer, threeBytes);
    EXPECT_EQ(plainConverted, threeBytes);
    EXPECT_EQ(plainNested, QVariant(QVariantMap { { "x", QVariantList { threeBytes } } }));
}

// A complete record that loads. Each call returns a new map, so a case can change or remove one
// key without affecting the next.
QVariantMap connection()
{
    return {
        { "databaseType", "mssql" },
        { "name", "n" },
        { "hostName", "h" },
        { "port", 1433 },
        { "databaseName", "d" },
        { "userName", "u" },
        { "password", "p" },
    };
}

TEST(ArgumentLoading, ConnectionPropertiesReadEveryKey)
{
    const ConnectionProperties p = fromQVariant<ConnectionProperties>(QVariant(connection()));
    EXPECT_EQ(p.databaseType, kelo::backend::DatabaseType::mssql);
    EXPECT_EQ(p.name, "n");
    EXPECT_EQ(p.hostName, "h");
    EXPECT_EQ(p.port, 1433);
    EXPECT_EQ(p.databaseName, "d");
    EXPECT_EQ(p.userName, "u");
    EXPECT_EQ(p.password, "p");
    // The default port differs from the 1433 of the record, so the port check above could not pass
    // on a value that was never read.
    EXPECT_EQ(ConnectionProperties {}.port, 5432);

    struct Case {
        const char* key;
        QVariant value;
        std::optional<int> port; // the port read, or nothing when the record fails
    };
    // The version key may hold 7 or 0 without changing the result, and an unknown key is ignored.
    // An empty password is still a string and loads, whereas an undefined one fails. 4294967296 is
    // 2^32, which would become 0 if it were cut to 32 bits; it has to be refused instead.
    const std::vector<Case> cases {
        { "port", text("1433"), 1433 },
        { "port", 1433.0, 1433 },
        { "serialization_version", 7u, 1433 },
        { "serialization_version", 0u, 1433 },
        { "password", text(""), 1433 },
        { "extra", text("ignored"), 1433 },
        { "port", text("x"), std::nullopt },
        { "port", 1.5, std::nullopt },
        { "port", 4294967296.0, std::nullopt },
        { "port", QVariant(QVariantMap {}), std::nullopt },
        { "databaseType", text("MSSQL"), std::nullopt },
        { "databaseType", 0, std::nullopt },
        { "password", QVariant(), std::nullopt },
        { "name", QVariant(QVariantList {}), std::nullopt },
    };
    for (const Case& c : cases) {
        QVariantMap map = connection();
        // Replaces the value when the key is already in the record and adds it otherwise, as for
        // "extra" and "serialization_version".
        map.insert(c.key, c.value);
        std::optional<int> port;
        try {
            port = fromQVariant<ConnectionProperties>(QVariant(map)).port;
        } catch (const ConversionException& e) {
            // Whichever field was wrong, the error names the record and not the field's type.
            EXPECT_EQ(demangledTypeName(e.typeName()), "kelo::backend::ConnectionProperties");
        }
        EXPECT_EQ(port, c.port) << c.key << " = " << c.value.toString().toStdString();
    }
    // Every key is required, the password too.
    for (const QString& key : connection().keys()) {
        QVariantMap map = connection();
        map.remove(key);
        // The message has to name the key that was removed, which shows that the load stopped
        // there and did not fall back on a default such as the port's.
        EXPECT_EQ(internalFailure<ConnectionProperties>(QVariant(map)),
            "stackPush: No name \"" + key.toStdString() + "\" in map");
    }
    // A record given as a list is read from its first element.
    EXPECT_EQ(fromQVariant<ConnectionProperties>(list({ QVariant(connection()) })).name, "n");
}

// A sheet filter may carry its class version before "ids"; it selects nothing,
// but a value that is no version is refused like any other bad number.
TEST(ArgumentLoading, SheetFiltersReadTheirClassVersionFirst)
{
    using kelo::backend::ScriptSheetFilter;
    const QVariantList ids { text("a"), text("b") };
    // An empty optional leaves the version key out altogether, which is a different case from a
    // key that holds an undefined value.
    const auto filter = [&](std::optional<QVariant> version) {
        QVariantMap map { { "ids", ids } };
        if (version) {
            map.insert("serialization_version", *version);
        }
        return QVariant(map);
    };
    // No version, 0 and 7 must all give the same ids.
    for (const auto& version : { std::optional<QVariant>(), std::optional<QVariant>(0), std::optional<QVariant>(7) }) {
        const auto read = fromQVariant<ScriptSheetFilter>(nullptr, filter(version));
        EXPECT_EQ(read.value.ids, (std::vector<QString> { "a", "b" }));
    }
    // The message mentions unsigned int, the type of the version, although the filter's ids are
    // text; so it is the version that was refused.
    EXPECT_EQ(internalFailure<ScriptSheetFilter>(filter(text("x"))), "No conversion to unsigned int");
    // The ids are valid in each round, so the version alone causes the failure. It follows the
    // integer rules tested above: no text, nothing negative, no fraction, no boolean and no map.
    for (const auto& version : { text("x"), QVariant(-1), QVariant(1.5), QVariant(true), QVariant(QVariantMap {}) }) {
        EXPECT_TRUE(conversionFailure<ScriptSheetFilter>(filter(version)).has_value())
            << version.toString().toStdString();
    }
}

TEST(ArgumentLoading, GuiDataIsATaggedRecord)
{
    using namespace kelo::api::internal;
    kelo::backend::ApiReferencer referencer;
    // The content is made by the opposite conversion from a default graphRep, so the test need not
    // know its fields. The cast selects the base record, without the wrapper, as the thing to
    // convert. The same referencer serves this conversion and the loads below.
    const QVariant content = kelo::backend::detail::toQVariantWithReferencer(
        referencer, static_cast<const PrivateGuiDataGraphRep&>(GuiDataContent<GuiDataType::graphRep> {}));
    // If the content were not a map, the failure rows below could fail for the wrong reason, so
    // the test stops here.
    ASSERT_EQ(content.userType(), QMetaType::QVariantMap);
    const auto gui = [&](const QVariant& type, const QVariant& data) {
        return QVariant(QVariantMap { { "type", type }, { "content", data } });
    };
    // Index 0 is the variant's first alternative, the one that belongs to graphRep.
    EXPECT_EQ(fromQVariant<GuiData>(&referencer, gui(text("graphRep"), content)).index(), 0u);
    // The content is a record: given as a list, its first element is read.
    EXPECT_EQ(fromQVariant<GuiData>(&referencer, gui(text("graphRep"), list({ content }))).index(), 0u);

    // The variant has a single alternative, and its enumerator is spelled as a cast number in the
    // demangled name. Adding a kind of GUI data changes this text.
    const std::string variantName
        = "std::variant<kelo::api::internal::GuiDataContent<(kelo::api::internal::GuiDataType)0> >";
    // The list row is the counterpart of the check above: a one-element list is unwrapped for the
    // content but not for the tagged record around it.
    const std::vector<std::pair<QVariant, const char*>> failures {
        { gui(text("GraphRep"), content), "names are case-sensitive" },
        { gui(QVariant(0), content), "a number is its text, no name" },
        { gui(text("graphRep"), QVariant(QVariantMap {})), "an empty content" },
        { list({ gui(text("graphRep"), content) }), "the data itself is never taken from a list" },
        { QVariant(QVariantMap { { "type", text("graphRep") } }), "no content" },
    };
    for (const auto& [value, what] : failures) {
        try {
            fromQVariant<GuiData>(&referencer, value);
            // Reached when the load did not throw. Without it, a value that is wrongly accepted
            // would pass in silence.
            ADD_FAILURE() << what;
        } catch (const ConversionException& e) {
            // A wrong name and a missing content are reported alike, under the name of the whole
            // variant.
            EXPECT_EQ(demangledTypeName(e.typeName()), variantName) << what;
        }
    }
}

} // namespace
