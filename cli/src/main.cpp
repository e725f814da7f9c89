// kelocli: parses the command line, settles everything process-wide and
// hands the run to CliFsmOwner.
#include "clifsmowner.h"
#include "clioptions.h"
#include "processexit.h"
#include "programversiontext.h"
#include "returncode.h"
#include "runtimedirectory.h"
#include "runtimelimits.h"
#include "startupoptions.h"

#include <kelo/backend/metatypes.h>
#include <kelo/js/resourcetrees.h>
#include <kelo/scripting/numericprogramsettings.h>
#include <kelo/scripting/scriptmarkstack.h>
#include <kelo/storage/tablecache.h>
#include <nkcore/nklog/nklog.h>
#include <nkcore/nkstd/pooled/hardwareconcurrency.h>
#include <nkgeo/kit/stepguard.h>
#include <nkqtbase/abandonedlock.h>
#include <nkqtbase/settings.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QStringList>
#include <QThreadPool>
#include <QTranslator>

#include <spdlog/spdlog.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr const char* organizationName = "Korvalia";
constexpr const char* organizationDomain = "korvalia.com";
constexpr const char* productName = "Kelo";

} // namespace

int main(int argc, char* argv[])
{
    // A client or a pipe reader that goes away must not end the program;
    // the failed write is reported where it happens.
    std::signal(SIGPIPE, SIG_IGN);

    kelo::initResourceTrees();

    const std::array<QTranslator*, 2> translators { new QTranslator, new QTranslator };
    const std::array<const char*, 2> translationBaseNames { "kelo", "nkcommonqt" };

    // Reports and pictures need fonts and painting, so the application is a
    // GUI one; the program has no window, so it draws offscreen unless the
    // environment names another platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    kelo::cli::providePrivateRuntimeDirectory();
    // Before any thread starts: the script engines read it from the environment.
    kelo::backend::provideScriptMarkStack();
    auto* application = new QGuiApplication(argc, argv);
    QCoreApplication::setOrganizationName(QLatin1String(organizationName));
    QCoreApplication::setOrganizationDomain(QLatin1String(organizationDomain));
    QCoreApplication::setApplicationVersion(kelo::programVersionText(kelo::currentProgramVersion));
    const QString applicationName = QLatin1String(productName) + QStringLiteral("cli");
    QCoreApplication::setApplicationName(applicationName);

    std::unique_ptr<QCommandLineParser> parser = kelo::cli::createCommandLineParser();
    if (!parser->parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(applicationName), qPrintable(parser->errorText()));
        for (const auto& hint :
            { kelo::cli::negativeNumberHint(*parser), kelo::cli::singleDashHint(QCoreApplication::arguments()) }) {
            if (hint) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(applicationName), hint->c_str());
            }
        }
        kelo::cli::endProcess(1);
    }
    parser->process(*application);
    for (const auto& problem :
        { kelo::cli::modeConflict(*parser), kelo::cli::transportConflict(*parser), kelo::cli::invalidPort(*parser) }) {
        if (problem) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(applicationName), problem->c_str());
            kelo::cli::endProcess(1);
        }
    }

    // The STEP reader's child readies itself while the program starts, so
    // that the first part read does not wait for it.
    nkgeo::kit::readyStepReader();

    nklog::addConsoleSink(nklog::ConsoleStream::stdErr, spdlog::level::debug);
    for (const std::string& warning : kelo::cli::unusedOptionWarnings(*parser)) {
        spdlog::warn("{}", warning);
    }

    // A program that ended inside a write of the settings may have left the
    // write's lock file empty, which every later write would wait out.
    QStringList abandonedLocks = nkqtbase::removeAbandonedSettingsLocks();
    if (const QString cacheLock = kelo::backend::tableCacheDataPath() + QStringLiteral(".lock");
        nkqtbase::removeAbandonedLockFile(cacheLock)) {
        abandonedLocks << cacheLock;
    }
    for (const QString& lock : abandonedLocks) {
        spdlog::info(
            "Removed the empty lock file {}, left by a program that ended inside a write of it", lock.toStdString());
    }

    kelo::backend::registerSharedMetaTypes();
    kelo::backend::registerMetaTypes();
    qRegisterMetaType<kelo::cli::ReturnCodes>("NKflagSet<ReturnCode>");
    qRegisterMetaType<kelo::cli::ReturnCodes>("kelo::cli::ReturnCodes");

    const QLocale locale(kelo::cli::selectedLocaleName(*parser));
    spdlog::info("Using language: {}", QLocale::languageToString(locale.language()).toStdString());
    QLocale::setDefault(locale);

    for (std::size_t slot = 0; slot < translators.size(); ++slot) {
        // A missing catalogue leaves the texts in their source language.
        static_cast<void>(translators[slot]->load(locale, QLatin1String(translationBaseNames[slot]),
            QStringLiteral("_"), QStringLiteral(":/translations"), QStringLiteral(".qm")));
        QCoreApplication::installTranslator(translators[slot]);
    }

    if (parser->isSet(kelo::cli::resetOption())) {
        nkqtbase::resetSettings();
        // The cache data lives in a file of its own, beside the settings.
        kelo::backend::removeTableCacheData();
    }

    // A setting that is not taken is reported now, before anything runs with its default.
    kelo::backend::readNumericProgramSettings();
    static_cast<void>(kelo::cli::configuredRunMemoryLimit());
    static_cast<void>(
        kelo::cli::configuredTimeLimit(kelo::cli::serverTimeLimitSettingKey, kelo::cli::defaultServerTimeLimitSeconds));
    static_cast<void>(
        kelo::cli::configuredTimeLimit(kelo::cli::moduleTimeLimitSettingKey, kelo::cli::defaultModuleTimeLimitSeconds));

    const bool multiThreaded = !parser->isSet(kelo::cli::syncOption());
    QThreadPool::globalInstance()->setMaxThreadCount(
        kelo::cli::selectedThreadCount(*parser, static_cast<int>(nkstd::pooled::hardwareConcurrency())));

    new kelo::cli::CliFsmOwner(
        multiThreaded, std::move(parser), applicationName, kelo::currentProgramVersion, application);

    const int exitCode = QCoreApplication::exec();
    // The process ends at once, its threads with it: not inside a write of
    // the settings.
    kelo::backend::finishTableCacheWrites();
    kelo::cli::endProcess(exitCode);
}
