// Named members and class versions in the value input archive: the version is
// the entry "serialization_version" of the first record of a type, and a record
// without one reads in its newest form.

#include "inputarchive_fixtures.h"

#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace nkqtbase::test {
namespace {

constexpr std::uint32_t newest = std::numeric_limits<std::uint32_t>::max();

struct Edge {
    std::uint32_t vertex = 0;
    Panel panel;
    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("vertex", vertex), cereal::make_nvp("panel", panel));
    }
};

TEST(QVariantInputArchiveVersions, VersionComesFromSerializationVersionOnly)
{
    struct Case {
        const char* what;
        QVariantMap record;
        std::uint32_t version;
        double width;
    };
    const Case cases[] = {
        { "no version", { { "width", 2.0 }, { "breadth", 9.0 } }, newest, 2.0 },
        { "version 1", { { "serialization_version", 1u }, { "width", 2.0 } }, 1, 2.0 },
        { "version 0 reads the old name", { { "serialization_version", 0u }, { "breadth", 3.0 } }, 0, 3.0 },
        { "version as text", { { "serialization_version", "0" }, { "breadth", 4.0 } }, 0, 4.0 },
        { "cereal's own key is ignored", { { "cereal_class_version", 0u }, { "width", 5.0 }, { "breadth", 9.0 } },
            newest, 5.0 },
        { "key case matters", { { "Serialization_Version", 0u }, { "width", 6.0 }, { "breadth", 9.0 } }, newest, 6.0 },
    };
    for (const auto& c : cases) {
        for (const bool withVersions : { false, true }) {
            const Panel panel = withVersions ? loadAs<Panel, PlainTrueIn>(c.record) : loadAs<Panel>(c.record);
            EXPECT_EQ(panel.readVersion, c.version) << c.what;
            EXPECT_EQ(panel.width, c.width) << c.what;
        }
    }
    EXPECT_EQ(failureOf([] {
        loadAs<Panel>(QVariantMap { { "serialization_version", QVariantMap {} }, { "width", 1 } });
    }),
        "No conversion to unsigned int");
}

TEST(QVariantInputArchiveVersions, FirstRecordOfATypeDecidesForTheWholeArchive)
{
    const auto unversionedFirst = loadAs<std::vector<Panel>>(QVariantList {
        QVariantMap { { "width", 1.0 } }, QVariantMap { { "serialization_version", 0u }, { "width", 2.0 } } });
    ASSERT_EQ(unversionedFirst.size(), 2u);
    EXPECT_EQ(unversionedFirst[1].readVersion, newest);
    EXPECT_EQ(unversionedFirst[1].width, 2.0);

    const auto oldFirst = loadAs<std::vector<Panel>>(QVariantList {
        QVariantMap { { "serialization_version", 0u }, { "breadth", 1.0 } }, QVariantMap { { "breadth", 2.0 } } });
    ASSERT_EQ(oldFirst.size(), 2u);
    EXPECT_EQ(oldFirst[1].readVersion, 0u);
    EXPECT_EQ(oldFirst[1].width, 2.0);

    // A later record no longer enters its map for the version, so a bad one
    // fails at its first member.
    EXPECT_EQ(failureOf([] {
        loadAs<std::vector<Panel>>(QVariantList { QVariantMap { { "width", 1.0 } }, 5 });
    }),
        "Error loading NameValuePair with name \"width\": no map");
    EXPECT_EQ(failureOf([] {
        loadAs<std::vector<Panel>>(QVariantList { QVariant(), QVariantMap { { "width", 1.0 } } });
    }),
        "Error loading NameValuePair with name \"cereal_class_version\": no map");

    // Each archive reads the version anew.
    EXPECT_EQ(loadAs<Panel>(QVariantMap { { "serialization_version", 0u }, { "breadth", 1.0 } }).readVersion, 0u);
    EXPECT_EQ(loadAs<Panel>(QVariantMap { { "width", 1.0 } }).readVersion, newest);
}

TEST(QVariantInputArchiveVersions, UnsignedMembersAreOrdinaryMembers)
{
    const auto edge = loadAs<Edge>(QVariantMap { { "serialization_version", 7u }, { "vertex", 3u },
        { "panel", QVariantMap { { "serialization_version", 1u }, { "width", 8 } } } });
    EXPECT_EQ(edge.vertex, 3u);
    EXPECT_EQ(edge.panel.readVersion, 1u);
    EXPECT_EQ(edge.panel.width, 8.0);
    EXPECT_EQ(failureOf([] {
        loadAs<Edge>(QVariantMap { { "serialization_version", 3u } });
    }),
        "stackPush: No name \"vertex\" in map");
}

TEST(QVariantInputArchiveVersions, MemberHooksRestoreTheStack)
{
    Panel panel;
    PlainIn archive(QVariantMap { { "width", 2.5 } });
    archive(panel);
    EXPECT_EQ(archive.stackSize(), 1u);
    EXPECT_TRUE(std::holds_alternative<QVariantMap>(archive.top()));

    // The version pushed for a record without one is an unsigned value.
    PlainIn versionArchive(QVariantMap { { "width", 2.5 } });
    std::uint32_t version = 0;
    const auto pair = cereal::make_nvp("cereal_class_version", version);
    prologue(versionArchive, pair);
    ASSERT_EQ(versionArchive.stackSize(), 2u);
    const auto& pushed = std::get<QVariant>(versionArchive.top());
    EXPECT_EQ(pushed.userType(), QMetaType::UInt);
    EXPECT_EQ(pushed.toUInt(), newest);
    epilogue(versionArchive, pair);
    EXPECT_EQ(versionArchive.stackSize(), 1u);
}

} // namespace
} // namespace nkqtbase::test
