// Alternative-typed arguments: trial order, what a miss leaves behind, handles
// among the alternatives, and the keys util makes of them.
#include "archiveconfigurations.h"
#include "fromqvariant.h"
#include "handlekeys.h"
#include "utilarguments.h"

#include <nkqtbase/qvariantinputarchive.h>
#include <nkqtbase/sharedobjectreference.h>

#include <QRegularExpression>

#include <cereal/types/vector.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using kelo::backend::ApiReferencer;
using kelo::backend::FutureHandle;
using kelo::backend::KeyableObject;
using kelo::backend::NodeReference;
using kelo::backend::detail::ConversionException;
using kelo::backend::detail::fromQVariant;

namespace {

// An object of a type that is only declared here: the referencer and the loads
// never look inside.
template <class T> std::shared_ptr<const T> standIn()
{
    // The int only lends a live address. The aliasing constructor shares its ownership while
    // pointing to it as a T, so two results that are both alive have different addresses, which
    // the key tests rely on.
    const auto owner = std::make_shared<int>(0);
    return std::shared_ptr<const T>(owner, reinterpret_cast<const T*>(owner.get()));
}

// Lists the object with the referencer and builds the map by which a script names it: the type
// name and the number, a double as script numbers are.
template <class T> QVariant handle(ApiReferencer& referencer, const std::shared_ptr<const T>& object)
{
    return QVariantMap { { "_type", QString::fromLatin1(nkqtbase::referenceTypeName<T>()) },
        { "_referenceId", static_cast<double>(referencer.reference(object)) } };
}

QVariantMap nodeId(int id)
{
    return { { "graphNodeId", id } };
}

// Indexes count through NodeReference: vertex 0, node id 1, root id 2. The map with both vertex
// and node id keys gives 0, because the vertex is tried first and the extra key does not hinder
// it. The last case expects a list of one record to load as that record.
TEST(ApiVariantTest, TheFirstAlternativeThatLoadsWins)
{
    struct Case {
        const char* name;
        QVariant value;
        std::size_t index;
    };
    const std::vector<Case> cases {
        { "vertex", QVariantMap { { "vertex", 4 }, { "documentGraph", "G" } }, 0 },
        { "node id after the vertex missed", nodeId(1), 1 },
        { "root id", QVariantMap { { "graphNodeRootId", 2 } }, 2 },
        { "vertex and node id keys", QVariantMap { { "vertex", 4 }, { "documentGraph", "G" }, { "graphNodeId", 1 } },
            0 },
        { "list of one root id", QVariantList { QVariantMap { { "graphNodeRootId", 2 } } }, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fromQVariant<NodeReference>(c.value).index(), c.index);
    }
}

TEST(ApiVariantTest, WhenNoAlternativeLoadsTheFailureNamesTheWholeVariant)
{
    // A number, an invalid value, a vertex without its documentGraph, and a node id that is a map:
    // the last two have a fitting key but still must not load.
    for (const QVariant& value : { QVariant(5), QVariant(), QVariant(QVariantMap { { "vertex", 1 } }),
             QVariant(QVariantMap { { "graphNodeId", QVariantMap {} } }) }) {
        SCOPED_TRACE(value.toString().toStdString());
        // Read through the archive itself to see the text of its own exception; fromQVariant,
        // checked at the end of the loop, reports the same failure as a ConversionException.
        kelo::backend::Api<nkqtbase::QVariantInputArchive> ar(value, nullptr);
        NodeReference node;
        try {
            ar(node);
            FAIL() << "loaded";
        } catch (const NKCerealException& e) {
            EXPECT_EQ(e.what(),
                "Cannot successfully unserialize argument of type "
                "kelo::backend::ApiVariant<kelo::backend::VertexObject, "
                "kelo::api::GraphNodeIdObject, kelo::api::GraphNodeRootIdObject>");
        }
        EXPECT_THROW(fromQVariant<NodeReference>(value), ConversionException);
    }
}

TEST(ApiVariantTest, TheRealArchiveAdvancesOnlyOverTheChosenAlternative)
{
    // Misses on the copies must not move the list; each element is read once.
    const QVariantList list { nodeId(1), QVariantMap { { "vertex", 7 }, { "documentGraph", "G" } },
        QVariantMap { { "graphNodeRootId", 3 } }, nodeId(4) };
    const auto nodes = fromQVariant<std::vector<NodeReference>>(list);
    ASSERT_EQ(nodes.size(), 4u);
    // The first element misses as a vertex before it loads as a node id. Had that miss used up an
    // element, the later indexes would shift and the last would not hold id 4.
    EXPECT_EQ(nodes[0].index(), 1u);
    EXPECT_EQ(nodes[1].index(), 0u);
    EXPECT_EQ(nodes[2].index(), 2u);
    EXPECT_EQ(std::get<1>(nodes[3].variant()).graphNodeId, 4u);
}

TEST(ApiVariantTest, HandlesLoadTheAlternativeTheirTypeNames)
{
    ApiReferencer referencer;
    const auto body = standIn<nkgeo::d3::Brep>();
    const auto assembly = standIn<nkgeo::d3::Assembly>();
    const auto flat = standIn<kelo::cam::TwoDimRepresentation>();

    const auto bodyKey = fromQVariant<KeyableObject>(&referencer, handle(referencer, body));
    // KeyableObject has the three node forms at 0 to 2, then Assembly 3, Brep 4 and
    // TwoDimRepresentation 5. This is an ASSERT because std::get<4> throws for any other index.
    ASSERT_EQ(bodyKey.index(), 4u);
    EXPECT_EQ(std::get<4>(bodyKey.variant()), body);
    EXPECT_EQ(fromQVariant<KeyableObject>(&referencer, handle(referencer, assembly)).index(), 3u);
    EXPECT_EQ(fromQVariant<KeyableObject>(&referencer, handle(referencer, flat)).index(), 5u);

    // The futures differ only in their result type, so the type name in the handle has to tell
    // bool, index 2, from QByteArray, index 0.
    const auto ready = standIn<nkqtbase::Future<bool>>();
    EXPECT_EQ(fromQVariant<FutureHandle>(&referencer, handle(referencer, ready)).index(), 2u);
    const auto bytes = standIn<nkqtbase::Future<QByteArray>>();
    EXPECT_EQ(fromQVariant<FutureHandle>(&referencer, handle(referencer, bytes)).index(), 0u);
}

TEST(ApiVariantTest, AHandleThatDoesNotResolveLoadsNoAlternative)
{
    ApiReferencer referencer;
    const auto body = standIn<nkgeo::d3::Brep>();
    // A handle that would load; each copy below spoils one part of it, so a refusal can be put
    // down to that part.
    QVariantMap known = handle(referencer, body).toMap();
    QVariantMap unknown = known;
    unknown["_referenceId"] = 99;
    QVariantMap wrongKind = known;
    // Assembly is itself an alternative of KeyableObject, so the name alone is acceptable; the
    // handle must fail because the number belongs to a Brep.
    wrongKind["_type"] = QString::fromLatin1(nkqtbase::referenceTypeName<nkgeo::d3::Assembly>());
    QVariantMap null = known;
    // A negative number must be refused too, not loaded as an alternative with an empty pointer.
    null["_referenceId"] = -1;
    for (const QVariantMap& value : { unknown, wrongKind, null }) {
        EXPECT_THROW(fromQVariant<KeyableObject>(&referencer, value), ConversionException);
    }
    // A body is no future, and a node form no handle.
    EXPECT_THROW(fromQVariant<FutureHandle>(&referencer, known), ConversionException);
    EXPECT_THROW(fromQVariant<FutureHandle>(&referencer, nodeId(1)), ConversionException);
}

TEST(HandleKeysTest, AnObjectsKeyIsItsAddressAndTheSameForEveryHandleOfIt)
{
    ApiReferencer referencer;
    const auto body = standIn<nkgeo::d3::Brep>();
    const auto twin = standIn<nkgeo::d3::Brep>();
    // keyOf needs no using declaration: it is found through the namespace of its argument.
    const QString key = keyOf(fromQVariant<KeyableObject>(&referencer, handle(referencer, body)));
    // The pattern wants lower-case digits without a leading zero, which also rules out a null
    // address.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^0x[1-9a-f][0-9a-f]*$")).match(key).hasMatch()) << key.toStdString();
    EXPECT_EQ(key, QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(body.get()), 16));
    EXPECT_EQ(keyOf(fromQVariant<KeyableObject>(&referencer, handle(referencer, body))), key);
    EXPECT_NE(keyOf(fromQVariant<KeyableObject>(&referencer, handle(referencer, twin))), key);
}

TEST(HandleKeysTest, NumbersAreTheLow32BitsOfTheIndexOrId)
{
    kelo::backend::VertexObject vertex;
    // This is 2^32 + 5, or 4294967301: numberOf keeps the low 32 bits, 5, while keyOf writes the
    // index in full after the snapshot text. It is set directly because load reads the index as an
    // unsigned int.
    vertex.vertex = 0x100000005ULL;
    vertex.documentGraph = "G";
    EXPECT_EQ(numberOf(NodeReference(NodeReference::Variant(vertex))), 5);
    EXPECT_EQ(keyOf(KeyableObject(KeyableObject::Variant(vertex))), QStringLiteral("G_4294967301"));
    // The top bit becomes the sign, so 0x80000000 turns into the smallest int. That is written as
    // a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ(numberOf(NodeReference(NodeReference::Variant(kelo::api::GraphNodeRootIdObject { 0x80000000u }))),
        -2147483647 - 1);
}

} // namespace
