// The joining argument of graphManipulator.changeJoining read from script
// values: the form of every step follows the version its first step names.
#include "editarguments.h"
#include "fromqvariant.h"
#include "toqvariant.h"

#include <kelo/scripting/conversionexception.h>
#include <nkgeo/d3/assembly.h>

#include <QString>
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

class JoiningArguments : public ::testing::Test {
protected:
    QVariantMap step(std::optional<int> version, bool orientation, bool comment) const
    {
        QVariantMap map { { "entries", QVariantList { QVariantMap { { "assembly", handle } } } } };
        if (version) {
            map.insert("serialization_version", *version);
        }
        if (orientation) {
            map.insert("cameraOrientation", QVariantList { 0.5, 0.5, 0.5, 0.5 });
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
                EXPECT_EQ(s.entries.size(), 1u);
                out += (out.empty() ? "" : " ") + s.comment.toStdString() + "/"
                    + (s.cameraOrientation ? std::to_string(static_cast<int>(2 * (*s.cameraOrientation)[0])) : "-");
            }
            return out.empty() ? "none" : out;
        } catch (const ConversionException& e) {
            return "refused as " + demangledTypeName(e.typeName());
        }
    }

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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read(c.steps), c.expected);
    }
}

} // namespace
