#pragma once
// The front end's one entry into the back end. It owns the table storage
// client and the object thread of the main script engine, wires the three
// together, passes run requests on to the engine and the engine's and the
// storage's notifications back as signals of its own. It does no work itself.

#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/data/usertables/databasepermissions.h>
#include <kelo/base/data/usertables/dbstatemap.h>
#include <kelo/base/programversion.h>
#include <kelo/scripting/scriptengine.h>
#include <kelo/scripting/scriptenginelocations.h>
#include <kelo/scripting/scriptengineresult.h>
#include <kelo/storage/clientversionerror.h>
#include <kelo/storage/databaseconfig.h>
#include <kelo/storage/logindatareply.h>
#include <kelo/storage/logindatarequest.h>
#include <nkcore/nkstd/vector.h>
#include <nkqtbase/objectthread.h>

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>

class QMutex;
class QWaitCondition;

namespace kelo::backend {

class Database;
class JsTables;

class BackendHandler : public QObject {
    Q_OBJECT

public:
    // threaded: false in single-thread mode (the engine then gets no thread);
    // profile and profileFunctions: options profile and profile-func.
    BackendHandler(bool threaded, bool profile, QStringList profileFunctions, QString applicationName,
        kelo::ProgramVersion programVersion, QObject* parent = nullptr);
    ~BackendHandler() override;

    Database* database() const noexcept { return m_database; }
    MainScriptEngine* scriptEngine() const noexcept { return m_scriptEngineThread->object(); }

signals:
    void scriptResult(const kelo::ScriptResult& value);
    void backgroundThreadChange(int diff);
    void documentGraphChanged(const std::shared_ptr<const kelo::DocumentGraph>& documentGraph);
    void undoPossible(bool possible);
    void redoPossible(bool possible);
    void commandLineArguments(const QStringList& positionalArguments, const QStringList& scriptArgs);
    void scriptLocationsChanged(const kelo::ScriptLocations& scriptLocations);
    void requestEulaVersion();
    void databaseFatalError(const QString& msg);
    void databaseRecoverableError(const QString& msg);
    void databaseAccessDenied();
    void databaseProxyAuthRequired();
    void databaseEulaVersionInfo(uint eulaVersion);
    void databaseLoginRequired(const kelo::LoginDataRequest& loginData);
    void databaseWorking(bool w);
    void databaseSyncComplete(const nkstd::vector<kelo::rowapi::Type>& tablesToMigrate, bool isReadOnly);
    void databaseSplashScreenLogo(const QImage& image);
    void databasePermissionsChanged(const kelo::DatabasePermissions& permissions);
    void databaseClientVersionError(const kelo::ClientVersionError& error);
    void userInputRequest(const kelo::api::ui::WidgetConfig& config,
        std::optional<kelo::api::ui::WidgetResult>* resultOpt, QMutex* mutex, QWaitCondition* waitCondition);
    void quit();
    void printFunctionCallProfile();
    void guiData(const kelo::api::internal::GuiData& data);
    void loginChanged(const kelo::LoginDataReply& loginData);
    void eulaAccepted();

private:
    Q_SIGNAL void runScript(const QString& runId, const QString& script, const QVariantList& args);
    Q_SIGNAL void runScriptModule(
        const QString& runId, const QString& modulePath, const QString& functionName, const QVariantList& args);

public slots:
    // Connects the Database and starts it; call once. useDbdevServer is not
    // consulted. A TLS set-up that fails is reported as databaseFatalError.
    void onEstablishServerConnections(const kelo::DatabaseConfig& databaseConfig, bool useDbdevServer);
    void onRunScript(const QString& runId, const QString& script, const QVariantList& args);
    void onRunScriptModule(
        const QString& runId, const QString& modulePath, const QString& functionName, const QVariantList& args);

private:
    Database* m_database;
    nkqtbase::ObjectThread<MainScriptEngine>* m_scriptEngineThread = nullptr;
    // The main engine's tables object, which learns from the Database whether
    // its commits were stored.
    JsTables* m_tables = nullptr;
};

} // namespace kelo::backend
