// Shared objects read back by reference: the reference's type text and id are
// checked in a fixed order and resolved through the archive's referencer.

#include "inputarchive_fixtures.h"

#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

namespace nkqtbase::test {
namespace {

template <class T> QVariantMap referenceTo(std::int32_t id)
{
    return { { "_type", QString::fromUtf8(typeid(std::shared_ptr<const T>).name()) }, { "_referenceId", id } };
}

struct Scene {
    std::shared_ptr<const Body> body;
    std::vector<std::shared_ptr<const Sketch>> sketches;
    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("body", body), cereal::make_nvp("sketches", sketches));
    }
};

class QVariantInputArchiveReference : public ::testing::Test {
protected:
    QVariantInputArchiveReference()
    {
        bodyId = static_cast<std::int32_t>(referencer.reference(body));
        firstSketchId = static_cast<std::int32_t>(referencer.reference(firstSketch));
        secondSketchId = static_cast<std::int32_t>(referencer.reference(secondSketch));
    }

    // The message of a failed read of a body, and the pointer it left.
    std::pair<std::string, std::shared_ptr<const Body>> readBody(const QVariant& tree)
    {
        auto pointer = std::make_shared<const Body>(Body { -1 });
        const auto message = failureOf([&] {
            RefIn archive(tree, &referencer);
            archive(pointer);
        });
        return { message, pointer };
    }

    TestReferencer referencer;
    std::shared_ptr<const Body> body = std::make_shared<const Body>(Body { 1 });
    std::shared_ptr<const Sketch> firstSketch = std::make_shared<const Sketch>(Sketch { 2 });
    std::shared_ptr<const Sketch> secondSketch = std::make_shared<const Sketch>(Sketch { 3 });
    std::int32_t bodyId = 0;
    std::int32_t firstSketchId = 0;
    std::int32_t secondSketchId = 0;
};

TEST_F(QVariantInputArchiveReference, ResolvesTheListedObject)
{
    using BodyIn = std::shared_ptr<const Body>;
    EXPECT_EQ((loadAs<BodyIn, RefIn>(referenceTo<Body>(bodyId), &referencer)), body);

    const auto scene = loadAs<Scene, RefIn>(
        QVariantMap { { "body", referenceTo<Body>(bodyId) },
            { "sketches", QVariantList { referenceTo<Sketch>(secondSketchId), referenceTo<Sketch>(firstSketchId) } } },
        &referencer);
    EXPECT_EQ(scene.body, body);
    EXPECT_EQ(scene.sketches, (std::vector { secondSketch, firstSketch }));

    // Reading lists nothing and hands out no id.
    EXPECT_EQ(referencer.size(), 3u);
    EXPECT_EQ(referencer.nextId(), 4);
}

TEST_F(QVariantInputArchiveReference, ChecksTypeThenSignThenNullThenId)
{
    const auto bodyType = QString::fromUtf8(typeid(std::shared_ptr<const Body>).name());
    const auto sketchType = QString::fromUtf8(typeid(std::shared_ptr<const Sketch>).name());
    struct Case {
        const char* what;
        QVariantMap reference;
        std::string message;
        bool untouched; // the pointer keeps what it held
    };
    const Case cases[] = {
        { "a sketch where a body is expected", referenceTo<Sketch>(firstSketchId),
            "Error loading shared_ptr: invalid type", true },
        { "wrong type wins over a bad id", { { "_type", sketchType }, { "_referenceId", -2 } },
            "Error loading shared_ptr: invalid type", true },
        { "empty type", { { "_type", "" }, { "_referenceId", bodyId } }, "Error loading shared_ptr: invalid type",
            true },
        { "type text with a suffix", { { "_type", bodyType + "x" }, { "_referenceId", bodyId } },
            "Error loading shared_ptr: invalid type", true },
        { "id below -1", referenceTo<Body>(-2), "Error loading shared_ptr: id negative, but not -1 for nullptr", true },
        { "null reference", referenceTo<Body>(-1), "Error loading invalid shared_ptr", true },
        { "id 0", referenceTo<Body>(0), "Error loading shared_ptr: invalid id", false },
        { "a sketch's id under the body type", referenceTo<Body>(firstSketchId), "Error loading shared_ptr: invalid id",
            false },
        { "id never handed out", referenceTo<Body>(99), "Error loading shared_ptr: invalid id", false },
    };
    for (const auto& c : cases) {
        const auto [message, pointer] = readBody(c.reference);
        EXPECT_EQ(message, c.message) << c.what;
        if (c.untouched) {
            ASSERT_NE(pointer, nullptr) << c.what;
            EXPECT_EQ(pointer->tag, -1) << c.what;
        } else {
            EXPECT_EQ(pointer, nullptr) << c.what;
        }
    }
}

TEST_F(QVariantInputArchiveReference, MalformedReferencesFailAsRecordsDo)
{
    EXPECT_EQ(readBody(5).first, "Error loading NameValuePair with name \"_type\": no map");
    EXPECT_EQ(readBody(QVariantMap { { "_type", "x" } }).first, "stackPush: No name \"_referenceId\" in map");
    EXPECT_EQ(readBody(QVariantMap { { "_referenceId", bodyId } }).first, "stackPush: No name \"_type\" in map");
    EXPECT_EQ(readBody(QVariantMap { { "_type", QVariantMap {} }, { "_referenceId", bodyId } }).first,
        "No conversion to string");
    EXPECT_EQ(
        readBody(QVariantMap { { "_type", "x" }, { "_referenceId", QVariantList {} } }).first, "No conversion to int");
}

TEST_F(QVariantInputArchiveReference, StaleIdsStayUnknownAfterTheReferencerIsEmptied)
{
    const auto stale = referenceTo<Body>(bodyId);
    referencer.clear();
    const auto next = std::make_shared<const Body>(Body { 7 });
    const auto nextId = referencer.reference(next);
    EXPECT_NE(nextId, bodyId);
    EXPECT_EQ(readBody(stale).first, "Error loading shared_ptr: invalid id");
    using BodyIn = std::shared_ptr<const Body>;
    EXPECT_EQ((loadAs<BodyIn, RefIn>(referenceTo<Body>(static_cast<std::int32_t>(nextId)), &referencer)), next);
}

TEST_F(QVariantInputArchiveReference, WithoutAReferencerNoIdResolves)
{
    EXPECT_EQ(failureOf([&] { loadAs<std::shared_ptr<const Body>, RefIn>(referenceTo<Body>(bodyId), nullptr); }),
        "Error loading shared_ptr: invalid id");
}

TEST_F(QVariantInputArchiveReference, NullReferenceIsAnEmptyPointerWhereAllowed)
{
    const auto bodies = loadAs<std::vector<std::shared_ptr<const Body>>, RefNullIn>(
        QVariantList { referenceTo<Body>(bodyId), referenceTo<Body>(-1), referenceTo<Body>(bodyId) }, &referencer);
    EXPECT_EQ(bodies, (std::vector<std::shared_ptr<const Body>> { body, nullptr, body }));
    EXPECT_EQ(failureOf([&] { loadAs<std::shared_ptr<const Body>, RefNullIn>(referenceTo<Body>(-2), &referencer); }),
        "Error loading shared_ptr: id negative, but not -1 for nullptr");
}

} // namespace
} // namespace nkqtbase::test
