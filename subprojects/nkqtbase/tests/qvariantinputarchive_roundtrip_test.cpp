// What the value output archive writes, the value input archive reads back:
// records, sequences, optionals, class versions and references.

#include "inputarchive_fixtures.h"

#include <nkqtbase/qvariantoutputarchive.h>

#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace nkqtbase::test {
namespace {

// A versioned row whose reading records the version it was read with.
struct VersionedRow {
    Row row;
    std::vector<Pair2> pairs;
    std::optional<std::vector<Row>> children;
    std::uint32_t readVersion = 0;

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        readVersion = version;
        ar(cereal::make_nvp("row", row), cereal::make_nvp("pairs", pairs), cereal::make_nvp("children", children));
    }

    bool operator==(const VersionedRow& other) const
    {
        return row == other.row && pairs == other.pairs && children == other.children;
    }
};

using RefOut
    = QVariantOutputArchive<TestReferencer, detail::AlwayFalseImpl, detail::AlwayFalseImpl, RefuseNull, false, false>;

template <class Out, class T> QVariant written(const T& value, typename Out::ReferencerType* referencer = nullptr)
{
    QVariant tree;
    {
        Out archive(tree, referencer);
        archive(value);
    }
    return tree;
}

std::vector<VersionedRow> sampleRows()
{
    std::vector<VersionedRow> rows(3);
    rows[0].row = Row { 1, "first", 0.5, true, 2.5, { 1, 2 }, Align::center };
    rows[0].pairs = { { 1, 2 }, { 3, 4 } };
    rows[1].row = Row { 2, "", 0.0, false, std::nullopt, {}, Align::right };
    rows[1].children = std::vector<Row> { Row { 3, "child", 1.0, true, std::nullopt, { 9 }, Align::left } };
    rows[2].children = std::vector<Row> {};
    return rows;
}

TEST(QVariantInputArchiveRoundTrip, RowsComeBackAsWritten)
{
    const auto rows = sampleRows();
    const QVariant tree = written<PlainTrue<QVariantOutputArchive>>(rows);

    // The version stands in the first row only, and every row reads with it.
    const auto list = tree.toList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].toMap().value("serialization_version"), QVariant(5u));
    EXPECT_FALSE(list[1].toMap().contains("serialization_version"));

    const auto versioned = loadAs<std::vector<VersionedRow>, PlainTrueIn>(tree);
    EXPECT_EQ(versioned, rows);
    for (const auto& row : versioned) {
        EXPECT_EQ(row.readVersion, 5u);
    }

    // Written without versions, the rows read in their newest form.
    const auto plain = loadAs<std::vector<VersionedRow>>(written<Plain<QVariantOutputArchive>>(rows));
    EXPECT_EQ(plain, rows);
    EXPECT_EQ(plain[0].readVersion, 4294967295u);
}

TEST(QVariantInputArchiveRoundTrip, AnEnumValueOutsideItsTableDoesNotComeBack)
{
    Row row;
    row.align = static_cast<Align>(7);
    std::vector<Row> rows { row };
    const QVariant tree = written<PlainTrue<QVariantOutputArchive>>(rows);
    EXPECT_EQ(tree.toList()[0].toMap().value("align"), QVariant(QString("")));
    EXPECT_EQ(failureOf([&] { loadAs<std::vector<Row>, PlainTrueIn>(tree); }), "Error loading NKenum: bad string");
}

TEST(QVariantInputArchiveRoundTrip, ReferencesResolveToTheWrittenObjects)
{
    TestReferencer referencer;
    const auto first = std::make_shared<const Body>(Body { 1 });
    const auto second = std::make_shared<const Body>(Body { 2 });
    const std::vector<std::shared_ptr<const Body>> bodies { first, nullptr, second, first };

    const QVariant tree = written<RefOut>(bodies, &referencer);
    EXPECT_EQ(referencer.size(), 2u);
    EXPECT_EQ(tree.toList()[1].toMap().value("_referenceId"), QVariant(-1));

    EXPECT_EQ((loadAs<std::vector<std::shared_ptr<const Body>>, RefNullIn>(tree, &referencer)), bodies);
    EXPECT_EQ(failureOf([&] { loadAs<std::vector<std::shared_ptr<const Body>>, RefIn>(tree, &referencer); }),
        "Error loading invalid shared_ptr");
    EXPECT_EQ(referencer.size(), 2u);
}

} // namespace
} // namespace nkqtbase::test

CEREAL_CLASS_VERSION(nkqtbase::test::VersionedRow, 5);
