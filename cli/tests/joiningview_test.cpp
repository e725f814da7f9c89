// The joining view of a fixture assembly in a real browser: the exported
// folder served from a loopback HTTP server and opened in headless Chromium,
// which must load it without script errors, draw the model, show another
// picture for another step, and enter a sub-joining and leave it again.
#include "kelocliprocess.h"

#include <kelo/testing/fixtures.h>
#include <kelo/testing/timefactor.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kelo::cli {
namespace {

using testing::Kelocli;
using testing::RunResult;

// Exports the joining view of the joining node that has a sub-joining, and
// says which of its steps holds it.
const QByteArray viewModule
    = "import { addData } from 'qrc:/js/src/cli_add_data.js';\n"
      "import { exportJoiningView } from 'qrc:/js/src/export_joining_view.js';\n"
      "import { createInternalJoining } from 'qrc:/js/lib/joining_utils.js';\n"
      "export function view() {\n"
      "  var a = kelo.sharedData.positionalArguments();\n"
      "  var data = kelo.util.arrayBufferToString(kelo.util.toBase64(kelo.io.fs.readFile(a[1])));\n"
      "  var added = addData([{ importId: 'a', data: data }]);\n"
      "  if (added[0].tag !== 'AddSuccess') { kelo.throwError('not added: ' + JSON.stringify(added)); }\n"
      "  var best;\n"
      "  kelo.graph.vertices().forEach(function (v) {\n"
      "    var joining = kelo.node.workStepType(v) === 'joining' ? createInternalJoining(v) : undefined;\n"
      "    if (joining === undefined || joining.joiningSteps.length < 2) { return; }\n"
      "    var step = joining.joiningSteps.findIndex(function (s) {\n"
      "      return s.entries.some(function (e) { return e.subJoining !== undefined; }); });\n"
      "    if (step >= 0 && best === undefined) { best = { vertex: v, step: step,\n"
      "      steps: joining.joiningSteps.length }; }\n"
      "  });\n"
      "  if (best === undefined) { kelo.throwError('no joining with a sub-joining'); }\n"
      "  var page = exportJoiningView(a[0], best.vertex);\n"
      "  return JSON.stringify({ page: page === undefined ? '' : page, step: best.step, steps: best.steps });\n"
      "}\n"
      "// Per kind of node, what an export into its own folder gives; and an\n"
      "// export twice into one folder.\n"
      "export function kinds() {\n"
      "  var a = kelo.sharedData.positionalArguments();\n"
      "  var data = kelo.util.arrayBufferToString(kelo.util.toBase64(kelo.io.fs.readFile(a[1])));\n"
      "  addData([{ importId: 'a', data: data }]);\n"
      "  var out = {};\n"
      "  kelo.graph.vertices().forEach(function (v) {\n"
      "    var type = kelo.node.workStepType(v);\n"
      "    if (out[type] !== undefined) { return; }\n"
      "    var page = exportJoiningView(a[0] + '/' + type, v);\n"
      "    out[type] = { page: page === undefined ? '' : page, hasAssembly: kelo.node.assembly(v) !== undefined };\n"
      "    if (type === 'joining') { out.again = String(exportJoiningView(a[0] + '/' + type, v)); }\n"
      "  });\n"
      "  return JSON.stringify(out);\n"
      "}\n";

// Collects script errors from the first script on; after the page's own
// scripts, runs the navigation and reports the viewer's state in the title.
QByteArray probePage(const QByteArray& page, const QString& actions)
{
    // Works on a copy, so a test can derive several probes from the same page bytes.
    QByteArray probe = page;
    // The listener sits in the first script of the head, so it is registered before later scripts
    // load or run, and their uncaught errors land in the global `probeErrors`, which the script
    // added below reads.
    probe.replace("<head>",
        "<head><script>var probeErrors = [];\n"
        "window.addEventListener('error', function (e) { probeErrors.push(String(e.message)); });</script>");
    // `actions` is a comma-separated list of quoted element ids that becomes a JavaScript array,
    // clicked from left to right: `'nextStepButton','enterSubJoiningButton'` gives two clicks, an
    // empty text gives `[]` and none. An id that the page lacks makes `click` throw; the catch
    // records that and the title is still written. `typeof` is used because it does not throw when
    // `assemblyView` was never declared. The two attributes are reported as strings, so the tests
    // compare them as text.
    const QByteArray navigation = "<script>\n"
                                  "try {\n"
                                  "  ["
        + actions.toUtf8()
        + "].forEach(function (id) { document.getElementById(id).click(); });\n"
          "} catch (e) { probeErrors.push(String(e)); }\n"
          "document.title = JSON.stringify({ errors: probeErrors,\n"
          "  webgl: typeof assemblyView !== 'undefined',\n"
          "  depth: document.body.getAttribute('data-joining-depth'),\n"
          "  step: document.body.getAttribute('data-joining-step') });\n"
          "</script>\n</body>";
    // The navigation brings its own closing tag, since the replacement consumes the one it
    // matches. Standing last in the body, it runs after the inline scripts before it.
    probe.replace("</body>", navigation);
    return probe;
}

// Runs `setup` before the page's own inline script (after its data files) and
// `script`, the body of a function that returns an object, after it; the
// title holds that object with the script errors.
QByteArray scriptedPage(const QByteArray& page, const QByteArray& setup, const QByteArray& script)
{
    QByteArray probe = page;
    probe.replace("<head>",
        "<head><script>var probeErrors = [];\n"
        "window.addEventListener('error', function (e) { probeErrors.push(String(e.message)); });</script>");
    // The setup gets a script element of its own directly before the inline script that begins
    // with the WebGL check. It can therefore still change the loaded data before the viewer reads
    // it, and what it declares with `var` stays global, as `probeCenter` must for the later
    // script. The match is textual: if the page's script begins differently, nothing is inserted.
    probe.replace("<script>\nif (!THREE.WEBGL", "<script>\n" + setup + "\n</script>\n<script>\nif (!THREE.WEBGL");
    // Wrapping the script in a function makes its `return` legal and keeps its variables out of
    // the page's globals. If it throws, `probeResult` remains an empty object, so the title
    // carries the errors alone and the measured values are absent.
    const QByteArray run = "<script>\n"
                           "var probeResult = {};\n"
                           "try { probeResult = (function () {\n"
        + script
        + "\n})(); } catch (e) { probeErrors.push(String(e)); }\n"
          "probeResult.errors = probeErrors;\n"
          "document.title = JSON.stringify(probeResult);\n"
          "</script>\n</body>";
    probe.replace("</body>", run);
    return probe;
}

// Each test exports into `folder`, serves that folder with serve(), and then writes changed copies
// of the page into it for Chromium to load. The page reports back through its title, which visit()
// and report() read from the dumped DOM. GoogleTest builds a new fixture object per test, so
// folders, browser profile and server are not shared between tests.
class JoiningViewTest : public ::testing::Test {
protected:
    // The HTTP server does not end by itself. It is stopped here, before the member destructors
    // remove the folder it serves. The pointer is null when a test ended before it called serve().
    void TearDown() override
    {
        if (server) {
            server->kill();
            server->waitForFinished(kelo::testing::scaledSeconds(5) * 1000);
        }
    }

    // Serves the folder on a free loopback port; the port, or 0.
    int serve(const QString& folder)
    {
        server = std::make_unique<QProcess>();
        // Python's http.server serves its working directory, so a path in a URL is relative to
        // this folder.
        server->setWorkingDirectory(folder);
        server->setProcessChannelMode(QProcess::MergedChannels);
        // Port 0 lets the system pick a free port, so the number has to be read from the server's
        // output. `-u` turns off Python's buffering; without it the line with the port could stay
        // in the buffer of the pipe while this method waits.
        server->start(QStringLiteral("python3"),
            { QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("0"),
                QStringLiteral("--bind"), QStringLiteral("127.0.0.1") });
        QByteArray out;
        const QRegularExpression port(QStringLiteral("port (\\d+)"));
        const QDeadlineTimer deadline(kelo::testing::scaledSeconds(10) * 1000);
        // Waits in slices of 100 ms. A server that fails to start or exits ends the loop at once
        // instead of using up the deadline.
        while (!deadline.hasExpired() && server->state() != QProcess::NotRunning) {
            server->waitForReadyRead(100);
            out += server->readAll();
            const auto match = port.match(QString::fromUtf8(out));
            if (match.hasMatch()) {
                return match.captured(1).toInt();
            }
        }
        // No valid listening port is 0, so the tests assert a value above 0 before they build a
        // URL.
        return 0;
    }

    // SwiftShader renders WebGL in software, so no GPU is needed. The fixed window size matters
    // twice: differingShare() only compares pictures of equal size, and the pointer coordinates in
    // the controls test, around 400,300, assume a window of 800 by 600. The virtual time budget
    // gives the page's timers 4000 ms of simulated time before the DOM or the picture is taken.
    // The profile folder keeps the run apart from the user's own browser profile.
    QStringList chromiumArguments() const
    {
        return { QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"),
            QStringLiteral("--use-angle=swiftshader"), QStringLiteral("--enable-unsafe-swiftshader"),
            QStringLiteral("--window-size=800,600"), QStringLiteral("--hide-scrollbars"),
            QStringLiteral("--virtual-time-budget=4000"), QStringLiteral("--user-data-dir=") + profile.path() };
    }

    // Runs Chromium once; its standard output, or an empty text on failure.
    QByteArray chromium(const QStringList& extra, const QString& url, bool* started) const
    {
        QProcess browser;
        // `extra` selects what the run produces, `--dump-dom` or `--screenshot`.
        browser.start(QStringLiteral("chromium"), chromiumArguments() + extra + QStringList { url });
        *started = browser.waitForStarted(kelo::testing::scaledSeconds(10) * 1000);
        // A browser that cannot be started is told apart from one that gives no output: the tests
        // skip on the first and fail on the second.
        if (!*started) {
            return {};
        }
        // The result of the wait is not looked at: after a timeout the output so far is returned,
        // and the checks on the parsed title decide. Only standard output is read, so browser log
        // messages on standard error do not mix with the DOM.
        browser.waitForFinished(kelo::testing::scaledSeconds(20) * 1000);
        return browser.readAllStandardOutput();
    }

    // What one probe gave. Default values, an empty object and a null image, stand for a browser
    // that did not start.
    struct Visit {
        QJsonObject state;
        QImage screenshot;
    };

    // Opens one probe of the page: its reported state and its picture.
    Visit visit(const QByteArray& page, const QString& name, const QString& actions, int port, bool* started)
    {
        // The probe goes into the root of the served folder, where its relative links to
        // `resources/` resolve over HTTP.
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(probePage(page, actions));
        file.close();
        const QString url = QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(name);
        Visit result;
        // State and picture come from two separate browser runs. Each loads the probe anew and
        // performs the same clicks, so the picture shows the reported state only as long as the
        // page behaves the same on each load.
        const QByteArray dom = chromium({ QStringLiteral("--dump-dom") }, url, started);
        if (!*started) {
            return result;
        }
        // The dot does not match a line break. The title still fits, because `JSON.stringify`
        // without an indent writes a single line.
        const auto title = QRegularExpression(QStringLiteral("<title>(.*)</title>")).match(QString::fromUtf8(dom));
        QString text = title.captured(1);
        // The DOM dump is HTML, so entities are turned back before parsing. The ampersand comes
        // last: `&amp;quot;` then becomes the text `&quot;`, whereas the other order would turn it
        // into a bare quote and break the JSON.
        text.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        // Text that is not valid JSON gives an empty object rather than an error; the missing
        // values then show up in the tests' expectations.
        result.state = QJsonDocument::fromJson(text.toUtf8()).object();
        const QString png = shots.filePath(name + QStringLiteral(".png"));
        // Pictures go to a folder of their own, outside the one being served.
        chromium({ QStringLiteral("--screenshot=") + png }, url, started);
        // If no picture was written the image is null, for which inkShare() and differingShare()
        // return 0, below each threshold the tests use.
        result.screenshot = QImage(png);
        return result;
    }

    // The object a scripted probe of the page reports.
    QJsonObject report(const QByteArray& probe, const QString& name, int port, bool* started)
    {
        // Works like visit(), but takes a probe that scriptedPage() has already completed and
        // makes one browser run, without a picture.
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(probe);
        file.close();
        const QByteArray dom = chromium(
            { QStringLiteral("--dump-dom") }, QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(name), started);
        const auto title = QRegularExpression(QStringLiteral("<title>(.*)</title>")).match(QString::fromUtf8(dom));
        QString text = title.captured(1);
        text.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        return QJsonDocument::fromJson(text.toUtf8()).object();
    }

    Kelocli kelocli;
    // Both the target of the export and the root of the HTTP server.
    QTemporaryDir folder;
    QTemporaryDir shots;
    // Used by all browser runs of a test, which chromium() makes one after the other.
    QTemporaryDir profile;
    // Empty until serve() is called. It is a member rather than a local because the server has to
    // outlive serve() and answer the browser runs that follow.
    std::unique_ptr<QProcess> server;
};

// The share of pixels that differ from the background by more than a little,
// outside the corners that hold the page's buttons.
double inkShare(const QImage& image)
{
    if (image.isNull()) {
        return 0;
    }
    // The middle of the top row is taken as background, which presumes that neither the model nor
    // page text reaches that pixel.
    const QRgb background = image.pixel(image.width() / 2, 0);
    long ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // In a picture of 800 by 600 this leaves out the upper left 64 by 64 pixels and the
            // lower right from x 640 and y 440 on. Without it the buttons alone would count as
            // ink, and an empty view could pass.
            if ((x < 64 && y < 64) || (x >= image.width() - 160 && y >= image.height() - 160)) {
                continue;
            }
            const QRgb p = image.pixel(x, y);
            // Addition binds tighter than the comparison, so the summed difference of the three
            // channels is compared with 24 and the result adds 0 or 1. Against white, a pixel of
            // 245,245,245 differs by 30 and counts; one of 250,250,250 differs by 15 and does not.
            ink += std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background))
                    + std::abs(qBlue(p) - qBlue(background))
                > 24;
        }
    }
    // The divisor is the whole picture, skipped corners included. At 800 by 600 the tests' limit
    // of 0.002 means more than 960 pixels of ink.
    return double(ink) / (double(image.width()) * image.height());
}

// The share of pixels that are not exactly equal, taken over the whole picture. At 800 by 600 the
// limit of 0.001 used below means more than 480 pixels.
double differingShare(const QImage& a, const QImage& b)
{
    // Pictures that cannot be compared count as equal. The tests expect a difference, so a missing
    // picture makes them fail, and `pixel` is not called outside the smaller image.
    if (a.isNull() || b.isNull() || a.size() != b.size()) {
        return 0;
    }
    long differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            differing += a.pixel(x, y) != b.pixel(x, y);
        }
    }
    return double(differing) / (double(a.width()) * a.height());
}

TEST_F(JoiningViewTest, ExportedPageDrawsTheStepsAndEntersAndLeavesASubJoiningInChromium)
{
    // Missing fixtures fail the test, while a missing browser below only skips it.
    if (kelo::testing::fixturesRoot().empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    if (QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty()) {
        GTEST_SKIP() << "chromium is not installed: the joining view cannot be opened in a browser here";
    }
    kelocli.writeScript(QStringLiteral("view.js"), viewModule);
    const QString assembly = QString::fromStdString(kelo::testing::fixturePath("step/asm_as1_nested.step").string());
    // The last two arguments reach the script as its positional arguments: `a[0]` is the folder to
    // export to, `a[1]` the assembly to import.
    const RunResult run
        = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
            QStringLiteral("view.js"), QStringLiteral("--function"), QStringLiteral("view"), folder.path(), assembly });
    // There are two layers of JSON: the tool's answer, and in its `return` a string that is itself
    // JSON, made by `view()`. Hence the second parse below.
    const QJsonObject answer = QJsonDocument::fromJson(run.out).object();
    ASSERT_EQ(answer.value("type").toString(), QString("Success")) << answer.value("error").toString().toStdString();
    const QJsonObject exported = QJsonDocument::fromJson(answer.value("return").toString().toUtf8()).object();
    const QString pagePath = exported.value("page").toString();
    ASSERT_FALSE(pagePath.isEmpty()) << run.err.toStdString();
    // The server only serves this folder, so a page written elsewhere could not load its resources
    // from it.
    ASSERT_TRUE(pagePath.startsWith(folder.path() + "/")) << pagePath.toStdString();
    for (const char* data : { "breps.js", "assemblies.js", "joining.js", "translations.js", "three.min.js",
             "resources_npm.js", "joiningview.js", "joiningview.css", "robotoRegular.ttf" }) {
        EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("resources/") + data))) << data;
    }
    QFile pageFile(pagePath);
    ASSERT_TRUE(pageFile.open(QIODevice::ReadOnly));
    const QByteArray page = pageFile.readAll();
    // A zero-based index, and so also the number of clicks on the next button that lead there from
    // the first step.
    const int subStep = exported.value("step").toInt();

    const int port = serve(folder.path());
    ASSERT_GT(port, 0) << "the loopback HTTP server did not start";

    // To the step with the sub-joining, in and out again; and the second step.
    QStringList toSub;
    // With `subStep` 2 the list becomes `'nextStepButton','nextStepButton'`; with 0 it stays
    // empty.
    for (int i = 0; i < subStep; ++i) {
        toSub << QStringLiteral("'nextStepButton'");
    }
    const QString toSubActions = toSub.join(',');
    // Keeps the list from beginning with a comma when the sub-joining is already in the first
    // step.
    const QString separator = toSub.isEmpty() ? QString() : QStringLiteral(",");
    bool started = false;
    // This first visit also finds out whether Chromium can run here at all; the later visits rely
    // on it and do not check `started` again.
    const Visit first = visit(page, "first.html", "", port, &started);
    if (!started) {
        GTEST_SKIP() << "chromium cannot start here";
    }
    // Stops the test here, because without a viewer object the remaining visits would only repeat
    // the same failure.
    ASSERT_TRUE(first.state.value("webgl").toBool())
        << "no viewer: " << QJsonDocument(first.state).toJson().toStdString();
    const Visit second = visit(page, "second.html", "'nextStepButton'", port, &started);
    const Visit entered
        = visit(page, "entered.html", toSubActions + separator + "'enterSubJoiningButton'", port, &started);
    // Moves one step on inside the sub-joining before leaving it. The parent must come back at
    // `subStep`, so a step counter shared by both levels would be noticed.
    const Visit left = visit(page, "left.html",
        toSubActions + separator + "'enterSubJoiningButton','nextStepButton','leaveSubJoiningButton'", port, &started);

    // One row per visit. `visit` points to a local of this test, which outlives the loop.
    struct Expectation {
        const char* name;
        const Visit* visit;
        QString depth;
        int step;
    };
    // Entering raises the depth from 0 to 1 and begins at step 0 of the sub-joining; leaving
    // restores depth 0 and the parent's step.
    for (const Expectation& e : { Expectation { "first", &first, "0", 0 }, Expectation { "second", &second, "0", 1 },
             Expectation { "entered", &entered, "1", 0 }, Expectation { "left", &left, "0", subStep } }) {
        // An absent `errors` value also reads as an empty array. A state that could not be parsed
        // is caught by the depth check that follows, where an empty text meets "0" or "1".
        EXPECT_EQ(e.visit->state.value("errors").toArray(), QJsonArray()) << e.name << ": script errors";
        EXPECT_EQ(e.visit->state.value("depth").toString(), e.depth) << e.name;
        EXPECT_EQ(e.visit->state.value("step").toString(), QString::number(e.step)) << e.name;
        EXPECT_GT(inkShare(e.visit->screenshot), 0.002) << e.name << ": the model is not drawn";
    }
    EXPECT_GT(differingShare(first.screenshot, second.screenshot), 0.001) << "two steps look the same";
    EXPECT_GT(differingShare(entered.screenshot, left.screenshot), 0.001) << "the sub-joining looks like its parent";
}

// What the menu's help offers, the view does: the wheel zooms, the right
// button moves the model and the left one turns it, on touch one finger
// turns, pinching zooms and two fingers move; the help rows jump to the
// first and the last step; and a step's camera orientation is the view it
// shows.
TEST_F(JoiningViewTest, TheViewZoomsMovesTurnsJumpsAndTakesTheStepsCameraOrientationInChromium)
{
    if (kelo::testing::fixturesRoot().empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    if (QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty()) {
        GTEST_SKIP() << "chromium is not installed: the joining view cannot be opened in a browser here";
    }
    kelocli.writeScript(QStringLiteral("view.js"), viewModule);
    const QString assembly = QString::fromStdString(kelo::testing::fixturePath("step/asm_as1_nested.step").string());
    const RunResult run
        = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
            QStringLiteral("view.js"), QStringLiteral("--function"), QStringLiteral("view"), folder.path(), assembly });
    const QJsonObject answer = QJsonDocument::fromJson(run.out).object();
    ASSERT_EQ(answer.value("type").toString(), QString("Success")) << answer.value("error").toString().toStdString();
    const QJsonObject exported = QJsonDocument::fromJson(answer.value("return").toString().toUtf8()).object();
    QFile pageFile(exported.value("page").toString());
    ASSERT_TRUE(pageFile.open(QIODevice::ReadOnly)) << run.err.toStdString();
    const QByteArray page = pageFile.readAll();
    const int steps = exported.value("steps").toInt();
    // The setup below writes to `joiningSteps[1]`, and the script moves to that step, so there
    // must be a second one.
    ASSERT_GE(steps, 2);

    const int port = serve(folder.path());
    ASSERT_GT(port, 0) << "the loopback HTTP server did not start";

    // The second step looks down the z axis onto the origin of the first
    // assembly, y upwards.
    const QByteArray setup = "var m = globalAssemblyMap[0].assembly.wcsTransformation;\n"
                             "var probeCenter = [m[12], m[13], m[14]];\n"
                             "globalJoining.joiningSteps[1].cameraOrientation = {\n"
                             "  center: { entries: probeCenter }, direction: { entries: [0, 0, -2] },\n"
                             "  up: { entries: [0, 3, 0] } };";
    // `dispatchEvent` runs the handlers before it returns, so `state()` right after a gesture sees
    // its effect. Each gesture is measured against the state before it, and movements are divided
    // by the camera's distance, which makes the limits independent of the model's size.
    // `direction()` points from the centre to the camera, against the line of sight: a step
    // looking along 0,0,-2 must therefore give 0,0,1. Pointer ids 1 and 11 are the primary ones of
    // mouse and touch; both touch pointers are lifted before the one-finger gesture, which would
    // otherwise count as part of a pinch.
    const QByteArray script = R"(
var canvas = assemblyView.renderer.domElement;
function state() {
    var c = assemblyView.camera;
    return { p: c.position.clone(), c: assemblyView.center.clone(), up: c.up.clone() };
}
function distance(s) { return s.p.distanceTo(s.c); }
function direction(s) { return s.p.clone().sub(s.c).normalize(); }
function pointer(type, id, button, x, y, kind) {
    canvas.dispatchEvent(new PointerEvent(type, { pointerId: id, button: button, clientX: x, clientY: y,
        bubbles: true, cancelable: true, pointerType: kind || 'mouse', isPrimary: id === 1 || id === 11 }));
}
function wheel(delta) {
    canvas.dispatchEvent(new WheelEvent('wheel', { deltaY: delta, bubbles: true, cancelable: true }));
}
function step() { return Number(document.body.getAttribute('data-joining-step')); }
var r = {};
var s0 = state();
wheel(400);
var s1 = state();
r.wheelOut = distance(s1) / distance(s0);
wheel(-800);
var s2 = state();
r.wheelIn = distance(s2) / distance(s1);
pointer('pointerdown', 1, 2, 400, 300); pointer('pointermove', 1, 2, 460, 260); pointer('pointerup', 1, 2, 460, 260);
var s3 = state();
r.panMoved = s3.c.distanceTo(s2.c) / distance(s2);
r.panTurned = direction(s3).angleTo(direction(s2));
pointer('pointerdown', 1, 0, 400, 300); pointer('pointermove', 1, 0, 460, 300); pointer('pointerup', 1, 0, 460, 300);
var s4 = state();
r.rotateTurned = direction(s4).angleTo(direction(s3));
r.rotateMoved = s4.c.distanceTo(s3.c) / distance(s3);
pointer('pointerdown', 11, 0, 350, 300, 'touch'); pointer('pointerdown', 12, 0, 450, 300, 'touch');
pointer('pointermove', 12, 0, 550, 300, 'touch');
var s5 = state();
r.pinch = distance(s5) / distance(s4);
r.pinchTurned = direction(s5).angleTo(direction(s4));
pointer('pointermove', 11, 0, 350, 380, 'touch'); pointer('pointermove', 12, 0, 550, 380, 'touch');
var s6 = state();
r.twoFingersMoved = s6.c.distanceTo(s5.c) / distance(s5);
r.twoFingersTurned = direction(s6).angleTo(direction(s5));
pointer('pointerup', 11, 0, 350, 380, 'touch'); pointer('pointerup', 12, 0, 550, 380, 'touch');
pointer('pointerdown', 11, 0, 400, 300, 'touch'); pointer('pointermove', 11, 0, 400, 360, 'touch');
pointer('pointerup', 11, 0, 400, 360, 'touch');
r.oneFingerTurned = direction(state()).angleTo(direction(s6));
document.getElementById('jumpToEndHelpText').click();
r.endStep = step();
document.getElementById('jumpToStartHelpText').click();
r.startStep = step();
document.getElementById('nextStepButton').click();
var oriented = state();
r.orientedStep = step();
r.orientedDirection = direction(oriented).angleTo(new THREE.Vector3(0, 0, 1));
r.orientedUp = oriented.up.angleTo(new THREE.Vector3(0, 1, 0));
r.orientedCenter = oriented.c.distanceTo(new THREE.Vector3(probeCenter[0], probeCenter[1], probeCenter[2]))
    / distance(oriented);
r.firstStepDirection = direction(s0).angleTo(new THREE.Vector3(0, 0, 1));
return r;
)";
    bool started = false;
    const QJsonObject r = report(scriptedPage(page, setup, script), QStringLiteral("controls.html"), port, &started);
    if (!started) {
        GTEST_SKIP() << "chromium cannot start here";
    }
    // The complete report goes with the messages below, so a failure shows the other measurements
    // as well.
    const std::string all = QJsonDocument(r).toJson(QJsonDocument::Compact).toStdString();
    EXPECT_EQ(r.value("errors").toArray(), QJsonArray()) << all;
    // The wheel values are ratios of the camera's distance after and before: above 1 is farther
    // away, below 1 is nearer.
    EXPECT_GT(r.value("wheelOut").toDouble(), 1.2) << "the wheel away does not zoom out: " << all;
    EXPECT_LT(r.value("wheelIn").toDouble(), 0.8) << "the wheel towards does not zoom in: " << all;
    EXPECT_GT(r.value("panMoved").toDouble(), 0.01) << "the right button does not move the model: " << all;
    // An angle in radians; the small limit leaves room for rounding, not for a real turn.
    EXPECT_LT(r.value("panTurned").toDouble(), 1e-6) << "the right button turns the model: " << all;
    EXPECT_GT(r.value("rotateTurned").toDouble(), 0.1) << all;
    EXPECT_LT(r.value("rotateMoved").toDouble(), 1e-9) << all;
    // The fingers start 100 pixels apart, at x 350 and 450, and end 200 apart, at 350 and 550.
    // Zooming by the spread brings the distance to 100 / 200 = 0.5 of what it was, the middle of
    // the allowed range.
    EXPECT_GT(r.value("pinch").toDouble(), 0.4) << "spreading two fingers zooms in by their spread: " << all;
    EXPECT_LT(r.value("pinch").toDouble(), 0.6) << all;
    EXPECT_LT(r.value("pinchTurned").toDouble(), 1e-6) << all;
    // Both fingers go down by 80 pixels, one after the other. Their spread is 200 again at the
    // end, and the centre must have moved while the direction has not.
    EXPECT_GT(r.value("twoFingersMoved").toDouble(), 0.01) << all;
    EXPECT_LT(r.value("twoFingersTurned").toDouble(), 1e-6) << all;
    EXPECT_GT(r.value("oneFingerTurned").toDouble(), 0.1) << all;
    // The default of -1 makes a missing value fail, since 0 is a real step number.
    EXPECT_EQ(r.value("endStep").toInt(-1), steps - 1) << "the help's last-step row: " << all;
    EXPECT_EQ(r.value("startStep").toInt(-1), 0) << "the help's first-step row: " << all;
    EXPECT_EQ(r.value("orientedStep").toInt(-1), 1) << all;
    // The default of 1 matters for an upper limit: a missing value read as 0 would pass.
    EXPECT_LT(r.value("orientedDirection").toDouble(1), 1e-6) << "the step's camera direction: " << all;
    EXPECT_LT(r.value("orientedUp").toDouble(1), 1e-6) << "the step's camera up: " << all;
    EXPECT_LT(r.value("orientedCenter").toDouble(1), 1e-6) << "the step's camera centre: " << all;
    // Shows that the orientation checks mean something: had the first step already looked down the
    // z axis, they could pass with the step's orientation ignored.
    EXPECT_GT(r.value("firstStepDirection").toDouble(), 1e-3)
        << "the first step, without an orientation, is seen from another side";
}

// Only a joining node gives a page: another node gets the copied resources
// and, when it has an assembly, its bodies, but no joining and no page; a
// second export into one folder overwrites the first.
TEST_F(JoiningViewTest, OnlyJoiningNodesGiveAPageAndASecondExportOverwrites)
{
    // No check for Chromium here: this test only looks at the script's answer and the exported
    // files.
    if (kelo::testing::fixturesRoot().empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    kelocli.writeScript(QStringLiteral("view.js"), viewModule);
    const QString assembly = QString::fromStdString(kelo::testing::fixturePath("step/asm_as1_nested.step").string());
    // `kinds()` exports the first node it meets of each work step type into a subfolder named
    // after the type, and returns one entry per type.
    const RunResult run = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
        QStringLiteral("-m"), QStringLiteral("view.js"), QStringLiteral("--function"), QStringLiteral("kinds"),
        folder.path(), assembly });
    const QJsonObject answer = QJsonDocument::fromJson(run.out).object();
    ASSERT_EQ(answer.value("type").toString(), QString("Success")) << answer.value("error").toString().toStdString();
    const QJsonObject kinds = QJsonDocument::fromJson(answer.value("return").toString().toUtf8()).object();
    ASSERT_TRUE(kinds.contains("joining"));
    const QString page = kinds.value("joining").toObject().value("page").toString();
    EXPECT_TRUE(page.endsWith(".html")) << page.toStdString();
    // The script turns the second result into a string, so an export that gave no page would read
    // `undefined` here and not match.
    EXPECT_EQ(kinds.value("again").toString(), page);
    for (const auto& type : kinds.keys()) {
        // `joining` has been checked above, and `again` holds the path of the second export, not a
        // kind of node.
        if (type == "joining" || type == "again") {
            continue;
        }
        const QJsonObject kind = kinds.value(type).toObject();
        const QString dir = folder.filePath(type);
        // The script reports an undefined page as an empty text.
        EXPECT_EQ(kind.value("page").toString(), QString("")) << type.toStdString();
        EXPECT_TRUE(QFile::exists(dir + "/resources/three.min.js")) << type.toStdString();
        // Compares two booleans, so the file must exist for a node with an assembly and must be
        // absent for one without.
        EXPECT_EQ(QFile::exists(dir + "/resources/breps.js"), kind.value("hasAssembly").toBool()) << type.toStdString();
        EXPECT_FALSE(QFile::exists(dir + "/resources/joining.js")) << type.toStdString();
    }
}

} // namespace
} // namespace kelo::cli
