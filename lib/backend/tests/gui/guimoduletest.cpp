/*
 * Runs a test's script module through a real backend handler and hands back what it returned. The
 * constructor wires the handler's signals to the fixture's members, waits for the database sync
 * and writes the module to a temporary file; each later run calls one exported function of that
 * file and blocks until its result arrives.
 */
#include "guimoduletest.h"

#include <kelo/testing/fixtures.h>

#include <QFile>
#include <QIODevice>
#include <QJsonDocument>

#include <chrono>
#include <string>

namespace kelo::backend::guitesting {

using namespace kelo::api::ui;

namespace {
const kelo::ProgramVersion version { 1, 16, 3 };
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that can't be opened reads the same as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

GuiModuleTest::GuiModuleTest(const char* module)
    : handler(false, false, {}, QStringLiteral("kelocli"), version)
{
    testing::registerTypesOnce();
    // A direct connection runs the slot in the emitting thread, without an event loop to deliver
    // it.
    QObject::connect(&handler,
        SIGNAL(userInputRequest(
            kelo::api::ui::WidgetConfig, std::optional<kelo::api::ui::WidgetResult>*, QMutex*, QWaitCondition*)),
        &answerer,
        SLOT(onUserInputRequest(
            kelo::api::ui::WidgetConfig, std::optional<kelo::api::ui::WidgetResult>*, QMutex*, QWaitCondition*)),
        Qt::DirectConnection);
    QObject::connect(&handler, &BackendHandler::guiData,
        [this](const kelo::api::internal::GuiData& data) { guiData.push_back(data); });
    QObject::connect(&handler, &BackendHandler::scriptResult, [this](const kelo::ScriptResult& r) { last = r; });
    QObject::connect(&handler, &BackendHandler::databaseLoginRequired, [this](const kelo::LoginDataRequest& r) {
        const auto* choice = std::get_if<kelo::LoginDataRequest::DatabaseChoice>(&r.request);
        // Takes the first name offered; other kinds of request and an empty list get no reply
        // here.
        if (choice != nullptr && !choice->databaseNames.empty()) {
            emit handler.loginChanged(kelo::LoginDataReply::databaseName(choice->databaseNames.front()));
        }
    });
    QObject::connect(&handler, &BackendHandler::databaseSyncComplete, [this] { synced = true; });
    // Comes after the connections, since a signal emitted earlier would be lost.
    handler.onEstablishServerConnections({}, false);
    EXPECT_TRUE(testing::waitUntil([this] { return synced; }));
    QFile file(dir.filePath(QStringLiteral("export.js")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(module);
}

kelo::ScriptResult GuiModuleTest::run(const QString& function, const QVariantList& arguments)
{
    // Every run uses the id "t", so a result left from the previous run would end the wait at
    // once.
    last = {};
    handler.onRunScriptModule(QStringLiteral("t"), dir.filePath(QStringLiteral("export.js")), function, arguments);
    // A module renders documents: a minute for an idle release build, stretched by waitUntil.
    EXPECT_TRUE(testing::waitUntil([this] { return last.runId == QStringLiteral("t"); }, std::chrono::minutes(1)));
    return last;
}

QJsonObject GuiModuleTest::json(const QString& function, const QVariantList& arguments)
{
    const kelo::ScriptResult r = run(function, arguments);
    EXPECT_EQ(r.type, kelo::ScriptResult::Type::Success) << r.error.toStdString();
    // Text that is not a JSON object gives an empty object.
    return QJsonDocument::fromJson(r.returnValue.toString().toUtf8()).object();
}

QString GuiModuleTest::fixture(const char* name)
{
    const auto path = kelo::testing::fixturePath(std::string("step/") + name);
    if (path.empty()) {
        // Marks the test failed but doesn't stop it: the caller still gets an empty path.
        ADD_FAILURE() << kelo::testing::fixtureAbsent(std::string("step/") + name);
    }
    return QString::fromStdString(path.string());
}

} // namespace kelo::backend::guitesting
