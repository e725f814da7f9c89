// Hostile STEP files posted to a running server: each ends as a clear import
// error or at the run's time limit, and the server answers the next request.
// Files whose entities the reader cannot read are refused on every road that
// takes a STEP file, and the log says which entity, on which line; a copy of
// the program without its STEP module says that the module is missing, and
// where it looked for it, not that the file is no STEP file.
#include "kelocliprocess.h"
#include "rawhttpclient.h"
#include "scriptserver.h"

#include <kelo/testing/fixtures.h>
#include <kelo/testing/timefactor.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelo::cli {
namespace {

using namespace std::chrono_literals;
using testing::answerObject;
using testing::httpPost;
using testing::Kelocli;
using testing::rawExchange;
using testing::RawExchange;

// A module that adds the STEP file its first argument names and answers the
// status of each add.
constexpr const char* addTheStepFileGiven = R"js(
export function run() {
  const path = kelo.sharedData.positionalArguments()[0];
  const added = kelo.graphManipulator.add([{ type: 'assembly', content: { data: kelo.io.fs.readFile(path), id: 'l90' } }]);
  return added.map((r) => r.status).join();
}
)js";

const QByteArray stepModule = R"(
export function add(a, b) { return a + b; }
export function importStep(path) {
    var r = kelo.graphManipulator.add([{ type: 'assembly', content: { data: kelo.io.fs.readFile(path), id: path } }]);
    return r.map(function (x) { return x.status + ' ' + x.vertices.length; }).join(', ');
}
export function importSteps(paths) {
    var inputs = paths.map(function (path) {
        return { type: 'assembly', content: { data: kelo.io.fs.readFile(path), id: path } };
    });
    return kelo.graphManipulator.add(inputs).map(function (x) {
        return x.id + ' ' + x.status + ' ' + x.vertices.length;
    });
}
export function classify(path) { return kelo.classifier.classify(kelo.io.fs.readFile(path)); }
)";

std::string call(const std::string& function, const std::string& args)
{
    return R"({"modulePath":"step.js","functionName":")" + function + R"(","args":)" + args + "}";
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string appended(std::string text, const std::string& entities)
{
    text.insert(text.rfind("ENDSEC;"), entities);
    return text;
}

struct Case {
    const char* name;
    std::string text;
    // Some self-references the kit's reader copes with: it leaves the face out.
    bool mayImport = false;
};

// Files the kit's reader must survive, each from a good one with one fault.
std::vector<Case> hostileCases(const std::string& l90)
{
    return {
        { "self_solid", replaced(l90, "MANIFOLD_SOLID_BREP('',#16)", "MANIFOLD_SOLID_BREP('',#15)") },
        { "self_face",
            replaced(l90, "#17 = ADVANCED_FACE('',(#18,#137),#32,.F.)", "#17 = ADVANCED_FACE('',(#17,#137),#17,.F.)"),
            true },
        { "cycle",
            appended(replaced(l90, "ADVANCED_BREP_SHAPE_REPRESENTATION('',(#11,#15),#845)",
                         "ADVANCED_BREP_SHAPE_REPRESENTATION('',(#11,#15,#2001),#845)"),
                "#2000 = REPRESENTATION_MAP(#11,#10);\n#2001 = MAPPED_ITEM('',#2000,#11);\n") },
        { "id", replaced(l90, "#12 = CARTESIAN_POINT", "#2147483648 = CARTESIAN_POINT") },
        { "nan", replaced(l90, "CARTESIAN_POINT('',(0.,0.,40.))", "CARTESIAN_POINT('',(0.,0.,NaN))") },
        { "radius", replaced(l90, "CYLINDRICAL_SURFACE('',#101,4.4)", "CYLINDRICAL_SURFACE('',#101,1.E308)") },
        { "empty", replaced(l90, "MANIFOLD_SOLID_BREP('',#16)", "MANIFOLD_SOLID_BREP('',#12)") },
    };
}

// Two seconds for a good import in an idle release build, stretched by the
// build's time factor: an instrumented reading child that crashes spends
// seconds on its report before it ends, and a machine busy with the other
// tests slows every import down. The slow file below takes far longer in
// any build.
constexpr std::chrono::seconds timeLimit = kelo::testing::scaled(std::chrono::seconds(2));

// The program serving the module above, with the good file it is fed.
class KelocliStepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (l90.empty()) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/L90.step");
        }
    }

    // Each run stopped at `limit`; without one, at the tests' run limit, which
    // the work of a request never reaches, however slow the build and the machine.
    void serve(std::optional<std::chrono::seconds> limit = std::nullopt)
    {
        server.reset();
        kelocli.writeScript(QStringLiteral("step.js"), stepModule);
        QSettings settings(kelocli.nativeSettingsFile(), QSettings::NativeFormat);
        if (limit) {
            settings.setValue("script/server_time_limit_seconds", static_cast<int>(limit->count()));
        } else {
            settings.remove("script/server_time_limit_seconds");
        }
        settings.sync();
        ASSERT_NO_FATAL_FAILURE(testing::startServer(kelocli, port, server));
    }

    // The files' memory went with the reading children. (The address
    // sanitizer keeps freed memory in quarantine.)
    void expectMemoryReturned([[maybe_unused]] std::int64_t residentBefore) const
    {
#if !defined(__SANITIZE_ADDRESS__)
        EXPECT_LT(testing::residentBytes(server->processId()), residentBefore + (std::int64_t(64) << 20));
#endif
    }

    const std::string l90 = kelo::testing::readFixture("generated/L90.step");
    Kelocli kelocli;
    std::uint16_t port = 0;
    testing::ServerProcess server;
};

// The path of a new file `name`.step in the program's home.
QString writeStepFile(const Kelocli& kelocli, const QString& name, const std::string& text)
{
    const QString path = QDir(kelocli.home()).filePath(name + ".step");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text.data(), static_cast<qint64>(text.size()));
    return path;
}

TEST_F(KelocliStepTest, HostileStepFilesEndAsImportErrorsAndTheServerGoesOn)
{
    // Reading the hostile files takes up to seconds on a loaded machine (the
    // cycle): they are read without a limit that could strike.
    ASSERT_NO_FATAL_FAILURE(serve());

    // Its reading time grows with the square of its length: far above the
    // time limit in any build.
    std::string longList = "#2002 = CLOSED_SHELL('',(#17";
    for (int i = 1; i < 300000; ++i) {
        longList += ",#17";
    }
    longList += "));\n";
    const std::vector<Case> cases = hostileCases(l90);
    const auto write = [&](const char* name, const std::string& text) {
        return "[\"" + writeStepFile(kelocli, QString::fromLatin1(name), text).toStdString() + "\"]";
    };
    const auto stillServing = [&] { testing::expectStillServing(port, *server, "step.js"); };
    // One good import first, so that what stays after it is in the level.
    ASSERT_EQ(
        answerObject(rawExchange(port, httpPost(call("importStep", write("first", l90))))).value("type").toString(),
        "Success");
    const std::int64_t residentBefore = testing::residentBytes(server->processId());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(c.name, c.text);
        const QJsonObject added = answerObject(rawExchange(port, httpPost(call("importStep", path))));
        EXPECT_EQ(added.value("type").toString(), "Success") << added.value("error").toString().toStdString();
        const bool imported = added.value("return").toString().toStdString().rfind("success", 0) == 0;
        const QJsonObject classified = answerObject(rawExchange(port, httpPost(call("classify", path))));
        EXPECT_EQ(classified.value("return").toString(), imported ? "assembly" : "undefined")
            << classified.value("error").toString().toStdString();
        if (!c.mayImport) {
            EXPECT_FALSE(imported) << added.value("return").toString().toStdString();
        }
        ASSERT_NO_FATAL_FAILURE(stillServing());
    }
    expectMemoryReturned(residentBefore);

    // The run's time limit stops the reading child: the answer comes at the limit.
    ASSERT_NO_FATAL_FAILURE(serve(timeLimit));
    ASSERT_EQ(
        answerObject(rawExchange(port, httpPost(call("importStep", write("second", l90))))).value("type").toString(),
        "Success");
    const std::int64_t residentBeforeSlow = testing::residentBytes(server->processId());
    const std::string slow = write("slow", appended(l90, longList));
    const auto start = std::chrono::steady_clock::now();
    const QJsonObject stopped = answerObject(rawExchange(port, httpPost(call("importStep", slow))));
    EXPECT_LT(std::chrono::steady_clock::now() - start, timeLimit + kelo::testing::scaled(3s));
    EXPECT_EQ(stopped.value("type").toString(), "Error");
    EXPECT_TRUE(stopped.value("error").toString().contains(
        QStringLiteral("Interrupted: time limit of %1 s exceeded").arg(timeLimit.count())))
        << stopped.value("error").toString().toStdString();
    ASSERT_NO_FATAL_FAILURE(stillServing());

    expectMemoryReturned(residentBeforeSlow);

    // A good file still imports.
    const QJsonObject good = answerObject(rawExchange(port, httpPost(call("importStep", write("good", l90)))));
    EXPECT_EQ(good.value("return").toString().toStdString().rfind("success", 0), 0u)
        << good.value("return").toString().toStdString() << good.value("error").toString().toStdString();
}

// Files added together are read side by side: each answer is the one the
// file gets on its own, under its own id, whatever the files around it do.
TEST_F(KelocliStepTest, FilesAddedTogetherAnswerAsEachOneAlone)
{
    ASSERT_NO_FATAL_FAILURE(serve());

    // Good files between and around the hostile ones.
    std::vector<Case> files { { "good0", l90 } };
    for (Case& hostile : hostileCases(l90)) {
        files.push_back(std::move(hostile));
        files.push_back({ "", l90 });
    }
    QJsonArray paths;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const QString name
            = files[i].name[0] != 0 ? QString::fromLatin1(files[i].name) : QStringLiteral("good%1").arg(i);
        paths.append(writeStepFile(kelocli, name, files[i].text));
    }
    const auto answerOf = [&](const char* function, const QJsonArray& args) {
        const std::string body = call(function, QJsonDocument(args).toJson(QJsonDocument::Compact).toStdString());
        const QJsonObject answer = answerObject(rawExchange(port, httpPost(body)));
        EXPECT_EQ(answer.value("type").toString(), "Success") << answer.value("error").toString().toStdString();
        return answer.value("return");
    };

    std::map<std::string, std::string> alone;
    for (const QJsonValue& path : paths) {
        const QString answer = answerOf("importStep", QJsonArray { path }).toString();
        ASSERT_FALSE(answer.isEmpty()) << path.toString().toStdString();
        alone[path.toString().toStdString()] = answer.toStdString();
    }
    const QJsonArray together = answerOf("importSteps", QJsonArray { paths }).toArray();
    ASSERT_EQ(together.size(), paths.size());
    std::map<std::string, std::string> byId;
    for (const QJsonValue& entry : together) {
        const QString text = entry.toString();
        const QString id = text.section(QLatin1Char(' '), 0, 0);
        const QString answer = text.section(QLatin1Char(' '), 1);
        EXPECT_TRUE(byId.emplace(id.toStdString(), answer.toStdString()).second) << id.toStdString();
    }
    EXPECT_EQ(byId, alone);
    EXPECT_GE(std::count_if(
                  byId.begin(), byId.end(), [](const auto& entry) { return entry.second.rfind("success", 0) == 0; }),
        8);
    ASSERT_NO_FATAL_FAILURE(testing::expectStillServing(port, *server, "step.js"));
}

// Adds each file given by the graph manipulator, by the shop's addData and
// by the unfold service, each into an empty graph, and says what each answered.
const QByteArray roadsModule = R"js(
import { callApiFunction } from 'qrc:/js/src/external_api_shop.js';
import { run as unfold } from 'qrc:/js/opt/http_service/unfold.js';
export function run() {
  return kelo.sharedData.positionalArguments().map((path) => {
    const bytes = kelo.io.fs.readFile(path);
    const name = path.replace(/^.*\//, '');
    kelo.graphManipulator.clear();
    const added = kelo.graphManipulator.add([{ type: 'assembly', content: { data: bytes, id: name } }]);
    kelo.graphManipulator.clear();
    const upload = [[{ importId: name, data: kelo.util.arrayBufferToString(kelo.util.toBase64(bytes)) }]];
    const shop = callApiFunction('addData', JSON.stringify(upload)).map((r) => r.tag).join();
    kelo.graphManipulator.clear();
    const unfolded = unfold({ stepContent: kelo.util.arrayBufferToString(bytes) });
    kelo.graphManipulator.clear();
    return [added.map((r) => r.status).join(), shop,
      unfolded.tag === 'success' ? 'success' : unfolded.errorType + ': ' + unfolded.message].join(' | ');
  }).join('\n');
}
)js";

int occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The misspelt line that the L profile's face needs was read without a word
// (a purchased part priced 0.00), the misspelt point crashed the reading
// child; each is refused now, on every road, with the entity and its line.
TEST(KelocliStepRefusal, AFileWhoseBodiesDoNotReadIsRefusedOnEveryRoadAndTheLogSaysWhy)
{
    const std::string l90 = kelo::testing::readFixture("generated/L90.step");
    if (l90.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/L90.step");
    }
    Kelocli kelocli;
    kelocli.writeScript(QStringLiteral("roads.js"), roadsModule);
    struct Case {
        const char* file;
        std::string text;
        // The reason the log gives, after "the file cannot be read as STEP: ".
        const char* reason;
    };
    const std::vector<Case> cases {
        { "lien", replaced(l90, "#27 = LINE(", "#27 = LIEN("),
            "entity #26 (line 38) of type SURFACE_CURVE cannot be read: Parameter n0.2 (curve_3d) : Entity has "
            "illegal type; it refers to #27 (line 39), of a type the reader does not know: LIEN" },
        { "point", replaced(l90, "#12 = CARTESIAN_POINT(", "#12 = CARTESIAN_PIONT("),
            "entity #11 (line 22) of type AXIS2_PLACEMENT_3D cannot be read: Parameter n0.2 (location) : Entity has "
            "illegal type; it refers to #12 (line 23), of a type the reader does not know: CARTESIAN_PIONT" },
    };
    QStringList arguments { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
        QStringLiteral("-m"), QStringLiteral("roads.js"), QStringLiteral("--") };
    for (const Case& c : cases) {
        arguments << writeStepFile(kelocli, QString::fromLatin1(c.file), c.text);
    }
    arguments << writeStepFile(kelocli, QStringLiteral("good"), l90);
    const testing::RunResult run = kelocli.run(arguments);
    ASSERT_TRUE(run.finished);
    const std::string out = run.out.toStdString();
    const std::string err = run.err.toStdString();
    const std::string refused = "undefinedError | InvalidInput | modelInvalid: run(): the STEP text of stepContent "
                                "gives no model (InvalidInput); the program's log says why";
    EXPECT_NE(out.find("\"return\":\"" + refused + "\\n" + refused + "\\nsuccess | AddSuccess | success\""),
        std::string::npos)
        << out << err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string reason = std::string("the file cannot be read as STEP: ") + c.reason;
        // The graph manipulator names the input; the shop's upload and the
        // unfold service classify the bytes first.
        EXPECT_EQ(
            occurrences(err, "[error] importStep(): input \"" + std::string(c.file) + ".step\": " + reason + "\n"), 1)
            << err;
        EXPECT_EQ(occurrences(err, "[error] importStep(): " + reason + "\n"), 2) << err;
        EXPECT_EQ(occurrences(err, "crashed"), 0) << err;
    }
}

// The copy finds neither its module nor its reading program beside itself,
// and the build folder's is gone (its path in the copy points nowhere): it
// starts itself as the child, which cannot load the module.
TEST(KelocliStepRefusal, ACopyWithoutTheStepModuleSaysSoAndWhereItLooked)
{
    const std::string l90 = kelo::testing::readFixture("generated/L90.step");
    if (l90.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/L90.step");
    }
    Kelocli kelocli;
    QFile original(testing::kelocliPath());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    std::string program = original.readAll().toStdString();
    // The built places are absolute paths; the names alone are looked for
    // beside the program, and stay.
    std::string builtModule;
    for (const std::string& name : { std::string("/libnkgeo_kit_stepio.so"), std::string("/nkgeo_kit_stepreader") }) {
        auto at = program.find(name + '\0');
        ASSERT_NE(at, std::string::npos) << name;
        for (; at != std::string::npos; at = program.find(name + '\0', at + 1)) {
            const auto start = program.rfind('\0', at) + 1;
            ASSERT_EQ(program[start], '/');
            if (builtModule.empty()) {
                builtModule = program.substr(start, at + name.size() - start);
            }
            program[at + name.size() - 4] = 'X';
        }
    }
    std::string gone = builtModule;
    gone[gone.size() - 4] = 'X';
    ASSERT_TRUE(QDir(kelocli.home()).mkpath(QStringLiteral("copy")));
    const QString copy = QDir(kelocli.home()).filePath(QStringLiteral("copy/kelocli"));
    {
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(program.data(), static_cast<qint64>(program.size()));
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    kelocli.writeScript(QStringLiteral("add.js"), addTheStepFileGiven);
    QProcess process;
    process.setProcessEnvironment(kelocli.environment());
    process.setWorkingDirectory(kelocli.home());
    process.start(copy,
        { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
            QStringLiteral("add.js"), writeStepFile(kelocli, QStringLiteral("l90"), l90) });
    ASSERT_TRUE(process.waitForFinished(kelo::testing::scaledSeconds(60) * 1000));
    const std::string out = process.readAllStandardOutput().toStdString();
    const std::string err = process.readAllStandardError().toStdString();
    EXPECT_NE(out.find("\"return\":\"undefinedError\""), std::string::npos) << out;
    const std::string beside
        = QDir(kelocli.home()).filePath(QStringLiteral("copy/libnkgeo_kit_stepio.so")).toStdString();
    EXPECT_NE(err.find("[error] importStep(): input \"l90\": the STEP module libnkgeo_kit_stepio.so is not there "
                       "(looked for "
                  + beside + " and " + gone + ")\n"),
        std::string::npos)
        << err;
    EXPECT_EQ(err.find("cannot be read as STEP"), std::string::npos) << err;
}

// A copied program whose reading program lies elsewhere (here a copy of the
// build's, in a folder of its own standing in for the build folder): the
// child looks for the STEP module beside the program that started it first,
// then beside itself and where it was built, and names each place it looked
// in once, although its own folder is the one it was built in.
TEST(KelocliStepRefusal, TheChildLooksForTheModuleBesideTheProgramThatStartedItAndNamesEachPlaceOnce)
{
    const std::string l90 = kelo::testing::readFixture("generated/L90.step");
    if (l90.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/L90.step");
    }
    Kelocli kelocli;
    const auto readAll = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    };
    const auto writeProgram = [](const QString& path, const std::string& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly)
            && file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size())
            && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    std::string program = readAll(testing::kelocliPath());
    ASSERT_FALSE(program.empty());
    // The folder the build put the module and the reading program in.
    const std::string readerName = "/nkgeo_kit_stepreader";
    const auto at = program.find(readerName + '\0');
    ASSERT_NE(at, std::string::npos);
    const std::string built = program.substr(program.rfind('\0', at) + 1, at - program.rfind('\0', at) - 1);
    ASSERT_EQ(built.front(), '/');
    // A folder of the same length, so that the built paths in the copies can name it instead.
    const std::string home = QDir(kelocli.home()).absolutePath().toStdString();
    ASSERT_LT(home.size() + 2, built.size()) << "the test's home is too long to stand in for " << built;
    const std::string standIn = home + "/" + std::string(built.size() - home.size() - 1, 'b');
    const auto moved = [&](std::string bytes) {
        for (const std::string& name : { readerName, std::string("/libnkgeo_kit_stepio.so") }) {
            const std::string from = built + name + '\0';
            for (auto found = bytes.find(from); found != std::string::npos; found = bytes.find(from, found + 1)) {
                bytes.replace(found, from.size(), standIn + name + '\0');
            }
        }
        return bytes;
    };
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(standIn)));
    ASSERT_TRUE(QDir(kelocli.home()).mkpath(QStringLiteral("copy")));
    const std::string reader = readAll(QString::fromStdString(built + readerName));
    ASSERT_FALSE(reader.empty());
    ASSERT_TRUE(writeProgram(QString::fromStdString(standIn + readerName), moved(reader)));
    const QString copy = QDir(kelocli.home()).filePath(QStringLiteral("copy/kelocli"));
    ASSERT_TRUE(writeProgram(copy, moved(program)));
    kelocli.writeScript(QStringLiteral("add.js"), addTheStepFileGiven);
    const QString stepFile = writeStepFile(kelocli, QStringLiteral("l90"), l90);
    const auto runCopy = [&] {
        QProcess process;
        process.setProcessEnvironment(kelocli.environment());
        process.setWorkingDirectory(kelocli.home());
        process.start(copy,
            { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
                QStringLiteral("add.js"), stepFile });
        EXPECT_TRUE(process.waitForFinished(kelo::testing::scaledSeconds(60) * 1000));
        return std::pair { process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString() };
    };
    const std::string beside
        = QDir(kelocli.home()).filePath(QStringLiteral("copy/libnkgeo_kit_stepio.so")).toStdString();
    {
        SCOPED_TRACE("no module in either folder");
        const auto [out, err] = runCopy();
        EXPECT_NE(out.find("\"return\":\"undefinedError\""), std::string::npos) << out;
        EXPECT_NE(err.find("[error] importStep(): input \"l90\": the STEP module libnkgeo_kit_stepio.so is not there "
                           "(looked for "
                      + beside + " and " + standIn + "/libnkgeo_kit_stepio.so)\n"),
            std::string::npos)
            << err;
    }
    {
        SCOPED_TRACE("the module beside the copied program");
        ASSERT_TRUE(
            QFile::copy(QString::fromStdString(built + "/libnkgeo_kit_stepio.so"), QString::fromStdString(beside)));
        const auto [out, err] = runCopy();
        EXPECT_NE(out.find("\"return\":\"success\""), std::string::npos) << out << err;
        EXPECT_EQ(err.find("is not there"), std::string::npos) << err;
    }
}

} // namespace
} // namespace kelo::cli
