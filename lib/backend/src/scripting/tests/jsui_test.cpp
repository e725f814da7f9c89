// ui: the request reaches whoever listens, in the engine's thread or queued
// into another one, and show goes on with what the receiver left.
#include "jsui.h"
#include "scriptengineconstruction.h"
#include "scriptenginetesting.h"

#include <kelo/base/api/ui/widgetconfig.h>
#include <kelo/base/api/ui/widgetresult.h>
#include <kelo/scripting/jsbase.h>
#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/logcapture.h>

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using kelo::backend::MainScriptEngine;
using kelo::testing::LogCapture;
using kelo::testing::runText;
using namespace kelo::api::ui;

namespace kelo::testing {

// Lists assemblies in the running script's referencer, as the geometry
// objects do; an int stands in for each, since nothing looks into it.
class JsUiAssemblyHolder : public kelo::backend::JsBase<JsUiAssemblyHolder> {
    Q_OBJECT

public:
    // Scripts reach the object as kelo.holder, the name the assembly test uses in its script
    // texts.
    static constexpr std::string_view scriptPath = "holder";

    // No test here constructs a holder itself: the engine creates it from its template arguments,
    // so the parameters must stay what JsBase takes.
    JsUiAssemblyHolder(
        kelo::backend::ApiReferencer* const* referencer, kelo::backend::FunctionCallProfile* profile, QObject* parent)
        : JsBase(referencer, profile, parent)
    {
    }

signals:
    void throwErrorSignal(const QString& message);

public:
    Q_INVOKABLE QVariant assembly()
    {
        // The pointer made from this shares ownership of the int but shows its address as an
        // Assembly. Releasing the last reference deletes an int, so the pointer may be stored and
        // compared but never dereferenced.
        const auto owner = std::make_shared<int>(0);
        assemblies.emplace_back(owner, reinterpret_cast<const nkgeo::d3::Assembly*>(owner.get()));
        // The handle is a plain map of type text and reference id. The id travels as a double, the
        // script's number type.
        return QVariantMap { { "_type", "St10shared_ptrIKN5nkgeo2d38AssemblyEE" },
            { "_referenceId", static_cast<double>(referencer()->reference(assemblies.back())) } };
    }

    // Every assembly handed out, in order.
    std::vector<std::shared_ptr<const nkgeo::d3::Assembly>> assemblies;
};

} // namespace kelo::testing

namespace {

// Answers like the console front end, optionally with a result first.
class Receiver : public QObject {
    Q_OBJECT

public:
    // While this is empty the slot leaves the caller's result untouched and show gives undefined.
    // Tests set it between runs, not while a request is under way.
    std::optional<WidgetResult> answer;
    // Atomic, like lastType, because in the threaded test the slot writes them in another thread
    // than the one the checks run in.
    std::atomic<int> requests { 0 };
    // No variant index is -1. Index 0 is the assembly view, so a start value of 0 could pass for a
    // request that never came.
    std::atomic<int> lastType { -1 };
    // A copy, so that a test can look into the configuration after show has returned, when the
    // slot's reference may no longer be valid.
    std::optional<WidgetConfig> lastConfig;
    Qt::HANDLE thread = nullptr;

public slots:
    // The parameter types carry their full namespaces because the string-based connect in listen
    // compares signatures as text; a shortened name would no longer match.
    void onUserInputRequest(const kelo::api::ui::WidgetConfig& config,
        std::optional<kelo::api::ui::WidgetResult>* resultOpt, QMutex* mutex, QWaitCondition* waitCondition)
    {
        // Everything is recorded, and the result stored, before the wake below: once woken, show
        // may return and the test may read these members.
        ++requests;
        lastType = static_cast<int>(config.index());
        lastConfig = config;
        thread = QThread::currentThreadId();
        if (answer) {
            *resultOpt = answer;
        }
        // A waiter that holds the mutex until its wait releases it cannot miss a wake sent under
        // the same mutex. In a direct call the slot runs inside the emit, so the emitting thread
        // must not hold the mutex then, as a QMutex is not recursive.
        mutex->lock();
        waitCondition->wakeAll();
        mutex->unlock();
    }
};

// Takes the engine as a plain QObject so that both engine types used here fit. The assertion ends
// only this function, not the test that calls it.
void listen(QObject& engine, Receiver& receiver)
{
    // The default connection type decides at each emit: a direct call when the receiver lives in
    // the emitting thread, a queued one otherwise. Queuing copies the configuration but only the
    // addresses of the other three arguments, so what they point to must outlive the slot's work.
    ASSERT_TRUE(QObject::connect(&engine,
        SIGNAL(userInputRequest(
            kelo::api::ui::WidgetConfig, std::optional<kelo::api::ui::WidgetResult>*, QMutex*, QWaitCondition*)),
        &receiver,
        SLOT(onUserInputRequest(
            kelo::api::ui::WidgetConfig, std::optional<kelo::api::ui::WidgetResult>*, QMutex*, QWaitCondition*))));
}

// Pasted into scripts as the argument of show by tests that need some valid request and do not
// care which.
const char* const messageBox = "{type: 'messageBox', content: {type: 'info', title: 't', text: 'x'}}";

// The text names the whole argument and not the nested field that failed, so one expectation
// serves every malformed configuration.
std::string configConversionError()
{
    return "Error converting script argument of type WidgetConfig (argument 1 \"config\") for function \"show\"";
}

class JsUiTest : public ::testing::Test {
protected:
    // Both members are declared further down but are already constructed when this body runs.
    JsUiTest() { listen(engine, receiver); }

    QVariant run(const QString& script) { return runText(engine, "ui", script).returnValue; }

    // The first flag is false here and true in the threaded test. Without it the receiver shares
    // the emitting thread, and the slot runs inside show's emit.
    MainScriptEngine engine { false, false, {}, std::nullopt };
    Receiver receiver;
};

TEST_F(JsUiTest, WellFormedConfigurationsReachTheReceiverAndGiveUndefined)
{
    // Each number is the index of the expected alternative in the WidgetConfig variant, so
    // reordering the alternatives changes them. Indexes 0, 6 and 7 need an assembly and are
    // covered by the assembly test.
    const std::vector<std::pair<const char*, int>> configs {
        { messageBox, 10 },
        { "{type: 'fileDialog', content: {type: 'saveFile', title: 't', defaultPath: '/tmp', filter: '*.csv'}}", 4 },
        { "{type: 'calcParamEditor', content: {initialValue: {setupTime: null, userDefinedScalePrices:"
          " [{scaleValue: 10, price: 2.5}]}}}",
            3 },
        { "{type: 'formEditor', content: {rows: [{key: 'k', name: 'n', config: {type: 'spinBox', content:"
          " {initialValue: 1, min: 0, max: 10, decimals: 2}}}, {key: 'd', name: 'D', config: {type: 'dropDown',"
          " content: {initialValue: 'a', entries: [{id: 'a', text: 'A'}]}}}, {key: 'c', name: 'C', config:"
          " {type: 'checkBox', content: {initialValue: true}}}]}}",
            5 },
        { "{type: 'attachmentEditor', content: {initialValue: {attachments: [{name: 'a', data: new ArrayBuffer(2)}]}}}",
            1 },
        { "{type: 'sheetFilterEditor', content: {sheets: ['s1'], initialValue: {filter: {ids: []}}}}", 12 },
        { "{type: 'sheetTappingEditor', content: {base64Scene: '', candidates: [{id: 'c', name: 'C', values:"
          " [{id: 'v', name: 'V'}]}], initialValue: {selection: [{candidateId: 'c', valueId: 'v'}]}}}",
            13 },
        { "{type: 'processSelector', content: {processTable: [{identifier: 'p', parentIdentifier: '', type:"
          " 'sheetCutting', name: 'Laser', costCenter: '', active: true, childrenActive: false, description: ''}],"
          " supportedWorkStepTypes: ['sheetCutting'], initialValue: {processId: 'p', forced: true}}}",
            11 },
        { "{type: 'bendingToolEditor', content: {input: [{bendDescriptor: 0, angle: 1.5, constructedInnerRadius: 1,"
          " bendDieChoices: []}], initialValue: {dieChoiceMap: []}}}",
            2 },
        { "{type: 'joiningSequenceEditor', content: {articleName: 'a', assemblyMap: [], initialValue: {joining:"
          " {joiningSteps: []}}}}",
            8 },
        { "{type: 'layeredImportDialog', content: {title: 't', layered: {layers: [], layeredPaths: [],"
          " layerToLayeredPathDescriptors: []}, thickness: 2, name: 'n', material: 'm'}}",
            9 },
    };
    for (const auto& [config, type] : configs) {
        EXPECT_EQ(run(QStringLiteral("kelo.ui.show(%1) === undefined").arg(config)), QVariant(true)) << config;
        EXPECT_EQ(receiver.lastType, type) << config;
    }
    // One request for each call; lastType alone would not reveal a request sent twice.
    EXPECT_EQ(receiver.requests, int(configs.size()));
}

// The receiver gets the process selection as native rows and enums, not as
// the script's object.
TEST_F(JsUiTest, TheProcessSelectorReachesTheReceiverTyped)
{
    EXPECT_EQ(run("kelo.ui.show({type: 'processSelector', content: {processTable: [{identifier: 'p',"
                  " parentIdentifier: '', type: 'sheetCutting', name: 'Laser', costCenter: 'c1', active: true,"
                  " childrenActive: false, description: 'x'}], supportedWorkStepTypes: ['sheetBending', 'joining'],"
                  " initialValue: {processId: 'p', forced: true}}}) === undefined"),
        QVariant(true));
    ASSERT_TRUE(receiver.lastConfig.has_value());
    // get_if gives null when the variant holds another alternative, and the assertion after it
    // stops the test before the pointer is used.
    const auto* selector = std::get_if<WidgetConfigContent<WidgetType::processSelector>>(&*receiver.lastConfig);
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->processTable.size(), 1u);
    const auto& row = selector->processTable[0];
    EXPECT_EQ(row.identifier, QString("p"));
    EXPECT_EQ(row.type, kelo::ProcessType::sheetCutting);
    EXPECT_EQ(row.costCenter, QString("c1"));
    EXPECT_TRUE(row.active);
    EXPECT_FALSE(row.childrenActive);
    EXPECT_EQ(selector->supportedWorkStepTypes,
        (std::vector<kelo::cam::WorkStepType> {
            kelo::cam::WorkStepType::sheetBending, kelo::cam::WorkStepType::joining }));
    EXPECT_EQ(selector->initialValue.processId, QString("p"));
    EXPECT_TRUE(selector->initialValue.forced);
}

TEST_F(JsUiTest, AMalformedConfigurationIsOneConversionErrorAndNoRequest)
{
    // The rows break one rule each: unknown type names, a number for an enum, absent fields, wrong
    // value types, an id that was never handed out, and arguments that are no object. The array
    // around 'messageBox' matters because a script would turn it into the same text if asked for a
    // string.
    const std::vector<const char*> configs {
        "{type: 'message', content: {type: 'info', title: 't', text: 'x'}}",
        "{type: 'messageBox', content: {type: 'notice', title: 't', text: 'x'}}",
        "{type: 'messageBox', content: {type: 0, title: 't', text: 'x'}}",
        "{type: 'messageBox'}",
        "{type: 'messageBox', content: {type: 'info', title: 't'}}",
        "{type: 'calcParamEditor', content: {initialValue: {setupTime: 1}}}",
        "{type: 'calcParamEditor', content: {initialValue: {setupTime: [], userDefinedScalePrices: []}}}",
        "{type: 'formEditor', content: {rows: [{key: 'k', name: 'n', config: {type: 'spinBox', content:"
        " {initialValue: 1, min: 0, max: 10}}}]}}",
        "{type: 'formEditor', content: {rows: [{key: 'k', name: 'n', config: {type: 'slider', content: {}}}]}}",
        "{type: 'processSelector', content: 3}",
        "{type: 'processSelector', content: {processTable: [], supportedWorkStepTypes: []}}",
        "{type: 'assemblyView', content: {assembly: {_type: 'St10shared_ptrIKN5nkgeo2d38AssemblyEE', _referenceId: "
        "0}}}",
        "{type: ['messageBox'], content: {type: 'info', title: 't', text: 'x'}}",
        "12",
        "'messageBox'",
        "undefined",
    };
    LogCapture log;
    for (const char* config : configs) {
        // A call that does not throw yields 'no', so a configuration accepted by mistake fails the
        // comparison.
        EXPECT_EQ(run(QStringLiteral("try { kelo.ui.show(%1); 'no' } catch (e) { e.message }").arg(config)),
            QVariant(QString::fromStdString(configConversionError())))
            << config;
    }
    // The conversion fails before anything is emitted, so not one of the rows reaches the
    // receiver.
    EXPECT_EQ(receiver.requests, 0);
}

TEST_F(JsUiTest, AStoredResultComesBackInScriptForm)
{
    // The result need not match the request: the later steps answer the same message box with
    // results of other widgets, and show converts whichever alternative it finds.
    receiver.answer = WidgetResult(WidgetResultContent<WidgetType::messageBox> { true });
    EXPECT_EQ(run(QStringLiteral("JSON.stringify(kelo.ui.show(%1))").arg(messageBox)).toString(),
        QString(R"({"content":{"accepted":true},"type":"messageBox"})"));

    // Empty optionals leave no key.
    WidgetResultContent<WidgetType::calcParamEditor> calc;
    // The values go in as scale value, then price, but the text lists price first: keys come out
    // in alphabetical order, here and in the other expected texts. setupTime is left empty and so
    // is absent.
    calc.userDefinedScalePrices.push_back({ 10, 2.5 });
    receiver.answer = WidgetResult(calc);
    EXPECT_EQ(run(QStringLiteral("JSON.stringify(kelo.ui.show(%1))").arg(messageBox)).toString(),
        QString(R"({"content":{"userDefinedScalePrices":[{"price":2.5,"scaleValue":10}]},"type":"calcParamEditor"})"));

    // An attachment's content comes back as the text the editor holds, the
    // file's Base64 form, which the scripts decode themselves.
    WidgetResultContent<WidgetType::attachmentEditor> attachments;
    // The typeof check tells text from an ArrayBuffer, which is what the attachment editor's
    // configuration takes for the same field.
    attachments.attachments.push_back({ "a.pdf", "AA==" });
    receiver.answer = WidgetResult(attachments);
    EXPECT_EQ(run(QStringLiteral("var a = kelo.ui.show(%1).content.attachments[0];"
                                 " [typeof a.data, JSON.stringify(a)].join(' ')")
                      .arg(messageBox))
                  .toString(),
        QString(R"(string {"data":"AA==","name":"a.pdf"})"));
}

TEST_F(JsUiTest, OpenUrlOpensNothing)
{
    LogCapture log;
    // An empty text, one that is no URL and one with a blank are all accepted without an error,
    // each leaving one info message.
    EXPECT_EQ(run("[kelo.ui.openUrl(''), kelo.ui.openUrl('not a url'), kelo.ui.openUrl('https://example.org/a b')]"
                  ".every(function (v) { return v === undefined; })"),
        QVariant(true));
    EXPECT_EQ(log.messages(spdlog::level::info).size(), 3u);
    EXPECT_EQ(run("try { kelo.ui.openUrl({}); 'no' } catch (e) { e.message }"),
        QVariant(
            R"(Error converting script argument of type string (argument 1 "url" is an object) for function "openUrl")"));
}

// The dialogs that show an assembly take it by reference from the script.
TEST(JsUiAssemblyTest, AssemblyReferencesResolveThroughTheEnginesReferencer)
{
    // The template arguments are the script objects of this engine, so its scripts have kelo.ui
    // and kelo.holder. The fixture's engine has no holder.
    kelo::backend::ScriptEngine<kelo::backend::JsUi, kelo::testing::JsUiAssemblyHolder> engine { false, false, {},
        std::nullopt };
    Receiver receiver;
    listen(engine, receiver);
    // Each row calls the holder while the argument is built, so every show refers to an assembly
    // registered in that same run.
    const std::vector<std::pair<const char*, int>> configs {
        { "{type: 'assemblyView', content: {assembly: kelo.holder.assembly()}}", 0 },
        { "{type: 'geometrySelector', content: {flags: {edge: true, face: false}, assembly: kelo.holder.assembly(),"
          " formEditorConfig: {rows: []}, initialValue: {selection: [{entities: [], data: {}}]}}}",
            6 },
        { "{type: 'geometryColorSelector', content: {flags: {edge: true, face: true}, assembly: kelo.holder.assembly(),"
          " formEditorConfig: {rows: [{key: 'k', name: 'n', config: {type: 'label', content: {initialValue: 'x'}}}]},"
          " colorDataKey: 'colour', initialValue: {selection: []}}}",
            7 },
        { "{type: 'joiningSequenceEditor', content: {articleName: 'a', assemblyMap: [{id: 'x', assembly:"
          " kelo.holder.assembly()}], initialValue: {joining: {joiningSteps: []}}}}",
            8 },
    };
    for (const auto& [config, type] : configs) {
        EXPECT_EQ(runText(engine, "ui", QStringLiteral("kelo.ui.show(%1) === undefined").arg(config)).returnValue,
            QVariant(true))
            << config;
        EXPECT_EQ(receiver.lastType, type) << config;
    }
    // The assembly view holds the object the script was handed, not a copy.
    const auto* holder = engine.findChild<kelo::testing::JsUiAssemblyHolder*>();
    ASSERT_NE(holder, nullptr);
    // The four rows above left four assemblies, so the next run's two get the indexes 4 and 5.
    const auto first = holder->assemblies.size();
    // The second assembly is made after the one that is shown, so a lookup that simply took the
    // latest entry would fail.
    EXPECT_EQ(runText(engine, "ui",
                  "var first = kelo.holder.assembly(); kelo.holder.assembly();"
                  " kelo.ui.show({type: 'assemblyView', content: {assembly: first}}) === undefined")
                  .returnValue,
        QVariant(true));
    ASSERT_EQ(holder->assemblies.size(), first + 2);
    ASSERT_TRUE(receiver.lastConfig.has_value());
    const auto& view = std::get<WidgetConfigContent<WidgetType::assemblyView>>(*receiver.lastConfig);
    // Comparing shared pointers compares addresses, which proves identity and not just equal
    // content.
    EXPECT_EQ(view.assembly, holder->assemblies[first]);
    // A reference the engine never handed out names nothing.
    LogCapture log;
    // Adding 100 moves the id past the few handed out so far, while the type text stays right.
    EXPECT_EQ(runText(engine, "ui",
                  "var a = kelo.holder.assembly(); a._referenceId += 100;"
                  "try { kelo.ui.show({type: 'assemblyView', content: {assembly: a}}); 'no' } catch (e) { e.message }")
                  .returnValue,
        QVariant(QString::fromStdString(configConversionError())));
    // The four rows and the one view make five; the refused reference adds none.
    EXPECT_EQ(receiver.requests, int(configs.size()) + 1);
}

// The engine runs threaded; the receiver lives in another thread, so the
// request is queued to it while show waits.
TEST(JsUiThreadedTest, TheQueuedRequestIsAnsweredWithoutDeadlock)
{
    MainScriptEngine engine { true, false, {}, std::nullopt };
    QThread other;
    Receiver receiver;
    // The default QThread runs an event loop, which the queued slot needs. The receiver has no
    // parent, as moveToThread requires.
    receiver.moveToThread(&other);
    other.start();
    listen(engine, receiver);

    EXPECT_EQ(
        runText(engine, "ui", QStringLiteral("kelo.ui.show(%1) === undefined").arg(messageBox)).returnValue.toString(),
        QVariant(true));
    // Safe to set here only because the first show has returned, and the slot reads the answer
    // before it wakes show.
    receiver.answer = WidgetResult(WidgetResultContent<WidgetType::messageBox> { false });
    EXPECT_EQ(runText(engine, "ui", QStringLiteral("JSON.stringify(kelo.ui.show(%1))").arg(messageBox))
                  .returnValue.toString(),
        QString(R"({"content":{"accepted":false},"type":"messageBox"})"));
    EXPECT_EQ(receiver.requests, 2);
    // Proves the queued path was taken; a direct call would have recorded this thread's id.
    EXPECT_NE(receiver.thread, QThread::currentThreadId());
    // The thread must have finished before its QThread is destroyed at the end of the scope, or Qt
    // aborts the program.
    other.quit();
    other.wait();
}

} // namespace

#include "jsui_test.moc"
