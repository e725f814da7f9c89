// Which referencer a run converts through: script text runs share one for the
// engine's life; every module run starts with an empty one whose ids go on
// counting, so a reference from an earlier module run is unknown.
#include "scriptengineconstruction.h"
#include "scriptenginetesting.h"

#include <kelo/scripting/jsbase.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

namespace kelo::testing {

// Lists objects in the running script's referencer, as the archives of the
// script objects do.
class JsReferenceProbe : public kelo::backend::JsBase<JsReferenceProbe> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "probe";

    JsReferenceProbe(
        kelo::backend::ApiReferencer* const* referencer, kelo::backend::FunctionCallProfile* profile, QObject* parent)
        : JsBase(referencer, profile, parent)
    {
    }

signals:
    void throwErrorSignal(const QString& message);

public:
    // Lists a new object and returns its id.
    Q_INVOKABLE QVariant hold()
    {
        auto owner = std::make_shared<int>(0);
        m_objects.push_back(owner);
        const std::shared_ptr<const nkgeo::d3::Assembly> object(
            owner, reinterpret_cast<const nkgeo::d3::Assembly*>(owner.get()));
        return QVariant(static_cast<double>(referencer()->reference(object)));
    }

    // Whether the id names an object in the running script's referencer.
    Q_INVOKABLE QVariant knows(const QVariant& id)
    {
        return QVariant(static_cast<bool>(referencer()->findPointer<nkgeo::d3::Assembly>(id.toLongLong())));
    }

private:
    std::vector<std::shared_ptr<int>> m_objects;
};

} // namespace kelo::testing

namespace {

using ProbeEngine = kelo::backend::ScriptEngine<kelo::testing::JsReferenceProbe>;
using kelo::testing::runText;

class ScriptEngineReferencerTest : public ::testing::Test {
protected:
    QVariant text(const QString& script) { return runText(engine, "t", script).returnValue; }

    ProbeEngine engine { false, false, {}, std::nullopt };
};

TEST_F(ScriptEngineReferencerTest, TextRunsKeepTheirReferencesForTheEnginesLife)
{
    EXPECT_EQ(text("kelo.probe.hold()"), QVariant(1));
    EXPECT_EQ(text("kelo.probe.hold()"), QVariant(2));
    // A module run in between does not touch the text runs' referencer.
    engine.runScriptModule("m", ":/js/kelo_tests/module.js", "nothing", {});
    EXPECT_EQ(text("[kelo.probe.knows(1), kelo.probe.knows(2), kelo.probe.knows(3)]"),
        QVariant(QVariantList { true, true, false }));
}

TEST_F(ScriptEngineReferencerTest, ModuleRunsStartEmptyAndIdsKeepCounting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("probe.js");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("export function hold() { return kelo.probe.hold(); }\n"
               "export function knows(id) { return kelo.probe.knows(id); }\n"
               "export function holdAndKnow() { const id = kelo.probe.hold(); return [id, kelo.probe.knows(id)]; }\n");
    file.close();

    EXPECT_EQ(engine.runScriptModule("1", path, "holdAndKnow", {}).returnValue, QVariant(QVariantList { 1, true }));
    EXPECT_EQ(engine.runScriptModule("2", path, "knows", { 1 }).returnValue, QVariant(false));
    // The next object gets a new id, so the stale id 1 names nothing.
    EXPECT_EQ(engine.runScriptModule("3", path, "hold", {}).returnValue, QVariant(2));
    EXPECT_EQ(engine.runScriptModule("4", path, "knows", { 1 }).returnValue, QVariant(false));
}

} // namespace

#include "scriptenginereferencer_test.moc"
