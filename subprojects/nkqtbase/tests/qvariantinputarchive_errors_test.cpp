// Every failure of the value input archive, with its message as scripts and
// logs see it.

#include "inputarchive_fixtures.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <typeinfo>

namespace nkqtbase::test {
namespace {

// Gives back a function instead of loading at once, so that the exception arises inside failureOf
// and not while the table of cases is being built. The tree is captured by value because the
// function runs after the argument is gone.
template <class T> std::function<void()> loading(QVariant tree)
{
    return [tree] { loadAs<T>(tree); };
}

// Reads one named member straight from the root, which therefore has to be a map that holds the
// name. The name is kept as a bare pointer, so it must outlive the returned function; the table
// passes string literals.
template <class T> std::function<void()> loadingMember(const char* name, QVariant tree)
{
    return [name, tree] {
        T value {};
        PlainIn archive(tree);
        archive(cereal::make_nvp(name, value));
    };
}

// A map node on top: what a leaf load finds after a record has been entered.
template <class T> std::function<void()> loadingFromEnteredMap()
{
    return [] {
        T value {};
        PlainIn archive(QVariantMap { { "a", 1 } });
        // Replaces the plain map on top by an entered one. The leaf load then fails on the state
        // of the stack before any conversion is tried, and the member "a" is not asked for.
        archive.enterMap();
        archive(value);
    };
}

// Reads a reference to a Body from a map with a type name and an id. Exactly one object is
// registered, which is why id 2 is unlisted in the table. RefIn refuses null references, so -1
// fails too, but with a message other than that for -2, which is no valid id at all.
std::function<void()> loadingReference(QVariant type, QVariant id)
{
    return [type, id] {
        TestReferencer referencer;
        referencer.reference(std::make_shared<const Body>());
        std::shared_ptr<const Body> body;
        RefIn archive(QVariantMap { { "_type", type }, { "_referenceId", id } }, &referencer);
        archive(body);
    };
}

// The text of a type's name depends on the compiler, so it is asked for here rather than written
// out. The case with another type uses a fixed text, which only has to differ from this one.
const QString bodyType = QString::fromUtf8(typeid(std::shared_ptr<const Body>).name());

// Runs a table of small failing reads and compares each message in full, so changing any wording
// in the archive means changing it here as well.
TEST(QVariantInputArchiveErrors, MessagesAreExact)
{
    // The first member names the case in the test output, the second provokes the failure and the
    // third is the complete message expected.
    struct Case {
        const char* what;
        std::function<void()> run;
        std::string message;
    };
    // For bool, string and QString, "wrong status" means that no plain value is on top of the
    // stack, while "No conversion" means that a value is there but does not convert. The short
    // fixed array is of the first kind: three numbers are wanted from a list of two, so the third
    // read finds no element.
    const Case cases[] = {
        // Node stack.
        { "top of an emptied stack",
            [] {
                // The archive starts with its root as the only node, so a single pop empties the
                // stack.
                PlainIn archive(1);
                archive.stackPop();
                (void)archive.top();
            },
            "Stack empty" },
        { "pop of an emptied stack",
            [] {
                PlainIn archive(1);
                // This pop takes the root and succeeds; the next one is the failure under test.
                archive.stackPop();
                archive.stackPop();
            },
            "Stack empty" },
        { "parent of the root",
            [] {
                // The parent is the node below the top, and a fresh archive has only one node.
                // That the root is a map does not help.
                const PlainIn archive(QVariantMap {});
                (void)archive.parentIsMap();
            },
            "Stack too small" },
        { "name pushed onto a plain value", [] { PlainIn(QVariantMap {}).stackPush("a", false); },
            "stackPush: Not writing to map" },
        { "element pushed from a plain value", [] { PlainIn(QVariantList { 1 }).stackPush(); },
            "stackPush: Not writing to list" },
        { "missing member", loadingMember<int>("width", QVariantMap { { "Width", 1 } }),
            "stackPush: No name \"width\" in map" },

        // Named members and class versions.
        { "member of a number", loadingMember<int>("width", 5),
            "Error loading NameValuePair with name \"width\": no map" },
        { "member of a list", loadingMember<int>("width", QVariantList { QVariantMap { { "width", 1 } } }),
            "Error loading NameValuePair with name \"width\": no map" },
        { "versioned record from a number", loading<Panel>(5),
            "Error loading NameValuePair with name \"cereal_class_version\": no map" },
        { "member load outside a map",
            [] {
                // Calls the free function load directly, without the steps that the archive takes
                // around it. Nothing has entered the map, so the read fails although the member
                // "width" exists. Read through the archive, a root that is no map gives the
                // shorter "no map" message instead.
                int value = 0;
                auto pair = cereal::make_nvp("width", value);
                PlainIn archive(QVariantMap { { "width", 1 } });
                load(archive, pair);
            },
            "Error loading NameValuePair with name \"width\":(load) no map entry" },
        { "member epilogue outside a map",
            [] {
                // The same for the step that follows a member's load: called on its own, it finds
                // no entered map to return to.
                int value = 0;
                const auto pair = cereal::make_nvp("width", value);
                PlainIn archive(QVariantMap { { "width", 1 } });
                epilogue(archive, pair);
            },
            "Error loading NameValuePair with name \"width\":(epilogue) no map entry" },
        { "reserved member name",
            loadingMember<int>("cereal_class_version", QVariantMap { { "cereal_class_version", 1 } }),
            "Internal error" },
        { "optional from an entered map", loadingFromEnteredMap<std::optional<int>>(),
            "Error loading nullopt: wrong status" },

        // Leaves.
        { "bool from an entered map", loadingFromEnteredMap<bool>(), "Error loading fundamental type: wrong status." },
        { "short fixed array",
            loadingMember<std::array<double, 3>>("entries", QVariantMap { { "entries", QVariantList { 1, 2 } } }),
            "Error loading fundamental type: wrong status." },
        { "bool from a map", loading<bool>(QVariantMap {}), "No conversion to bool" },
        { "int from a map", loading<int>(QVariantMap {}), "No conversion to int" },
        { "unsigned from a map", loading<unsigned int>(QVariantMap {}), "No conversion to unsigned int" },
        { "double from a map", loading<double>(QVariantMap {}), "No conversion to double" },
        { "int from nothing", loading<int>(QVariant()), "No conversion to int" },
        { "string from an entered map", loadingFromEnteredMap<std::string>(),
            "Error loading string type: wrong status" },
        { "string from a map", loading<std::string>(QVariantMap {}), "No conversion to string" },
        { "QString from an entered map", loadingFromEnteredMap<QString>(), "Error loading Qstring type: wrong status" },
        { "QString from a list", loading<QString>(QVariantList {}), "No conversion to string" },
        { "short byte-array pair", loading<std::array<QByteArray, 2>>(QVariantList { "a" }),
            "Error loading QByteArray: wrong status" },
        { "QVariant from an entered map", loadingFromEnteredMap<QVariant>(),
            "Error loading fundamental: wrong status" },
        { "QVariantMap from a number", loading<QVariantMap>(5), "Error loading QVariantMap: wrong status" },
        { "QVariantMap from a list", loading<QVariantMap>(QVariantList {}), "Error loading QVariantMap: wrong status" },

        // Enums.
        { "enum from an entered map", loadingFromEnteredMap<Align>(), "Error loading NKenum: wrong status" },
        { "enum from nothing", loading<Align>(QVariant()), "Error loading NKenum: wrong type" },
        { "enum from a map", loading<Align>(QVariantMap {}), "Error loading NKenum: wrong type" },
        { "enum from another case", loading<Align>("Center"), "Error loading NKenum: bad string" },

        // References.
        { "reference of another type", loadingReference("St10shared_ptrIK6SketchE", 1),
            "Error loading shared_ptr: invalid type" },
        { "reference below -1", loadingReference(bodyType, -2),
            "Error loading shared_ptr: id negative, but not -1 for nullptr" },
        { "null reference", loadingReference(bodyType, -1), "Error loading invalid shared_ptr" },
        { "unlisted id", loadingReference(bodyType, 2), "Error loading shared_ptr: invalid id" },
    };
    // A case that throws nothing yields "<no failure>" and so differs from its message. The check
    // is not fatal, so the remaining cases still run. Exceptions of other types are not caught by
    // failureOf and end the test.
    for (const auto& c : cases) {
        EXPECT_EQ(failureOf(c.run), c.message) << c.what;
    }
}

} // namespace
} // namespace nkqtbase::test
