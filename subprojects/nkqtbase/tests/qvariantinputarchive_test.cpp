// The value input archive's node stack and the order in which loads walk a tree:
// records, sequences, optionals, and the caller's tree left as it was.

#include "inputarchive_fixtures.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <cereal/types/base_class.hpp>
#include <cereal/types/utility.hpp>
#include <gtest/gtest.h>

#include <variant>

namespace nkqtbase::test {
namespace {

using Cursor = PlainIn::ListCursor;

struct IntsHolder {
    std::vector<int> values;
    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("values", values)); }
};

struct OptionalHolder {
    std::optional<int> value = 42;
    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("value", value)); }
};

struct Required {
    int value = 0;
    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("value", value)); }
};

struct Leaves {
    QVariantMap map;
    QString text;
    QByteArray bytes;
    template <class Archive> void serialize(Archive& ar) { ar(map, text, bytes); }
};

struct RowsUnnamed {
    Row first;
    std::vector<Row> middle;
    Row last;
    template <class Archive> void serialize(Archive& ar) { ar(first, middle, last); }
};

struct Deduction {
    double value = 0.0;
    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("value", value)); }
};

// Keeps its base part among its own members.
struct InlineChoice : Deduction {
    int die = 0;
    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::base_class<Deduction>(this), cereal::make_nvp("die", die));
    }
};

// Keeps its base part under a name of its own.
struct NamedChoice : Deduction {
    int die = 0;
    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("baseClass", cereal::base_class<Deduction>(this)), cereal::make_nvp("die", die));
    }
};

// A copy that shares no list or map with the original.
QVariant deepCopy(const QVariant& value)
{
    if (value.userType() == QMetaType::QVariantList) {
        QVariantList copy;
        for (const auto& element : value.toList()) {
            copy.append(deepCopy(element));
        }
        return copy;
    }
    if (value.userType() == QMetaType::QVariantMap) {
        QVariantMap copy;
        const auto map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            copy.insert(it.key(), deepCopy(it.value()));
        }
        return copy;
    }
    return value;
}

TEST(QVariantInputArchiveStack, NavigatesMapsAndLists)
{
    PlainIn archive(QVariantMap { { "xs", QVariantList { 1, 2 } }, { "n", 3 } });
    EXPECT_EQ(archive.stackSize(), 1u);
    EXPECT_FALSE(archive.endOfList());
    EXPECT_EQ(failureOf([&] { (void)archive.parentIsMap(); }), "Stack too small");
    EXPECT_EQ(failureOf([&] { (void)archive.parentIsList(); }), "Stack too small");
    archive.nextListElement(); // only the root: nothing happens
    EXPECT_EQ(archive.stackSize(), 1u);

    ASSERT_TRUE(archive.enterMap());
    EXPECT_TRUE(archive.enterMap()); // a map node stays a map node
    EXPECT_FALSE(archive.enterList());

    archive.stackPush("xs", false);
    EXPECT_TRUE(archive.parentIsMap());
    ASSERT_TRUE(archive.enterList());
    EXPECT_TRUE(archive.enterList());
    EXPECT_FALSE(archive.enterMap());
    archive.stackPush();
    EXPECT_TRUE(archive.parentIsList());
    EXPECT_EQ(std::get<QVariant>(archive.top()), QVariant(1));
    archive.nextListElement();
    EXPECT_EQ(std::get<QVariant>(archive.top()), QVariant(2));
    archive.nextListElement(); // last element read: the cursor is on top again
    ASSERT_TRUE(std::holds_alternative<Cursor>(archive.top()));
    EXPECT_EQ(std::get<Cursor>(archive.top()).index, 2);
    EXPECT_FALSE(archive.endOfList());
    archive.stackPush(); // nothing left
    EXPECT_TRUE(archive.endOfList());
    EXPECT_EQ(archive.stackSize(), 2u); // root map and the member's cursor
    archive.stackPop();

    // The same name can be entered again; an absent optional entry reads as nothing.
    archive.stackPush("n", false);
    archive.stackPop();
    archive.stackPush("n", false);
    EXPECT_EQ(std::get<QVariant>(archive.top()), QVariant(3));
    archive.stackPop();
    archive.stackPush("missing", true);
    EXPECT_FALSE(std::get<QVariant>(archive.top()).isValid());
    archive.stackPop();

    archive.stackPop(); // the root too
    EXPECT_EQ(archive.stackSize(), 0u);
    EXPECT_EQ(failureOf([&] { (void)archive.top(); }), "Stack empty");
}

TEST(QVariantInputArchiveStack, EnterListAndEnterMapByNodeValue)
{
    struct Case {
        const char* what;
        QVariant value;
        bool list;
        bool map;
    };
    const Case cases[] = {
        { "list", QVariantList { 1 }, true, false },
        { "empty list", QVariantList {}, true, false },
        { "string list", QStringList { "a", "b" }, true, false },
        { "empty string list", QStringList {}, false, false },
        { "map", QVariantMap { { "a", 1 } }, false, true },
        { "empty map", QVariantMap {}, false, true },
        { "hash", QVariantHash { { "a", 1 } }, false, true },
        { "number", 5, false, false },
        { "text", QString("abc"), false, false },
        { "invalid", QVariant(), false, false },
    };
    for (const auto& c : cases) {
        PlainIn listArchive(c.value);
        EXPECT_EQ(listArchive.enterList(), c.list) << c.what;
        EXPECT_EQ(std::holds_alternative<Cursor>(listArchive.top()), c.list) << c.what;
        PlainIn mapArchive(c.value);
        EXPECT_EQ(mapArchive.enterMap(), c.map) << c.what;
        EXPECT_EQ(std::holds_alternative<QVariantMap>(mapArchive.top()), c.map) << c.what;
    }
}

TEST(QVariantInputArchiveStack, ListSizeCountsTheWholeListOnlyRightAfterEnteringIt)
{
    PlainIn archive(QVariantList { 4, 5, 6 });
    EXPECT_EQ(archive.listSize(), 0); // nothing entered yet
    archive.enterSequence();
    EXPECT_EQ(archive.listSize(), 3);
    archive.nextListElement();
    EXPECT_EQ(archive.listSize(), 3); // the total, not what is left

    PlainIn empty(QVariantList {});
    empty.enterSequence();
    EXPECT_TRUE(empty.endOfList());
    EXPECT_EQ(empty.listSize(), 0);

    // A non-list element of an outer list is no list of its own.
    PlainIn nested(QVariantList { 5, 7 });
    nested.enterSequence();
    nested.enterSequence();
    EXPECT_EQ(nested.listSize(), 0);
}

TEST(QVariantInputArchive, ReadsRecordsAndSequences)
{
    const QVariantMap first { { "count", 3 }, { "name", "left" }, { "weight", 1.5 }, { "active", true },
        { "price", 9.25 }, { "ids", QVariantList { 7, 8 } }, { "align", "center" } };
    const QVariantMap second { { "count", 4 }, { "name", "right" }, { "weight", 2 }, { "active", false },
        { "ids", QVariantList {} }, { "align", "right" } };
    const auto rows = loadAs<std::vector<Row>>(QVariantList { first, second });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (Row { 3, "left", 1.5, true, 9.25, { 7, 8 }, Align::center }));
    EXPECT_EQ(rows[1], (Row { 4, "right", 2.0, false, std::nullopt, {}, Align::right }));

    // A record written without member names is a list of its values.
    EXPECT_EQ(loadAs<Pair2>(QVariantList { 1, 2 }), (Pair2 { 1, 2 }));
    EXPECT_EQ(loadAs<std::vector<Pair2>>(QVariantList { QVariantList { 1, 2 }, QVariantList { 3, 4 } }),
        (std::vector<Pair2> { { 1, 2 }, { 3, 4 } }));

    const auto pair = loadAs<std::pair<int, std::string>>(QVariantMap { { "first", 1 }, { "second", "one" } });
    EXPECT_EQ(pair, (std::pair<int, std::string> { 1, "one" }));
}

TEST(QVariantInputArchive, ReadsBasePartsWhereTheRecordKeepsThem)
{
    const auto inlined = loadAs<std::vector<InlineChoice>>(QVariantList {
        QVariantMap { { "value", 1.5 }, { "die", 1 } }, QVariantMap { { "value", 2.5 }, { "die", 2 } } });
    ASSERT_EQ(inlined.size(), 2u);
    EXPECT_EQ(inlined[0].value, 1.5);
    EXPECT_EQ(inlined[0].die, 1);
    EXPECT_EQ(inlined[1].value, 2.5);
    EXPECT_EQ(inlined[1].die, 2);

    const auto named = loadAs<std::vector<NamedChoice>>(
        QVariantList { QVariantMap { { "baseClass", QVariantMap { { "value", 3.5 } } }, { "die", 3 } },
            QVariantMap { { "baseClass", QVariantMap { { "value", 4.5 } } }, { "die", 4 } } });
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[0].value, 3.5);
    EXPECT_EQ(named[1].value, 4.5);
    EXPECT_EQ(named[1].die, 4);
}

TEST(QVariantInputArchive, LeavesTheRootAsTheOnlyNodeAfterALoad)
{
    std::vector<Row> rows;
    PlainIn archive(QVariantList { QVariantMap { { "count", 1 }, { "name", "a" }, { "weight", 0 }, { "active", false },
        { "ids", QVariantList { 1 } }, { "align", "left" } } });
    archive(rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(archive.stackSize(), 1u);
    EXPECT_TRUE(std::holds_alternative<Cursor>(archive.top()));
}

TEST(QVariantInputArchive, SequenceFromWhatIsNoListIsEmpty)
{
    using Ints = std::vector<int>;
    struct Case {
        const char* what;
        QVariant value;
        Ints expected;
    };
    const Case cases[] = {
        { "empty list", QVariantList {}, {} },
        { "number", 5, {} },
        { "text", QString("1,2"), {} },
        { "empty string list", QStringList {}, {} },
        { "string list", QStringList { "4", "x" }, { 4, 0 } },
        { "map", QVariantMap { { "a", 1 } }, {} },
        { "invalid", QVariant(), {} },
        { "list", QVariantList { 1, "2", 3.0 }, { 1, 2, 3 } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(loadAs<Ints>(c.value), c.expected) << c.what << " at the root";
        EXPECT_EQ(loadAs<IntsHolder>(QVariantMap { { "values", c.value } }).values, c.expected)
            << c.what << " as a member";
    }
}

TEST(QVariantInputArchive, NonListElementsOfAListAreEmptySequences)
{
    using Nested = std::vector<std::vector<int>>;
    // Each element is its own sequence; a number never takes the outer list's length.
    EXPECT_EQ(loadAs<Nested>(QVariantList { 5, 7, 9 }), (Nested { {}, {}, {} }));
    EXPECT_EQ(loadAs<Nested>(QVariantList { 5, QVariantList { 1, 2 } }), (Nested { {}, { 1, 2 } }));
    EXPECT_EQ(loadAs<Nested>(QVariantList { QVariantList { 1, 2 }, QVariantList {}, QVariantList { 3 } }),
        (Nested { { 1, 2 }, {}, { 3 } }));
    EXPECT_EQ(loadAs<Nested>(QVariantList { QVariantList {}, 4, QVariantList { 5 } }), (Nested { {}, {}, { 5 } }));
}

TEST(QVariantInputArchive, OptionalIsEmptyWhenAbsentOrNull)
{
    using Holder = OptionalHolder;
    EXPECT_EQ(loadAs<Holder>(QVariantMap {}).value, std::nullopt);
    EXPECT_EQ(loadAs<Holder>(QVariantMap { { "value", QVariant() } }).value, std::nullopt);
    EXPECT_EQ(loadAs<Holder>(QVariantMap { { "value", QVariant(QString()) } }).value, std::nullopt);
    EXPECT_EQ(loadAs<Holder>(QVariantMap { { "value", 7 } }).value, 7);

    // Inside a list an empty optional still moves on to the next element.
    using Optionals = std::vector<std::optional<int>>;
    EXPECT_EQ(loadAs<Optionals>(QVariantList { 1, QVariant(), 3 }), (Optionals { 1, std::nullopt, 3 }));
    using OptionalRows = std::vector<std::optional<Pair2>>;
    EXPECT_EQ(loadAs<OptionalRows>(QVariantList { QVariant(), QVariantList { 1, 2 } }),
        (OptionalRows { std::nullopt, Pair2 { 1, 2 } }));

    // A required member is no optional.
    EXPECT_EQ(failureOf([] { loadAs<Required>(QVariantMap {}); }), "stackPush: No name \"value\" in map");
    EXPECT_EQ(failureOf([] {
        loadAs<Required>(QVariantMap { { "Value", 1 } });
    }),
        "stackPush: No name \"value\" in map");
}

TEST(QVariantInputArchive, LeavesTheCallersTreeUnchanged)
{
    const QVariantMap row { { "count", 1 }, { "name", "a" }, { "weight", 0.5 }, { "active", true },
        { "ids", QVariantList { 1, 2, 3 } }, { "align", "center" } };
    const QVariant tree = QVariantList { row, QVariantList { row, row }, row };
    const QVariant retained = tree; // shares every list and map with `tree`
    const QVariant expected = deepCopy(tree);

    const auto shape = loadAs<RowsUnnamed>(retained);
    EXPECT_EQ(shape.middle.size(), 2u);
    EXPECT_EQ(shape.last.ids, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(retained, expected);
    EXPECT_EQ(tree, expected);

    // A failing load leaves it unchanged too.
    const QVariant broken = QVariantList { row, QVariantMap { { "count", 1 } } };
    const QVariant brokenExpected = deepCopy(broken);
    EXPECT_EQ(failureOf([&] { loadAs<std::vector<Row>>(broken); }), "stackPush: No name \"name\" in map");
    EXPECT_EQ(broken, brokenExpected);
}

TEST(QVariantInputArchive, SharesLeafDataWithTheTreeInsteadOfCopying)
{
    const QVariantMap inner { { "k", QVariantList { 1, 2 } } };
    const QString text = QStringLiteral("shared text");
    const QByteArray bytes("\x01\x02\x03", 3);
    const QVariant tree = QVariantList { inner, text, bytes };
    const auto leaves = loadAs<Leaves>(tree);
    EXPECT_TRUE(leaves.map.isSharedWith(inner));
    EXPECT_EQ(leaves.text.constData(), text.constData());
    EXPECT_EQ(leaves.bytes.constData(), bytes.constData());
}

} // namespace
} // namespace nkqtbase::test
