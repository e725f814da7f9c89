// The value output archive: the shapes of the script value form, class
// versions, the node operations, and references to shared objects.
#include <nkcore/nkenum/nkenum.h>
#include <nkqtbase/archiveconfigurations.h>
#include <nkqtbase/qvariantoutputarchive.h>
#include <nkqtbase/sharedptrreferencer.h>

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cereal/types/array.hpp>
#include <cereal/types/utility.hpp>
#include <cereal/types/vector.hpp>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace nkqtbase_test {

// Serializes small sample types into QVariant trees through the output archive and compares each
// tree with an expected text. write() runs an archive over the given values and returns the tree
// once the archive is gone, since the result is stored by the archive's destructor; describe()
// turns the tree into text that keeps value types apart. The two case tables feed these helpers,
// while the later tests drive the archive's node stack by hand or pass it a referencer that hands
// out ids for shared pointers. The sample types differ in exactly the traits that change the
// written shape: named, unnamed, optional, absent or versioned members.
enum class Align : std::int32_t { left, center, right };
inline constexpr nkenum::Entry<Align> alignNames[]
    = { { Align::left, "left" }, { Align::center, "center" }, { Align::right, "right" } };
// The argument only selects the overload for this enum; its value is never read.
constexpr std::span<const nkenum::Entry<Align>> enumEntries(Align)
{
    return alignNames;
}

// One named member makes the node a map, so Point { 1 } becomes {a: 1}.
struct Point {
    int a = 0;
    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("a", a)); }
};

// Touches the archive not at all, so nothing marks the node as a map and the expected form is an
// empty list, [].
struct Empty {
    template <class Archive> void serialize(Archive&) { }
};

// An empty optional under a name leaves no key behind, yet the record stays a map: {} when both
// are empty, unlike the [] of Empty.
struct Optionals {
    std::optional<int> x;
    std::optional<QString> y;
    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("x", x), cereal::make_nvp("y", y)); }
};

// Members without names are written by position, which makes the record a list: [1, 2.5d].
struct Unnamed {
    int a = 0;
    double b = 0;
    template <class Archive> void serialize(Archive& ar) { ar(a, b); }
};

// The second value replaces the first under the same key, so {a: 2} is expected and not a failure.
struct Twice {
    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("a", 1), cereal::make_nvp("a", 2)); }
};

struct Vector3 {
    std::array<double, 3> entries {};
    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("entries", entries)); }
};

// Mixes a record, a list, an enum and a variant under names. An empty variant keeps its key with
// an invalid value, whereas an empty optional loses its key.
struct Nested {
    Point inner;
    std::vector<int> numbers;
    Align align = Align::left;
    std::variant<std::monostate, double> maybe;
    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("inner", inner), cereal::make_nvp("numbers", numbers), cereal::make_nvp("align", align),
            cereal::make_nvp("maybe", maybe));
    }
};

// The base part is written under a name of its own, so its members land in a nested map and cannot
// collide with those of the derived record.
struct Derived : Point {
    QString c;
    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("baseClass", cereal::base_class<Point>(this)), cereal::make_nvp("c", c));
    }
};

struct Held {
    QVariantMap values;
    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("values", values)); }
};

// Alternatives of a tagged variant, named by Shape.
enum class Shape : std::int32_t { line, arc };
inline constexpr nkenum::Entry<Shape> shapeNames[] = { { Shape::line, "line" }, { Shape::arc, "arc" } };
constexpr std::span<const nkenum::Entry<Shape>> enumEntries(Shape)
{
    return shapeNames;
}

struct Line {
    double length = 0;
    template <class Archive> void serialize(Archive& ar) { ar(cereal::make_nvp("length", length)); }
};
using Segment = std::variant<Line, Empty>;

// The second parameter of serialize receives the number registered with CEREAL_CLASS_VERSION
// below. It is ignored here; the tests only look at whether and where it is written.
struct Versioned {
    int v = 0;
    template <class Archive> void serialize(Archive& ar, std::uint32_t) { ar(cereal::make_nvp("v", v)); }
};

struct OtherVersioned {
    template <class Archive> void serialize(Archive&, std::uint32_t) { }
};

// Written like a user-table row: its version goes into every script value.
struct Row {
    QString id;
    template <class Archive> void serialize(Archive& ar, std::uint32_t) { ar(cereal::make_nvp("id", id)); }
};

// Has no serialize function, because the tests write only references to it and never its content.
struct Foo {
    int n = 0;
};
struct Bar { };

} // namespace nkqtbase_test

// These registrations specialize cereal templates and so must stand at global scope, before a
// version is first asked for. The numbers 3, 7 and 0 differ so that an expected tree shows whose
// version was written, and 0 shows that a zero version is written too.
CEREAL_CLASS_VERSION(nkqtbase_test::Versioned, 3)
CEREAL_CLASS_VERSION(nkqtbase_test::OtherVersioned, 7)
CEREAL_CLASS_VERSION(nkqtbase_test::Row, 0)

template <> struct nkqtbase::VariantTag<nkqtbase_test::Segment> {
    using type = nkqtbase_test::Shape;
};

// Opts Row into writing its version even through PlainOut, where Versioned gets none.
template <> struct nkqtbase::WritesClassVersion<nkqtbase_test::Row> : std::true_type {
};

namespace {

using namespace nkqtbase_test;
using nkqtbase::detail::AlwayFalseImpl;

// Takes the place of AlwayFalseImpl as the fourth archive argument in RefOut and FixedOut, the
// archives that write shared pointers as reference records.
template <class T> struct AlwaysTrue : std::true_type {
};

using PlainOut = nkqtbase::QVariantOutputArchive<nkqtbase::SharedPtrReferencer<>, AlwayFalseImpl, AlwayFalseImpl,
    AlwayFalseImpl, false, false>;
using VersionsOut = nkqtbase::PlainTrue<nkqtbase::QVariantOutputArchive>;
using Referencer = nkqtbase::SharedPtrReferencer<Foo, Bar>;
using RefOut = nkqtbase::QVariantOutputArchive<Referencer, AlwayFalseImpl, AlwayFalseImpl, AlwaysTrue, false, false>;

// A tree as text that tells the kinds apart: 1 is Int, 1u UInt, 1d Double.
std::string describe(const QVariant& value)
{
    // type() returns a QVariant enumerator while the labels come from QMetaType; the cast to int
    // lets both meet in one switch and also lets ids of other types reach the default branch.
    switch (static_cast<int>(value.type())) {
    case QMetaType::UnknownType:
        return "invalid";
    case QMetaType::Bool:
        return value.toBool() ? "true" : "false";
    case QMetaType::Int:
        return std::to_string(value.toInt());
    case QMetaType::UInt:
        return std::to_string(value.toUInt()) + "u";
    case QMetaType::Double:
        // QString::number drops a trailing ".0" and keeps six significant digits. The suffix
        // therefore tells 2d from the integer 2, but doubles that differ only beyond the sixth
        // digit would print alike.
        return QString::number(value.toDouble()).toStdString() + "d";
    case QMetaType::QString:
        return "\"" + value.toString().toStdString() + "\"";
    case QMetaType::QByteArray:
        return "bytes(" + value.toByteArray().toStdString() + ")";
    case QMetaType::QVariantList: {
        std::string text = "[";
        for (const auto& element : value.toList()) {
            // A length above 1 means that an element already follows the opening bracket, so the
            // first one gets no comma. This works because describe never returns an empty text.
            text += (text.size() > 1 ? ", " : "") + describe(element);
        }
        return text + "]";
    }
    case QMetaType::QVariantMap: {
        std::string text = "{";
        // toMap() returns a copy. Calling begin() and end() on two separate results would compare
        // iterators of different temporaries, so one copy is held for the whole loop.
        const auto map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            text += (text.size() > 1 ? ", " : "") + it.key().toStdString() + ": " + describe(it.value());
        }
        return text + "}";
    }
    default:
        // The type name keeps less common types apart: a qlonglong 7 prints as qlonglong(7), not
        // as 7. A type that has no text conversion prints empty parentheses.
        return std::string(value.typeName()) + "(" + value.toString().toStdString() + ")";
    }
}

// Each call uses an archive of its own, so version tracking starts afresh. All values of one call
// go into the same archive.
template <class Archive = PlainOut, class... Ts> QVariant write(const Ts&... values)
{
    QVariant result;
    {
        // The inner block destroys the archive before the return statement reads the result;
        // without it the value could be returned before the destructor has stored the tree.
        Archive archive(result);
        // With no values the archive is created and destroyed untouched, which is the "nothing
        // written" case and gives an invalid QVariant.
        if constexpr (sizeof...(Ts) > 0) {
            archive(values...);
        }
    }
    return result;
}

// The value is held as a callable, so the archive runs inside the test body and not while the
// static table is being built.
struct FormCase {
    const char* what;
    std::function<QVariant()> write;
    std::string expected;
};

class ScriptValueForm : public ::testing::TestWithParam<FormCase> { };

TEST_P(ScriptValueForm, WritesTheExpectedTree)
{
    EXPECT_EQ(describe(GetParam().write()), GetParam().expected);
}

// The first field becomes the test name after its punctuation is replaced, so two entries must not
// differ in punctuation alone.
const FormCase formCases[] = {
    { "nothing written", [] { return write(); }, "invalid" },
    { "int", [] { return write(5); }, "5" },
    { "unsigned", [] { return write(5u); }, "5u" },
    { "double", [] { return write(2.5); }, "2.5d" },
    { "bool", [] { return write(true); }, "true" },
    { "utf-8 string",
        [] {
            // The literal is split because a hex escape takes every hex digit that follows:
            // without the break, the final e would be read as part of \x9f.
            return write(std::string("gr\xc3\xbc\xc3\x9f"
                                     "e"));
        },
        "\"grüße\"" },
    { "QString", [] { return write(QString("text")); }, "\"text\"" },
    { "byte array", [] { return write(QByteArray("ab")); }, "bytes(ab)" },
    { "held QVariant", [] { return write(QVariant(qlonglong(7))); }, "qlonglong(7)" },
    { "held map",
        [] {
            return write(QVariantMap { { "k", 1 } });
        },
        "{k: 1}" },
    { "monostate", [] { return write(std::monostate {}); }, "invalid" },
    { "record", [] { return write(Point { 1 }); }, "{a: 1}" },
    { "record without members", [] { return write(Empty {}); }, "[]" },
    { "record of empty optionals", [] { return write(Optionals {}); }, "{}" },
    { "record with one optional",
        [] {
            // Only x holds a value, so y leaves no key.
            return write(Optionals { 3, std::nullopt });
        },
        "{x: 3}" },
    { "record without names",
        [] {
            return write(Unnamed { 1, 2.5 });
        },
        "[1, 2.5d]" },
    { "member named twice", [] { return write(Twice {}); }, "{a: 2}" },
    { "empty sequence", [] { return write(std::vector<int> {}); }, "[]" },
    { "sequence of records",
        [] {
            return write(std::vector<Point> { { 1 }, { 2 } });
        },
        "[{a: 1}, {a: 2}]" },
    { "sequence of sequences",
        [] {
            return write(std::vector<std::vector<int>> { { 1 }, {}, { 2, 3 } });
        },
        "[[1], [], [2, 3]]" },
    { "sequence of empty records", [] { return write(std::vector<Empty>(2)); }, "[[], []]" },
    { "sequence with empty elements",
        [] {
            // In a list an empty optional keeps its place as an invalid element, so the 3 stays at
            // index 2. Under a name it would have vanished.
            return write(std::vector<std::optional<int>> { 1, std::nullopt, 3 });
        },
        "[1, invalid, 3]" },
    { "pair",
        [] {
            return write(std::pair<int, QString> { 1, "x" });
        },
        "{first: 1, second: \"x\"}" },
    { "fixed array",
        [] {
            return write(Vector3 { { 1, 2, 3 } });
        },
        "{entries: [1d, 2d, 3d]}" },
    { "enum", [] { return write(Align::center); }, "\"center\"" },
    { "enum outside its table", [] { return write(static_cast<Align>(3)); }, "\"\"" },
    { "sequence of enums",
        [] {
            return write(std::vector<Align> { Align::left, Align::right });
        },
        "[\"left\", \"right\"]" },
    { "empty optional", [] { return write(std::optional<int> {}); }, "invalid" },
    { "optional with value", [] { return write(std::optional<Point> { Point { 4 } }); }, "{a: 4}" },
    { "value-or-nothing, nothing", [] { return write(std::variant<std::monostate, double> {}); }, "invalid" },
    { "value-or-nothing, value", [] { return write(std::variant<std::monostate, double> { 1.5 }); }, "1.5d" },
    { "tagged variant", [] { return write(Segment { Line { 2 } }); }, "{content: {length: 2d}, type: \"line\"}" },
    { "tagged variant without content members", [] { return write(Segment { Empty {} }); },
        "{content: [], type: \"arc\"}" },
    { "sequence of tagged variants",
        [] {
            // The tag is the Shape entry of the alternative: index 0 gives "line", index 1 gives
            // "arc". The content key is present even when the alternative writes nothing.
            return write(std::vector<Segment> { Line { 1 }, Empty {} });
        },
        "[{content: {length: 1d}, type: \"line\"}, {content: [], type: \"arc\"}]" },
    { "nested members",
        [] {
            // QVariantMap sorts its keys, so align comes first in the text although serialize
            // writes inner first.
            return write(Nested { { 1 }, { 2, 3 }, Align::right, {} });
        },
        "{align: \"right\", inner: {a: 1}, maybe: invalid, numbers: [2, 3]}" },
    { "base part under a name",
        [] {
            // An aggregate lists its base first: the inner braces { { 1 } } fill the Point part,
            // then "c" fills the derived member.
            return write(Derived { { { 1 } }, "c" });
        },
        "{baseClass: {a: 1}, c: \"c\"}" },
};

// GoogleTest accepts only letters, digits and underscores in a parameter name, so "utf-8 string"
// becomes utf_8_string.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptValueForm, ::testing::ValuesIn(formCases), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.what; *c != '\0'; ++c) {
        // The cast is needed because isalnum is undefined for negative char values.
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
});

TEST(QVariantOutputArchive, ResultIsWrittenOnlyByTheDestructor)
{
    // Starting from a valid value makes an untouched result, 42, distinguishable from one that was
    // cleared early.
    QVariant result(42);
    {
        PlainOut archive(result);
        archive(Point { 1 });
        // Checked while the archive is still alive: the record is written, but the caller's
        // variable must not show it yet.
        EXPECT_EQ(describe(result), "42");
    }
    EXPECT_EQ(describe(result), "{a: 1}");

    // Writing nothing still replaces what the result held.
    {
        PlainOut archive(result);
    }
    EXPECT_FALSE(result.isValid());
}

TEST(QVariantOutputArchive, HeldContainersAreSharedNotCopied)
{
    const QVariantMap values { { "k", QVariantList { 1, 2 } } };
    const auto tree = write(Held { values });
    // isSharedWith compares the implicitly shared data, not the contents. An archive that rebuilt
    // the map entry by entry would give an equal tree and still fail here.
    EXPECT_TRUE(tree.toMap().value("values").toMap().isSharedWith(values));
    EXPECT_EQ(describe(QVariant(values)), "{k: [1, 2]}");
}

struct VersionCase {
    const char* what;
    std::function<QVariant()> write;
    std::string expected;
};

class ClassVersions : public ::testing::TestWithParam<VersionCase> { };

TEST_P(ClassVersions, FirstRecordOfEachTypeOnly)
{
    const auto tree = describe(GetParam().write());
    EXPECT_EQ(tree, GetParam().expected);
    // Guards against cereal's own key for the version showing up beside or instead of
    // serialization_version.
    EXPECT_EQ(tree.find("cereal_class_version"), std::string::npos);
}

const VersionCase versionCases[] = {
    { "with the flag, three records of one type",
        [] {
            // The version belongs to the type and is written once per archive, so only the first
            // of the three records carries 3u.
            return write<VersionsOut>(std::vector<Versioned> { { 1 }, { 2 }, { 3 } });
        },
        "[{serialization_version: 3u, v: 1}, {v: 2}, {v: 3}]" },
    { "without the flag",
        [] {
            return write(std::vector<Versioned> { { 1 }, { 2 } });
        },
        "[{v: 1}, {v: 2}]" },
    { "with the flag, each type once",
        [] {
            // This variant has no VariantTag, so its alternatives appear bare, without type and
            // content. The version alone turns the first OtherVersioned into a map; the second
            // writes nothing and falls back to [].
            return write<VersionsOut>(std::vector<std::variant<Versioned, OtherVersioned>> {
                Versioned { 1 }, OtherVersioned {}, Versioned { 2 }, OtherVersioned {} });
        },
        "[{serialization_version: 3u, v: 1}, {serialization_version: 7u}, {v: 2}, []]" },
    { "rows without the flag, version 0, across two tables",
        [] {
            // The second table shows that tracking spans the whole archive: row "c" opens a new
            // list but carries no version, as "a" already did.
            return write(std::vector<std::vector<Row>> { { { "a" }, { "b" } }, { { "c" } } });
        },
        "[[{id: \"a\", serialization_version: 0u}, {id: \"b\"}], [{id: \"c\"}]]" },
    { "rows: an empty table writes no version", [] { return write(std::vector<Row> {}); }, "[]" },
};

INSTANTIATE_TEST_SUITE_P(Cases, ClassVersions, ::testing::ValuesIn(versionCases));

// Drives the stack directly: push opens an empty node on top, the start and write calls fill the
// top node, and the pop calls move it into the node below. Each push needs one matching pop.
TEST(QVariantOutputArchive, NodeOperations)
{
    QVariant result;
    {
        PlainOut archive(result);
        archive.startMap();

        // An empty node popped into a map leaves the invalid QVariant under the key.
        archive.push();
        archive.stackPopIntoMap("empty");

        archive.push();
        archive.startList();
        archive.push();
        archive.stackPopIntoList(); // empty: appends nothing
        archive.push();
        // An explicit null is a written value and is appended as an invalid element, unlike the
        // untouched node popped just before. The finished list is [invalid, {x: 1}].
        archive.writeNull();
        archive.stackPopIntoList();
        archive.push();
        archive.startMap();
        archive.push();
        archive.writeValue(QVariant(1));
        archive.stackPopIntoMap("x");
        archive.stackPopIntoList();
        archive.stackPopIntoMap("list");

        // Starting a map again replaces the one there.
        archive.push();
        archive.startMap();
        archive.push();
        archive.stackPopIntoMap("gone");
        // Drops the key "gone" along with the first map, so "fresh" ends up as {}.
        archive.startMap();
        archive.stackPopIntoMap("fresh");

        // An inline map replaces the node below; an inline value goes into the list below.
        archive.push();
        archive.startList();
        archive.push();
        archive.writeValue(QVariant(7)); // leaves an empty node for the next element
        archive.writeNull();
        // The null joins the 7 in the list below, giving [7, invalid].
        archive.stackPopInline();
        archive.stackPopIntoMap("inlinedValue");
        archive.push();
        archive.startList();
        archive.push();
        archive.startMap();
        archive.push();
        archive.writeNull();
        archive.stackPopIntoMap("m");
        // The node below was started as a list, but the map takes its place, so "inlinedMap" holds
        // {m: invalid} and no list around it.
        archive.stackPopInline();
        archive.stackPopIntoMap("inlinedMap");
        // Only the root may remain; another number would mean that a push and a pop do not match.
        EXPECT_EQ(archive.stackSize(), 1u);
    }
    EXPECT_EQ(describe(result),
        "{empty: invalid, fresh: {}, inlinedMap: {m: invalid}, inlinedValue: [7, invalid], "
        "list: [invalid, {x: 1}]}");
}

// In each case the node below the top is missing or of the wrong kind for the operation. The
// failure must surface as std::bad_variant_access instead of silently changing the tree.
TEST(QVariantOutputArchive, NodeOperationsOnTheWrongNodeFail)
{
    const std::vector<std::pair<const char*, std::function<void(PlainOut&)>>> cases = {
        { "pop into map from the root", [](PlainOut& a) { a.stackPopIntoMap("k"); } },
        { "pop into map above a list",
            [](PlainOut& a) {
                a.startList();
                a.push();
                a.stackPopIntoMap("k");
            } },
        { "pop a value into a map",
            [](PlainOut& a) {
                a.startMap();
                a.push();
                a.writeNull();
                a.stackPopIntoList();
            } },
        { "inline a value above a map",
            [](PlainOut& a) {
                a.startMap();
                a.push();
                a.writeNull();
                a.stackPopInline();
            } },
        { "reserve above a map",
            [](PlainOut& a) {
                a.startMap();
                a.push();
                a.reserveList(3);
            } },
        { "reserve at the root", [](PlainOut& a) { a.reserveList(3); } },
    };
    for (const auto& [what, operation] : cases) {
        QVariant result;
        // A new archive for each case keeps a half-built stack from reaching the next one. The
        // result is declared first because the archive writes to it when destroyed.
        PlainOut archive(result);
        EXPECT_THROW(operation(archive), std::bad_variant_access) << what;
    }
}

TEST(SharedPtrReferencer, OneIdCounterForAllTypes)
{
    Referencer referencer;
    const auto foo = std::make_shared<const Foo>();
    const auto bar = std::make_shared<const Bar>();
    // The aliasing constructor gives a separate shared_ptr object with the same address, so
    // reference() must find the entry by address and return 1 again.
    const std::shared_ptr<const Foo> sameFoo(foo, foo.get());

    EXPECT_EQ(referencer.reference(foo), 1);
    // Gets 2 although it is the first Bar: the types have separate sequences but share one
    // counter.
    EXPECT_EQ(referencer.reference(bar), 2);
    EXPECT_EQ(referencer.reference(sameFoo), 1);
    EXPECT_EQ(referencer.size(), 2u);
    EXPECT_EQ(referencer.nextId(), 3);

    EXPECT_EQ(referencer.findId(foo), 1);
    // foo is still alive, so the new object has another address. Looking it up must not register
    // it, which the size check further down confirms.
    EXPECT_EQ(referencer.findId(std::make_shared<const Foo>()), std::nullopt);
    EXPECT_EQ(referencer.findPointer<Foo>(1), foo);
    // Ids are looked up in the sequence of the type asked for only.
    EXPECT_EQ(referencer.findPointer<Bar>(1), nullptr);
    EXPECT_EQ(referencer.findPointer<Foo>(2), nullptr);
    EXPECT_EQ(referencer.findPointer<Foo>(0), nullptr);

    // A null pointer yields -1 and takes up neither an entry nor an id.
    EXPECT_EQ(referencer.reference(std::shared_ptr<const Foo>()), -1);
    EXPECT_EQ(referencer.size(), 2u);

    nkqtbase::SharedPtrReferencer<> none;
    // With an empty type list no type counts as listed, and clear() and size() must still compile
    // and work.
    static_assert(!nkqtbase::SharedPtrReferencer<>::lists<Foo>);
    none.clear();
    EXPECT_EQ(none.size(), 0u);
}

TEST(SharedPtrReferencer, ClearDropsObjectsButNeverReusesIds)
{
    Referencer referencer;
    auto foo = std::make_shared<const Foo>();
    const std::weak_ptr<const Foo> watch = foo;
    referencer.reference(foo);
    // Gives up the test's own reference, so that only the referencer's entry can keep the object
    // alive.
    foo.reset();
    EXPECT_FALSE(watch.expired()); // the entry keeps the object alive

    referencer.clear();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(referencer.findPointer<Foo>(1), nullptr);
    // Continues at 2 after the clear, so an id 1 written earlier can never come to mean a
    // different object.
    EXPECT_EQ(referencer.reference(std::make_shared<const Foo>()), 2);

    // A fresh referencer starts again at 1.
    referencer = Referencer();
    EXPECT_EQ(referencer.nextId(), 1);
    EXPECT_EQ(referencer.size(), 0u);
}

TEST(QVariantOutputArchive, WritesReferences)
{
    Referencer referencer;
    const auto first = std::make_shared<const Foo>();
    const auto second = std::make_shared<const Foo>();
    // Covers a first sight, a null, a second object and a repeat; the ids expected in that order
    // are 1, -1, 2, 1.
    const std::vector<std::shared_ptr<const Foo>> foos { first, nullptr, second, first };

    QVariant result;
    {
        RefOut archive(result, &referencer);
        archive(foos);
    }
    // This is the typeid name of std::shared_ptr<const Foo> in the Itanium C++ ABI, with 13 and 3
    // as the lengths of the namespace and type names. Renaming or moving Foo changes it, and so
    // does a standard library that mangles shared_ptr differently.
    const std::string fooType = "St10shared_ptrIKN13nkqtbase_test3FooEE";
    const std::string ref = "{_referenceId: ";
    const std::string type = ", _type: \"" + fooType + "\"}";
    EXPECT_EQ(describe(result),
        "[" + ref + "1" + type + ", " + ref + "-1" + type + ", " + ref + "2" + type + ", " + ref + "1" + type + "]");
    EXPECT_EQ(referencer.size(), 2u);
    EXPECT_EQ(referencer.findPointer<Foo>(2), second);

    // A null pointer lists nothing, in a fresh referencer too.
    Referencer fresh;
    QVariant null;
    {
        RefOut archive(null, &fresh);
        archive(std::shared_ptr<const Bar>());
    }
    // The type is written even for a null pointer, since it comes from the static pointer type and
    // not from an object.
    EXPECT_EQ(describe(null), "{_referenceId: -1, _type: \"St10shared_ptrIKN13nkqtbase_test3BarEE\"}");
    EXPECT_EQ(fresh.size(), 0u);
    EXPECT_EQ(fresh.nextId(), 1);
}

// Lists every type and hands out one fixed id.
struct FixedIdReferencer {
    // A stand-alone type with just these members is enough for the archive; it need not be a
    // SharedPtrReferencer.
    template <class T> static constexpr bool lists = true;
    std::int64_t id = 0;
    template <class T> std::int64_t reference(const std::shared_ptr<T>&) const { return id; }
};

TEST(QVariantOutputArchive, ReferenceFailures)
{
    using FixedOut
        = nkqtbase::QVariantOutputArchive<FixedIdReferencer, AlwayFalseImpl, AlwayFalseImpl, AlwaysTrue, false, false>;
    const auto foo = std::make_shared<const Foo>();
    // The archive is built outside the try block, so a null referencer must be accepted at
    // construction and may fail only when a pointer is written.
    const auto message = [&](FixedIdReferencer* referencer) -> std::string {
        QVariant result;
        FixedOut archive(result, referencer);
        try {
            archive(foo);
        } catch (const NKCerealException& e) {
            return e.what();
        }
        return "no failure";
    };
    FixedIdReferencer largest { std::numeric_limits<std::int32_t>::max() };
    // Widening to 64 bits before adding 2 avoids overflow: the sum is 2147483649, beyond the
    // 32-bit range. The largest 32-bit value itself, 2147483647, must still pass.
    FixedIdReferencer beyond { std::int64_t { std::numeric_limits<std::int32_t>::max() } + 2 };
    EXPECT_EQ(message(&largest), "no failure");
    EXPECT_EQ(message(&beyond), "Error saving shared_ptr: id out of range");
    EXPECT_EQ(message(nullptr), "Error saving shared_ptr: no referencer");
}

} // namespace
