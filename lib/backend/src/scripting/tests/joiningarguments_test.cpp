// The joining argument of graphManipulator.changeJoining read from script
// values: the form of every step follows the version its first step names.
#include "editarguments.h"
#include "fromqvariant.h"
#include "graphnoderesults.h"
#include "toqvariant.h"

#include <kelo/scripting/conversionexception.h>
#include <nkgeo/d3/assembly.h>

#include <QJSEngine>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using kelo::backend::ScriptJoining;
using kelo::backend::detail::ConversionException;
using kelo::backend::detail::demangledTypeName;
using kelo::backend::detail::fromQVariant;

// Builds joining steps as the variant maps a script would pass, converts them with fromQVariant,
// and reduces the outcome to a short string so that a table of cases can be compared by text. The
// assembly handle and the reader share one referencer, since the handle is resolved through it.
class JoiningArguments : public ::testing::Test {
protected:
    // Only the x of the centre varies, so that number alone identifies the orientation in the text
    // read() returns.
    static QVariantMap orientationMap(double x)
    {
        const auto entries = [](double a, double b, double c) {
            return QVariantMap { { "entries", QVariantList { a, b, c } } };
        };
        return { { "center", entries(x, 0, 0) }, { "direction", entries(0, 0, -1) }, { "up", entries(0, 1, 0) } };
    }

    // An unset version or a false flag leaves the key out altogether; it does not write a null.
    // Cases that need a null or a malformed value insert it afterwards.
    QVariantMap step(std::optional<int> version, bool orientation, bool comment) const
    {
        QVariantMap map { { "entries", QVariantList { QVariantMap { { "assembly", handle } } } } };
        if (version) {
            map.insert("serialization_version", *version);
        }
        if (orientation) {
            // A centre x of 0.5 is doubled in read() and printed as 1, which gives "weld/1".
            map.insert("cameraOrientation", orientationMap(0.5));
        }
        if (comment) {
            map.insert("comment", QStringLiteral("weld"));
        }
        return map;
    }

    // Per step: "<comment>/<orientation or ->", or the failure.
    std::string read(const QVariantList& steps)
    {
        try {
            const auto joining
                = fromQVariant<ScriptJoining>(&referencer, QVariantMap { { "joiningSteps", steps } }).value();
            std::string out;
            for (const auto& s : joining.joiningSteps) {
                // Has to be a non-fatal check, because gtest's fatal ones need a function
                // returning void.
                EXPECT_EQ(s.entries.size(), 1u);
                out += (out.empty() ? "" : " ") + s.comment.toStdString() + "/"
                    + (s.cameraOrientation ? std::to_string(static_cast<int>(2 * s.cameraOrientation->center.x()))
                                           : "-");
            }
            // Each step adds at least its slash, so empty text can only mean that there were no
            // steps.
            return out.empty() ? "none" : out;
        } catch (const ConversionException& e) {
            // The expected name is that of the whole joining even when a single step is at fault,
            // so all refused cases share one string.
            return "refused as " + demangledTypeName(e.typeName());
        }
    }

    // Must stay declared before handle, whose initializer uses it.
    kelo::backend::ApiReferencer referencer;
    QVariant handle = kelo::backend::detail::toQVariantWithReferencer(
        referencer, std::shared_ptr<const nkgeo::d3::Assembly>(nkgeo::d3::Assembly::create()));
};

TEST_F(JoiningArguments, TheFirstStepsVersionSetsTheFormOfEveryStep)
{
    const std::string refused = "refused as kelo::cam::joining::Joining";
    struct Case {
        const char* what;
        QVariantList steps;
        std::string expected;
    };
    // Forms 0 and 1 require an orientation yet read it as none, hence "weld/-" for steps that
    // carry one. In the version 0 case the second step has neither version nor comment; the newest
    // form would refuse it, but the first step's form applies and it reads as "/-".
    const Case cases[] = {
        { "no steps", {}, "none" },
        { "newest form", { step(std::nullopt, true, true), step(std::nullopt, false, true) }, "weld/1 weld/-" },
        { "newest form needs its comment", { step(std::nullopt, true, false) }, refused },
        { "version 2 as the newest", { step(2, true, true) }, "weld/1" },
        // The later step's own version is not read: it is in form 1 as well.
        { "version 1 drops the orientation", { step(1, true, true), step(2, true, true) }, "weld/- weld/-" },
        { "version 1 needs the orientation", { step(1, true, true), step(2, false, true) }, refused },
        { "version 1 needs the comment", { step(1, true, false) }, refused },
        { "version 0 reads no comment", { step(0, true, true), step(std::nullopt, true, false) }, "/- /-" },
        { "version 0 needs the orientation", { step(0, false, true) }, refused },
        { "a null orientation is none", { [&] {
             auto s = step(std::nullopt, false, true);
             // Here the key is present with a null value, unlike the missing key that step()
             // produces; both must read as no orientation.
             s.insert("cameraOrientation", QVariant::fromValue(nullptr));
             return s;
         }() },
            "weld/-" },
        // An orientation is a record of centre, direction and up, not a list of numbers.
        { "a list of four numbers", { [&] {
             auto s = step(std::nullopt, false, true);
             // Being optional does not make the orientation lenient: a value of the wrong shape is
             // refused, not taken as absent.
             s.insert("cameraOrientation", QVariantList { 1, 0, 0, 0 });
             return s;
         }() },
            refused },
        { "an orientation without its up vector", { [&] {
             auto s = step(std::nullopt, false, true);
             auto o = orientationMap(1);
             o.remove("up");
             s.insert("cameraOrientation", o);
             return s;
         }() },
            refused },
    };
    for (const auto& c : cases) {
        // The trace also names the case when the entry check inside read() fails.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read(c.steps), c.expected);
    }
}

// A joining as node.joining hands it to a script comes back unchanged through
// changeJoining's reader: orientations as {"center", "direction", "up"}, the
// side vector recomputed.
TEST_F(JoiningArguments, AJoiningHandedOutReadsBackTheSame)
{
    const auto assembly = fromQVariant<std::shared_ptr<const nkgeo::d3::Assembly>>(&referencer, handle);
    kelo::cam::joining::Joining joining;
    // Direction and up are deliberately not of unit length, so any normalising on the way out or
    // back would show.
    joining.joiningSteps.push_back(
        { { assembly }, nkgeo::d3::CameraOrientation<double>::make({ 1, 2, 3 }, { 0, 0, 2 }, { 0, 3, 0 }), "a" });
    // The second step covers the same assembly listed twice and an orientation that is absent.
    joining.joiningSteps.push_back({ { assembly, assembly }, std::nullopt, "" });
    const QVariant written = kelo::backend::joiningValue(joining, referencer);

    // Missing keys or indexes yield empty values here, so a wrong structure fails the comparisons
    // below without crashing.
    const QVariantMap first = written.toMap().value("joiningSteps").toList().value(0).toMap();
    const QVariantMap orientation = first.value("cameraOrientation").toMap();
    // QVariantMap keeps its keys sorted, so the list is alphabetical. Exactly three keys also
    // means that the side vector is not handed out.
    EXPECT_EQ(orientation.keys(), (QStringList { "center", "direction", "up" }));
    EXPECT_EQ(orientation.value("up").toMap().value("entries"), (QVariantList { 0., 3., 0. }));
    EXPECT_FALSE(written.toMap().value("joiningSteps").toList().value(1).toMap().contains("cameraOrientation"));

    QJSEngine engine;
    // The JSON round trip leaves only plain script data, so the assembly handles too must survive
    // as such.
    const QVariant throughScript
        = engine.evaluate("(j => JSON.parse(JSON.stringify(j)))").call({ engine.toScriptValue(written) }).toVariant();
    const auto back = fromQVariant<ScriptJoining>(&referencer, throughScript).value();
    EXPECT_EQ(back, joining);
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(back.joiningSteps[0].cameraOrientation);
    // The side is direction cross up: (0, 0, 2) x (0, 3, 0) has x = 0*0 - 2*3 = -6 and zeros
    // elsewhere.
    EXPECT_EQ(back.joiningSteps[0].cameraOrientation->side, (nkgeo::Vector3d(-6, 0, 0)));
}

} // namespace
