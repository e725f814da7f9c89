// The script forms of vertices with per-node data, article attributes and
// graph inputs, read as the graph manipulator reads its arguments.
#include "apireadonlyvector.h"
#include "fromqvariant.h"
#include "graphinput.h"
#include "vertexarguments.h"

#include <kelo/scripting/conversionexception.h>

#include <QByteArray>
#include <QJSEngine>
#include <QJSValue>
#include <QVariant>

#include <gtest/gtest.h>

#include <variant>

namespace kelo::backend {
namespace {

// The value a script literal arrives as.
QVariant script(const QString& literal)
{
    // The engine lives only for this call, so the result is turned into a plain QVariant before it
    // goes. The parentheses make a literal such as "{ a: 1 }" an object expression; at the start
    // of a statement the brace would open a block.
    QJSEngine engine;
    return engine.evaluate(QStringLiteral("(") + literal + QStringLiteral(")")).toVariant();
}

TEST(VertexArguments, ListsPairVerticesWithTheirData)
{
    // The key "extra" belongs to no field read here and does not fail the load. The inner "vertex"
    // record carries the number together with its graph's id.
    const auto processes = detail::fromQVariant<ApiReadonlyVector<VertexWithProcessTypeData>>(
        script("[{ vertex: { vertex: 3, documentGraph: '0x7' }, processId: 'laser', forced: true, extra: 1 }]"));
    ASSERT_EQ(processes.size(), 1U);
    EXPECT_EQ(processes[0].vertex.vertex, 3U);
    EXPECT_EQ(processes[0].vertex.documentGraph, "0x7");
    EXPECT_EQ(processes[0].processId, QString("laser"));
    EXPECT_TRUE(processes[0].forced);

    const auto counts = detail::fromQVariant<ApiReadonlyVector<VertexWithMultiplicity>>(
        script("[{ vertex: { vertex: 1, documentGraph: 'g' }, multiplicity: -2 }]"));
    // The loader lets any number through; the edit refuses values below 1.
    EXPECT_EQ(counts[0].multiplicity, -2);

    const auto data = detail::fromQVariant<ApiReadonlyVector<VertexWithUserData>>(
        script("[{ vertex: { vertex: 0, documentGraph: 'g' }, userData: { a: { b: [1, 2] } } }]"));
    EXPECT_EQ(data[0].userData.value("a").toMap().value("b").toList().size(), 2);

    // A vertex without its userData throws instead of getting an empty map, so the list is refused
    // as a whole.
    EXPECT_THROW(detail::fromQVariant<ApiReadonlyVector<VertexWithUserData>>(
                     script("[{ vertex: { vertex: 0, documentGraph: 'g' } }]")),
        detail::ConversionException);
}

TEST(VertexArguments, ArticleAttributesOfTheOlderFormAreReadAndDropped)
{
    const auto current = detail::fromQVariant<ScriptArticleAttributes>(script("{ userData: { name: 'bracket' } }"));
    EXPECT_EQ(current.value.userData.value("name").toString(), QString("bracket"));
    // The older name 'old' is not carried over into userData, which stays empty.
    const auto legacy = detail::fromQVariant<ScriptArticleAttributes>(
        script("{ serialization_version: 0, name: 'old', attachments: [] }"));
    EXPECT_TRUE(legacy.value.userData.isEmpty());
    // Version 0 together with userData is refused rather than read as the current form.
    EXPECT_THROW(detail::fromQVariant<ScriptArticleAttributes>(script("{ serialization_version: 0, userData: {} }")),
        detail::ConversionException);
}

// The older form's attachments are read in their own form before they are
// dropped: one that is malformed fails the whole argument.
TEST(VertexArguments, ArticleAttributesOfTheOlderFormWithAMalformedAttachmentFail)
{
    // Attachment data may be a text or an ArrayBuffer; both kinds stand in one list here, so
    // neither choice binds the other entries.
    const auto legacy = detail::fromQVariant<ScriptArticleAttributes>(
        script("{ serialization_version: 0, name: 'old', attachments: [{ name: 'a.txt', data: 'text' }, "
               "{ name: 'b.bin', data: new Uint8Array([104, 105]).buffer }] }"));
    EXPECT_TRUE(legacy.value.userData.isEmpty());
    // In turn: an entry that is a number, a list that is a number, an entry without data, a null
    // after a good entry, an entry without a name, and no attachments key at all. The fourth shows
    // that reading goes on past the first entry.
    for (const char* malformed : { "{ serialization_version: 0, name: 'old', attachments: [42] }",
             "{ serialization_version: 0, name: 'old', attachments: 5 }",
             "{ serialization_version: 0, name: 'old', attachments: [{ name: 'a.txt' }] }",
             "{ serialization_version: 0, name: 'old', attachments: [{ name: 'a.txt', data: 'x' }, null] }",
             "{ serialization_version: 0, name: 'old', attachments: [{ data: 'x' }] }",
             "{ serialization_version: 0, name: 'old' }" }) {
        SCOPED_TRACE(malformed);
        EXPECT_THROW(detail::fromQVariant<ScriptArticleAttributes>(script(malformed)), detail::ConversionException);
    }
}

TEST(GraphInputs, TheTypeNameSelectsTheContent)
{
    const auto inputs = detail::fromQVariant<ApiReadonlyVector<GraphInput>>(
        script("[{ type: 'undefined', content: {} }, { type: 'assembly', content: { data: 'abc', id: 'a.step', "
               "serialization_version: 3 } }]"));
    ASSERT_EQ(inputs.size(), 2U);
    EXPECT_TRUE(std::holds_alternative<InputContent<kelo::InputType::undefined>>(inputs[0].content));
    const auto& assembly = std::get<InputContent<kelo::InputType::assembly>>(inputs[1].content);
    EXPECT_EQ(assembly.data, QByteArray("abc"));
    EXPECT_EQ(assembly.id, QString("a.step"));
    // A type name in another case, a layered drawing given as a plain record, and a reference with
    // the id -1 each fail the list.
    for (const char* bad :
        { "[{ type: 'Layered', content: {} }]",
            "[{ type: 'layered', content: { data: { layers: [], layeredPaths: [], layerToLayeredPathDescriptors: [] }, "
            "thickness: 1, name: 'n', id: 'i' } }]",
            "[{ type: 'twoDimRep', content: { twoDimRep: { _type: 'x', _referenceId: -1 }, thickness: 1, name: 'n', "
            "id: 'i' } }]" }) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(detail::fromQVariant<ApiReadonlyVector<GraphInput>>(script(bad)), detail::ConversionException);
    }
}

// The file an input carries, given as a typed array or a DataView, is the
// bytes it views, as the same bytes given as an ArrayBuffer are.
TEST(GraphInputs, FileDataInTypedArraysAndDataViewsIsTheBytesTheyView)
{
    // The engine has to outlive every value made from it, so script() does not serve here. The
    // QJSValue itself is wrapped in the QVariant, which leaves the conversion of the views to the
    // loader.
    QJSEngine engine;
    const auto dataOf = [&](const QString& data) {
        const QJSValue value
            = engine.evaluate(QStringLiteral("[{ type: 'assembly', content: { data: %1, id: 'a.step' } }]").arg(data));
        const auto inputs = detail::fromQVariant<ApiReadonlyVector<GraphInput>>(QVariant::fromValue(value));
        return std::get<InputContent<kelo::InputType::assembly>>(inputs[0].content).data;
    };
    // 83, 84, 69, 80 are the character codes of "STEP". This is the yardstick for the views below,
    // so the test stops if it fails.
    ASSERT_EQ(dataOf("new Uint8Array([83, 84, 69, 80]).buffer"), QByteArray("STEP"));
    // The 0 and 9 bytes lie outside the views and would show up if the whole buffer were taken:
    // subarray(1, 5) covers indices 1 to 4, and the next two start at offsets 2 and 1 with 4 bytes
    // each. The Int32Array has one element but four bytes; on a little-endian machine 0x50455453
    // is stored as 53 54 45 50, again "STEP".
    for (const char* view : { "new Uint8Array([0, 83, 84, 69, 80, 0]).subarray(1, 5)",
             "new Uint8Array(new Uint8Array([9, 9, 83, 84, 69, 80]).buffer, 2, 4)",
             "new DataView(new Uint8Array([9, 83, 84, 69, 80, 9]).buffer, 1, 4)", "new Int32Array([0x50455453])" }) {
        SCOPED_TRACE(view);
        EXPECT_EQ(dataOf(QString::fromUtf8(view)), QByteArray("STEP"));
    }
}

} // namespace
} // namespace kelo::backend
